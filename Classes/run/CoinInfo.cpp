/*
 * A new record has an empty name and sits at the origin.
 */
#include "run/CoinInfo.h"

CoinInfo::CoinInfo() : m_position(0.0f, 0.0f) {}
