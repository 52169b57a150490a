/*
 * Walks a list of picture names with one cursor that the ordered gaps share: nextElement() moves
 * it and nextGap() only reads it, so an ordered gap belongs to the picture handed out last. The
 * enable call made last decides the gap mode.
 */
#include "run/OrgnizedSceneGenerator.h"

#include <cstdlib>
#include <utility>

namespace {
// u in [0, 1) from the process-wide sequence.
double uniform() { return static_cast<double>(lrand48()) / 2147483648.0; }
}  // namespace

OrgnizedSceneGenerator::OrgnizedSceneGenerator(const std::vector<std::string>& pictures) : m_contents(pictures) {}

void OrgnizedSceneGenerator::setOrderedContents(const std::vector<std::string>& pictures) {
    m_contents = pictures;
    m_index = 0;
}

void OrgnizedSceneGenerator::enableUnifiedGap(float gap) {
    m_unifiedGap = gap;
    m_gapMode = GAP_UNIFIED;
}

void OrgnizedSceneGenerator::enableOrderedGap(std::vector<float> gaps) {
    m_orderedGaps = std::move(gaps);
    m_gapMode = GAP_ORDERED;
}

void OrgnizedSceneGenerator::enableRandomedGap(float minGap, float maxGap) {
    m_minGap = minGap;
    m_maxGap = maxGap;
    m_gapMode = GAP_RANDOM;
}

std::string OrgnizedSceneGenerator::nextElement() {
    if (m_contents.empty()) return std::string();
    // Moves before it reads: with three pictures the indices run 1, 2, 0, and a single picture
    // repeats through the wrap.
    ++m_index;
    if (m_index < 0 || static_cast<size_t>(m_index) >= m_contents.size()) m_index = 0;
    return m_contents[static_cast<size_t>(m_index)];
}

float OrgnizedSceneGenerator::nextGap() {
    switch (m_gapMode) {
        case GAP_ORDERED:
            // A list shorter than the pictures gives no gap for the pictures it does not cover.
            return m_index >= 0 && static_cast<size_t>(m_index) < m_orderedGaps.size()
                       ? m_orderedGaps[static_cast<size_t>(m_index)]
                       : 0.0f;
        case GAP_RANDOM:
            // Equal bounds take no number from the shared random sequence.
            if (m_minGap == m_maxGap) return m_minGap;
            // Bounds of 100 and 300 with u = 0.25 give 150.
            return m_minGap + static_cast<float>(uniform() * (m_maxGap - m_minGap));
        default:
            return m_unifiedGap;
    }
}
