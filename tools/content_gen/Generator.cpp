/*
 * Turns the content manifest into finished files and brings an output folder into line with them.
 * buildOutputs makes one job per manifest entry, and runJobs spreads the jobs over threads that
 * each have their own FontCache, then returns the results in memory, sorted by path. Sheets and
 * armatures share one path: boxes are packed and painted by buildAtlas and described by sheetJson.
 * writeOutputs starts only after all jobs have succeeded, so a failed job leaves the folder as it
 * was. It rewrites just the files that differ and removes those that the previous run listed and
 * this one no longer makes.
 */
#include "content_gen/Generator.h"

#include "content_gen/ContentError.h"
#include "content_gen/ShelfPacker.h"
#include "content_gen/Sound.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace content {

// Kept in the output folder, one path per line. Clean-up removes only files named in it, so files
// put there by other means stay.
const char* const kFileListName = ".korvel-content-files";

namespace fs = std::filesystem;

namespace {

// Pixels handed to shelfPack as padding; makeFont also writes the number into the font file as its
// spacing.
constexpr int kAtlasPadding = 2;
constexpr int kMaxAtlasSide = 4096;

Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string jsonText(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "  ";
    b["precision"] = 6;
    b["emitUTF8"] = true;
    return Json::writeString(b, v) + "\n";
}

Json::Value rgbJson(const Rgb& c) {
    Json::Value a(Json::arrayValue);
    a.append(c.r);
    a.append(c.g);
    a.append(c.b);
    return a;
}

Json::Value sizeJson(int w, int h) {
    Json::Value a(Json::arrayValue);
    a.append(w);
    a.append(h);
    return a;
}

// `who` opens the error message and must bring its own separator. An empty file gives empty bytes,
// not an error.
Bytes readFile(const fs::path& p, const std::string& who) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw ContentError(who + p.string() + " cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return toBytes(s.str());
}

// One frame of an atlas before packing. `name` becomes its key in the sheet's JSON, and w and h
// are its size in pixels.
struct Box {
    std::string name;
    Picture picture;
    int w, h;
};

// Draws the boxes, packs them and returns the atlas and the frames' places.
struct Atlas {
    Surface picture;
    // Runs parallel to the boxes: places[i] is where boxes[i] went. Empty for an atlas without
    // frames.
    std::vector<PackRect> places;
    int width = 0, height = 0;
};

Atlas buildAtlas(const std::vector<Box>& boxes, FontCache& fonts, const PaintOptions& options, const std::string& what,
                 const std::string& emptyName) {
    Atlas a;
    a.places.resize(boxes.size());
    // shelfPack gets the sizes and fills in x and y in these same elements, so the indexes still
    // match the boxes afterwards.
    for (size_t i = 0; i < boxes.size(); ++i) a.places[i] = PackRect{boxes[i].w, boxes[i].h, 0, 0};
    PackResult r = shelfPack(a.places, kAtlasPadding, kMaxAtlasSide, what);
    if (boxes.empty()) {
        // A sheet without frames still gets a picture, so the name loads.
        a.width = a.height = 64;
        a.picture = makeSurface(64, 64);
        paint(a.picture.get(), pictureOf(emptyName, "plate", colorForName(emptyName), "", 64, 64), fonts, options);
        return a;
    }
    a.width = r.width;
    a.height = r.height;
    a.picture = makeSurface(a.width, a.height);
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Each frame is painted on a surface of its own size and then copied in, so nothing drawn
        // past its edge can reach a neighbour.
        Surface s = makeSurface(boxes[i].w, boxes[i].h);
        paint(s.get(), boxes[i].picture, fonts, options);
        copyInto(a.picture.get(), s.get(), a.places[i].x, a.places[i].y);
    }
    return a;
}

