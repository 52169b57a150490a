/*
 * Parses JSON manifest texts into typed entries and merges them into one Manifest, stopping at the
 * first problem with a ContentError that tells where it lies. A text is parsed whole, then walked
 * section by section; the reader for a section validates one element, fills in its defaults and
 * adds it to the map of its type, where repeated and provisional declarations are reconciled. Two
 * entries of different types or keys can still claim the same output path, and that shows up only
 * once the texts are merged, so resolveOutputs runs last, as loadManifestDir does. The name
 * helpers near the end supply the path checks, default textures and default colors the readers
 * rely on.
 */
#include "content_gen/Manifest.h"

#include "content_gen/ContentError.h"
#include "content_gen/Painter.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

namespace content {

namespace {

// Upper bound in pixels for picture sides and for the numbers of a "words" box. It also keeps sums
// such as x + w far inside the range of int.
constexpr int kMaxPictureSide = 4096;

// The length test comes first because the subtraction would wrap around for a text shorter than
// the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// A JSON value with the path that leads to it, for messages.
class Node {
public:
    // Stores a reference to the value, not a copy, so the parsed root must outlive the nodes made
    // from it. addManifestText keeps the root as a local for that reason.
    Node(const Json::Value& v, std::string file, std::string path)
        : v_(v), file_(std::move(file)), path_(std::move(path)) {}

    // Builds "file: path: what", or "file: what" at the top level, where the path is empty. Being
    // noreturn, it lets the checks below go on without an else branch.
    [[noreturn]] void fail(const std::string& what) const {
        throw ContentError(file_ + ": " + (path_.empty() ? "" : path_ + ": ") + what);
    }

    const Json::Value& value() const { return v_; }
    const std::string& file() const { return file_; }

    // Has to come before allowOnly and has: JsonCpp does not accept member queries on a value that
    // is neither an object nor null.
    void requireObject() const {
        if (!v_.isObject()) fail("expected an object");
    }

    // Turns a misspelled key into an error instead of a silently ignored setting. "comment" is
    // accepted in whatever object is checked here, so manifests can carry notes without each
    // reader listing it.
    void allowOnly(std::initializer_list<const char*> keys) const {
        for (const auto& k : v_.getMemberNames()) {
            if (k == "comment") continue;
            if (std::none_of(keys.begin(), keys.end(), [&](const char* a) { return k == a; }))
                fail("unknown member " + inQuotes(k));
        }
    }

    bool has(const char* key) const { return v_.isMember(key); }

    // Looking up a missing key in a const Json::Value yields a shared null value, so the new
    // node's reference stays valid even then. A caller that wants a "missing" message has to test
    // has first, as readParticle does for "emitter".
    Node member(const char* key) const {
        return Node(v_[key], file_, path_.empty() ? inQuotes(key) : path_ + "." + key);
    }

    // A required text. An empty text passes, so readers that need content test for it themselves.
    std::string str(const char* key) const {
        if (!has(key)) fail("missing " + inQuotes(key));
        const Json::Value& m = v_[key];
        if (!m.isString()) fail(inQuotes(key) + " must be a text");
        return m.asString();
    }
    // The default applies only to an absent key. A key that is present with the wrong type, null
    // included, still fails in str.
    std::string optStr(const char* key, const std::string& def) const {
        return has(key) ? str(key) : def;
    }

    // A required finite number. The isBool test keeps true and false from passing as 1 and 0.
    double num(const char* key) const {
        if (!has(key)) fail("missing " + inQuotes(key));
        const Json::Value& m = v_[key];
        if (!m.isNumeric() || m.isBool()) fail(inQuotes(key) + " must be a number");
        double d = m.asDouble();
        if (!std::isfinite(d)) fail(inQuotes(key) + " must be a finite number");
        return d;
    }
    double optNum(const char* key, double def) const { return has(key) ? num(key) : def; }

    // A required picture side. A value such as 64.0 counts as whole and passes, while 64.5, 0 and
    // 4097 fail. The range is tested on the 64-bit value before the conversion to int.
    int side(const char* key) const {
        if (!has(key)) fail("missing " + inQuotes(key));
        const Json::Value& m = v_[key];
        if (!m.isIntegral() || m.isBool() || m.asInt64() < 1 || m.asInt64() > kMaxPictureSide)
            fail(inQuotes(key) + " must be a whole number of pixels from 1 to " +
                 std::to_string(kMaxPictureSide));
        return m.asInt();
    }

    bool optBool(const char* key, bool def) const {
        if (!has(key)) return def;
        if (!v_[key].isBool()) fail(inQuotes(key) + " must be true or false");
        return v_[key].asBool();
    }

    // Reads three whole numbers into r, g and b through a small pointer table, so one loop checks
    // and stores the channels. The narrowing to 8 bits is lossless because values outside 0-255
    // have already failed.
    Rgb optColor(const char* key, const Rgb& def) const {
        if (!has(key)) return def;
        const Json::Value& c = v_[key];
        if (!c.isArray() || c.size() != 3) fail(inQuotes(key) + " must be [r, g, b]");
        Rgb out;
        std::uint8_t* parts[3] = {&out.r, &out.g, &out.b};
        for (Json::ArrayIndex i = 0; i < 3; ++i) {
            if (!c[i].isIntegral() || c[i].isBool() || c[i].asInt64() < 0 || c[i].asInt64() > 255)
                fail(inQuotes(key) + " must be [r, g, b] with whole numbers 0-255");
            *parts[i] = static_cast<std::uint8_t>(c[i].asInt());
        }
        return out;
    }

