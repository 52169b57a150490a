/*
 * Turns a skeleton file's JSON text into armature and animation data, and answers lookups and pose
 * questions on the result. Parsing runs in a fixed order: name and size first, then bones, whose
 * default boxes come from the size, then movements, which are checked against the bones. A broken
 * rule throws a ParseError that parseArmatureJson catches and turns into its error text. Events
 * and keys are sorted here because playback and poseAt walk them in time order.
 */
#include "engine/armature/ArmatureData.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/base/JsonText.h"

namespace engine {

// Linear search; the pointer leads into m_bones and lives no longer than this object.
const BoneData* ArmatureData::getBoneData(const std::string& name) const {
    for (const BoneData& bone : m_bones)
        if (bone.name == name) return &bone;
    return nullptr;
}

BonePose MovementData::poseAt(const std::string& bone, float time) const { return poseAt(keysOf(bone), time); }

// An empty key list counts as no keys. The parser does leave such a list behind when the file
// gives a bone an empty array.
const std::vector<BoneKeyData>* MovementData::keysOf(const std::string& bone) const {
    auto found = keys.find(bone);
    return found == keys.end() || found->second.empty() ? nullptr : &found->second;
}

// Holds the first key's pose before it and the last one's after it, and blends linearly between
// neighbours: keys at 0 (x 0) and 0.5 (x 10) give x 4 at time 0.2. Rotation is blended as a plain
// number, so 350 to 10 degrees turns back through 180 rather than across 0.
BonePose MovementData::poseAt(const std::vector<BoneKeyData>* boneKeys, float time) {
    if (!boneKeys || boneKeys->empty()) return BonePose();
    const std::vector<BoneKeyData>& list = *boneKeys;
    if (time <= list.front().time) return {list.front().x, list.front().y, list.front().rotation};
    for (size_t i = 1; i < list.size(); ++i) {
        // Stops at the first key not before `time`. Two keys at 0.5 therefore make a jump: exactly
        // 0.5 still gives the first one's pose, and later times blend from the second.
        if (time > list[i].time) continue;
        const BoneKeyData &a = list[i - 1], &b = list[i];
        const float t = b.time > a.time ? (time - a.time) / (b.time - a.time) : 1.0f;
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.rotation + (b.rotation - a.rotation) * t};
    }
    return {list.back().x, list.back().y, list.back().rotation};
}

// The parser refuses a second movement of the same name, so the first match is the only one.
MovementData* AnimationData::getMovement(const std::string& name) {
    for (MovementData& movement : m_movements)
        if (movement.name == name) return &movement;
    return nullptr;
}

const MovementData* AnimationData::getMovement(const std::string& name) const {
    // The cast lets both overloads share one search; the non-const one changes nothing itself.
    return const_cast<AnimationData*>(this)->getMovement(name);
}

const MovementData* AnimationData::getMovementByIndex(int index) const {
    // The sign is tested before the cast, since a negative index would become a huge size_t.
    if (index < 0 || index >= getMovementCount()) return nullptr;
    return &m_movements[static_cast<size_t>(index)];
}

std::vector<std::string> AnimationData::getMovementNames() const {
    std::vector<std::string> names;
    names.reserve(m_movements.size());
    for (const MovementData& movement : m_movements) names.push_back(movement.name);
    return names;
}

namespace {

// Thrown inside the parser only, to carry the first problem out with its place.
struct ParseError {
    std::string message;
};

// An empty `where` stands for the top level, and the message then goes out without a prefix.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw ParseError{where.empty() ? what : where + ": " + what};
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A missing key, an explicit null and a parent that is not an object all give the same null value,
// so the readers below need a single isNull test. The static keeps the returned reference valid
// after the call.
const Json::Value& member(const Json::Value& object, const char* key) {
    static const Json::Value null;
    return object.isObject() && object.isMember(key) ? object[key] : null;
}

// `required` rules out a missing or null value only; an empty string passes, so callers that need
// text test for that themselves.
std::string stringMember(const Json::Value& object, const char* key, const std::string& where, bool required) {
    const Json::Value& value = member(object, key);
    if (value.isNull()) {
        if (required) fail(where, quoted(key) + " is missing");
        return "";
    }
    if (!value.isString()) fail(where, quoted(key) + " must be a string");
    return value.asString();
}

float numberMember(const Json::Value& object, const char* key, const std::string& where, float fallback,
                   bool required = false) {
    const Json::Value& value = member(object, key);
    if (value.isNull()) {
        if (required) fail(where, quoted(key) + " is missing");
        return fallback;
    }
    // Booleans are refused by name, so true is never read as 1 whatever isNumeric says of it.
    if (!value.isNumeric() || value.isBool()) fail(where, quoted(key) + " must be a number");
    const double number = value.asDouble();
    if (!std::isfinite(number)) fail(where, quoted(key) + " must be a finite number");
    return static_cast<float>(number);
}

bool boolMember(const Json::Value& object, const char* key, const std::string& where, bool fallback) {
    const Json::Value& value = member(object, key);
    if (value.isNull()) return fallback;
    if (!value.isBool()) fail(where, quoted(key) + " must be true or false");
    return value.asBool();
}

// A missing list comes back as the null value, whose size is 0, so callers loop over it without a
// special case.
const Json::Value& listMember(const Json::Value& object, const char* key, const std::string& where) {
    const Json::Value& value = member(object, key);
    if (!value.isNull() && !value.isArray()) fail(where, quoted(key) + " must be a list");
    return value;
}

Color3B colorMember(const Json::Value& object, const std::string& where) {
    const Json::Value& value = member(object, "color");
    if (value.isNull()) return Color3B::WHITE;
    if (!value.isArray() || value.size() != 3) fail(where, "\"color\" must be [r, g, b]");
    uint8_t channels[3];
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        const Json::Value& channel = value[i];
        // The range is tested before narrowing to 8 bits, where 256 would otherwise turn into 0.
        if (!channel.isIntegral() || channel.isBool() || channel.asInt64() < 0 || channel.asInt64() > 255)
            fail(where, "\"color\" channels must be whole numbers from 0 to 255");
        channels[i] = static_cast<uint8_t>(channel.asInt());
    }
    return Color3B(channels[0], channels[1], channels[2]);
}

