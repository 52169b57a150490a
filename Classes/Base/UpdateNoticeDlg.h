#pragma once
// The notice dialog (30008): shown by the hub's entry chain, it asks the server for the update
// notices ("1027", type 1) and shows the first one's "content" in a scrolling text area. The first
// close since the application started lets the entry chain go on ("41010").
#include <string>

#include "Base/BaseDialog.h"

class Button;

namespace engine {
class Event;
class Label;
class Ref;
class ScrollView;
class Touch;
}  // namespace engine

class UpdateNoticeDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30008;
    static constexpr int SCROLL_VIEW_TAG = 1000;
    static constexpr float SCROLL_WIDTH = 1000;
    static constexpr float SCROLL_HEIGHT = 400;

    static UpdateNoticeDlg* create();
    // Gives DialogManager the builder of dialog 30008; called once at start-up.
    static void registerFactory();

    UpdateNoticeDlg();
    ~UpdateNoticeDlg() override;
    bool init() override;
    void onExit() override;
    // Shows the dialog, asks for the notices and shows the spinner until they come.
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // "1028": the notice list as JSON text in the record's m_json.
    void onDataBack(engine::Ref* object);
    void onClose();
    // The OK button: it only closes.
    void onShareClick();
    // The text cut into pieces of `width` bytes, each followed by "\n".
    std::string myWrap(const std::string& text, int width);

    // Nodes of the layout; null once the dialog has left the screen (its content is emptied then).
    engine::Layer* m_bgHolder = nullptr;
    engine::Layer* m_body = nullptr;
    Button* m_closeButton = nullptr;
    Button* m_okButton = nullptr;
    engine::ScrollView* m_scrollView = nullptr;
    engine::Label* m_label = nullptr;

private:
    void buildLayout();
};
