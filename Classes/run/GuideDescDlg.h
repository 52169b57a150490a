#pragma once
// The guide prompt (dialog 30011): explains something and waits for a tap. Two looks: a speech
// bubble with a text and a pointing hand (the tutorial's talks, the hub's first hint), and a
// full-screen guide picture with a sign asking for a tap (the hero's first-time guides). Taps are
// swallowed but ignored until the look has been up a while; the first tap after that closes it,
// and, when the opener asked, "41008" is posted so the run resumes.
#include <string>

#include "Base/BaseDialog.h"

namespace engine {
class Event;
class Node;
class Touch;
}  // namespace engine

class GuideDescDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30011;
    // EventData::m_param1: post "41008" on closing.
    static constexpr int NOTIFY_ON_CLOSE = 999;
    // EventData::m_param1: the bubble's hand points further right.
    static constexpr int HAND_FURTHER_RIGHT = 4;
    // EventData::m_param2: the looks.
    static constexpr int LOOK_BUBBLE = 1;
    static constexpr int LOOK_PICTURE = 2;
    static constexpr int HAND_TAG = 100;
    static constexpr float BUBBLE_READY_SECONDS = 0.5f;
    static constexpr float PICTURE_READY_SECONDS = 1.2f;
    static constexpr const char* CLOSED_NOTIFICATION = "41008";

    static GuideDescDlg* create();
    // Gives DialogManager the builder of dialog 30011; called once at start-up.
    static void registerFactory();

    GuideDescDlg() = default;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void show(EventData* data) override;
    // Claims every touch; closes the prompt when it is ready.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void initUI();
    // Bubble: m_text is {"content": text, "x": number, "y": number}.
    void showNormal(EventData* data);
    // Guide picture: m_text is the picture's file name.
    void showGUIDE(EventData* data);
    // hide(), then "41008" when asked; a second call does nothing.
    void onClose();
    // A tap now closes the prompt.
    void onShowHand();

    bool isTapReady() const { return m_tapReady; }
    bool isNotifyOnClose() const { return m_notifyOnClose; }

    // Child of the content node; everything of the prompt goes under it.
    engine::Node* m_holder = nullptr;

private:
    bool m_notifyOnClose = false;
    bool m_tapReady = false;
    bool m_closed = false;
};
