#pragma once
// The versus card shown before an arena challenge (dialog 20008): the player's head, name and
// best score on the left, the rival's on the right. The challenge button runs the opener's accept
// callback (m_callBack1) and closes the card; the cross only closes it. Taps outside do nothing.
#include <string>

#include "Base/BaseDialog.h"
#include "Base/EventData.h"

namespace engine {
class Event;
class NineSliceSprite;
class Touch;
}  // namespace engine

class Button;

class ChallengeConfirmDialog : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 20008;
    static constexpr int TAG_CARD = 1;
    static constexpr int TAG_VS = 2;
    static constexpr int TAG_HEAD = 10;   // + side (0 player, 1 rival)
    static constexpr int TAG_NAME = 20;   // + side, on the card
    static constexpr int TAG_SCORE = 30;  // + side, on the card

    static ChallengeConfirmDialog* create();
    // Gives DialogManager the builder of dialog 20008; called once at start-up.
    static void registerFactory();

    ChallengeConfirmDialog();
    ~ChallengeConfirmDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // m_param1 the player's best score, m_json the rival's row, m_callBack1 the accept callback.
    void show(EventData* data) override;

    // Runs the accept callback when asked and set, then leaves at once.
    void close(bool accept);

    engine::NineSliceSprite* m_box = nullptr;
    Button* m_challengeButton = nullptr;
    Button* m_closeButton = nullptr;
    // The accept callback: target (held weakly) and member, empty until shown.
    EventData::CallBack m_acceptFunc;
    engine::Ref* acceptTarget() const { return m_acceptFunc.getTarget(); }

private:
    void buildFrame();
    void buildCard(EventData* data);
    bool m_closing = false;
};
