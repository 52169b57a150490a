/*
 * Builds a message box out of child nodes of m_box and keeps its texts readable as the box is
 * configured. Changes to the content text, the coloured texts, the buttons or the box size end in
 * fitTexts, which measures the texts and either moves them or makes the box taller. Growing goes
 * through setBGContentSize, which calls fitTexts again for the new size. A click reaches
 * onButtonClicked, which calls the opener back first and then takes the dialog away. init must
 * have succeeded before the setters are used, since they reach m_box without a check.
 */
#include "Base/CommonDialog.h"

#include <algorithm>
#include <vector>

#include "Base/Button.h"
#include "Base/ZelqRichText.h"
#include "engine/base/Log.h"
#include "engine/nodes/RichText.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {

const char* const kBoxFrame = "ui_gonggong_tankuang1_9s.png";
const char* const kGreenButton = "ui_gonggong_daanniu_lvse.png";
const char* const kYellowButton = "ui_gonggong_daanniu_huangse.png";
const char* const kCloseButton = "ui_gonggong_guanbianniu.png";
const engine::Size kBoxSize(660, 356);
const int kContentLabelTag = 20086;
const int kCloseButtonTag = 20087;
// Room kept between a text and the box's edges or its buttons.
const float kTextMargin = 24;

}  // namespace

CommonDialog* CommonDialog::create() { return engine::createWithInit<CommonDialog>(); }

// Pairs with the two retains in init; the checks cover a dialog whose init stopped before making
// them.
CommonDialog::~CommonDialog() {
    if (m_box) m_box->release();
    if (m_holder) m_holder->release();
}

bool CommonDialog::init() {
    setKeypadEnabled(false);
    if (!BaseDialog::init()) return false;
    setTouchEnabled(true);
    setContentSize(engine::Size(1280, 720));

    m_box = engine::NineSliceSprite::createWithSpriteFrameName(kBoxFrame);
    if (!m_box) {
        // Without its picture the box keeps its size, so texts and buttons still sit right.
        engine::logOnce("common-dialog-box", engine::LogLevel::Warn, "dialog", "message box frame %s missing",
                        kBoxFrame);
        m_box = engine::NineSliceSprite::create();
    }
    m_box->retain();
    m_box->setPreferredSize(kBoxSize);
    m_box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_box->setPosition(engine::Vec2(640, 360));
    m_content->addChild(m_box, 1);

    // Slightly below the middle, at (330, 158) for the 660 x 356 box. It is worked out once here
    // and does not follow later resizing; fitTexts pulls the label back inside when needed.
    m_contentPos = engine::Vec2(kBoxSize.width / 2, kBoxSize.height / 2 - 20);
    m_contentColor = engine::Color3B::BLACK;

    m_holder = engine::Node::create();
    m_holder->retain();
    m_holder->setContentSize(kBoxSize);
    m_holder->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_holder->setPosition(m_box->getPosition());
    m_content->addChild(m_holder, 2);
    return true;
}

void CommonDialog::onEnter() { BaseDialog::onEnter(); }

void CommonDialog::onExit() { BaseDialog::onExit(); }

bool CommonDialog::onTouchBegan(engine::Touch* touch, engine::Event* event) { return true; }

void CommonDialog::show(EventData* data) { BaseDialog::show(data); }

void CommonDialog::setBGContentSize(const engine::Size& size) {
    // Must be read before the new size is set, as it needs the old height. Going from 356 to 400
    // gives 44, which lifts a cross at y 316 to 360, still 40 below the top edge.
    const float grown = size.height - m_box->getContentSize().height;
    m_box->setPreferredSize(size);
    m_holder->setContentSize(size);
    if (engine::Node* close = m_box->getChildByTag(kCloseButtonTag)) close->setPositionY(close->getPositionY() + grown);
    fitTexts();
}

