#pragma once
// Text of several runs (each its own font, size, colour and opacity) flowing left to right on
// lines, wrapped like a Label (at spaces and between CJK characters), lines stacked from the top.
// Each laid-out run is drawn by a child Label.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"

namespace engine {

class RichElement : public Ref {
public:
    enum class Type { TEXT };

    Type getType() const { return m_type; }
    int getTag() const { return m_tag; }
    const Color3B& getColor() const { return m_color; }
    uint8_t getOpacity() const { return m_opacity; }

protected:
    RichElement(Type type, int tag, const Color3B& color, uint8_t opacity)
        : m_type(type), m_tag(tag), m_color(color), m_opacity(opacity) {}

    Type m_type;
    int m_tag;
    Color3B m_color;
    uint8_t m_opacity;
};

class RichElementText : public RichElement {
public:
    // Any bytes are accepted as text: broken UTF-8 is shown as U+FFFD.
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize);

    const std::string& getText() const { return m_text; }
    const std::string& getFontName() const { return m_fontName; }
    float getFontSize() const { return m_fontSize; }

private:
    RichElementText(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                    const std::string& fontName, float fontSize)
        : RichElement(Type::TEXT, tag, color, opacity), m_text(text), m_fontName(fontName), m_fontSize(fontSize) {}

    std::string m_text;
    std::string m_fontName;
    float m_fontSize;
};

class RichText : public Node {
public:
    static RichText* create();
    bool init() override;

    // Null elements are ignored. The index is clamped to the end.
    void pushBackElement(RichElement* element);
    void insertElement(RichElement* element, int index);
    // Out-of-range indices and elements not held are ignored.
    void removeElement(int index);
    void removeElement(RichElement* element);
    size_t getElementCount() const { return m_elements.size(); }
    RichElement* getElement(size_t index) const { return index < m_elements.size() ? m_elements[index].get() : nullptr; }

    // Extra space between lines.
    void setVerticalSpace(float space);
    float getVerticalSpace() const { return m_verticalSpace; }

    // True (the default): the content size follows the laid-out text and lines break only at
    // '\n'. False: the content size is what setContentSize gave, and text wraps inside its width
    // (a zero width does not wrap).
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return m_ignoreSize; }
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    // Lays the elements out now; also done before drawing and measuring whenever out of date.
    void formatText();
    // Lines of the last layout.
    size_t getLineCount() const;
    // The child labels of the last layout, in reading order.
    std::vector<Label*> getRunLabels() const;

    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

    RichText();
    ~RichText() override;

private:
    void formatIfDirty() const;

    std::vector<RefPtr<RichElement>> m_elements;
    // Our children; held here too, so a run label removed by someone else does not dangle.
    std::vector<RefPtr<Label>> m_runLabels;
    Size m_customSize;
    float m_verticalSpace = 0;
    bool m_ignoreSize = true;
    bool m_dirty = true;
    size_t m_lineCount = 0;
};

}  // namespace engine
