#include "RunReport.h"

#include <fstream>

#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/nodes/Scene.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

void RunReport::sample() {
    SceneManager* scenes = SceneManager::getInstance();
    if (scenes->m_curTag != m_scene) {
        m_scene = scenes->m_curTag;
        m_scenes.append(m_scene);
    }
    ZelqData* data = ZelqData::getInstance();
    if (const GameUserData* user = data->m_userData) {
        Json::Value profile(Json::objectValue);
        profile["uid"] = user->m_uid;
        profile["gold"] = user->m_gold;
        profile["diamond"] = user->m_diamond;
        profile["strength"] = user->m_strength;
        profile["exp"] = user->m_exp;
        profile["age"] = user->m_age;
        m_profile = profile;
    }
    m_run = Json::Value(Json::nullValue);
    engine::Scene* current = scenes->m_curScene;
    auto* run = current ? dynamic_cast<RushRunScene*>(current->getChildByTag(RushRunScene::SCENE_TAG)) : nullptr;
    RushRun* mode = run ? run->rushRun() : nullptr;
    if (mode && mode->m_player) {
        Json::Value state(Json::objectValue);
        state["distance"] = data->getPlayerDistance();
        state["score"] = data->getPlayerScore();
        state["state"] = mode->m_player->getState();
        state["lives"] = mode->m_player->getBlood();
        m_run = state;
    }
}

bool RunReport::write(const std::string& path, long framesRun) const {
    Json::Value out(Json::objectValue);
    out["scene"] = m_scene;
    out["scenes"] = m_scenes;
    out["frames"] = static_cast<Json::Int64>(framesRun);
    out["profile"] = m_profile;
    out["run"] = m_run;
    std::ofstream file(path);
    if (!file) return false;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    file << Json::writeString(builder, out) << "\n";
    return static_cast<bool>(file);
}
