/*
 * Once a frame the game's singletons are polled and compared with what the last poll left in the
 * members, and the differences become progress marks and ledger entries. Finished runs come in by
 * another path, the "1008" notification, and wait there until a later sample sees gold rise by the
 * same amount. Within a sample the dialogs have to be read before the ledger, because a ledger
 * entry names its place by the dialog on top. The JSON report and the text summary are built from
 * these members at the end, so they need no live scene.
 */
#include "RunReport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Base/BaseDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/base/JsonText.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/KeyValueStore.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

// Any other tag, such as the -1 that m_scene and m_slowestScene hold before the first sample,
// gives "none", so callers need not check first.
const char* RunReport::sceneName(int tag) {
    switch (tag) {
        case SceneManager::TAG_LOGO: return "logo";
        case SceneManager::TAG_MAIN: return "hub";
        case SceneManager::TAG_RUN: return "run";
        case SceneManager::TAG_LOADING: return "loading";
        default: return "none";
    }
}

// The center was given a raw pointer to this object, so the observer has to go before the object
// does. Without watchRuns the center is not touched at all.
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
    // A null object or one of another class makes the cast null, and the result is then dropped
    // without a record.
    auto* record = dynamic_cast<EventData*>(object);
    Json::Value result;
    if (!record || !engine::parseJson(record->m_json, &result, "run result") || !result.isObject()) return;
    Json::Value run(Json::objectValue);
    // Chapters count from 1 and stages from 0, so chapter 3 is stage 2. A result without a chapter
    // gives -1, which the summary prints as "unknown".
    run["stage"] = result.get("chapterid", 0).asInt() - 1;
    run["type"] = result.get("type", 0);
    run["distance"] = result.get("distance", 0);
    run["score"] = result.get("score", 0);
    run["gold"] = result.get("gold", 0);
    ZelqData* data = ZelqData::getInstance();
    run["task"] = data->getIsTaskMode();
    run["petSkills"] = data->getPlayerdoPetSkillNum();
    const GameUserData* user = data->m_userData;
    run["goldBefore"] = user ? Json::Value(user->m_gold) : Json::Value(Json::nullValue);
    // Holds for a run that is never paid; sampleLedger overwrites it when the pay shows up.
    // Without a user both values are null, which the summary prints as 0.
    run["goldAfter"] = run["goldBefore"];
    m_runs.append(run);
    // Paid right after this; a run that earned nothing changes no gold.
    m_unpaidRun = run["gold"].asInt() != 0 && user ? static_cast<int>(m_runs.size()) - 1 : -1;
}

namespace {

// The fallback matters because the result is joined into strings and JSON values, where a null
// pointer must not go.
const char* dialogName(int id) {
    const char* name = DialogManager::getDialogClassName(id);
    return name ? name : "unknown dialog";
}

// A stored JSON text, null when absent or unreadable.
Json::Value stored(const std::string& key) {
    // Callers tell a missing record by testing the type of the value, so a broken text and an
    // absent one look the same to them.
    Json::Value value;
    const std::string text = engine::KeyValueStore::getInstance()->getStringForKey(key.c_str());
    if (text.empty() || !Json::Reader().parse(text, value, false)) return Json::Value(Json::nullValue);
    return value;
}

// "what": count for each {id, member} record of a stored list.
void addListed(Json::Value* out, const char* key, const char* what, const char* member) {
    // A record {id 3, num 5} under "prop" becomes "prop 3": 5. Records with missing or non-integer
    // fields are skipped, and of two with the same id the later one wins.
    const Json::Value list = stored(key);
    if (!list.isArray()) return;
    for (const Json::Value& entry : list)
        if (entry.isObject() && entry["id"].isIntegral() && entry[member].isIntegral())
            (*out)[std::string(what) + " " + std::to_string(entry["id"].asInt())] = entry[member].asInt();
}

// A level of a role, a pet or a technology (a pet bought has no level before: it is no level up).
bool isLevel(const std::string& what) {
    // The search starts at 5, just past "role ": "role 2 life" has another space there and is a
    // level, while "role 2" has none and only tells whether the role is owned.
    return what.rfind("pet ", 0) == 0 || what.rfind("tech ", 0) == 0 ||
           (what.rfind("role ", 0) == 0 && what.find(' ', 5) != std::string::npos);
}

}  // namespace

