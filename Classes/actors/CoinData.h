#pragma once
// Coin catalogue: "small" and "big".
#include <string>

#include "engine/base/Types.h"

class CoinData {
public:
    struct BuildInfo {
        std::string m_artName;
        engine::Size m_contactSize;  // pixels
    };

    static CoinData* getInstance();
    static void destroyInstance();

    // An unknown kind gives an empty art name and a zero size.
    BuildInfo retrieveBuildInfo(const std::string& kind);

private:
    CoinData() = default;
    static CoinData* s_instance;
};