Json::Value sheetJson(const std::string& texture, const Atlas& atlas, const std::vector<Box>& boxes) {
    Json::Value root(Json::objectValue);
    root["format"] = "korvel-sheet";
    root["version"] = 1;
    root["texture"] = texture;
    root["size"] = sizeJson(atlas.width, atlas.height);
    Json::Value frames(Json::objectValue);
    // `atlas` must come from these same boxes, since position and size are joined by index. Of two
    // boxes with one name the later replaces the earlier, because frames are keyed by name.
    for (size_t i = 0; i < boxes.size(); ++i) {
        Json::Value f(Json::objectValue);
        f["x"] = atlas.places[i].x;
        f["y"] = atlas.places[i].y;
        f["w"] = boxes[i].w;
        f["h"] = boxes[i].h;
        f["rotated"] = false;
        frames[boxes[i].name] = f;
    }
    root["frames"] = frames;
    return root;
}

// Without a folder the leaf stands alone, so no path starts with a slash.
std::string joinPath(const std::string& dir, const std::string& leaf) { return dir.empty() ? leaf : dir + "/" + leaf; }

std::vector<OutputFile> makeSheet(const Manifest& m, const SheetEntry& sheet, FontCache& fonts,
                                  const PaintOptions& options) {
    std::vector<Box> boxes;
    for (const FrameEntry* f : m.framesOf(sheet.name))
        boxes.push_back({f->name, pictureOf(*f), f->w, f->h});
    Atlas atlas = buildAtlas(boxes, fonts, options, sheet.src.file + ": sheet \"" + sheet.name + "\"", leafOf(sheet.name));
    // The JSON names the texture without a folder, and the picture is written beside the sheet: a
    // sheet in "ui" with texture "main.png" puts the picture at "ui/main.png".
    return {{sheet.name, toBytes(jsonText(sheetJson(sheet.texture, atlas, boxes)))},
            {joinPath(dirOf(sheet.name), sheet.texture), encodePng(atlas.picture.get())}};
}

std::vector<OutputFile> makeImage(const ImageEntry& e, FontCache& fonts, const PaintOptions& options) {
    // The name alone picks the format: a lower-case ".jpg" ending means JPEG and anything else
    // PNG.
    bool jpeg = e.name.size() >= 4 && e.name.compare(e.name.size() - 4, 4, ".jpg") == 0;
    Surface s = makeSurface(e.w, e.h);
    Picture p = pictureOf(e);
    // JPEG stores no transparency, so only these pictures are painted with `square` set.
    p.square = jpeg;
    paint(s.get(), p, fonts, options);
    return {{e.name, jpeg ? encodeJpeg(s.get()) : encodePng(s.get())}};
}

// Key poses that make a movement visible: people and beasts bob (twice a pass when looping, a
// lean when not), heads nod, smaller parts sway; buildings and backdrops stay still. Offsets in
// armature pixels, rotation in degrees clockwise.
Json::Value keysOf(const MovementEntry& mv, const BoneEntry& bone, Kind kind, bool first) {
    struct Key {
        double at, x, y, rotation;  // at: share of the duration
    };
    std::vector<Key> keys;
    // A twentieth of the bone's height, held between 2 and 8 pixels: a bone 100 high lifts by 5,
    // one 300 high by 8, one 20 high by 2.
    const double lift = std::clamp(bone.h * 0.05, 2.0, 8.0);
    // The direction comes from the names and not from a random number, so a run on the same
    // manifest repeats it while different bones can sway in different directions.
    const double sign = hashOfName(bone.name + mv.name) % 2 ? 1 : -1;
    const bool living = kind == Kind::Figure || kind == Kind::Body || kind == Kind::Beast;
    // Tested before `first`, so a face nods even as the first bone. Every list here starts and
    // ends at rest, so a loop repeats without a jump.
    if (kind == Kind::Face) {
        keys = mv.loop ? std::vector<Key>{{0, 0, 0, 0}, {0.25, 0, 0, 6 * sign}, {0.5, 0, 0, 0}, {0.75, 0, 0, -6 * sign}, {1, 0, 0, 0}}
                       : std::vector<Key>{{0, 0, 0, 0}, {0.5, 0, 0, 10 * sign}, {1, 0, 0, 0}};
    } else if (first && living) {
        keys = mv.loop ? std::vector<Key>{{0, 0, 0, 0}, {0.25, 0, lift, -2}, {0.5, 0, 0, 0}, {0.75, 0, lift, 2}, {1, 0, 0, 0}}
                       : std::vector<Key>{{0, 0, 0, 0}, {0.5, 0, lift * 2, -10}, {1, 0, 0, 0}};
    } else if (!first && kind != Kind::Backdrop && kind != Kind::Water) {
        // Backdrops, water and a first bone that is not living match no branch, which leaves the
        // list empty.
        keys = {{0, 0, 0, 0}, {0.5, 0, lift / 2, 5 * sign}, {1, 0, 0, 0}};
    }
    Json::Value list(Json::arrayValue);
    for (const Key& k : keys) {
        Json::Value j(Json::objectValue);
        // Shares become times here: 0.25 of a movement with duration 2 is 0.5.
        j["time"] = k.at * mv.duration;
        j["x"] = k.x;
        j["y"] = k.y;
        j["rotation"] = k.rotation;
        list.append(j);
    }
    return list;
}

