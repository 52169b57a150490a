/*
 * Keeps a per-key list of claimed ids as JSON text in the key-value store, tied to one player's
 * uid. Both calls read through claimsOf, which gives an empty list when the stored uid differs, so
 * the next add replaces another player's record instead of extending it. With no current user, has
 * answers false and add writes nothing.
 */
#include "Base/ClaimLog.h"

#include <json/json.h>

#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/platform/KeyValueStore.h"

namespace {

// The player's claims under the key; empty for a record of another player or none.
Json::Value claimsOf(const std::string& key, const GameUserData& user) {
    const Json::Value record = safeJson::objectFromText(engine::KeyValueStore::getInstance()->getStringForKey(key));
    const Json::Value& ids = safeJson::member(record, "ids");
    if (safeJson::memberText(record, "uid") != user.m_uid || !ids.isArray()) return Json::Value(Json::arrayValue);
    return ids;
}

}  // namespace

bool ClaimLog::has(const std::string& key, int id) {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    if (!user) return false;
    for (const Json::Value& claimed : claimsOf(key, *user))
        if (safeJson::toInt(claimed, -1) == id) return true;
    return false;
}

void ClaimLog::add(const std::string& key, int id) {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    if (!user) return;
    const Json::Value old = claimsOf(key, *user);
    Json::Value ids(Json::arrayValue);
    // Leaves room for the new id: 200 old entries start at 1, so 199 are copied.
    const Json::ArrayIndex from = old.size() >= KEPT ? old.size() - KEPT + 1 : 0;
    for (Json::ArrayIndex i = from; i < old.size(); ++i) ids.append(old[i]);
    ids.append(id);
    Json::Value record(Json::objectValue);
    record["uid"] = user->m_uid;
    record["ids"] = ids;
    ZelqData::getInstance()->setNativeString(key, Tools::getInstance()->JsonToString(record));
}
