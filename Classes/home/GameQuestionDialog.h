#pragma once
// One framed panel (dialog 20004) with three contents chosen by m_param1: the feedback form sent
// to the server ("1020"), the about text and the help text.
#include <string>

#include "Base/BaseDialog.h"

class ZelqEditBox;

namespace engine {
class Event;
class Touch;
}  // namespace engine

class GameQuestionDialog : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 20004;
    enum ContentKind { FEEDBACK = 20004, ABOUT = 20005, HELP = 40014 };
    static constexpr int QUESTION_TAG = 10;
    static constexpr int CONTACT_TAG = 12;
    // A question must be longer than this many bytes.
    static constexpr size_t MIN_QUESTION_BYTES = 5;

    static GameQuestionDialog* create();
    static void registerFactory();

    bool init() override;
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }

    void setContentByType(int kind);
    void onSubmit();
    // The feedback request's payload: both texts as JSON values.
    static std::string feedbackPayload(const std::string& question, const std::string& contact);

    engine::Layer* m_panel = nullptr;
    ZelqEditBox* m_questionBox = nullptr;
    ZelqEditBox* m_contactBox = nullptr;
    std::string m_question;
    std::string m_contact;

    GameQuestionDialog() = default;

private:
    void addFeedbackForm();
    void addTextPanel(int kind);
    ZelqEditBox* addEditBox(const engine::Size& size, const engine::Vec2& at, const engine::Vec2& textAt,
                            const char* placeHolder, const engine::Vec2& placeHolderAt, int maxLength, int tag,
                            const char* caption);
};