std::vector<OutputFile> makeArmature(const ArmatureEntry& a, FontCache& fonts, const PaintOptions& options) {
    std::vector<Box> boxes;
    // Worked out over all bones first, because kindOfBone is told for every bone whether the
    // armature has a head at all.
    const bool hasHead = std::any_of(a.bones.begin(), a.bones.end(), [](const BoneEntry& b) { return isHeadBone(b.name); });
    for (const auto& b : a.bones) {
        // Compares addresses, which works only while `b` is a reference into a.bones; a copy would
        // never be first.
        const bool first = &b == &a.bones.front();
        // A kind given in the manifest wins; otherwise it is derived from the names.
        const std::string kind = b.kind.empty() ? kindName(kindOfBone(a.stem, b.name, first, hasHead)) : b.kind;
        Picture p = pictureOf(b.frame, kind, b.color, "", b.w, b.h);
        boxes.push_back({b.frame, p, b.w, b.h});
    }
    // boxes[i] belongs to bone i, so the kind settled for the picture also decides how the bone
    // moves.
    auto boneKind = [&](size_t i) { return boxes[i].picture.kind; };
    Atlas atlas = buildAtlas(boxes, fonts, options, a.src.file + ": armature \"" + a.stem + "\"", a.name);

    Json::Value skel(Json::objectValue);
    skel["format"] = "korvel-armature";
    skel["version"] = 1;
    skel["name"] = a.name;
    skel["size"] = sizeJson(a.w, a.h);
    Json::Value bones(Json::arrayValue);
    for (const auto& b : a.bones) {
        Json::Value j(Json::objectValue);
        j["name"] = b.name;
        j["parent"] = b.parent;
        j["x"] = b.x;
        j["y"] = b.y;
        j["w"] = b.w;
        j["h"] = b.h;
        j["color"] = rgbJson(b.color);
        j["childArmature"] = b.childArmature;
        j["frame"] = b.frame;
        bones.append(j);
    }
    skel["bones"] = bones;
    Json::Value moves(Json::arrayValue);
    for (const auto& mv : a.movements) {
        Json::Value j(Json::objectValue);
        j["name"] = mv.name;
        j["duration"] = mv.duration;
        j["loop"] = mv.loop;
        Json::Value events(Json::arrayValue);
        for (const auto& ev : mv.events) {
            Json::Value x(Json::objectValue);
            x["time"] = ev.time;
            x["name"] = ev.name;
            x["bone"] = ev.bone;
            events.append(x);
        }
        j["events"] = events;
        Json::Value keys(Json::objectValue);
        for (size_t i = 0; i < a.bones.size(); ++i) {
            Json::Value list = keysOf(mv, a.bones[i], boneKind(i), i == 0);
            // A bone that stays still is left out of "keys" altogether instead of getting an empty
            // list.
            if (!list.empty()) keys[a.bones[i].name] = list;
        }
        j["keys"] = keys;
        moves.append(j);
    }
    skel["movements"] = moves;

    // Both the .plist and the .xml hold JSON text, whatever their endings suggest. The sheet names
    // its picture by leaf only.
    return {{a.imagePath(), encodePng(atlas.picture.get())},
            {a.base() + ".plist", toBytes(jsonText(sheetJson(leafOf(a.imagePath()), atlas, boxes)))},
            {a.base() + ".xml", toBytes(jsonText(skel))}};
}

