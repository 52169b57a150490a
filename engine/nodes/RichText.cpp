/*
 * Turns a list of text elements into wrapped lines and builds one child Label for each non-empty
 * piece of an element on a line. Edits only mark the layout as out of date; the getters for size,
 * line count and labels, and visit(), bring it up to date through formatIfDirty. formatText
 * discards the old labels, splits the elements into lines while measuring them, settles the
 * content size, and then places labels from the top down. Measuring comes first because the top
 * line's position depends on the total height.
 */
#include "engine/nodes/RichText.h"

#include <algorithm>

#include "engine/base/Utf8.h"
#include "engine/nodes/FontRegistry.h"
#include "engine/nodes/Label.h"

namespace engine {

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize) {
    auto* element = new RichElementText(tag, color, opacity, text, fontName, fontSize);
    element->autorelease();
    return element;
}

RichText::RichText() { m_ownContentSize = true; }
RichText::~RichText() = default;

RichText* RichText::create() { return createWithInit<RichText>(); }

bool RichText::init() {
    if (!Node::init()) return false;
    m_anchorPoint = Vec2(0.5f, 0.5f);
    // The runs are children: the rich text's own colour and opacity reach them.
    m_cascadeColor = true;
    m_cascadeOpacity = true;
    return true;
}

void RichText::pushBackElement(RichElement* element) {
    if (!element) return;
    m_elements.emplace_back(element);
    m_dirty = true;
}

void RichText::insertElement(RichElement* element, int index) {
    if (!element) return;
    // Negative indices are caught before the cast, since -1 as a size_t would be huge and append
    // instead of inserting at the front.
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), m_elements.size());
    m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(at), RefPtr<RichElement>(element));
    m_dirty = true;
}

void RichText::removeElement(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_elements.size()) return;
    m_elements.erase(m_elements.begin() + index);
    m_dirty = true;
}

void RichText::removeElement(RichElement* element) {
    auto found = std::find_if(m_elements.begin(), m_elements.end(), [element](const RefPtr<RichElement>& e) { return e.get() == element; });
    if (found == m_elements.end()) return;
    m_elements.erase(found);
    m_dirty = true;
}

void RichText::setVerticalSpace(float space) {
    if (space == m_verticalSpace) return;
    m_verticalSpace = space;
    m_dirty = true;
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    if (ignore == m_ignoreSize) return;
    m_ignoreSize = ignore;
    m_dirty = true;
}

// The size is remembered even while the text decides the size, and takes effect once
// ignoreContentAdaptWithSize(false) is called.
void RichText::setContentSize(const Size& size) {
    m_customSize = size;
    if (!m_ignoreSize) m_contentSize = size;
    m_dirty = true;
}

const Size& RichText::getContentSize() const {
    formatIfDirty();
    return m_contentSize;
}

size_t RichText::getLineCount() const {
    formatIfDirty();
    return m_lineCount;
}

std::vector<Label*> RichText::getRunLabels() const {
    formatIfDirty();
    std::vector<Label*> labels;
    for (const auto& label : m_runLabels) labels.push_back(label.get());
    return labels;
}

// The cast lets const getters lay out on demand, so even a size query can replace the child labels
// and invalidate pointers obtained from getRunLabels earlier.
void RichText::formatIfDirty() const {
    if (m_dirty) const_cast<RichText*>(this)->formatText();
}

void RichText::formatText() {
    // Cleared before any child changes, so a getter reached during the layout returns at once
    // instead of starting another one.
    m_dirty = false;
    // A label that has since been detached or moved to another parent is only let go, not removed
    // from where it now is.
    for (const auto& label : m_runLabels)
        if (label->getParent() == this) removeChild(label.get(), true);
    m_runLabels.clear();

    struct Run {
        std::string text;
        const RichElementText* element;
        float width;
    };
    struct Line {
        std::vector<Run> runs;
        float width = 0;
        float height = 0;
    };
    // There is always one line, so back() is valid and an empty text counts as one line of zero
    // height.
    std::vector<Line> lines(1);
    const float maxWidth = m_ignoreSize ? 0.0f : std::max(m_customSize.width, 0.0f);
    FontRegistry* registry = FontRegistry::getInstance();

    for (const auto& element : m_elements) {
        if (element->getType() != RichElement::Type::TEXT) continue;
        const auto* text = static_cast<const RichElementText*>(element.get());
        const TextMeasure measure(registry->pathForSystemFont(text->getFontName()), text->getFontSize());
        const auto width = [&measure](const std::u32string& s) { return measure.width(s); };
        // Passing the width already used lets an element continue the current line. The first part
        // joins that line and each later part opens a new one: "ab" followed by "c\nd" gives the
        // lines "abc" and "d".
        const auto parts = textlayout::wrap(textlayout::prepare(text->getText()), width, maxWidth, lines.back().width);
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) lines.emplace_back();
            Line& line = lines.back();
            // A line this element starts takes its height even when empty ("\n\n").
            if (i > 0 || !parts[i].empty()) line.height = std::max(line.height, measure.lineHeight());
            if (parts[i].empty()) continue;
            const float w = measure.width(parts[i]);
            line.runs.push_back({utf8::encode(parts[i]), text, w});
            line.width += w;
        }
    }

    float textWidth = 0, textHeight = 0;
    // Spacing counts only between lines: three lines of 20 with a space of 5 make 70. A negative
    // space could take the total below zero, hence the clamp when the size is set.
    for (size_t i = 0; i < lines.size(); ++i) {
        textWidth = std::max(textWidth, lines[i].width);
        textHeight += lines[i].height + (i > 0 ? m_verticalSpace : 0.0f);
    }
    m_contentSize = m_ignoreSize ? Size(textWidth, std::max(textHeight, 0.0f)) : m_customSize;
    m_lineCount = lines.size();

    // With a height of 45, two lines of 20 and a space of 5, the bottoms are 25 and 0. Under a
    // fixed size, longer text simply continues below zero.
    float top = m_contentSize.height;
    for (const Line& line : lines) {
        const float bottom = top - line.height;
        float x = 0;
        for (const Run& run : line.runs) {
            Label* label = Label::createWithSystemFont(run.text, run.element->getFontName(), run.element->getFontSize());
            label->setAnchorPoint(Vec2::ZERO);
            label->setPosition(x, bottom);
            label->setColor(run.element->getColor());
            label->setOpacity(run.element->getOpacity());
            addChild(label);
            m_runLabels.emplace_back(label);
            x += run.width;
        }
        top = bottom - m_verticalSpace;
    }
}

void RichText::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // The labels must exist before Node::visit walks the children.
    formatIfDirty();
    Node::visit(renderer, parentTransform);
}

}  // namespace engine