    // Elements of an optional array member.
    std::vector<Node> array(const char* key) const {
        std::vector<Node> out;
        if (!has(key)) return out;
        const Json::Value& a = v_[key];
        if (!a.isArray()) fail(inQuotes(key) + " must be a list");
        std::string base = path_.empty() ? key : path_ + "." + key;
        for (Json::ArrayIndex i = 0; i < a.size(); ++i) {
            // The index and, where there is one, the element's name go into the path. The fourth
            // frame of the first sheet reads like: sheets[0] "ui/main.plist".frames[3] "ok.png".
            std::string p = base + "[" + std::to_string(i) + "]";
            if (a[i].isObject() && a[i]["name"].isString()) p += " " + inQuotes(a[i]["name"].asString());
            out.emplace_back(a[i], file_, p);
        }
        return out;
    }

    // For names that become paths: whatever passes is relative and has no "..", so joining it to a
    // root folder stays below that root.
    std::string resourceName(const char* key) const {
        std::string n = str(key);
        std::string why = checkRelativeName(n);
        if (!why.empty()) fail(inQuotes(key) + " " + inQuotes(n) + ": " + why);
        return n;
    }

private:
    // Refers into the parsed document, which this class does not own.
    const Json::Value& v_;
    std::string file_;
    // Empty for the top-level object, which is why the path-building methods test for it before
    // adding a dot.
    std::string path_;
};

// ---- equality and short descriptions used by the merge ----

bool same(const SheetEntry& a, const SheetEntry& b) { return a.texture == b.texture; }
bool same(const FrameEntry& a, const FrameEntry& b) {
    return a.sheet == b.sheet && a.w == b.w && a.h == b.h && a.color == b.color && a.label == b.label &&
           a.kind == b.kind && a.words == b.words && a.hollow == b.hollow;
}
bool same(const ImageEntry& a, const ImageEntry& b) {
    return a.w == b.w && a.h == b.h && a.color == b.color && a.label == b.label && a.kind == b.kind &&
           a.words == b.words && a.hollow == b.hollow;
}
// The bone's frame is not compared because readArmature derives it from the armature and bone
// names, and both of those are.
bool same(const BoneEntry& a, const BoneEntry& b) {
    return a.name == b.name && a.parent == b.parent && a.childArmature == b.childArmature &&
           a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.color == b.color && a.kind == b.kind;
}
bool same(const MovementEntry& a, const MovementEntry& b) {
    if (a.name != b.name || a.duration != b.duration || a.loop != b.loop ||
        a.events.size() != b.events.size())
        return false;
    // Compares position by position. readArmature has sorted the events by time before this runs,
    // so two files that list events of different times in another order still match.
    for (size_t i = 0; i < a.events.size(); ++i) {
        const auto &x = a.events[i], &y = b.events[i];
        if (x.time != y.time || x.name != y.name || x.bone != y.bone) return false;
    }
    return true;
}
// The calls to same resolve to overloads declared above this template: argument-dependent lookup
// does not reach into an unnamed namespace. An overload for a new element type therefore belongs
// before it. Order counts, so the same bones listed in another order are a difference.
template <class T>
bool sameList(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}
bool same(const ArmatureEntry& a, const ArmatureEntry& b) {
    return a.name == b.name && a.w == b.w && a.h == b.h && sameList(a.bones, b.bones) &&
           sameList(a.movements, b.movements);
}
bool same(const FontEntry& a, const FontEntry& b) {
    return a.size == b.size && a.chars == b.chars && a.color == b.color;
}
bool same(const SoundEntry& a, const SoundEntry& b) {
    return a.seconds == b.seconds && a.hz == b.hz && a.toHz == b.toHz && a.notes == b.notes &&
           a.volume == b.volume;
}
bool same(const ParticleEntry& a, const ParticleEntry& b) {
    return a.texture == b.texture && a.size == b.size && a.color == b.color && a.kind == b.kind &&
           a.emitter == b.emitter;
}
bool same(const CopyEntry& a, const CopyEntry& b) { return a.from == b.from; }
// The name is the key and there is no further content, so two declarations under one key are
// equal.
bool same(const TtfEntry&, const TtfEntry&) { return true; }

std::string size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }
std::string describe(const SheetEntry& e) { return "texture " + e.texture; }
// The descriptions give the main fields, not the full content. When two frames differ just in
// color or label, both halves of the conflict message read the same.
std::string describe(const FrameEntry& e) { return size(e.w, e.h) + " in " + e.sheet; }
std::string describe(const ImageEntry& e) { return size(e.w, e.h); }
std::string describe(const ArmatureEntry& e) {
    return "armature " + e.name + ", " + size(e.w, e.h) + ", " + std::to_string(e.bones.size()) +
           " bones, " + std::to_string(e.movements.size()) + " movements";
}
std::string describe(const FontEntry& e) { return "size " + std::to_string(e.size) + ", chars " + inQuotes(e.chars); }
std::string describe(const SoundEntry& e) {
    std::ostringstream o;
    o << e.seconds << " s at " << e.hz << " Hz";
    return o.str();
}
std::string describe(const ParticleEntry& e) { return "texture " + e.texture + ", emitter " + e.emitter; }
std::string describe(const CopyEntry& e) { return "from " + e.from; }
std::string describe(const TtfEntry&) { return "font file"; }

// The merge rule: the identical entry again is fine; a firm entry replaces a
// provisional one; anything else that differs is a conflict naming both files.
std::string keyOf(const FrameEntry& e) { return e.name; }
std::string keyOf(const ImageEntry& e) { return e.name; }
std::string keyOf(const ArmatureEntry& e) { return e.stem; }
std::string keyOf(const FontEntry& e) { return e.name; }
std::string keyOf(const SoundEntry& e) { return e.name; }
std::string keyOf(const ParticleEntry& e) { return e.name; }
std::string keyOf(const CopyEntry& e) { return e.to; }
std::string keyOf(const TtfEntry& e) { return e.name; }

// As in sameList, the keyOf, same and describe overloads must be declared above this template to
// be found. For example, a provisional 64x64 image in one file and a firm 80x80 one in another end
// as the firm 80x80, whichever is read first. Two provisional entries that differ are a conflict,
// just like two firm ones.
template <class E>
void addEntry(std::map<std::string, E>& map, E e, const char* kind) {
    // Copied out before e is moved into the map, and still needed for the error message further
    // down.
    const std::string key = keyOf(e);
    auto it = map.find(key);
    if (it == map.end()) {
        map.emplace(key, std::move(e));
        return;
    }
    E& old = it->second;
    if (same(old, e)) {
        // The content stays, but a firm repetition makes the stored entry firm. Without this a
        // later, different firm entry could replace content that a manifest had already declared
        // as final.
        if (!e.src.provisional) old.src = e.src;
        return;
    }
    if (old.src.provisional && !e.src.provisional) {
        old = std::move(e);
        return;
    }
    // The mirror of the case above: the firm entry came first, so the provisional one is dropped
    // without a message.
    if (!old.src.provisional && e.src.provisional) return;
    std::string where = old.src.file == e.src.file
                            ? "twice in " + e.src.file + " with different content"
                            : "differently in " + old.src.file + " and " + e.src.file;
    throw ContentError(std::string(kind) + " " + inQuotes(key) + " is defined " + where + " (" +
                       describe(old) + " / " + describe(e) + ")");
}

// The optional "kind" of a picture: one of the painter's kinds, or "" to go by the name.
std::string kindOf(const Node& n) {
    std::string k = n.optStr("kind", "");
    Kind parsed;
    if (n.has("kind") && !parseKind(k, parsed)) n.fail("\"kind\" must be one of " + kindNames());
    return k;
}

// The optional "words" of a picture: [{"text": "Life", "box": [x, y, w, h]}, ...], each box
// inside the picture.
std::vector<Words> wordsOf(const Node& n, int w, int h) {
    std::vector<Words> out;
    for (const Node& item : n.array("words")) {
        item.requireObject();
        item.allowOnly({"text", "box"});
        Words words;
        words.text = item.str("text");
        if (words.text.empty()) item.fail("\"text\" must not be empty");
        // A missing "box" comes back as null, fails the isArray test and gets the same message as
        // a malformed one.
        const Json::Value& box = item.value()["box"];
        auto pixels = [](const Json::Value& v) {
            return v.isIntegral() && !v.isBool() && v.asInt64() >= 0 && v.asInt64() <= kMaxPictureSide;
        };
        if (!box.isArray() || box.size() != 4 || !std::all_of(box.begin(), box.end(), pixels))
            item.fail("\"box\" must be [x, y, w, h] in whole pixels");
        words.x = box[0].asInt(), words.y = box[1].asInt(), words.w = box[2].asInt(), words.h = box[3].asInt();
        // The right and bottom edges may touch the picture's edge: in a picture 100 wide, x 60
        // with w 40 fits because 60 + 40 is 100, while x 61 does not. The earlier limit on each
        // number keeps the sums from overflowing.
        if (words.w < 1 || words.h < 1 || words.x + words.w > w || words.y + words.h > h)
            item.fail("\"box\" must lie inside the " + std::to_string(w) + "x" + std::to_string(h) + " picture");
        out.push_back(std::move(words));
    }
    return out;
}

// The optional "hollow" of a picture: [x, y, r].
Hollow hollowOf(const Node& n) {
    Hollow out;
    if (!n.has("hollow")) return out;
    const Json::Value& v = n.value()["hollow"];
    // The order matters: the shape and the types are tested before asDouble is called on the
    // elements. The center may be fractional, negative or outside the picture; only the radius has
    // a lower bound.
    if (!v.isArray() || v.size() != 3 ||
        std::any_of(v.begin(), v.end(), [](const Json::Value& x) { return !x.isNumeric() || x.isBool(); }) ||
        !(v[2].asDouble() > 0) || !std::isfinite(v[0].asDouble()) || !std::isfinite(v[1].asDouble()) ||
        !std::isfinite(v[2].asDouble()))
        n.fail("\"hollow\" must be [x, y, r] with a radius above 0");
    out.x = v[0].asDouble(), out.y = v[1].asDouble(), out.r = v[2].asDouble();
    return out;
}

// Registers the sheet, then merges its frames one by one. A sheet may be declared in several
// files, each adding frames of its own, as long as the declarations agree on the texture.
void readSheet(Manifest& m, const Node& n) {
    n.requireObject();
    n.allowOnly({"name", "texture", "provisional", "frames"});
    SheetEntry s;
    s.name = n.resourceName("name");
    if (!endsWith(s.name, ".plist")) n.fail("a sheet name must end in \".plist\"");
    // Defaults to the sheet's own name with another extension: "ui/main.plist" gives "main.png".
    // outputsOf puts the folder back in front, so the texture is stored as a bare file name.
    s.texture = n.optStr("texture", withExtension(leafOf(s.name), ".png"));
    // checkRelativeName allows folders, so the slash needs a test of its own.
    if (s.texture.find('/') != std::string::npos || !checkRelativeName(s.texture).empty())
        n.fail("\"texture\" must be a file name in the sheet's own folder");
    if (!endsWith(s.texture, ".png") && !endsWith(s.texture, ".pvr.ccz"))
        n.fail("\"texture\" must end in \".png\" or \".pvr.ccz\"");
    s.src = {n.file(), n.optBool("provisional", false)};

    // A sheet is provisional only while every declaration of it is.
    auto it = m.sheets.find(s.name);
    // Sheets do not go through addEntry because their rule is stricter: a different texture is a
    // conflict even when one side is provisional. Otherwise the frames already merged from the
    // other declaration would end up on a texture their file did not name.
    if (it != m.sheets.end()) {
        if (!same(it->second, s))
            throw ContentError("sheet " + inQuotes(s.name) + " is defined differently in " +
                               it->second.src.file + " and " + s.src.file + " (" +
                               describe(it->second) + " / " + describe(s) + ")");
        if (!s.src.provisional) it->second.src = s.src;
    } else {
        m.sheets.emplace(s.name, s);
    }

    for (const Node& f : n.array("frames")) {
        f.requireObject();
        f.allowOnly({"name", "w", "h", "color", "label", "kind", "words", "hollow", "provisional"});
        FrameEntry e;
        // Not run through checkRelativeName, because a frame name does not become an output path;
        // it is an entry inside the sheet.
        e.name = f.str("name");
        if (e.name.empty()) f.fail("a frame name must not be empty");
        e.sheet = s.name;
        e.w = f.side("w");
        e.h = f.side("h");
        e.color = f.optColor("color", colorForName(e.name));
        e.label = f.optStr("label", "");
        e.kind = kindOf(f);
        e.words = wordsOf(f, e.w, e.h);
        e.hollow = hollowOf(f);
        // A frame without its own flag takes the one of this declaration of the sheet, not the
        // merged state in the map. A provisional sheet can thus hold single frames marked as firm.
        e.src = {n.file(), f.optBool("provisional", s.src.provisional)};
        addEntry(m.frames, std::move(e), "frame");
    }
}

// The extension is part of the name and of the key, so "a.png" and "a.jpg" are two separate images
// with default colors hashed from different texts.
void readImage(Manifest& m, const Node& n) {
    n.requireObject();
    n.allowOnly({"name", "w", "h", "color", "label", "kind", "words", "hollow", "provisional"});
    ImageEntry e;
    e.name = n.resourceName("name");
    if (!endsWith(e.name, ".png") && !endsWith(e.name, ".jpg"))
        n.fail("an image name must end in \".png\" or \".jpg\"");
    e.w = n.side("w");
    e.h = n.side("h");
    e.color = n.optColor("color", colorForName(e.name));
    e.label = n.optStr("label", "");
    e.kind = kindOf(n);
    e.words = wordsOf(n, e.w, e.h);
    e.hollow = hollowOf(n);
    e.src = {n.file(), n.optBool("provisional", false)};
    addEntry(m.images, std::move(e), "image");
}

// Reads the bones first, then checks the parents, then reads the movements, because events refer
// to bones by name. The finished armature is merged as a whole: two files cannot each add bones to
// the same one.
void readArmature(Manifest& m, const Node& n) {
    n.requireObject();
    n.allowOnly({"name", "armature", "size", "bones", "movements", "provisional"});
    ArmatureEntry a;
    a.stem = n.resourceName("name");
    // With the leaf "_", base() would end in an empty file name.
    if (leafOf(a.stem) == "_") n.fail("an armature stem needs a name before \"_\"");
    std::string leaf = leafOf(a.base());
    // The default drops the folder and the trailing "_": the stem "fx/spark_" gives the armature
    // name "spark".
    a.name = n.optStr("armature", leaf);
    if (a.name.empty()) n.fail("\"armature\" must not be empty");
    if (!n.has("size")) n.fail("missing \"size\"");
    const Json::Value& sz = n.value()["size"];
    if (!sz.isArray() || sz.size() != 2) n.fail("\"size\" must be [w, h]");
    for (Json::ArrayIndex i = 0; i < 2; ++i)
        if (!sz[i].isIntegral() || sz[i].isBool() || sz[i].asInt64() < 1 || sz[i].asInt64() > kMaxPictureSide)
            n.fail("\"size\" must be [w, h] in whole pixels from 1 to " + std::to_string(kMaxPictureSide));
    a.w = sz[0].asInt();
    a.h = sz[1].asInt();
    a.src = {n.file(), n.optBool("provisional", false)};

    std::set<std::string> boneNames;
    for (const Node& b : n.array("bones")) {
        b.requireObject();
        b.allowOnly({"name", "parent", "x", "y", "w", "h", "color", "childArmature", "kind"});
        BoneEntry e;
        e.name = b.str("name");
        if (e.name.empty() || e.name.find('/') != std::string::npos)
            b.fail("a bone name must be non-empty and hold no '/'");
        if (!boneNames.insert(e.name).second) b.fail("bone " + inQuotes(e.name) + " is listed twice");
        e.parent = b.optStr("parent", "");
        e.childArmature = b.optStr("childArmature", "");
        // A bone without coordinates sits at the armature's center, and one without a size takes
        // the whole armature size. For a 101x50 armature the center is 50.5, 25.
        e.x = b.optNum("x", a.w / 2.0);
        e.y = b.optNum("y", a.h / 2.0);
        e.w = b.has("w") ? b.side("w") : a.w;
        e.h = b.has("h") ? b.side("h") : a.h;
        e.color = b.optColor("color", colorForName(a.name + "/" + e.name));
        e.kind = kindOf(b);
        a.bones.push_back(std::move(e));
    }
    if (a.bones.empty()) {
        BoneEntry body;
        body.name = "body";
        body.x = a.w / 2.0;
        body.y = a.h / 2.0;
        body.w = a.w;
        body.h = a.h;
        body.color = colorForName(a.name + "/body");
        a.bones.push_back(body);
        boneNames.insert(body.name);
    }
    // Done after the whole list is read, so a bone may name a parent that is listed after it.
    for (auto& b : a.bones) {
        b.frame = a.name + "/" + b.name + ".png";
        if (!b.parent.empty() && !boneNames.count(b.parent))
            n.fail("bone " + inQuotes(b.name) + " has the unknown parent " + inQuotes(b.parent));
    }
    // Parent chains must end at a root.
    for (const auto& b : a.bones) {
        std::string at = b.name;
        // With n bones a chain that reaches a root takes at most n steps, so going past that means
        // a loop. For two bones that are each other's parent, the walk passes steps 0, 1 and 2 and
        // fails at 3.
        for (size_t steps = 0; !at.empty(); ++steps) {
            if (steps > a.bones.size()) n.fail("bone " + inQuotes(b.name) + " is its own ancestor");
            // The search finds a bone each time: the walk starts at a listed name, and the loop
            // above has rejected unknown parents. That check therefore has to stay ahead of this
            // one.
            auto p = std::find_if(a.bones.begin(), a.bones.end(),
                                  [&](const BoneEntry& x) { return x.name == at; });
            at = p->parent;
        }
    }

    std::set<std::string> movementNames;
    for (const Node& mv : n.array("movements")) {
        mv.requireObject();
        mv.allowOnly({"name", "duration", "loop", "events"});
        MovementEntry e;
        e.name = mv.str("name");
        if (e.name.empty()) mv.fail("a movement name must not be empty");
        if (!movementNames.insert(e.name).second) mv.fail("movement " + inQuotes(e.name) + " is listed twice");
        e.duration = mv.num("duration");
        if (e.duration <= 0 || e.duration > 600) mv.fail("\"duration\" must be above 0 and at most 600 seconds");
        e.loop = mv.optBool("loop", false);
        for (const Node& ev : mv.array("events")) {
            ev.requireObject();
            ev.allowOnly({"time", "name", "bone"});
            EventEntry x;
            x.time = ev.num("time");
            // Both ends are allowed, so an event may fire at time 0 or exactly at the end of the
            // movement.
            if (x.time < 0 || x.time > e.duration)
                ev.fail("\"time\" must lie within the movement's duration");
            x.name = ev.str("name");
            if (x.name.empty()) ev.fail("an event name must not be empty");
            // front() is valid here because the list has been given a bone if it was empty.
            x.bone = ev.optStr("bone", a.bones.front().name);
            if (!boneNames.count(x.bone))
                ev.fail("the event's bone " + inQuotes(x.bone) + " is not a bone of this armature");
            e.events.push_back(std::move(x));
        }
        // Stable, so events at the same time keep the order of the manifest. It runs before the
        // merge, which compares events by position.
        std::stable_sort(e.events.begin(), e.events.end(),
                         [](const EventEntry& p, const EventEntry& q) { return p.time < q.time; });
        a.movements.push_back(std::move(e));
    }
    std::string key = a.stem;
    addEntry(m.armatures, std::move(a), "armature");
}

void readFont(Manifest& m, const Node& n) {
    n.requireObject();
    n.allowOnly({"name", "size", "chars", "color", "provisional"});
    FontEntry e;
    e.name = n.resourceName("name");
    if (!endsWith(e.name, ".fnt")) n.fail("a bitmap font name must end in \".fnt\"");
    double sz = n.num("size");
    // Going through num accepts 24 as well as 24.0, and the floor comparison rejects 24.5. The
    // range test ahead of the cast keeps it well defined.
    if (sz != std::floor(sz) || sz < 6 || sz > 200) n.fail("\"size\" must be a whole number from 6 to 200");
    e.size = static_cast<int>(sz);
    e.chars = n.str("chars");
    // Decoded only to check the text; the entry keeps the original UTF-8 and the code points are
    // discarded.
    std::vector<char32_t> points;
    if (e.chars.empty()) n.fail("\"chars\" must not be empty");
    if (!decodeUtf8(e.chars, points)) n.fail("\"chars\" is not valid UTF-8");
    e.color = n.optColor("color", Rgb{255, 255, 255});
    e.src = {n.file(), n.optBool("provisional", false)};
    addEntry(m.fonts, std::move(e), "font");
}

void readSound(Manifest& m, const Node& n) {
    n.requireObject();
    n.allowOnly({"name", "seconds", "hz", "toHz", "notes", "volume", "provisional"});
    SoundEntry e;
    e.name = n.resourceName("name");
    if (!endsWith(e.name, ".ogg") && !endsWith(e.name, ".mp3")) n.fail("a sound name must end in \".ogg\" or \".mp3\"");
    e.seconds = n.num("seconds");
    if (e.seconds < 0.01 || e.seconds > 30) n.fail("\"seconds\" must be from 0.01 to 30");
    // Checks the range and hands the value back, so the same limits apply to "hz", "toHz" and each
    // note.
    auto pitch = [&](double hz, const char* what) {
        if (hz < 20 || hz > 11000) n.fail(std::string(what) + " must be from 20 to 11000 Hz");
        return hz;
    };
    e.hz = pitch(n.optNum("hz", 440), "\"hz\"");
    // Assigned only when given, so an entry without "toHz" keeps the field's initial value.
    if (n.has("toHz")) e.toHz = pitch(n.num("toHz"), "\"toHz\"");
    if (n.has("notes")) {
        const Json::Value& a = n.value()["notes"];
        if (!a.isArray() || a.empty()) n.fail("\"notes\" must be a non-empty list of pitches in Hz");
        for (const auto& v : a) {
            if (!v.isNumeric() || v.isBool()) n.fail("\"notes\" must be a list of pitches in Hz");
            e.notes.push_back(pitch(v.asDouble(), "a note"));
        }
        // Both describe how the pitch changes over the sound, so having the two at once is
        // refused. "hz" next to "notes" is accepted.
        if (n.has("toHz")) n.fail("use either \"notes\" or \"toHz\", not both");
    }
    e.volume = n.optNum("volume", 0.5);
    if (e.volume <= 0 || e.volume > 1) n.fail("\"volume\" must be above 0 and at most 1");
    e.src = {n.file(), n.optBool("provisional", false)};
    addEntry(m.sounds, std::move(e), "sound");
}

// The emitter settings the engine reads, checked here so that a typo or a wrong type fails the
// build instead of leaving an effect empty in the game.
std::string readEmitter(const Node& n) {
    n.requireObject();
    n.allowOnly({"maxParticles", "duration", "emissionRate", "life", "lifeVar", "speed", "speedVar", "angle",
                 "angleVar", "startSize", "startSizeVar", "endSize", "endSizeVar", "startColor", "startColorVar",
                 "endColor", "endColorVar", "gravity", "posVar", "blendAdditive", "positionType"});
    const double count = n.num("maxParticles");
    if (count != std::floor(count) || count < 1 || count > 10000)
        n.fail("\"maxParticles\" must be a whole number from 1 to 10000");
    // Called for its type check; the value itself is not needed, as these settings may take any
    // finite number.
    for (const char* key : {"speed", "speedVar", "angle", "angleVar", "startSizeVar", "endSizeVar"}) n.optNum(key, 0);
    if (n.optNum("life", 1) <= 0) n.fail("\"life\" must be above 0 seconds");
    for (const char* key : {"lifeVar", "emissionRate", "startSize"})
        if (n.optNum(key, 0) < 0) n.fail(inQuotes(key) + " must not be negative");
    // The default is the special value -1, so a missing "duration" passes. 0 and -2 are refused,
    // and so is -0.5.
    const double duration = n.optNum("duration", -1);
    if (duration != -1 && duration <= 0) n.fail("\"duration\" must be above 0 seconds, or -1 for ever");
    if (n.optNum("endSize", -1) < -1) n.fail("\"endSize\" must be a size, or -1 for the start size");
    // Checks an optional array of fixed length with numbers in a closed range. The size is tested
    // first and the loop stops at the first bad element, so wrong types are not converted.
    auto numbers = [&n](const char* key, Json::ArrayIndex count, double low, double high, const char* what) {
        if (!n.has(key)) return;
        const Json::Value& a = n.value()[key];
        bool ok = a.isArray() && a.size() == count;
        for (Json::ArrayIndex i = 0; ok && i < count; ++i)
            ok = a[i].isNumeric() && !a[i].isBool() && a[i].asDouble() >= low && a[i].asDouble() <= high;
        if (!ok) n.fail(inQuotes(key) + " must be " + what);
    };
    for (const char* key : {"startColor", "startColorVar", "endColor", "endColorVar"})
        numbers(key, 4, 0, 1, "[r, g, b, a] with numbers from 0 to 1");
    for (const char* key : {"gravity", "posVar"}) numbers(key, 2, -1e6, 1e6, "[x, y]");
    n.optBool("blendAdditive", false);
    const std::string type = n.optStr("positionType", "free");
    if (type != "free" && type != "relative" && type != "grouped")
        n.fail("\"positionType\" must be \"free\", \"relative\" or \"grouped\"");

    // Json::Value keeps object members sorted by key, so the same settings in another order, or
    // with another comment, give the same text. The merge relies on this when it compares emitters
    // as strings.
    Json::Value canonical(Json::objectValue);
    for (const auto& key : n.value().getMemberNames())
        if (key != "comment") canonical[key] = n.value()[key];
    Json::StreamWriterBuilder b;
    // An empty indentation makes the writer put everything on one line.
    b["indentation"] = "";
    return Json::writeString(b, canonical);
}

void readParticle(Manifest& m, const Node& n) {
    n.requireObject();
    n.allowOnly({"name", "texture", "size", "color", "kind", "emitter", "provisional"});
    ParticleEntry e;
    e.name = n.resourceName("name");
    if (!endsWith(e.name, ".plist")) n.fail("a particle name must end in \".plist\"");
    // Same default as for a sheet: "fx/smoke.plist" gets "smoke.png" next to it. The texture
    // counts as an output of the effect, so two firm effects of one folder cannot share a texture
    // name; resolveOutputs would report the clash.
    e.texture = n.optStr("texture", withExtension(leafOf(e.name), ".png"));
    if (e.texture.find('/') != std::string::npos || !checkRelativeName(e.texture).empty() || !endsWith(e.texture, ".png"))
        n.fail("\"texture\" must be a \".png\" file name in the particle file's own folder");
    e.size = n.has("size") ? n.side("size") : 32;
    e.color = n.optColor("color", Rgb{255, 255, 255});
    e.kind = kindOf(n);
    if (!n.has("emitter")) n.fail("missing \"emitter\"");
    e.emitter = readEmitter(n.member("emitter"));
    e.src = {n.file(), n.optBool("provisional", false)};
    addEntry(m.particles, std::move(e), "particle effect");
}

// Both paths get the same relative-name check. The destination is the key, so one source may be
// copied to several places, while two different sources for one destination are a conflict.
void readCopy(Manifest& m, const Node& n) {
    n.requireObject();
    n.allowOnly({"from", "to", "provisional"});
    CopyEntry e;
    e.from = n.resourceName("from");
    e.to = n.resourceName("to");
    e.src = {n.file(), n.optBool("provisional", false)};
    addEntry(m.copies, std::move(e), "copied file");
}

void readTtf(Manifest& m, const Node& n) {
    n.requireObject();
    n.allowOnly({"name", "provisional"});
    TtfEntry e;
    e.name = n.resourceName("name");
    if (!endsWith(e.name, ".ttf")) n.fail("a TrueType font name must end in \".ttf\"");
    e.src = {n.file(), n.optBool("provisional", false)};
    addEntry(m.ttfs, std::move(e), "TrueType font");
}

}  // namespace