// Bitmap-font glyphs carry a dark outline, so numbers stay readable on light ground (clouds,
// pale panels) whatever colour a label tints them.
int fontOutline(int size) { return std::clamp(size / 14, 1, 3); }

// The result is larger by `r` on each side, so glyph pixel (0, 0) sits at (r, r). The glyph must
// be in RGBA32, because its bytes are read directly with alpha as the fourth.
Surface outlined(SDL_Surface* glyph, int r) {
    Surface out = makeSurface(glyph->w + 2 * r, glyph->h + 2 * r);
    // Outside the glyph the alpha is 0, so the loops below can look past its edges without checks
    // of their own.
    auto alpha = [glyph](int x, int y) {
        if (x < 0 || y < 0 || x >= glyph->w || y >= glyph->h) return 0;
        return static_cast<int>(static_cast<Uint8*>(glyph->pixels)[y * glyph->pitch + x * 4 + 3]);
    };
    SDL_LockSurface(glyph);
    SDL_LockSurface(out.get());
    for (int y = 0; y < out->h; ++y)
        for (int x = 0; x < out->w; ++x) {
            // The strongest alpha within a rounded disc around the pixel. For r = 1 the limit is
            // 2, which takes in the diagonals; for r = 2 it is 6, so offset (2, 1) with 5 counts
            // and (2, 2) with 8 does not.
            int edge = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (dx * dx + dy * dy <= r * r + r) edge = std::max(edge, alpha(x - r + dx, y - r + dy));
            Uint8* d = static_cast<Uint8*>(out->pixels) + y * out->pitch + x * 4;
            // Null where the glyph has no ink, which covers every position outside it, so no
            // pointer beyond its pixels is formed.
            const Uint8* g = alpha(x - r, y - r) ? static_cast<Uint8*>(glyph->pixels) + (y - r) * glyph->pitch + (x - r) * 4
                                                 : nullptr;
            const double ga = g ? g[3] / 255.0 : 0.0;
            // The glyph over a near-black edge, straight alpha.
            const double oa = ga + edge / 255.0 * (1 - ga);
            // Dividing by `oa` undoes the weighting by alpha, and where nothing covers the pixel
            // the colour is 0. A half-covered white pixel over a full edge has oa = 1 and gets 255
            // * 0.5 + 24 * 0.5 = 139.5, stored as 140.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<Uint8>(oa > 0 ? std::lround(((g ? g[c] : 0) * ga + 24 * (edge / 255.0) * (1 - ga)) / oa) : 0);
            d[3] = static_cast<Uint8>(std::lround(oa * 255));
        }
    SDL_UnlockSurface(out.get());
    SDL_UnlockSurface(glyph);
    return out;
}

