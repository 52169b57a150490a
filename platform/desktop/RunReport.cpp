#include "RunReport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Base/BaseDialog.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/base/JsonText.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

const char* RunReport::sceneName(int tag) {
    switch (tag) {
        case SceneManager::TAG_LOGO: return "logo";
        case SceneManager::TAG_MAIN: return "hub";
        case SceneManager::TAG_RUN: return "run";
        case SceneManager::TAG_LOADING: return "loading";
        default: return "none";
    }
}

RunReport::~RunReport() {
    if (m_watching) engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

void RunReport::watchRuns() {
    if (m_watching) return;
    m_watching = true;
    engine::NotificationCenter::getInstance()->addObserver(this, &RunReport::onRunResult, "1008");
}

// The result goes out before the profile is paid, so the gold read here is the gold before it.
void RunReport::onRunResult(engine::Ref* object) {
    auto* record = dynamic_cast<EventData*>(object);
    Json::Value result;
    if (!record || !engine::parseJson(record->m_json, &result, "run result") || !result.isObject()) return;
    Json::Value run(Json::objectValue);
    run["stage"] = result.get("chapterid", 0).asInt() - 1;
    run["type"] = result.get("type", 0);
    run["distance"] = result.get("distance", 0);
    run["score"] = result.get("score", 0);
    run["gold"] = result.get("gold", 0);
    const GameUserData* user = ZelqData::getInstance()->m_userData;
    run["goldBefore"] = user ? Json::Value(user->m_gold) : Json::Value(Json::nullValue);
    m_runs.append(run);
}

// Dialogs that show (in the scene graph, their record held) with their serials.
void RunReport::collectDialogs(engine::Node* node, std::vector<std::pair<int, int>>* open) const {
    if (auto* dialog = dynamic_cast<BaseDialog*>(node))
        if (dialog->m_data) open->emplace_back(dialog->m_showId, dialog->m_data->m_dialogId);
    for (engine::Node* child : node->getChildren()) collectDialogs(child, open);
}

void RunReport::sampleDialogs(long frame) {
    std::vector<std::pair<int, int>> open;
    engine::Scene* current = SceneManager::getInstance()->m_curScene;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (current) collectDialogs(current, &open);
    if (running && running != current) collectDialogs(running, &open);
    std::sort(open.begin(), open.end());
    open.erase(std::unique(open.begin(), open.end()), open.end());
    for (const auto& [serial, id] : open) {
        if (serial <= m_lastDialogSerial) continue;
        m_lastDialogSerial = serial;
        m_progress.dialogs.push_back({frame, id});
    }
}

void RunReport::sample(long frame) {
    SceneManager* scenes = SceneManager::getInstance();
    if (scenes->m_curTag != m_scene) {
        m_scene = scenes->m_curTag;
        m_progress.scenes.push_back({frame, m_scene});
        m_stageNoted = false;
    }
    sampleDialogs(frame);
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
        if (m_firstGold.isNull()) m_firstGold = user->m_gold;
    }
    m_run = Json::Value(Json::nullValue);
    engine::Scene* current = scenes->m_curScene;
    auto* run = current ? dynamic_cast<RushRunScene*>(current->getChildByTag(RushRunScene::SCENE_TAG)) : nullptr;
    RushRun* mode = run ? run->rushRun() : nullptr;
    if (mode && !m_stageNoted) {
        m_stageNoted = true;
        m_stages.append(data->getCurrentStage());
    }
    // A run ends with the hero's death, or when it is left with the hero alive.
    const bool dead = mode && mode->m_player && mode->m_player->getState() == Player::Dead;
    if ((dead && !m_heroDead) || (m_inRun && !mode && !m_heroDead)) m_progress.runEnds.push_back({frame, 0});
    m_heroDead = dead;
    m_inRun = mode != nullptr;
    if (mode && mode->m_player) {
        Json::Value state(Json::objectValue);
        state["distance"] = data->getPlayerDistance();
        state["score"] = data->getPlayerScore();
        state["state"] = mode->m_player->getState();
        state["lives"] = mode->m_player->getBlood();
        m_run = state;
    }
}

void RunReport::frameStarts() { m_frameStart = std::chrono::steady_clock::now(); }

void RunReport::frameEnds(long frame) {
    const float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - m_frameStart).count();
    m_frameMs.push_back(ms);
    if (ms > m_slowestMs) {
        m_slowestMs = ms;
        m_slowestFrame = frame;
        m_slowestScene = SceneManager::getInstance()->m_curTag;
    }
}

bool RunReport::write(const std::string& path, long framesRun) const {
    Json::Value out(Json::objectValue);
    out["scene"] = m_scene;
    Json::Value scenes(Json::arrayValue), dialogs(Json::arrayValue);
    for (const GameProgress::Mark& scene : m_progress.scenes) scenes.append(scene.value);
    for (const GameProgress::Mark& dialog : m_progress.dialogs) dialogs.append(dialog.value);
    out["scenes"] = scenes;
    out["dialogs"] = dialogs;
    out["frames"] = static_cast<Json::Int64>(framesRun);
    out["profile"] = m_profile;
    out["run"] = m_run;
    out["stages"] = m_stages;
    out["runs"] = m_runs;
    std::vector<float> sorted = m_frameMs;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&sorted](size_t percent) {
        return sorted.empty() ? 0.0 : static_cast<double>(sorted[std::min(sorted.size() - 1, sorted.size() * percent / 100)]);
    };
    Json::Value times(Json::objectValue);
    times["p50"] = at(50);
    times["p99"] = at(99);
    times["max"] = sorted.empty() ? 0.0 : static_cast<double>(sorted.back());
    out["frameTimes"] = times;
    std::ofstream file(path);
    if (!file) return false;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    file << Json::writeString(builder, out) << "\n";
    return static_cast<bool>(file);
}

std::string RunReport::summary() const {
    std::string text = "scenes:";
    for (const GameProgress::Mark& scene : m_progress.scenes) text += std::string(" ") + sceneName(scene.value);
    text += "\n";
    char line[160];
    for (const Json::Value& run : m_runs) {
        // Wide: both come from the profile and the run, and their sum may pass the int range.
        const long long before = run["goldBefore"].asInt();
        std::snprintf(line, sizeof(line), "run on stage %d: distance %d m, score %d, gold %lld -> %lld\n",
                      run["stage"].asInt(), run["distance"].asInt(), run["score"].asInt(), before,
                      before + run["gold"].asInt());
        text += line;
    }
    if (m_profile.isObject()) {
        std::snprintf(line, sizeof(line), "gold: %d at the start, %d at the end\n", m_firstGold.asInt(),
                      m_profile["gold"].asInt());
        text += line;
    }
    if (m_slowestFrame >= 0) {
        std::snprintf(line, sizeof(line), "slowest frame: %.1f ms (frame %ld, %s)\n", m_slowestMs, m_slowestFrame,
                      sceneName(m_slowestScene));
        text += line;
    }
    return text;
}