// A trailing "_" in the stem is a marker and not part of the file names: "ui/hero_" gives
// "ui/hero". A stem without it is returned unchanged.
std::string ArmatureEntry::base() const {
    return endsWith(stem, "_") ? stem.substr(0, stem.size() - 1) : stem;
}
// The marker selects the image format: "ui/hero_" writes "ui/hero.pvr.ccz" and "ui/hero" writes
// "ui/hero.png". The two stems are different keys but share their .plist and .xml paths, so
// declaring both is caught in resolveOutputs rather than in addEntry.
std::string ArmatureEntry::imagePath() const {
    return base() + (endsWith(stem, "_") ? ".pvr.ccz" : ".png");
}
std::string FontEntry::pagePath() const { return withExtension(name, ".png"); }

// Walks the whole map, so the result is ordered by frame name. The pointers lead into the map and
// hold as long as those frames are not erased; an erase in resolveOutputs would leave them
// dangling.
std::vector<const FrameEntry*> Manifest::framesOf(const std::string& sheet) const {
    std::vector<const FrameEntry*> out;
    for (const auto& kv : frames)
        if (kv.second.sheet == sheet) out.push_back(&kv.second);
    return out;
}

// Strict decoding that returns false at the first bad sequence; out then holds the code points
// read before it. An empty text succeeds with no points. As an example, the bytes C3 A9 have a
// lead of two, start with 3 and become (3 << 6) | 0x29, which is 233.
bool decodeUtf8(const std::string& text, std::vector<char32_t>& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The length follows from the top bits of the first byte. A continuation byte in this
        // place, or F8 and above, matches no pattern and gives 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size()) return false;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        for (size_t k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // The smallest code point that needs a sequence of this length, indexed by the length. It
        // rejects overlong forms: C0 80 decodes to 0, which is below 0x80. The line after it also
        // refuses surrogates and values beyond 0x10FFFF.
        static const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        out.push_back(cp);
        i += len;
    }
    return true;
}