// Builds a bitmap font: each distinct character is drawn, cropped to its ink, outlined and packed
// on one page, and a text file lists where each lies and how to place it.
std::vector<OutputFile> makeFont(const FontEntry& e, FontCache& fonts) {
    const std::string where = e.src.file + ": font \"" + e.name + "\": ";
    const std::vector<TTF_Font*>& chain = fonts.get(e.size);
    int base = 0;
    // The tallest ascent of the whole chain becomes the common baseline, so glyphs from different
    // fonts line up.
    for (TTF_Font* f : chain) base = std::max(base, TTF_FontAscent(f));
    std::vector<char32_t> points;
    decodeUtf8(e.chars, points);
    // A character repeated in the manifest gets one glyph, in the order of first appearance.
    std::vector<char32_t> unique;
    for (char32_t c : points)
        if (std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);

    // `bits` stays null for a character without ink, such as a space. It still gets its line in
    // the font file, because its advance matters.
    struct Glyph {
        char32_t id;
        Surface bits;
        int xoffset = 0, yoffset = 0, advance = 0;
    };
    std::vector<Glyph> glyphs;
    SDL_Color ink{e.color.r, e.color.g, e.color.b, 255};
    for (char32_t c : unique) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
        TTF_Font* font = fonts.pick(e.size, c);
        // There is no fallback to the first font as in runsOf: a character that no font has stops
        // the generation, and the message lists the files searched.
        if (!font) {
            std::string files;
            for (const auto& p : fonts.paths()) files += (files.empty() ? "" : ", ") + p;
            throw ContentError(where + "the character " + hex + " is not in " + files);
        }
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &advance);
        Glyph g{c, nullptr, 0, 0, advance};
        SDL_Surface* raw = TTF_RenderGlyph32_Blended(font, c, ink);
        if (!raw) throw ContentError(where + "cannot draw the character " + hex + ": " + TTF_GetError());
        Surface full(raw);
        // Crop to the inked pixels; in the drawn glyph the pen starts at
        // x = max(0, -minx) and the font's ascent line is the top row.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(full.get(), SDL_PIXELFORMAT_RGBA32, 0);
        if (!s) throw ContentError(where + "cannot convert a glyph: " + SDL_GetError());
        Surface conv(s);
        // Starts as an inside-out box, so the first inked pixel sets all four sides and x1 stays
        // -1 when there is none.
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                Uint8 r, gg, b, a;
                SDL_GetRGBA(row[x], s->format, &r, &gg, &b, &a);
                if (a) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
            }
        }
        SDL_UnlockSurface(s);
        if (x1 >= 0) {
            Surface crop = makeSurface(x1 - x0 + 1, y1 - y0 + 1);
            SDL_Rect from{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(s, &from, crop.get(), nullptr);
            // The outline grows with the size: at size 32 it is 32 / 14 = 2 pixels.
            g.bits = outlined(crop.get(), fontOutline(e.size));
            // Distance from the pen to the left edge of the outlined picture. With ink from column
            // 3, minx 1 and an outline of 2 it is 3 - 0 - 2 = 1; with ink from column 0 and minx
            // -2 it is 0 - 2 - 2 = -4.
            g.xoffset = x0 - std::max(0, -minx) - fontOutline(e.size);
            // Rows are counted from this font's own ascent, so the gap to the common baseline is
            // added. With y0 = 5, base 30, ascent 26 and an outline of 2 this gives 5 + 4 - 2 = 7.
            g.yoffset = y0 + base - TTF_FontAscent(font) - fontOutline(e.size);
        }
        glyphs.push_back(std::move(g));
    }

    std::vector<PackRect> places;
    // Glyphs without ink get a 0x0 place instead of being skipped, which keeps places[i] and
    // glyphs[i] together.
    for (const auto& g : glyphs) places.push_back(PackRect{g.bits ? g.bits->w : 0, g.bits ? g.bits->h : 0, 0, 0});
    // Drops the closing ": " of the prefix, so `what` is a plain name.
    PackResult r = shelfPack(places, kAtlasPadding, kMaxAtlasSide, where.substr(0, where.size() - 2));
    Surface page = makeSurface(std::max(1, r.width), std::max(1, r.height));
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].bits) copyInto(page.get(), glyphs[i].bits.get(), places[i].x, places[i].y);

    const char* family = TTF_FontFaceFamilyName(chain.front());
    std::ostringstream fnt;
    // The BMFont text format: one info, common and page line, then one line per character.
    fnt << "info face=\"" << (family ? family : "") << "\" size=" << e.size
        << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing="
        << kAtlasPadding << "," << kAtlasPadding << "\n";
    // scaleW and scaleH come from the page itself, which is at least 1x1 even when nothing was
    // packed.
    fnt << "common lineHeight=" << lineSkip(fonts, e.size) << " base=" << base
        << " scaleW=" << page->w << " scaleH=" << page->h << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << leafOf(e.pagePath()) << "\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        // The advance is the font's own, without the outline, so the dark edges of neighbouring
        // glyphs may overlap while the spacing of the text stays true.
        fnt << "char id=" << static_cast<unsigned long>(g.id) << " x=" << places[i].x << " y=" << places[i].y
            << " width=" << places[i].w << " height=" << places[i].h << " xoffset=" << g.xoffset
            << " yoffset=" << g.yoffset << " xadvance=" << g.advance << " page=0 chnl=15\n";
    }
    return {{e.name, toBytes(fnt.str())}, {e.pagePath(), encodePng(page.get())}};
}