// Builds the location used in error messages: list "bones", index 2 and name "arm" give bones[2]
// "arm". The name is left out while it is not known yet.
std::string place(const char* list, Json::ArrayIndex index, const std::string& name) {
    std::string where = std::string(list) + "[" + std::to_string(index) + "]";
    if (!name.empty()) where += " " + quoted(name);
    return where;
}

// Needs the armature's size to be set already. Parents are looked at in a second pass, because a
// bone may be listed before its parent.
void parseBones(const Json::Value& root, ArmatureData* armature, std::vector<BoneData>* bones) {
    const Size size = armature->getSize();
    const Json::Value& list = listMember(root, "bones", "");
    std::set<std::string> names;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& entry = list[i];
        std::string where = place("bones", i, "");
        if (!entry.isObject()) fail(where, "must be an object");
        BoneData bone;
        bone.name = stringMember(entry, "name", where, true);
        if (bone.name.empty()) fail(where, "\"name\" is empty");
        where = place("bones", i, bone.name);
        if (!names.insert(bone.name).second) fail(where, "a second bone of this name");
        bone.parent = stringMember(entry, "parent", where, false);
        // Missing geometry means the whole armature box, as the content tools default it.
        bone.x = numberMember(entry, "x", where, size.width / 2);
        bone.y = numberMember(entry, "y", where, size.height / 2);
        bone.w = numberMember(entry, "w", where, size.width);
        bone.h = numberMember(entry, "h", where, size.height);
        if (bone.w < 0 || bone.h < 0) fail(where, "\"w\" and \"h\" must not be negative");
        bone.color = colorMember(entry, where);
        bone.childArmature = stringMember(entry, "childArmature", where, false);
        bone.frame = stringMember(entry, "frame", where, false);
        bones->push_back(std::move(bone));
    }
    // Parents name other bones of this armature, without cycles, so walking up always ends.
    std::map<std::string, std::string> parentOf;
    for (const BoneData& bone : *bones) parentOf[bone.name] = bone.parent;
    for (Json::ArrayIndex i = 0; i < bones->size(); ++i) {
        const BoneData& bone = (*bones)[i];
        if (bone.parent.empty()) continue;
        if (!parentOf.count(bone.parent))
            fail(place("bones", i, bone.name), "unknown parent " + quoted(bone.parent));
        std::string up = bone.parent;
        // Coming back to the bone itself is the plain cycle. The step limit catches one further
        // up: with a under b, b under c and c under b, the walk from a never meets a again, but it
        // outruns the number of bones and fails there.
        for (size_t steps = 0; !up.empty(); ++steps) {
            if (up == bone.name || steps > bones->size())
                fail(place("bones", i, bone.name), "its parents form a cycle");
            up = parentOf[up];
        }
    }
}

