// korvel-contact-sheet [--columns N] [--cell W] <screenshots dir> <output.png>
// Lays the distinct screens of a folder of screenshots (korvel --screenshots) out on one PNG
// grid, each under its file name, for reviewing what a play showed. A screenshot that looks
// like the last one kept is left out, so a long run or a still screen takes one cell.

#include "content_gen/Canvas.h"
#include "content_gen/ContentError.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using content::Surface;

namespace {

// 32 x 18 cells with three channels make a signature of 1728 numbers whatever the picture's size,
// so any two can be compared.
constexpr int kSignatureW = 32, kSignatureH = 18;
// Mean difference per channel (0-255) above which two screens count as different.
constexpr double kDistinct = 16.0;

// Average colours of a coarse grid over the picture: screens compare by these.
std::vector<double> signature(SDL_Surface* s) {
    std::vector<double> sig(kSignatureW * kSignatureH * 3, 0.0);
    std::vector<int> counts(kSignatureW * kSignatureH, 0);
    SDL_LockSurface(s);
    // Every second row and column is enough for averages and reads a quarter of the pixels. Pixels
    // are read as Uint32, so the surface must have 32 bits per pixel, as load() ensures.
    for (int y = 0; y < s->h; y += 2) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; x += 2) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], s->format, &r, &g, &b);
            // Integer scaling keeps the row below 18 and the column below 32. In a 1280x720
            // picture, pixel (700, 400) lands in row 10, column 17, so cell 10 * 32 + 17 = 337.
            const int cell = (y * kSignatureH / s->h) * kSignatureW + x * kSignatureW / s->w;
            sig[cell * 3] += r, sig[cell * 3 + 1] += g, sig[cell * 3 + 2] += b;
            ++counts[cell];
        }
    }
    SDL_UnlockSurface(s);
    // A small picture can leave cells without a sample; dividing by at least 1 keeps those at 0
    // instead of NaN.
    for (size_t i = 0; i < counts.size(); ++i)
        for (int c = 0; c < 3; ++c) sig[i * 3 + c] /= std::max(1, counts[i]);
    return sig;
}

// Mean absolute difference over all cells and channels; both signatures must have the same length.
// If a tenth of the cells turn from black to white the result is 25.5, above kDistinct; a
// twentieth gives 12.75, below it.
double difference(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

Surface load(const fs::path& p) {
    SDL_Surface* raw = IMG_Load(p.string().c_str());
    if (!raw) throw content::ContentError(p.string() + ": cannot be read: " + IMG_GetError());
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the conversion is checked, so the throw below does not leak it.
    SDL_FreeSurface(raw);
    if (!conv) throw content::ContentError(p.string() + ": cannot be converted: " + SDL_GetError());
    return Surface(conv);
}

int usage() {
    std::fprintf(stderr, "usage: korvel-contact-sheet [--columns N] [--cell W] <screenshots dir> <output.png>\n");
    // Exit code 2 stands for a bad command line; main returns 1 when the work itself fails.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int columns = 5, cellW = 320;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that comes last, without its value, fails this test and ends in usage()
        // through the '-' branch. atoi gives 0 for text that is no number, which the range check
        // turns away.
        if ((a == "--columns" || a == "--cell") && i + 1 < argc) {
            const int v = std::atoi(argv[++i]);
            if (v < 1 || v > 4096) return usage();
            (a == "--columns" ? columns : cellW) = v;
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            args.push_back(a);
        }
    }
    if (args.size() != 2) return usage();
    try {
        std::vector<fs::path> shots;
        for (const auto& e : fs::directory_iterator(args[0]))
            if (e.path().extension() == ".png") shots.push_back(e.path());
        // directory_iterator promises no order. Sorting by path fixes both the layout and which
        // neighbours are compared below.
        std::sort(shots.begin(), shots.end());
        if (shots.empty()) throw content::ContentError(args[0] + ": holds no screenshot (.png)");

        struct Cell {
            Surface picture;
            std::string caption;
        };
        std::vector<Cell> cells;
        // Signature of the last screen kept, not of the last one looked at, so a slow drift earns
        // a new cell once it has gone far enough. A screen that comes back after a different one
        // is shown again. Empty means none is kept yet, so the first screenshot always gets in and
        // `cells` is not empty below.
        std::vector<double> last;
        for (const auto& p : shots) {
            Surface s = load(p);
            std::vector<double> sig = signature(s.get());
            if (!last.empty() && difference(sig, last) < kDistinct) continue;
            last = std::move(sig);
            cells.push_back({std::move(s), p.stem().string()});
        }

        content::FontCache fonts(content::defaultFontPaths());
        const int captionSize = 14, captionH = content::lineSkip(fonts, captionSize) + 4, gap = 6;
        // All cells take the shape of the first picture kept: 1280x720 at width 320 gives height
        // 180. Pictures of another shape are stretched to fit.
        const int cellH = cellW * cells.front().picture->h / std::max(1, cells.front().picture->w);
        // Rounds up: 11 pictures in 5 columns need (11 + 4) / 5 = 3 rows.
        const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
        // One gap after every column and row plus one at the start: 5 columns of 320 give 6 + 5 *
        // 326 = 1636.
        const int sheetW = gap + columns * (cellW + gap), sheetH = gap + rows * (cellH + captionH + gap);
        Surface sheet = content::makeSurface(sheetW, sheetH);
        SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 40, 40, 44, 255));
        for (size_t i = 0; i < cells.size(); ++i) {
            const int x = gap + static_cast<int>(i % columns) * (cellW + gap);
            const int y = gap + static_cast<int>(i / columns) * (cellH + captionH + gap);
            SDL_Rect to{x, y, cellW, cellH};
            // Copies the pixels as they are; with blending on, transparent parts would let the
            // sheet's grey through.
            SDL_SetSurfaceBlendMode(cells[i].picture.get(), SDL_BLENDMODE_NONE);
            SDL_BlitScaled(cells[i].picture.get(), nullptr, sheet.get(), &to);
            // renderLine returns null when there is nothing to draw, and the cell then stays
            // without a caption.
            if (Surface t = content::renderLine(fonts, captionSize, cells[i].caption, content::Rgb{230, 230, 230})) {
                SDL_SetSurfaceBlendMode(t.get(), SDL_BLENDMODE_BLEND);
                SDL_Rect at{x, y + cellH + 2, t->w, t->h};
                SDL_BlitSurface(t.get(), nullptr, sheet.get(), &at);
            }
        }
        // Encoded before the output is opened, so a failed encoding does not truncate an existing
        // file.
        const content::Bytes png = content::encodePng(sheet.get());
        std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) throw content::ContentError(args[1] + ": cannot be written");
        std::printf("korvel-contact-sheet: %zu of %zu screenshots in %s\n", cells.size(), shots.size(), args[1].c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvel-contact-sheet: error: %s\n", e.what());
        return 1;
    }
}