std::vector<OutputFile> makeSound(const SoundEntry& e) {
    std::vector<float> samples = synthesize(e);
    // The ending picks the encoder, with Ogg Vorbis for everything but ".mp3". The Ogg encoder's
    // last argument is derived from the name, so it does not vary from run to run.
    bool mp3 = e.name.size() >= 4 && e.name.compare(e.name.size() - 4, 4, ".mp3") == 0;
    return {{e.name, mp3 ? encodeMp3(samples, kSoundRate) : encodeOggVorbis(samples, kSoundRate, hashOfName(e.name))}};
}

// The particle file holds the emitter's settings and names its picture, which lies beside it.
std::vector<OutputFile> makeParticle(const ParticleEntry& e, FontCache& fonts, const PaintOptions& options) {
    Json::Value root;
    Json::CharReaderBuilder b;
    std::string errors;
    std::istringstream in(e.emitter);
    // The entry carries the emitter as JSON text. It has to parse to an object, because named
    // fields are added to it next.
    if (!Json::parseFromStream(b, in, &root, &errors) || !root.isObject())
        throw ContentError(e.src.file + ": particle effect \"" + e.name + "\": the emitter cannot be read back");
    // These three replace whatever the emitter held under the same keys.
    root["format"] = "korvel-particle";
    root["version"] = 1;
    root["texture"] = e.texture;
    Surface s = makeSurface(e.size, e.size);
    // An entry without a kind is painted as a "glow".
    paint(s.get(), pictureOf(e.texture, e.kind.empty() ? "glow" : e.kind, e.color, "", e.size, e.size), fonts, options);
    return {{e.name, toBytes(jsonText(root))}, {joinPath(dirOf(e.name), e.texture), encodePng(s.get())}};
}

// Runs the jobs on a few threads, each with its own fonts; rethrows the first
// failure in job order so messages do not depend on timing.
std::vector<OutputFile> runJobs(const std::vector<std::function<std::vector<OutputFile>(FontCache&)>>& jobs,
                                const std::vector<std::string>& fontPaths, unsigned threads) {
    // One slot per job, allocated before any thread starts. Each index is handed out once by
    // fetch_add, so workers never share a slot and need no lock.
    std::vector<std::vector<OutputFile>> results(jobs.size());
    std::vector<std::exception_ptr> errors(jobs.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // FontCache is not thread-safe, so each worker has its own. It opens nothing until a job
        // asks for a size, so sound and copy jobs cost no fonts.
        FontCache fonts(fontPaths);
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            // An exception leaving a thread's function would end the process. It is stored instead
            // and the worker goes on, so all jobs run and the first failure in job order is known.
            try {
                results[i] = jobs[i](fonts);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    // Zero means automatic, between 1 and 8; hardware_concurrency may itself return 0. A number
    // given by the caller is not held to 8, but the next line keeps it to the number of jobs.
    if (threads == 0) threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(1, jobs.size())));
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works as well, through the direct call below.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    // Read only after all threads have been joined, when no worker can still write to a slot.
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
    std::vector<OutputFile> out;
    for (auto& r : results)
        for (auto& f : r) out.push_back(std::move(f));
    // The order depends on the paths alone, not on the kind of entry that made a file.
    std::sort(out.begin(), out.end(), [](const OutputFile& a, const OutputFile& b) { return a.path < b.path; });
    return out;
}

