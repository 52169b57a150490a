#include "Base/ZelqData.h"

#include "engine/platform/KeyValueStore.h"

ZelqData* ZelqData::getInstance() {
    // Lives as long as the process.
    static ZelqData* instance = new ZelqData();
    return instance;
}

int ZelqData::getCurrentRole() {
    m_currentRole = engine::KeyValueStore::getInstance()->getIntegerForKey("CURRENT_ROLE_ID", 0);
    return m_currentRole;
}

std::string ZelqData::getQQHeadAllPath(int id) { return "ZelqGame_" + std::to_string(id); }

bool ZelqData::getIsLoginbyQQ() { return m_isLoginbyQQ; }
void ZelqData::setIsLoginbyQQ(bool value) { m_isLoginbyQQ = value; }
bool ZelqData::getIsneedPlayerEffects() { return m_isneedPlayerEffects; }
void ZelqData::setIsneedPlayerEffects(bool value) { m_isneedPlayerEffects = value; }