// Returns the reason a name is refused, or an empty text when it is acceptable, so callers test
// the result with empty(). Folders are allowed; callers that want a bare file name look for '/'
// themselves.
std::string checkRelativeName(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name.front() == '/') return "the name must be relative";
    if (name.find('\\') != std::string::npos) return "use '/' between folders, not '\\'";
    if (name.find('\0') != std::string::npos) return "the name holds a NUL character";
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        // Takes one part between slashes, or the rest after the last one. For "ui/" the second
        // part is empty, so a trailing slash is refused just like "a//b".
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty()) return "the name has an empty folder part";
        if (part == "." || part == "..") return "the name must stay inside its tree (no \".\" or \"..\")";
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return "";
}

// 32-bit FNV-1a over the bytes, relying on unsigned wraparound. Unlike std::hash it gives the same
// value on every platform, so default colors do not depend on where the tool runs. A change here
// shifts every color derived from a name.
std::uint32_t hashOfName(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Takes hue, saturation and value from different bits of the hash and converts them to RGB.
// Saturation lies between 0.45 and 0.64 and value between 0.78 and 0.92. A hash of 90 gives hue
// 1.5, saturation 0.45 and value 0.78, so c is 0.351, x is 0.1755 and m is 0.429, and the color is
// 154, 199, 109.
Rgb colorForName(const std::string& name) {
    // A hue from the hash at fixed saturation and value.
    const std::uint32_t h = hashOfName(name);
    double hue = (h % 360u) / 60.0;
    double s = 0.45 + ((h >> 9) % 20u) / 100.0;
    double v = 0.78 + ((h >> 17) % 15u) / 100.0;
    double c = v * s;
    double x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    // The hue lies in [0, 6), one unit per sixth of the color circle. The default branch is the
    // last sixth.
    switch (static_cast<int>(hue)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    double m = v - c;
    // Adding m lifts the channels so that the largest one equals v. With v at most 0.92 the result
    // stays below 255, so the cast does not wrap.
    auto to8 = [&](double u) { return static_cast<std::uint8_t>(std::lround((u + m) * 255)); };
    return {to8(r), to8(g), to8(b)};
}

// Gives the folder without its trailing slash, or "" for a name at the root. Callers test for ""
// before joining, as a plain join would produce a leading '/'.
std::string dirOf(const std::string& name) {
    size_t p = name.rfind('/');
    return p == std::string::npos ? "" : name.substr(0, p);
}
std::string leafOf(const std::string& name) {
    size_t p = name.rfind('/');
    return p == std::string::npos ? name : name.substr(p + 1);
}
std::string withExtension(const std::string& name, const std::string& ext) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder: "v1.2/hero" becomes "v1.2/hero.png" and not
    // "v1.png". Only the last extension is replaced, so "a.pvr.ccz" would give "a.pvr.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ext;
    return name.substr(0, dot) + ext;
}

// The outputsOf overloads list the paths an entry will write, and resolveOutputs detects clashes
// from them. A new file written for an entry type has to be listed here to take part in that
// check.
std::vector<std::string> outputsOf(const SheetEntry& e) {
    std::string d = dirOf(e.name);
    return {e.name, d.empty() ? e.texture : d + "/" + e.texture};
}
std::vector<std::string> outputsOf(const ImageEntry& e) { return {e.name}; }
std::vector<std::string> outputsOf(const ArmatureEntry& e) {
    return {e.imagePath(), e.base() + ".plist", e.base() + ".xml"};
}
std::vector<std::string> outputsOf(const FontEntry& e) { return {e.name, e.pagePath()}; }
std::vector<std::string> outputsOf(const ParticleEntry& e) {
    const std::string d = dirOf(e.name);
    return {e.name, d.empty() ? e.texture : d + "/" + e.texture};
}

// Merges one text into the manifest and leaves the clash check to resolveOutputs, since later
// texts may still replace provisional entries. A failure partway leaves the entries read so far in
// the manifest.
void addManifestText(Manifest& into, const std::string& text, const std::string& file) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = true;
    // Without this a repeated key in one object would silently keep a single value. failIfExtra
    // likewise refuses text after the closing brace.
    builder["rejectDupKeys"] = true;
    builder["failIfExtra"] = true;
    builder["allowSpecialFloats"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
        while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' ')) errors.pop_back();
        throw ContentError(file + ": not valid JSON: " + errors);
    }
    Node top(root, file, "");
    if (!root.isObject()) top.fail("the manifest must be a JSON object");
    top.allowOnly({"sheets", "images", "armatures", "fonts", "sounds", "particles", "copy", "ttf"});
    for (const Node& n : top.array("sheets")) readSheet(into, n);
    for (const Node& n : top.array("images")) readImage(into, n);
    for (const Node& n : top.array("armatures")) readArmature(into, n);
    for (const Node& n : top.array("fonts")) readFont(into, n);
    for (const Node& n : top.array("sounds")) readSound(into, n);
    for (const Node& n : top.array("particles")) readParticle(into, n);
    for (const Node& n : top.array("copy")) readCopy(into, n);
    for (const Node& n : top.array("ttf")) readTtf(into, n);
}