// The size is compared first, so most changed files need not be read. Any error counts as
// different, which leads to a rewrite.
bool sameContent(const fs::path& p, const Bytes& bytes) {
    std::error_code ec;
    auto size = fs::file_size(p, ec);
    if (ec || size != bytes.size()) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    Bytes have(bytes.size());
    in.read(reinterpret_cast<char*>(have.data()), static_cast<std::streamsize>(have.size()));
    return in.gcount() == static_cast<std::streamsize>(have.size()) && have == bytes;
}

void writeFileAtomically(const fs::path& p, const Bytes& bytes) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    if (ec) throw ContentError(p.parent_path().string() + ": cannot create the folder: " + ec.message());
    // The temporary file lies beside its target, on the same file system, so the rename swaps it
    // in as one step and a reader sees either the old file or the new one. The inner block closes
    // the stream before that.
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw ContentError(tmp.string() + ": cannot be written");
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw ContentError(tmp.string() + ": cannot be written");
    }
    fs::rename(tmp, p, ec);
    if (ec) throw ContentError(p.string() + ": cannot be replaced: " + ec.message());
}

}  // namespace

std::vector<OutputFile> buildOutputs(const Manifest& m, const fs::path& assetsDir, const GenerateOptions& options,
                                     std::vector<std::string>* warnings) {
    // Done on the calling thread, so a failure to start SDL_ttf is reported before any job is
    // made.
    initText();
    const std::vector<std::string> fontPaths = options.fontPaths.empty() ? defaultFontPaths() : options.fontPaths;
    const std::string ttfSource = copiedFontPath(fontPaths);

    // A null `warnings` skips the search. All names are gathered first, because a bone may refer
    // to an armature that comes later in the map. A missing child is only reported and does not
    // stop the run.
    if (warnings) {
        std::set<std::string> names;
        for (const auto& kv : m.armatures) names.insert(kv.second.name);
        for (const auto& kv : m.armatures)
            for (const auto& b : kv.second.bones)
                if (!b.childArmature.empty() && !names.count(b.childArmature))
                    warnings->push_back(kv.second.src.file + ": armature \"" + kv.first + "\": bone \"" + b.name +
                                        "\" names the child armature \"" + b.childArmature +
                                        "\", which no package defines");
    }

    // The order of these loops is the job order, and so decides which of several failures is
    // reported.
    std::vector<std::function<std::vector<OutputFile>(FontCache&)>> jobs;
    const PaintOptions& look = options.paint;
    // `e` is bound to the element inside the manifest, not to the loop variable. The manifest and
    // the options must therefore live until runJobs returns, which holds because this function
    // waits for it.
    for (const auto& kv : m.sheets)
        jobs.push_back([&m, &e = kv.second, &look](FontCache& f) { return makeSheet(m, e, f, look); });
    for (const auto& kv : m.images) jobs.push_back([&e = kv.second, &look](FontCache& f) { return makeImage(e, f, look); });
    for (const auto& kv : m.armatures)
        jobs.push_back([&e = kv.second, &look](FontCache& f) { return makeArmature(e, f, look); });
    for (const auto& kv : m.fonts) jobs.push_back([&e = kv.second](FontCache& f) { return makeFont(e, f); });
    for (const auto& kv : m.sounds) jobs.push_back([&e = kv.second](FontCache&) { return makeSound(e); });
    for (const auto& kv : m.particles)
        jobs.push_back([&e = kv.second, &look](FontCache& f) { return makeParticle(e, f, look); });
    for (const auto& kv : m.copies)
        jobs.push_back([&e = kv.second, assetsDir](FontCache&) {
            fs::path from = assetsDir / e.from;
            std::error_code ec;
            // Tested separately so that a missing source, or a folder in its place, gets a message
            // naming both ends of the copy.
            if (!fs::is_regular_file(from, ec))
                throw ContentError(e.src.file + ": copy to \"" + e.to + "\": the source assets/" + e.from +
                                   " does not exist");
            return std::vector<OutputFile>{{e.to, readFile(from, e.src.file + ": copy to \"" + e.to + "\": ")}};
        });
    for (const auto& kv : m.ttfs)
        jobs.push_back([&e = kv.second, ttfSource](FontCache&) {
            // Every such entry receives the same file, the last font of the chain; only the output
            // name differs.
            return std::vector<OutputFile>{{e.name, readFile(ttfSource, e.src.file + ": \"" + e.name + "\": ")}};
        });
    return runJobs(jobs, fontPaths, options.threads);
}