// Both outputs are replaced, not added to. The lists are worked out from the ledger on each call,
// so write() and summary() cannot disagree about what a purchase is.
void RunReport::bought(Json::Value* purchases, Json::Value* levels) const {
    *purchases = Json::Value(Json::arrayValue);
    *levels = Json::Value(Json::arrayValue);
    for (const Json::Value& entry : m_ledger) {
        if (entry["kind"].asString() != "purchase") continue;
        purchases->append(entry);
        // An entry that moved money alone has no "changes" member; reading it from a const value
        // gives null, and the loop then runs zero times.
        for (const Json::Value& change : entry["changes"])
            if (isLevel(change["what"].asString()) && change["from"].isInt() &&
                change["to"].asInt() > change["from"].asInt()) {
                // The copy takes the price of the whole entry, so two levels raised in the same
                // frame both show the full amount and their prices must not be added up.
                Json::Value level = change;
                level["gold"] = entry["gold"];
                level["diamond"] = entry["diamond"];
                level["where"] = entry["where"];
                levels->append(level);
            }
    }
}

// Flattens the stored lists and role records into one object of name to whole number, such as
// "role 2 skill": 4. sampleLedger can then compare two frames by member name without knowing the
// stored formats.
Json::Value RunReport::holdings() {
    Json::Value out(Json::objectValue);
    addListed(&out, StoreKey::PROP, "prop", "num");
    addListed(&out, StoreKey::PETS, "pet", "level");
    addListed(&out, StoreKey::TECHS, "tech", "level");
    for (int role = 1; role <= 5; ++role) {
        const Json::Value record = stored(StoreKey::role(role));
        if (!record.isObject()) continue;
        const std::string name = "role " + std::to_string(role);
        if (record["isHave"].isBool()) out[name] = record["isHave"].asBool() ? 1 : 0;
        for (const char* level : {"lifeLvl", "skillLvl"})
            if (record[level].isIntegral())
                out[name + (level[0] == 'l' ? " life" : " skill")] = record[level].asInt();
    }
    return out;
}

// What changed since the last frame, where: the dialog on top (or the scene), and what kind of
// change it is: a run's pay, a purchase (money spent, or diamonds bought in the recharge
// dialog), a reward (money or things given), or things used up (owned props taken into a run).
void RunReport::sampleLedger() {
    // Without a user nothing is compared and the old baseline stays, so a change made meanwhile
    // shows up in the first sample that has a user again.
    const GameUserData* user = ZelqData::getInstance()->m_userData;
    if (!user) return;
    Json::Value now = holdings();
    // The first sample with a user becomes the baseline and makes no entry; otherwise everything
    // already owned would be reported as a reward.
    if (m_holdings.isNull()) {
        m_holdings = now;
        m_gold = user->m_gold;
        m_diamond = user->m_diamond;
        return;
    }
    // Signed differences since the last sample: 500 gold that became 200 gives -300.
    const int gold = user->m_gold - m_gold, diamond = user->m_diamond - m_diamond;
    Json::Value changes(Json::arrayValue);
    bool gained = false;
    for (const std::string& what : now.getMemberNames()) {
        // A record that was not there (a pet bought starts at level 0) comes from null.
        const Json::Value before = m_holdings.get(what, Json::Value());
        if (before == now[what]) continue;
        Json::Value change(Json::objectValue);
        change["what"] = what;
        change["from"] = before;
        change["to"] = now[what];
        changes.append(change);
        gained = gained || before.isNull() || now[what].asInt() > before.asInt();
    }
    // The loop above walks the new names only, so things whose record is gone have to be looked
    // for from the old side. They are noted as falling to 0.
    for (const std::string& what : m_holdings.getMemberNames())
        if (!now.isMember(what)) {
            Json::Value change(Json::objectValue);
            change["what"] = what;
            change["from"] = m_holdings[what];
            change["to"] = 0;
            changes.append(change);
        }
    if (gold == 0 && diamond == 0 && changes.empty()) return;
    Json::Value entry(Json::objectValue);
    // A dialog that closed as it charged (the revive offer) still names the place.
    const int dialog = m_topDialog >= 0 ? m_topDialog : m_lastTopDialog;
    // The order is the dialog open now, then the one open a frame ago, then the scene. The name is
    // also tested below, where "RechargeDialog" decides whether gained diamonds were bought.
    entry["where"] = dialog >= 0 ? dialogName(dialog) : sceneName(m_scene);
    entry["gold"] = gold;
    entry["diamond"] = diamond;
    if (!changes.empty()) entry["changes"] = changes;
    // Tested before the other kinds, since a run's pay would otherwise pass for a reward. The
    // amount must match exactly: with 120 gold to come, 500 to 620 is the pay, while any other
    // change leaves the run unpaid and is sorted by the tests below.
    if (m_unpaidRun >= 0 && gold == m_runs[m_unpaidRun]["gold"].asInt()) {
        entry["kind"] = "run";
        entry["run"] = m_unpaidRun;
        m_runs[m_unpaidRun]["goldAfter"] = user->m_gold;
        m_unpaidRun = -1;
    } else if (gold < 0 || diamond < 0 || (diamond > 0 && entry["where"].asString() == "RechargeDialog")) {
        // Losing either currency is enough, even if the other rises: 10 diamonds traded for 1000
        // gold is one purchase.
        entry["kind"] = "purchase";
    } else if (gold > 0 || diamond > 0 || gained) {
        entry["kind"] = "reward";
    } else {
        // Left over when no money moved and nothing rose, for example "prop 3" going from 2 to 1.
        entry["kind"] = "used";
    }
    m_ledger.append(entry);
    // The baseline moves on only after the entry is built, because the differences and the "from"
    // values above come from the old one.
    m_holdings = now;
    m_gold = user->m_gold;
    m_diamond = user->m_diamond;
}