// Works in two passes: the first narrows the texts and finds the tallest, the second moves them.
// If the tallest does not fit, nothing is moved yet; the box grows and the whole layout starts
// over.
void CommonDialog::fitTexts() {
    const engine::Size box = m_box->getContentSize();
    // The buttons along the bottom set the floor the texts stay above.
    float floor = kTextMargin;
    for (engine::Node* child : m_box->getChildren()) {
        auto* button = dynamic_cast<Button*>(child);
        // The cross sits at the top, so counting it would push the floor up to nearly the full
        // height of the box.
        if (!button || child->getTag() == kCloseButtonTag) continue;
        const engine::Size size = button->getContentSize();
        // The button's top edge plus a gap of 8. A centred button of height 80 at y 60 gives 60 +
        // 40 + 8 = 108.
        floor = std::max(floor, button->getPositionY() + size.height * (1 - button->getAnchorPoint().y) + 8);
    }
    const float width = std::max(box.width - 2 * kTextMargin, 1.0f);
    float needed = 0;  // the tallest text's height

    // Where a text of `size` placed around `centre` must go to stay inside.
    const auto clamp = [&](engine::Vec2 centre, const engine::Size& size) {
        const float halfW = size.width / 2, halfH = size.height / 2;
        // A 500 wide text in a 660 wide box may have its centre from 274 to 386. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp does not allow;
        // a text too large for the box then rests on the lower bound.
        centre.x = std::clamp(centre.x, kTextMargin + halfW, std::max(kTextMargin + halfW, box.width - kTextMargin - halfW));
        centre.y = std::clamp(centre.y, floor + halfH, std::max(floor + halfH, box.height - kTextMargin - halfH));
        return centre;
    };

    // The content label's words are centred in its box: what must fit is their own height.
    const auto wordsSize = [this] {
        // The widest line, as the label wraps them.
        engine::Label* lines = engine::Label::createWithSystemFont(m_contentLabel->getString(), m_contentLabel->getSystemFontName(),
                                                                   m_contentLabel->getSystemFontSize());
        // This label is never added to a parent; it exists only to measure the width with the same
        // wrapping as the real one.
        lines->setMaxLineWidth(m_contentLabel->getContentSize().width);
        return engine::Size(lines->getContentSize().width,
                            m_contentLabel->getStringNumLines() * m_contentLabel->getLineHeight());
    };
    if (m_contentLabel) {
        const engine::Size dims = m_contentLabel->getDimensions();
        // Only ever narrows. The usual width of 500 is left alone in the standard box, where 660 -
        // 48 = 612 is available.
        if (dims.width > width) m_contentLabel->setDimensions(width, dims.height);
        // Words taller than the label's box follow their own height instead of spilling out.
        if (wordsSize().height > m_contentLabel->getContentSize().height) m_contentLabel->setHeight(0);
        // Measured again after the steps above, because narrowing can add lines.
        needed = std::max(needed, wordsSize().height);
    }
    std::vector<ZelqRichText*> riches;
    for (engine::Node* child : m_box->getChildren()) {
        auto* rich = dynamic_cast<ZelqRichText*>(child);
        // The box also holds pictures, buttons and plain labels, which are passed over here.
        if (!rich || !rich->m_richText) continue;
        riches.push_back(rich);
        engine::RichText* text = rich->m_richText.get();
        if (text->getContentSize().width > width) text->setContentSize(engine::Size(width, text->getContentSize().height));
        // Lines stack down from the top of the rich text's box, maybe past its bottom.
        float lowest = text->getContentSize().height;
        for (engine::Label* run : text->getRunLabels()) lowest = std::min(lowest, run->getPositionY());
        // Only lines below the box's bottom add height: with a height of 100, a lowest line at -30
        // needs 130, while one at 10 still needs 100.
        needed = std::max(needed, text->getContentSize().height - std::min(lowest, 0.0f));
    }

    // With a height of 356 and a floor of 108 the room is 356 - 24 - 108 = 224. A text needing 300
    // makes the box 76 taller, and the next pass then has 300. The floor depends on the buttons
    // alone, so growing does not raise it.
    const float room = box.height - kTextMargin - floor;
    if (needed > room) {
        setBGContentSize(engine::Size(box.width, box.height + (needed - room)));
        return;  // laid out again at the new size
    }
    // Clamped by the size of the words and not of the label's box, so empty space around short
    // words may reach over the margins.
    if (m_contentLabel) m_contentLabel->setPosition(clamp(m_contentLabel->getPosition(), wordsSize()));
    for (ZelqRichText* rich : riches) {
        engine::RichText* text = rich->m_richText.get();
        const engine::Size size = text->getContentSize();
        float lowest = size.height;
        for (engine::Label* run : text->getRunLabels()) lowest = std::min(lowest, run->getPositionY());
        // The text's own extent: from the box's top down to its lowest line.
        const float textH = size.height - std::min(lowest, 0.0f);
        // Takes the position as the middle of the rich text's height, so half the height above it
        // is the top edge.
        const engine::Vec2 top = rich->getPosition() + engine::Vec2(0, size.height / 2);
        const engine::Vec2 centre = clamp(top - engine::Vec2(0, textH / 2), engine::Size(size.width, textH));
        // Turns the centre of the visible text back into the centre of its box. With y 200, height
        // 100 and a text height of 130, the top is 250 and the centre 185; if the clamp leaves
        // that alone, the result is 185 + 65 - 50 = 200, the starting place.
        rich->setPosition(centre + engine::Vec2(0, textH / 2 - size.height / 2));
    }
}