// Takes the finished bone list, both to give events a default bone and to check the names under
// "keys".
void parseMovements(const Json::Value& root, const std::vector<BoneData>& bones,
                    std::vector<MovementData>* movements) {
    const Json::Value& list = listMember(root, "movements", "");
    std::set<std::string> names;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& entry = list[i];
        std::string where = place("movements", i, "");
        if (!entry.isObject()) fail(where, "must be an object");
        MovementData movement;
        movement.name = stringMember(entry, "name", where, true);
        if (movement.name.empty()) fail(where, "\"name\" is empty");
        where = place("movements", i, movement.name);
        if (!names.insert(movement.name).second) fail(where, "a second movement of this name");
        movement.duration = numberMember(entry, "duration", where, 0, true);
        // Playback takes one duration off the time at each wrap; with 0 a looping movement would
        // make no progress and its update would not end.
        if (movement.duration <= 0) fail(where, "\"duration\" must be above 0 seconds");
        movement.loop = boolMember(entry, "loop", where, false);
        const Json::Value& events = listMember(entry, "events", where);
        for (Json::ArrayIndex e = 0; e < events.size(); ++e) {
            const std::string at = where + "." + place("events", e, "");
            const Json::Value& item = events[e];
            if (!item.isObject()) fail(at, "must be an object");
            FrameEventData event;
            event.time = numberMember(item, "time", at, 0, true);
            // Playback raises events up to the duration at most, so one placed well after it would
            // never come.
            if (event.time < 0 || event.time > movement.duration)
                fail(at, "\"time\" must lie between 0 and the movement's duration");
            event.name = stringMember(item, "name", at, true);
            if (event.name.empty()) fail(at, "\"name\" is empty");
            event.bone = stringMember(item, "bone", at, false);
            // An event without a bone belongs to the first in drawing order; in an armature
            // without bones the name stays empty. A name given in the file is not compared with
            // the bone list.
            if (event.bone.empty() && !bones.empty()) event.bone = bones.front().name;
            movement.events.push_back(std::move(event));
        }
        // Playback stops at the first event still ahead, so an unsorted list would hold back
        // earlier ones. The stable sort keeps events of equal time in file order.
        std::stable_sort(movement.events.begin(), movement.events.end(),
                         [](const FrameEventData& a, const FrameEventData& b) { return a.time < b.time; });
        // Key poses by bone: {"body": [{"time": 0, "x": 0, "y": 2, "rotation": 5}, ...]}.
        if (entry.isMember("keys")) {
            const Json::Value& keys = entry["keys"];
            if (!keys.isObject()) fail(where, "\"keys\" must be an object of lists by bone");
            for (const std::string& bone : keys.getMemberNames()) {
                const std::string at = where + ".keys." + quoted(bone);
                // Unlike an event's bone, a name here must match, so a misspelt one fails the load
                // instead of leaving the bone still.
                if (std::none_of(bones.begin(), bones.end(), [&](const BoneData& b) { return b.name == bone; }))
                    fail(at, quoted(bone) + " is not a bone of the armature");
                if (!keys[bone].isArray()) fail(at, "must be a list");
                std::vector<BoneKeyData>& list = movement.keys[bone];
                for (const Json::Value& item : keys[bone]) {
                    if (!item.isObject()) fail(at, "a key must be an object");
                    BoneKeyData key;
                    key.time = numberMember(item, "time", at, 0, true);
                    if (key.time < 0 || key.time > movement.duration)
                        fail(at, "\"time\" must lie between 0 and the movement's duration");
                    // Offsets and rotation left out are 0, which is the rest pose for that part.
                    key.x = numberMember(item, "x", at, 0);
                    key.y = numberMember(item, "y", at, 0);
                    key.rotation = numberMember(item, "rotation", at, 0);
                    list.push_back(key);
                }
                // poseAt relies on this order. Keys of equal time stay as the file lists them,
                // which decides the two sides of a jump.
                std::stable_sort(list.begin(), list.end(),
                                 [](const BoneKeyData& a, const BoneKeyData& b) { return a.time < b.time; });
            }
        }
        movements->push_back(std::move(movement));
    }
}

}  // namespace

// `error` may be null when the caller has no use for the reason.
bool parseArmatureJson(const std::string& text, ArmatureData* armature, AnimationData* animation,
                       std::string* error) {
    Json::Value root;
    std::string jsonError;
    if (!parseJson(text, &root, "armature", &jsonError, JsonSyntax::Strict)) {
        if (error) *error = "not valid JSON: " + jsonError;
        return false;
    }
    try {
        if (!root.isObject()) fail("", "the top level must be an object");
        const std::string name = stringMember(root, "name", "", true);
        if (name.empty()) fail("", "\"name\" is empty");
        const Json::Value& size = member(root, "size");
        // The array and length tests come first, so both elements exist by the time they are read.
        if (!size.isArray() || size.size() != 2 || !size[0].isNumeric() || !size[1].isNumeric() ||
            size[0].isBool() || size[1].isBool() || size[0].asDouble() < 0 || size[1].asDouble() < 0)
            fail("", "\"size\" must be [w, h] with sizes of at least 0");
        // Stored before parseBones runs, as it reads the size back for its defaults. These two
        // fields therefore stay changed when a later step fails.
        armature->m_name = name;
        armature->m_size = Size(size[0].asFloat(), size[1].asFloat());
        std::vector<BoneData> bones;
        parseBones(root, armature, &bones);
        std::vector<MovementData> movements;
        parseMovements(root, bones, &movements);
        // The lists are moved in only after bones and movements have both parsed, so a ParseError
        // in either leaves the old lists in place.
        armature->m_bones = std::move(bones);
        animation->m_name = name;
        animation->m_movements = std::move(movements);
    } catch (const ParseError& problem) {
        if (error) *error = problem.message;
        return false;
    }
    return true;
}

}  // namespace engine
