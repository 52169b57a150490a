#pragma once

// The content manifest: what pictures, sheets, armatures, fonts and sounds the
// Resources tree holds. assets/manifest/*.json are read in file-name order and
// merged; tools/README.md documents the schema and the merge rules.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace content {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// Where an entry was declared, and whether it only stands in until a firm
// declaration of the same name turns up in another manifest file.
struct Source {
    std::string file;
    bool provisional = false;
};

struct SheetEntry {
    std::string name;     // "ui/common/common.plist"
    std::string texture;  // file name of the atlas, relative to the sheet's folder
    Source src;           // provisional only when every declaration is
};

// Words written on a picture of any kind, as large as their box allows. The box is in the
// picture's pixels, from its top-left corner.
struct Words {
    std::string text;
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Words& o) const { return text == o.text && x == o.x && y == o.y && w == o.w && h == o.h; }
};

// A disc cut out of a picture, so what lies under it shows (a plate beside a head): centre in
// the picture's pixels from its top-left corner, possibly outside it. A radius of 0 cuts nothing.
struct Hollow {
    double x = 0, y = 0, r = 0;
    bool operator==(const Hollow& o) const { return x == o.x && y == o.y && r == o.r; }
};

struct FrameEntry {
    std::string name;   // "btn_ok.png"; frame names are global (one sprite-frame cache)
    std::string sheet;  // the sheet it lives in
    int w = 0, h = 0;
    Rgb color;
    std::string label;  // the caption buttons and text pictures show; "" for none
    std::string kind;   // what the picture is drawn as; "" to go by the name
    std::vector<Words> words;
    Hollow hollow;
    Source src;
};

struct ImageEntry {
    std::string name;  // ".png" or ".jpg" file
    int w = 0, h = 0;
    Rgb color;
    std::string label;
    std::string kind;
    std::vector<Words> words;
    Hollow hollow;
    Source src;
};

struct BoneEntry {
    std::string name, parent, childArmature, frame;
    std::string kind;  // what the bone's picture is drawn as; "" to go by the package and the name
    double x = 0, y = 0;  // centre of the bone's box in the armature's space (y up)
    int w = 0, h = 0;
    Rgb color;
};

struct EventEntry {
    double time = 0;
    std::string name, bone;
};

struct MovementEntry {
    std::string name;
    double duration = 0;
    bool loop = false;
    std::vector<EventEntry> events;
};

struct ArmatureEntry {
    std::string stem;  // "armature/hero" or "armature/hero_" (then the image is .pvr.ccz)
    std::string name;  // armature name, default the stem's last component without a trailing "_"
    int w = 0, h = 0;
    std::vector<BoneEntry> bones;
    std::vector<MovementEntry> movements;
    Source src;

    std::string base() const;       // stem without the trailing "_"
    std::string imagePath() const;  // base + ".png" or base + ".pvr.ccz"
};

struct FontEntry {
    std::string name;  // "fonts/bonenum.fnt"
    int size = 0;
    std::string chars;  // UTF-8
    Rgb color{255, 255, 255};
    Source src;

    std::string pagePath() const;  // the .fnt name with ".png" in place of ".fnt"
};

struct SoundEntry {
    std::string name;
    double seconds = 0;
    double hz = 440;
    double toHz = 0;            // > 0: a sweep from hz to toHz
    std::vector<double> notes;  // non-empty: equal-length notes filling the length
    double volume = 0.5;
    Source src;
};

// A particle effect: the emitter settings the engine's particle system reads, and the picture
// each particle is drawn with (beside the particle file).
struct ParticleEntry {
    std::string name;     // "particle/coin_delete.plist"
    std::string texture;  // file name in the particle file's folder, default the name with ".png"
    int size = 32;        // the texture's side
    Rgb color;
    std::string kind;     // what the texture is drawn as; "" for a soft glow
    std::string emitter;  // the emitter's settings as canonical JSON text (an object)
    Source src;
};

struct CopyEntry {
    std::string from, to;
    Source src;
};

struct TtfEntry {
    std::string name;
    Source src;
};

struct Manifest {
    std::map<std::string, SheetEntry> sheets;
    std::map<std::string, FrameEntry> frames;
    std::map<std::string, ImageEntry> images;
    std::map<std::string, ArmatureEntry> armatures;  // by stem
    std::map<std::string, FontEntry> fonts;
    std::map<std::string, SoundEntry> sounds;
    std::map<std::string, ParticleEntry> particles;
    std::map<std::string, CopyEntry> copies;  // by "to"
    std::map<std::string, TtfEntry> ttfs;

    std::vector<const FrameEntry*> framesOf(const std::string& sheet) const;
};

// Reads one manifest file's text and adds its entries to `into` by the merge
// rules. `file` names the file in messages. Throws ContentError.
void addManifestText(Manifest& into, const std::string& text, const std::string& file);

// After every file has been added: drops provisional entries whose output files
// a firm entry also writes, and fails on two entries writing the same file.
void resolveOutputs(Manifest& m);

// Reads every *.json of the folder in file-name order, merges and resolves.
Manifest loadManifestDir(const std::filesystem::path& dir);

// The files the generator writes for an entry, relative to the Resources root.
std::vector<std::string> outputsOf(const SheetEntry& e);
std::vector<std::string> outputsOf(const ImageEntry& e);
std::vector<std::string> outputsOf(const ArmatureEntry& e);
std::vector<std::string> outputsOf(const FontEntry& e);
std::vector<std::string> outputsOf(const ParticleEntry& e);

// A relative name inside the Resources tree: no absolute path, no "..", "."
// or empty component, no backslash. Returns an empty text when fine, else why not.
std::string checkRelativeName(const std::string& name);

// The code points of a UTF-8 text, or false when the text is not valid UTF-8.
bool decodeUtf8(const std::string& text, std::vector<char32_t>& out);

// FNV-1a of a name: stable across runs and machines.
std::uint32_t hashOfName(const std::string& name);

// The placeholder colour of a name: stable across runs and machines.
Rgb colorForName(const std::string& name);

// The folder part of a resource name ("ui/common" for "ui/common/x.plist", "" for "x").
std::string dirOf(const std::string& name);
// The last component ("x.plist").
std::string leafOf(const std::string& name);
// Replaces the extension (after the last '.' of the last component) or appends one.
std::string withExtension(const std::string& name, const std::string& ext);

}  // namespace content
