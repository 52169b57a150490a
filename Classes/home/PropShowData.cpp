/*
 * Turns a reward text into plain fields, checking the type of each member before reading it.
 * parse() hands the parsed value to parseValue(), which clears the object and fills both views
 * from the same root. Callers test an Item's present flag before using its numbers.
 */
#include "home/PropShowData.h"

#include "Base/GameUserData.h"

namespace {

// An int member, or the fallback when it is missing or not a number.
int intOf(const Json::Value& object, const char* name) {
    const Json::Value& value = safeJson::member(object, name);
    // A missing or non-numeric member gives 0.
    return value.isNumeric() ? safeJson::toInt(value) : 0;
}

// {"id", <countName>} of an object member; an object without a numeric id counts as absent.
PropShowData::Item propOf(const Json::Value& root, const char* name, const char* countName) {
    PropShowData::Item item;
    if (!PropShowData::isPresent(root, name)) return item;
    const Json::Value& object = root[name];
    if (!object.isObject() || !safeJson::member(object, "id").isNumeric()) return item;
    item.present = true;
    item.id = intOf(object, "id");
    // Only the id decides presence: {"id": 7} without a count is present with num 0.
    item.num = intOf(object, countName);
    return item;
}

PropShowData::Item amountOf(const Json::Value& root, const char* name) {
    PropShowData::Item item;
    if (!PropShowData::isPresent(root, name) || !root[name].isNumeric()) return item;
    item.present = true;
    item.num = safeJson::toInt(root[name]);
    return item;
}

}  // namespace

// A number 0, false or an empty string still counts as present; only the type checks of the
// callers narrow that down.
bool PropShowData::isPresent(const Json::Value& root, const char* name) {
    if (!root.isObject() || !root.isMember(name)) return false;
    const Json::Value& value = root[name];
    if (value.isNull()) return false;
    if ((value.isArray() || value.isObject()) && value.empty()) return false;
    return true;
}

bool PropShowData::parse(const std::string& text) {
    Json::Value root;
    // The parser's result is not needed, because parseValue() sets valid from whether root is an
    // object.
    safeJson::parse(text, root);
    parseValue(root);
    return valid;
}

void PropShowData::parseValue(const Json::Value& root) {
    *this = PropShowData();
    // The reset above comes first, so a text that is not an object leaves default fields rather
    // than those of an earlier parse.
    valid = root.isObject();
    if (!valid) return;

    prop = propOf(root, "prop", "num");
    gold = amountOf(root, "gold");
    diamond = amountOf(root, "diamond");
    if (isPresent(root, "suipian") && root["suipian"].isObject()) {
        const Json::Value& piece = root["suipian"];
        suipian.present = true;
        suipian.resname = safeJson::memberText(piece, "resname");
        suipian.num = intOf(piece, "num");
    }
    // Only a real boolean true starts the rain; a number 1 does not.
    goldRain = isPresent(root, "goldrain") && root["goldrain"].isBool() && root["goldrain"].asBool();

    // An absent or mistyped amount has left num at 0, so the honour view can use these without a
    // present flag.
    honourGold = gold.num;
    honourDiamond = diamond.num;
    static const char* const kPrizes[3] = {"prop1", "prop2", "prop3"};
    for (int i = 0; i < 3; ++i) honourProps[i] = propOf(root, kPrizes[i], "nums");
}