// Dialogs that show (in the scene graph, their record held) with their serials.
void RunReport::collectDialogs(engine::Node* node, std::vector<std::pair<int, int>>* open) const {
    // The serial comes first in the pair so that sorting the list puts the dialogs in the order
    // they opened. The node itself is tested as well as everything below it.
    if (auto* dialog = dynamic_cast<BaseDialog*>(node))
        if (dialog->m_data) open->emplace_back(dialog->m_showId, dialog->m_data->m_dialogId);
    for (engine::Node* child : node->getChildren()) collectDialogs(child, open);
}

void RunReport::sampleDialogs(long frame) {
    std::vector<std::pair<int, int>> open;
    engine::Scene* current = SceneManager::getInstance()->m_curScene;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (current) collectDialogs(current, &open);
    // The manager's current scene and the director's running one can differ, so both are walked. A
    // dialog reached through both would be listed twice, which the sort and unique below undo;
    // unique drops neighbours only, so the sort must come first.
    if (running && running != current) collectDialogs(running, &open);
    std::sort(open.begin(), open.end());
    open.erase(std::unique(open.begin(), open.end()), open.end());
    // Saved before m_topDialog is overwritten, since the ledger falls back on it when a dialog
    // closes in the frame that charged.
    m_lastTopDialog = m_topDialog;
    m_topDialog = open.empty() ? -1 : open.back().second;
    for (const auto& [serial, id] : open) {
        // m_lastDialogSerial is the highest serial noted so far, so a dialog that stays open is
        // marked once. The rising order matters: with 4 and 5 both new, noting 5 first would make
        // 4 look old.
        if (serial <= m_lastDialogSerial) continue;
        m_lastDialogSerial = serial;
        m_progress.dialogs.push_back({frame, id});
    }
}

