/*
 * Looks up a coin kind's art name and contact size through a singleton built on first use;
 * destroyInstance leaves old pointers dangling, and the next getInstance builds a new one.
 */
#include "actors/CoinData.h"

CoinData* CoinData::s_instance = nullptr;

CoinData* CoinData::getInstance() {
    if (!s_instance) s_instance = new CoinData();
    return s_instance;
}

void CoinData::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

CoinData::BuildInfo CoinData::retrieveBuildInfo(const std::string& kind) {
    BuildInfo info;
    if (kind == "small") {
        info.m_artName = "smallCoin";
        info.m_contactSize = engine::Size(40, 40);
    } else if (kind == "big") {
        info.m_artName = "bigCoin";
        info.m_contactSize = engine::Size(80, 80);
    }
    return info;
}
