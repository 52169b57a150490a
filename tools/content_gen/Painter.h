#pragma once

// Drawing each generated picture as what it stands for. The kind of a picture comes from its
// manifest entry ("kind") or, by default, from the words of its name (the game's pinyin names:
// "anniu" a button, "jinbi" a coin, "_9s" a nine-slice frame, ...), so new manifest entries get
// a fitting picture without further ado. Only buttons and text pictures carry their caption;
// no picture shows its file name unless asked to (for debugging).

#include "content_gen/Canvas.h"
#include "content_gen/Manifest.h"

#include <string>
#include <vector>

namespace content {

enum class Kind {
    Plate,     // a rounded box with a rim: anything without a better match
    Backdrop,  // sky and backgrounds: a vertical gradient
    Cloud,
    Hill,      // far and middle scenery: rolling hills
    Tree,
    Ground,    // runway and ground strips: a lighter top band over speckled soil
    Wall,      // bricks
    Water,     // a gradient with wave lines
    Button,    // a glossy rounded button with its caption
    Caption,   // a text picture: the caption alone, outlined
    Frame,     // panels and nine-slice frames: a rim and a flat, empty centre
    Border,    // a frame laid over other content: the rim alone, the centre transparent
    Bar,       // bars and progress bars: a capsule
    Coin,
    Diamond,
    Heart,
    Star,
    Glow,      // light: a soft radial fade
    Backlight, // the lit face behind a card's goods: a deep colour with soft edges
    Shadow,    // a soft dark ellipse
    Effect,    // sparks and puffs: a soft blob
    Bubble,    // a see-through bubble: a faint inside, a light rim and a highlight
    Icon,      // props, pets, badges: a disc with a symbol picked by the name
    Figure,    // people: head, body and legs
    Face,      // a head bone: a face with eyes under a cap of hair
    Body,      // a person's body below a head bone: torso, arms and legs
    Beast,     // pets and mounts: a body on four legs, a head, a tail
    Building,  // the hub's buildings: walls, a roof, a door and a window
};

// The kind's name as the manifest writes it ("button"), and back; false for an unknown name.
const char* kindName(Kind k);
bool parseKind(const std::string& name, Kind& out);
// Every kind name, for messages.
std::string kindNames();

// The kind a picture of that name and size gets when its entry names none.
Kind kindFromName(const std::string& name, int w, int h);

// A bone's kind inside the armature package `stem` ("role/man/player_1/man"): head bones are
// faces; the first bone is the body of what the package is (a person, a beast, a building);
// other bones go by their names.
Kind kindOfBone(const std::string& stem, const std::string& boneName, bool first, bool hasHead);
// Whether a bone's name says it is a head ("zhujue_tou_lian_0", "boy_tou", "head").
bool isHeadBone(const std::string& boneName);

// Everything a picture is drawn from. The name is written only when PaintOptions asks for it:
// the pattern of a cloud, a hill or an icon's symbol varies by `seed` (a hash of the name).
struct Picture {
    std::string name;  // the file or frame name
    Kind kind = Kind::Plate;
    Rgb color;
    std::string caption;       // drawn by buttons and text pictures only
    std::uint32_t seed = 0;
    bool square = false;       // JPEG: no transparency, the picture fills its corners
    bool seeThrough = false;   // frames behind other content ("touming", "mengban"): half transparent
    std::vector<Words> words;  // drawn on every kind
    Hollow hollow;             // cut out of every kind, with a rim along the cut
};

// The picture of a manifest entry: its kind ("" or unknown: by the name), colour and caption.
Picture pictureOf(const std::string& name, const std::string& kind, const Rgb& color, const std::string& caption,
                  int w, int h);
// The picture of a frame or image entry, with its words and hollow.
Picture pictureOf(const FrameEntry& e);
Picture pictureOf(const ImageEntry& e);

struct PaintOptions {
    bool drawNames = false;  // write every picture's name on it (debugging)
};

// Paints the whole surface (RGBA, fully transparent on entry).
void paint(SDL_Surface* s, const Picture& p, FontCache& fonts, const PaintOptions& options);

}  // namespace content