void CommonDialog::setBgPosition(const engine::Vec2& offset) { m_box->setPosition(m_box->getPosition() + offset); }

void CommonDialog::setContent(const std::string& text) {
    // An empty text leaves the current words standing, so it cannot be used to clear the label.
    if (text.empty()) return;
    if (m_contentLabel) {
        // The label stays where the last layout left it; m_contentPos and m_contentColor are read
        // only when it is created.
        m_contentLabel->setString(text);
        fitTexts();
        return;
    }
    m_contentLabel = engine::Label::createWithSystemFont(text, "DroidSansFallback", 32, engine::Size(500, 250),
                                                         engine::TextHAlignment::CENTER,
                                                         engine::TextVAlignment::CENTER);
    m_contentLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_contentLabel->setPosition(m_contentPos);
    m_contentLabel->setColor(m_contentColor);
    m_box->addChild(m_contentLabel, 5, kContentLabelTag);
    fitTexts();
}

void CommonDialog::setContentFontSize(float size) {
    m_fontSize = size;
    // A size of zero or less is stored but not given to the label.
    if (m_contentLabel && size > 0) m_contentLabel->setSystemFontSize(size);
    fitTexts();
}

void CommonDialog::setButtonColorAndText(int color, engine::Node* caption, int position, bool closeOnClick) {
    const engine::Size size = m_box->getContentSize();
    // Any colour value other than yellow gives the green picture, and the close cross replaces the
    // choice below.
    const char* picture = color == COLOR_YELLOW ? kYellowButton : kGreenButton;
    engine::Vec2 at(size.width / 2, 60);
    // Places follow the present box size. At a width of 660, yes is at x 215, no at x 445 and OK
    // at x 330. Since the bottom buttons are not moved by a later setBGContentSize, a new width
    // should be set before they are added.
    switch (position) {
        case POS_YES: at = engine::Vec2(size.width / 4 + 50, 60); break;
        case POS_NO: at = engine::Vec2(3 * size.width / 4 - 50, 60); break;
        case POS_CLOSE:
            picture = kCloseButton;
            at = engine::Vec2(size.width - 40, size.height - 40);
            break;
        default: break;
    }
    Button* button = Button::create(picture);
    if (!button) {
        ELOG_WARN("dialog", "button %s could not be made", picture);
        return;
    }
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(at);
    // The tag is how fitTexts and setBGContentSize tell the cross from the buttons along the
    // bottom.
    m_box->addChild(button, 10, position == POS_CLOSE ? kCloseButtonTag : engine::Node::INVALID_TAG);
    if (caption) button->setSurfacePng(caption, false);
    // The button is a child of the box, so it never outlives this dialog.
    button->setOnClicked([this, position, closeOnClick]() { onButtonClicked(position, closeOnClick); });
    // A new bottom button can raise the floor, so texts set earlier have to be laid out again.
    fitTexts();
}

