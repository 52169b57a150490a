#pragma once
// One tile block file: a strip of boxes `width()` pixels wide; the next block starts that far to
// the right. Owns its boxes and hands them out in file order.
#include <memory>
#include <vector>

#include "run/MornBox.h"

class MornBlock {
public:
    MornBlock() = default;
    MornBlock(const MornBlock&) = delete;
    MornBlock& operator=(const MornBlock&) = delete;

    // The box at the cursor, which then moves on; null past the last box.
    MornBox* nextMornbox();
    void resetPointer() { m_cursor = 0; }
    // Takes the box and gives it the block's next z order (0, 50, 100, ...).
    void addMornBox(MornBox* box);

    float width() const { return m_width; }
    void setWidth(float width) { m_width = width; }
    float height() const { return m_height; }
    void setHeight(float height) { m_height = height; }
    size_t boxCount() const { return m_boxes.size(); }

private:
    float m_width = 0.0f;
    float m_height = 0.0f;
    std::vector<std::unique_ptr<MornBox>> m_boxes;
    int m_cursor = 0;
    int m_nextZOrder = 0;
};