// Settles paths claimed by more than one entry: one firm claim beats the provisional ones, and
// anything else is an error. Claims are gathered first, then judged, and entries are erased at the
// end, so the outcome does not depend on the order of the sections.
void resolveOutputs(Manifest& m) {
    // A sheet stands in (is provisional) while it and every frame in it are.
    std::map<std::string, bool> sheetProvisional;
    for (const auto& kv : m.sheets) sheetProvisional[kv.first] = kv.second.src.provisional;
    // One firm frame makes the whole sheet firm, even if the sheet's own declarations are
    // provisional. Dropping the sheet would otherwise take that frame with it.
    for (const auto& kv : m.frames)
        if (!kv.second.src.provisional) sheetProvisional[kv.second.sheet] = false;

    // Holds copies of the key and file name, so it stays usable while entries are being erased.
    // The kind texts double as the tags by which the last loop picks the map.
    struct Claim {
        std::string kind, key, file;
        bool provisional;
    };
    std::map<std::string, std::vector<Claim>> claims;
    auto claim = [&](const std::vector<std::string>& paths, const char* kind, const std::string& key,
                     const Source& src, bool provisional) {
        for (const auto& p : paths) claims[p].push_back({kind, key, src.file, provisional});
    };
    for (const auto& kv : m.sheets) claim(outputsOf(kv.second), "sheet", kv.first, kv.second.src, sheetProvisional[kv.first]);
    for (const auto& kv : m.images) claim(outputsOf(kv.second), "image", kv.first, kv.second.src, kv.second.src.provisional);
    for (const auto& kv : m.armatures) claim(outputsOf(kv.second), "armature", kv.first, kv.second.src, kv.second.src.provisional);
    for (const auto& kv : m.fonts) claim(outputsOf(kv.second), "font", kv.first, kv.second.src, kv.second.src.provisional);
    for (const auto& kv : m.sounds) claim({kv.first}, "sound", kv.first, kv.second.src, kv.second.src.provisional);
    for (const auto& kv : m.particles)
        claim(outputsOf(kv.second), "particle effect", kv.first, kv.second.src, kv.second.src.provisional);
    for (const auto& kv : m.copies) claim({kv.first}, "copied file", kv.first, kv.second.src, kv.second.src.provisional);
    for (const auto& kv : m.ttfs) claim({kv.first}, "TrueType font", kv.first, kv.second.src, kv.second.src.provisional);

    // A set, because an entry can lose on several of its paths, such as the .plist and the .xml of
    // an armature, but is to be erased once.
    std::set<std::pair<std::string, std::string>> drop;  // (kind, key)
    for (const auto& kv : claims) {
        const auto& list = kv.second;
        if (list.size() < 2) continue;
        std::vector<const Claim*> firm;
        for (const auto& c : list)
            if (!c.provisional) firm.push_back(&c);
        // Exactly one firm claim wins the path. A provisional loser is dropped whole, including
        // outputs nobody else claimed, because half of an armature or sheet would be of no use.
        if (firm.size() == 1) {
            for (const auto& c : list)
                if (c.provisional) drop.insert({c.kind, c.key});
            continue;
        }
        // Reached with two or more firm claims, or with none. In the first case two firm ones are
        // named, since the provisional ones are not the cause; in the second, the first two
        // claims.
        const Claim& a = firm.size() >= 2 ? *firm[0] : list[0];
        const Claim& b = firm.size() >= 2 ? *firm[1] : list[1];
        throw ContentError("the file " + inQuotes(kv.first) + " would be written by the " + a.kind + " " +
                           inQuotes(a.key) + " of " + a.file + " and by the " + b.kind + " " + inQuotes(b.key) +
                           " of " + b.file);
    }
    for (const auto& d : drop) {
        if (d.first == "sheet") {
            m.sheets.erase(d.second);
            // A sheet's frames live in a map of their own and go with it; left behind, they would
            // refer to a sheet that no longer exists. erase returns the next iterator, which keeps
            // the loop valid.
            for (auto it = m.frames.begin(); it != m.frames.end();)
                it = it->second.sheet == d.second ? m.frames.erase(it) : std::next(it);
        } else if (d.first == "image") {
            m.images.erase(d.second);
        } else if (d.first == "armature") {
            m.armatures.erase(d.second);
        } else if (d.first == "font") {
            m.fonts.erase(d.second);
        } else if (d.first == "sound") {
            m.sounds.erase(d.second);
        } else if (d.first == "particle effect") {
            m.particles.erase(d.second);
        } else if (d.first == "copied file") {
            m.copies.erase(d.second);
        } else {
            m.ttfs.erase(d.second);
        }
    }
}

// Reads the .json files directly in the folder, not in subfolders, and resolves clashes once after
// the last one. A folder without such files gives an empty manifest.
Manifest loadManifestDir(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw ContentError(dir.string() + ": the manifest folder is missing");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) throw ContentError(dir.string() + ": cannot list the folder: " + ec.message());
    // Directory order is unspecified. Sorting makes the merge order, and with it the file names in
    // conflict messages, the same from run to run.
    std::sort(files.begin(), files.end());

    Manifest m;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) throw ContentError(f.string() + ": cannot be read");
        std::ostringstream text;
        text << in.rdbuf();
        // Labels the text with the folder and file name, such as "manifest/ui.json", so messages
        // do not depend on where the assets folder lies. generic_string uses '/' on every
        // platform.
        addManifestText(m, text.str(), (dir.filename() / f.filename()).generic_string());
    }
    resolveOutputs(m);
    return m;
}

}  // namespace content
