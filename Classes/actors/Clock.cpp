/*
 * Sums frame time while running; a stop keeps the total reached.
 */
#include "actors/Clock.h"

void Clock::update(float dt) {
    if (m_running) m_elapsed += dt;
}