void RunReport::sample(long frame) {
    SceneManager* scenes = SceneManager::getInstance();
    // The tag is compared, not the scene object. A change also allows the stage to be noted again,
    // once the new scene has a run.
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
        // Replaced only while a user exists, so the report keeps the last profile seen.
        m_profile = profile;
        if (m_firstGold.isNull()) m_firstGold = user->m_gold;
    }
    sampleLedger();
    // Cleared in each sample, so the report's "run" is null unless a hero existed in the last one.
    m_run = Json::Value(Json::nullValue);
    engine::Scene* current = scenes->m_curScene;
    auto* run = current ? dynamic_cast<RushRunScene*>(current->getChildByTag(RushRunScene::SCENE_TAG)) : nullptr;
    RushRun* mode = run ? run->rushRun() : nullptr;
    // The run may appear some frames after the scene is entered, so the stage is noted when it is
    // first there, and once for that entry.
    if (mode && !m_stageNoted) {
        m_stageNoted = true;
        m_stages.append(data->getCurrentStage());
    }
    // A run ends with the hero's death, or when it is left with the hero alive.
    const bool dead = mode && mode->m_player && mode->m_player->getState() == Player::Dead;
    // Marks the change, not the state. A hero dead from frame 900 whose run is left at 960 gives
    // one mark, at 900, because m_heroDead is still true when the run goes. One who was revived
    // and dies again gives a second.
    if ((dead && !m_heroDead) || (m_inRun && !mode && !m_heroDead)) m_progress.runEnds.push_back({frame, 0});
    m_heroDead = dead;
    m_inRun = mode != nullptr;
    if (mode && mode->m_player) {
        Json::Value state(Json::objectValue);
        state["distance"] = data->getPlayerDistance();
        state["score"] = data->getPlayerScore();
        state["state"] = mode->m_player->getState();
        state["lives"] = mode->m_player->getBlood();
        state["petSkills"] = data->getPlayerdoPetSkillNum();
        m_run = state;
    }
}

// A steady clock does not jump when the system time is set, so a frame time cannot come out
// negative.
void RunReport::frameStarts() { m_frameStart = std::chrono::steady_clock::now(); }

void RunReport::frameEnds(long frame) {
    const float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - m_frameStart).count();
    m_frameMs.push_back(ms);
    // m_slowestMs starts at -1, so the first frame is taken whatever its time. Of equal times the
    // earlier frame stays.
    if (ms > m_slowestMs) {
        m_slowestMs = ms;
        m_slowestFrame = frame;
        m_slowestScene = SceneManager::getInstance()->m_curTag;
    }
}