GenerateReport writeOutputs(const std::vector<OutputFile>& files, const fs::path& outDir) {
    GenerateReport report;
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) throw ContentError(outDir.string() + ": cannot create the folder: " + ec.message());

    // All paths of this run. It catches duplicates here, tells below which old files to keep, and
    // becomes the new list, sorted because it is a set.
    std::set<std::string> now;
    for (const auto& f : files) {
        // An empty answer means the name is acceptable. The checks go file by file, so files
        // earlier in the list are already written when a later one throws.
        std::string why = checkRelativeName(f.path);
        if (!why.empty()) throw ContentError("output \"" + f.path + "\": " + why);
        if (!now.insert(f.path).second) throw ContentError("output \"" + f.path + "\" is produced twice");
        fs::path target = outDir / f.path;
        // An identical file is not touched and keeps its modification time.
        if (sameContent(target, f.bytes)) {
            ++report.unchanged;
        } else {
            writeFileAtomically(target, f.bytes);
            ++report.written;
        }
    }

    // Files of the previous run that nothing writes now.
    const fs::path listPath = outDir / kFileListName;
    // On a first run there is no list, so the stream fails to open and the loop has nothing to do.
    std::ifstream oldList(listPath);
    for (std::string line; std::getline(oldList, line);) {
        // These names come from disk and are about to be deleted, so they pass the same check as
        // new outputs. Names made again in this run are kept.
        if (line.empty() || now.count(line) || !checkRelativeName(line).empty()) continue;
        fs::path p = outDir / line;
        if (fs::is_regular_file(p, ec) && fs::remove(p, ec)) {
            // For "a/b/c.png" this tries "a/b", then "a", and stops at the first folder that still
            // holds something. The path then runs empty, so outDir itself is not removed.
            ++report.removed;
            // Folders inside outDir that the removal emptied go too, deepest first.
            for (fs::path rel = fs::path(line).parent_path(); !rel.empty(); rel = rel.parent_path()) {
                if (!fs::is_empty(outDir / rel, ec) || ec) break;
                fs::remove(outDir / rel, ec);
            }
        }
    }
    // Closed before the list is replaced below.
    oldList.close();

    std::string list;
    for (const auto& p : now) list += p + "\n";
    Bytes listBytes = toBytes(list);
    // Written after the removals, so a run cut short before this point leaves the old list for the
    // next one to work from. The list is not counted in the report.
    if (!sameContent(listPath, listBytes)) writeFileAtomically(listPath, listBytes);
    return report;
}

GenerateReport generate(const fs::path& assetsDir, const fs::path& outDir, const GenerateOptions& options) {
    Manifest m = loadManifestDir(assetsDir / "manifest");
    std::vector<std::string> warnings;
    // Everything is built in memory before the first write.
    std::vector<OutputFile> files = buildOutputs(m, assetsDir, options, &warnings);
    GenerateReport report = writeOutputs(files, outDir);
    // writeOutputs makes a fresh report, so the warnings from the build are added afterwards.
    report.warnings = std::move(warnings);
    return report;
}

}  // namespace content
