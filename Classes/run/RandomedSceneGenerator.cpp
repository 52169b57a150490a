/*
 * Picks picture names and gaps from the process-wide lrand48 sequence, so the results depend on
 * its seed and on other draws from it.
 */
#include "run/RandomedSceneGenerator.h"

#include <cstdlib>

namespace {
// lrand48 gives 0 to 2^31 - 1, so the result is at least 0 and stays below 1.
double uniform() { return static_cast<double>(lrand48()) / 2147483648.0; }
}  // namespace

RandomedSceneGenerator::RandomedSceneGenerator(const std::vector<std::string>& pictures) : m_contents(pictures) {}

void RandomedSceneGenerator::setGapRange(float minGap, float maxGap) {
    m_minGap = minGap;
    m_maxGap = maxGap;
}

std::string RandomedSceneGenerator::nextElement() {
    if (m_contents.empty()) return std::string();
    // With 3 pictures, a draw of 0.7 gives 2.1 and so index 2.
    size_t i = static_cast<size_t>(uniform() * static_cast<double>(m_contents.size()));
    if (i >= m_contents.size()) i = m_contents.size() - 1;
    return m_contents[i];
}

float RandomedSceneGenerator::nextGap() {
    // A fixed gap uses up no random number.
    if (m_minGap == m_maxGap) return m_minGap;
    return m_minGap + static_cast<float>(uniform() * (m_maxGap - m_minGap));
}

std::string RandomedSceneGenerator::spriteName(int i) const {
    return i >= 0 && static_cast<size_t>(i) < m_contents.size() ? m_contents[static_cast<size_t>(i)] : std::string();
}
