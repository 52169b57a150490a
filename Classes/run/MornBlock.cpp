/*
 * Keeps boxes 50 z orders apart, so the first 50 tiles of one stay below the next.
 */
#include "run/MornBlock.h"

MornBox* MornBlock::nextMornbox() {
    if (m_cursor < 0 || static_cast<size_t>(m_cursor) >= m_boxes.size()) return nullptr;
    return m_boxes[static_cast<size_t>(m_cursor++)].get();
}

void MornBlock::addMornBox(MornBox* box) {
    if (!box) return;
    box->setZorder(m_nextZOrder);
    m_nextZOrder += 50;
    m_boxes.emplace_back(box);
}
