#pragma once
// The generic message box (dialog 20006): a nine-slice box in the middle of the screen with a
// text, optional pictures and labels, and up to four buttons (OK, yes, no, close cross) that call
// their opener back through (target, member function) pairs. Opened by id through DialogManager,
// or made with create(), configured and shown with show(). Every touch is swallowed while it shows.
#include <string>

#include "Base/BaseDialog.h"
#include "Base/EventData.h"
#include "engine/base/Types.h"

namespace engine {
class Label;
class NineSliceSprite;
}  // namespace engine

class CommonDialog : public BaseDialog {
public:
    // Button colours and positions of setButtonColorAndText.
    static constexpr int COLOR_GREEN = 0;
    static constexpr int COLOR_YELLOW = 1;
    static constexpr int POS_OK = 0;
    static constexpr int POS_YES = 1;
    static constexpr int POS_NO = 2;
    static constexpr int POS_CLOSE = 3;

    static CommonDialog* create();
    ~CommonDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void show(EventData* data) override;

    // Resizes the box and the holder; buttons added later are placed by the new size. The box
    // grows taller again when its texts need it (see fitTexts).
    void setBGContentSize(const engine::Size& size);
    // Moves the box by the offset.
    void setBgPosition(const engine::Vec2& offset);

    // The first non-empty text creates the content label; later ones only replace its text. It
    // wraps inside the box and stays above the buttons.
    void setContent(const std::string& text);
    // Used when setContent creates the label; an existing label keeps its look.
    void setContentColor(const engine::Color3B& color) { m_contentColor = color; }
    void setContentPos(const engine::Vec2& position) { m_contentPos = position; }
    // Stored; once the label exists it takes the size as its font size.
    void setContentFontSize(float size);
    void setContentFontName(const std::string& name) { m_fontName = name; }

    // Adds a button: colour 0 green, 1 yellow; position 0 OK at the bottom centre, 1 yes at the
    // bottom left, 2 no at the bottom right, 3 the close cross at the top right. `caption` (may be
    // null) is laid on the button. OK closes with the hide animation when closeOnClick; yes and no
    // remove the box at once when closeOnClick; the close cross always closes.
    void setButtonColorAndText(int color, engine::Node* caption, int position, bool closeOnClick);

    template <typename M, typename T>
    void setOKCallBack(void (M::*member)(), T* target) {
        m_okCallBack.set(target, member);
    }
    template <typename M, typename T>
    void setCloseCallBack(void (M::*member)(), T* target) {
        m_closeCallBack.set(target, member);
    }
    template <typename M, typename T>
    void setYesNoCallBack(void (M::*yesMember)(), void (M::*noMember)(), T* target) {
        m_yesCallBack.set(target, yesMember);
        m_noCallBack.set(target, noMember);
    }

    // A picture on the box at its centre plus the offset: from an image file when the name holds
    // a '/', else from a sprite frame.
    void setPngContent(const std::string& name, const engine::Vec2& offset, int tag);
    void setPngContent(engine::Node* node);
    engine::Node* getPngContentByTag(int tag);

    // Coloured text ("#RRGGBB" codes) on the box; an empty text is ignored.
    void setRichText(const std::string& text, const engine::Vec2& position, const engine::Size& size, float fontSize,
                     const std::string& fontName, const engine::Vec2& anchor);
    // A label on the box: a system font at `size` points, or a bitmap font scaled by `size`.
    // An empty text is ignored (null).
    engine::Label* addText(const std::string& text, const std::string& font, float size,
                           const engine::Vec2& position, bool systemFont, const engine::Color3B& color);

    float m_fontSize = 25.0f;
    std::string m_fontName = "Arial";
    engine::Color3B m_contentColor = engine::Color3B::BLACK;
    engine::Vec2 m_contentPos;
    // Box and holder are retained: the content is emptied when the dialog leaves the screen.
    engine::NineSliceSprite* m_box = nullptr;
    engine::Node* m_holder = nullptr;
    engine::Label* m_contentLabel = nullptr;
    EventData::CallBack m_okCallBack;
    EventData::CallBack m_closeCallBack;
    EventData::CallBack m_yesCallBack;
    EventData::CallBack m_noCallBack;

    CommonDialog() = default;

private:
    // Keeps every text inside the box: the content label and the coloured texts wrap to the box's
    // width, stay clear of its edges and above the buttons along its bottom, and the box grows
    // taller (its close cross with it) when they need more room than it has.
    void fitTexts();
    void onButtonClicked(int position, bool closeOnClick);
    // Takes the box off the screen without the hide animation; the record goes with it.
    void removeAtOnce();
};