// Each callback runs while the dialog is still in place, and closing comes after it. With
// closeOnClick false, OK, yes and no only call back and the dialog stays up until something else
// closes it.
void CommonDialog::onButtonClicked(int position, bool closeOnClick) {
    // A callback may hide or remove this box before we are done with it.
    engine::RefPtr<CommonDialog> keep(this);
    switch (position) {
        case POS_OK:
            m_okCallBack.call();
            if (closeOnClick) hide();
            break;
        case POS_YES:
            m_yesCallBack.call();
            if (closeOnClick) removeAtOnce();
            break;
        case POS_NO:
            m_noCallBack.call();
            if (closeOnClick) removeAtOnce();
            break;
        case POS_CLOSE:
            m_closeCallBack.call();
            hide();
            break;
        default: break;
    }
}

void CommonDialog::removeAtOnce() {
    // hide() would have let go of the record; leaving at once must not keep it.
    releaseData();
    removeFromParentAndCleanup(true);
}

void CommonDialog::setPngContent(const std::string& name, const engine::Vec2& offset, int tag) {
    engine::Sprite* picture = nullptr;
    // The slash alone decides the source, so an image file in the root folder, named without one,
    // is looked up as a sprite frame.
    if (name.find('/') != std::string::npos) picture = engine::Sprite::create(name);
    else picture = engine::Sprite::createWithSpriteFrameName(name);
    if (!picture) return;  // a missing frame is logged by the frame cache
    const engine::Size size = m_box->getContentSize();
    picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    picture->setPosition(engine::Vec2(size.width / 2, size.height / 2) + offset);
    // Order 0 puts pictures under the labels (5), the buttons (10) and the coloured texts (20).
    m_box->addChild(picture, 0, tag);
}

void CommonDialog::setPngContent(engine::Node* node) {
    // The node keeps the position, order and tag its maker gave it; nothing is centred here.
    if (node) m_box->addChild(node);
}

// Looks through all children of the box, so 20086 finds the content label and 20087 the close
// cross; pictures need other tags.
engine::Node* CommonDialog::getPngContentByTag(int tag) { return m_box->getChildByTag(tag); }

void CommonDialog::setRichText(const std::string& text, const engine::Vec2& position, const engine::Size& size,
                               float fontSize, const std::string& fontName, const engine::Vec2& anchor) {
    if (text.empty()) return;
    // Each call adds one more coloured text, and earlier ones stay, unlike setContent with its
    // single label.
    ZelqRichText* rich = ZelqRichText::create();
    if (!rich) return;
    rich->setAnchorPoint(anchor);
    rich->setPosition(position);
    rich->m_size = size;
    rich->m_fontSize = fontSize;
    rich->m_fontName = fontName;
    rich->setString(text);
    m_box->addChild(rich, 20);
    // Has to follow addChild, since fitTexts finds the coloured texts by walking the box's
    // children.
    fitTexts();
}

// The caller is responsible for the place and length of this label: fitTexts neither moves, wraps
// nor measures it. The box owns the returned label as its parent.
engine::Label* CommonDialog::addText(const std::string& text, const std::string& font, float size,
                                     const engine::Vec2& position, bool systemFont, const engine::Color3B& color) {
    if (text.empty()) return nullptr;
    engine::Label* label = nullptr;
    if (systemFont) {
        label = engine::Label::createWithSystemFont(text, font, size);
    } else {
        label = engine::Label::createWithBMFont(font, text);
        if (label) label->setScale(size);
    }
    if (!label) return nullptr;
    label->setPosition(position);
    label->setColor(color);
    m_box->addChild(label, 5);
    return label;
}
