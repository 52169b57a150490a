/*
 * Turns the stored role index into the art names, contact size and abilities the hero is built
 * from. Each lookup reads the index afresh, so a changed role counts from the next call. The
 * ability flags stay false until retrieveBuildInfo has run, and they then keep the values of that
 * call.
 */
#include "actors/PlayerData.h"

#include "Base/ZelqData.h"
#include "actors/playAnimationData.h"

namespace {
// The stored role index, held to 0-4 so a damaged store never names a missing armature.
int currentRoleIndex() {
    const int role = ZelqData::getInstance()->getCurrentRole();
    return role >= 0 && role <= 4 ? role : 0;
}
}  // namespace

PlayerData* PlayerData::s_instance = nullptr;

PlayerData* PlayerData::getInstance() {
    if (!s_instance) s_instance = new PlayerData();
    return s_instance;
}

void PlayerData::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

PlayerData::BuildInfo PlayerData::retrieveBuildInfo(const std::string& name) {
    const int role = currentRoleIndex();
    m_buildName = name;
    // Roles 2 and 3 get the ball only, role 4 gets both abilities, and roles 0 and 1 get neither.
    m_canChangeToBall = role >= 2 && role <= 4;
    m_canChangeToFlyer = role == 4;
    BuildInfo info;
    info.m_artName = "zhujue_dongzuo_" + std::to_string(role);
    info.m_contactSize = engine::Size(50, 120);
    return info;
}

playAnimationData* PlayerData::getPlayAnimationData() {
    playAnimationData* data = playAnimationData::create();
    if (!data) return nullptr;
    const int role = currentRoleIndex();
    if (role >= 2) data->applyNewerSet();
    data->m_headArt = "zhujue_tou_lian_" + std::to_string(role);
    return data;
}