bool RunReport::write(const std::string& path, long framesRun) const {
    Json::Value out(Json::objectValue);
    out["scene"] = m_scene;
    Json::Value scenes(Json::arrayValue), dialogs(Json::arrayValue), names(Json::arrayValue);
    for (const GameProgress::Mark& scene : m_progress.scenes) scenes.append(scene.value);
    for (const GameProgress::Mark& dialog : m_progress.dialogs) {
        dialogs.append(dialog.value);
        names.append(dialogName(dialog.value));
    }
    out["scenes"] = scenes;
    out["dialogs"] = dialogs;
    out["dialogNames"] = names;
    out["frames"] = static_cast<Json::Int64>(framesRun);
    out["profile"] = m_profile;
    out["run"] = m_run;
    out["stages"] = m_stages;
    out["runs"] = m_runs;
    out["firstGold"] = m_firstGold;
    out["ledger"] = m_ledger;
    Json::Value purchases, levels;
    bought(&purchases, &levels);
    out["purchases"] = purchases;
    out["holdings"] = m_holdings;
    out["levels"] = levels;
    // Sorted as a copy, because write() is const and m_frameMs keeps the order of the frames.
    std::vector<float> sorted = m_frameMs;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&sorted](size_t percent) {
        // Takes the entry at size * percent / 100 of the sorted times: of 200 frames p50 is index
        // 100 and p99 index 198. With no frames it gives 0, and the limit keeps an index of 100
        // percent inside the list.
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

namespace {

// The range is tested first because a result without a chapter carries stage -1.
const char* stageName(int stage) {
    static const char* const names[] = {"default", "cave", "forest", "tutorial"};
    return stage >= 0 && stage <= 3 ? names[stage] : "unknown";
}

// "300 gold", "10 diamonds", "300 gold and 10 diamonds" for the amounts, signs dropped.
std::string money(int gold, int diamond) {
    // Widened before the sign is dropped, as the lowest int has no positive counterpart. Two zeros
    // give an empty text, which summary() uses to tell that nothing was paid.
    std::string text;
    if (gold != 0) text = std::to_string(gold < 0 ? -static_cast<long long>(gold) : gold) + " gold";
    if (diamond != 0)
        text += (text.empty() ? "" : " and ") +
                std::to_string(diamond < 0 ? -static_cast<long long>(diamond) : diamond) + " diamonds";
    return text;
}

}  // namespace

std::string RunReport::summary() const {
    std::string text = "scenes:";
    for (const GameProgress::Mark& scene : m_progress.scenes) text += std::string(" ") + sceneName(scene.value);
    text += "\n";
    // Dialogs in the order they opened; one opened several times in a row is counted.
    if (!m_progress.dialogs.empty()) {
        text += "dialogs:";
        const std::vector<GameProgress::Mark>& opened = m_progress.dialogs;
        // Each round takes a whole group of equal neighbours and jumps past it: ids 4, 4, 7 print
        // the first name with " x2" and then the second. The same dialog opened again after
        // another one starts a new group.
        for (size_t i = 0; i < opened.size();) {
            size_t same = i + 1;
            while (same < opened.size() && opened[same].value == opened[i].value) ++same;
            text += std::string(i == 0 ? " " : ", ") + dialogName(opened[i].value);
            if (same - i > 1) text += " x" + std::to_string(same - i);
            i = same;
        }
        text += "\n";
    }
    // Shared by the formatted lines below; snprintf cuts a longer one off instead of writing past
    // the end.
    char line[200];
    for (const Json::Value& run : m_runs) {
        const int type = run["type"].asInt();
        // A task run is named as such whatever its type.
        const char* kind = run["task"].asBool() ? "task run"
                           : type == 1          ? "arena challenge"
                           : type == 2          ? "friend challenge"
                                                : "run";
        std::snprintf(line, sizeof(line), "%s on stage %d (%s): distance %d m, score %d, gold %d -> %d\n", kind,
                      run["stage"].asInt(), stageName(run["stage"].asInt()), run["distance"].asInt(),
                      run["score"].asInt(), run["goldBefore"].asInt(), run["goldAfter"].asInt());
        text += line;
    }
    Json::Value purchases, levels;
    bought(&purchases, &levels);
    for (const Json::Value& entry : purchases) {
        const int gold = entry["gold"].asInt(), diamond = entry["diamond"].asInt();
        std::string what;
        for (const Json::Value& change : entry["changes"]) {
            // A thing that was not there before prints as "pet 3 new". A rise gets its plus sign
            // here, while a fall brings its own minus: "prop 2 -1".
            const int by = change["to"].asInt() - change["from"].asInt();
            what += (what.empty() ? "" : ", ") + change["what"].asString() +
                    (change["from"].isNull() ? std::string(" new")
                                             : (by > 0 ? " +" : " ") + std::to_string(by));
        }
        // Money gained goes with the things bought and money lost is the price, so 1000 gold for
        // 10 diamonds reads ": +1000 gold for 10 diamonds".
        if (gold > 0 || diamond > 0) what += (what.empty() ? "" : ", ") + std::string("+") + money(gold > 0 ? gold : 0, diamond > 0 ? diamond : 0);
        const std::string paid = money(gold < 0 ? gold : 0, diamond < 0 ? diamond : 0);
        text += "purchase in " + entry["where"].asString() + (what.empty() ? "" : ": " + what) +
                (paid.empty() ? std::string(" (paid through the billing host)") : " for " + paid) + "\n";
    }
    for (const Json::Value& level : levels)
        text += "level bought in " + level["where"].asString() + ": " + level["what"].asString() + " " +
                level["from"].asString() + " -> " + level["to"].asString() + " for " +
                money(level["gold"].asInt(), level["diamond"].asInt()) + "\n";
    if (m_profile.isObject()) {
        // The first gold and the ledger's baseline come from the same sample, so the start plus
        // earned minus spent is the end. Changes of +120, -300 and +50 give 170 earned and 300
        // spent.
        long long earned = 0, spent = 0;
        for (const Json::Value& entry : m_ledger) {
            const int gold = entry["gold"].asInt();
            (gold > 0 ? earned : spent) += gold > 0 ? gold : -static_cast<long long>(gold);
        }
        std::snprintf(line, sizeof(line), "gold: %d at the start, %d at the end (%lld earned, %lld spent)\n",
                      m_firstGold.asInt(), m_profile["gold"].asInt(), earned, spent);
        text += line;
    }
    // Still -1 when no frame has finished.
    if (m_slowestFrame >= 0) {
        std::snprintf(line, sizeof(line), "slowest frame: %.1f ms (frame %ld, %s)\n", m_slowestMs, m_slowestFrame,
                      sceneName(m_slowestScene));
        text += line;
    }
    return text;
}
