#pragma once
// The offscreen target's own rasterizer. SDL's software renderer fills textured triangles pixel by
// pixel through its generic blitter, and its modulated blits are hardly faster, so the offscreen
// target fills its convex shapes itself: scanlines, the nearest texel, and SDL's blend formulas (so
// pictures stay as the SDL path drew them) in integer arithmetic.
// Draws are queued and run when the frame's pixels are wanted (its end, a capture). A big frame's
// rows are cut into strips that the threads take one at a time, whichever is free (a thread the
// machine holds back does not hold the frame up); every strip is drawn by one thread, its draws in
// order, so the picture does not depend on the number of threads.
#include <SDL_blendmode.h>
#include <SDL_rect.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace engine {
namespace raster {

// Texels of a surface that may be read: [minX, maxX] x [minY, maxY], inclusive.
struct Texels {
    const uint8_t* pixels;
    int pitch;
    int minX, minY, maxX, maxY;
};

// Target pixel centre (x, y) to texel: (ux x + uy y + u0, vx x + vy y + v0).
struct TexelMap {
    double ux, uy, u0, vx, vy, v0;
};

// The map taking three target points to three texel points; false when they enclose no area.
bool mapThrough(const SDL_FPoint p[3], const SDL_FPoint t[3], TexelMap* map);

// The colour every texel is multiplied by (SDL's colour and alpha modulation).
struct Tint {
    uint32_t r, g, b, a;
    bool white() const { return r == 255 && g == 255 && b == 255; }
};

// One draw: a convex shape (3 or 4 points) in target pixels and what fills it.
struct Draw {
    SDL_FPoint points[4];
    int count;
    bool textured;
    Texels texels;
    TexelMap map;
    Tint tint;
    SDL_BlendMode mode;
};

// A queued draw, with what the strips need of it.
struct Command;

}  // namespace raster

class OffscreenRasterizer {
public:
    explicit OffscreenRasterizer(SDL_Surface* target);
    ~OffscreenRasterizer();
    OffscreenRasterizer(const OffscreenRasterizer&) = delete;
    OffscreenRasterizer& operator=(const OffscreenRasterizer&) = delete;

    // 0: one thread a core, up to 8.
    void setThreadCount(int threads);
    int getThreadCount() const { return m_threads; }
    void setVectorBlending(bool on) { m_vector = on; }

    // Queues the draw, clipped to [x0, x1) x [y0, y1); `source` (the texels it reads, or null)
    // is kept alive until it has run.
    void add(const raster::Draw& draw, SDL_Surface* source, int x0, int y0, int x1, int y1);

    // Fills the whole target with `colour` (RGBA32) before the next draws run: a big frame clears
    // each strip (or band of strips) as it draws it, so its rows are in the cache for its draws.
    void clear(uint32_t colour) {
        m_clearColour = colour;
        m_clearPending = true;
    }

    // Runs the queued draws (and a pending clear) into the target.
    void flush();

private:
    static constexpr int kMaxThreads = 16;

    static int defaultThreads();
    // Takes the next strip nobody has taken and draws it whole, until none is left.
    void runStrips();
    // Draws the whole frame, a band of strips at a time, on this thread.
    void runBands();
    // Clears rows [y0, y1) if a clear is pending and runs `commands` (indices, in order) on them.
    void drawRows(const std::vector<int>& commands, int y0, int y1);
    void work(int index);
    void clearRows(int y0, int y1);
    void releaseSources();

    SDL_Surface* m_target;
    std::vector<raster::Command> m_commands;
    std::vector<SDL_Surface*> m_sources;
    double m_work = 0;  // pixels the queued commands may touch
    int m_threads;
    bool m_vector = true;
    uint32_t m_clearColour = 0;
    bool m_clearPending = false;
    std::vector<std::vector<int>> m_strips;  // per strip of rows, the queued commands it meets, in order
    std::atomic<int> m_nextStrip{0};
    std::vector<int> m_band, m_merged;  // runBands' lists, kept from frame to frame

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake[kMaxThreads];  // per worker (0 unused: the flushing thread)
    std::condition_variable m_done;
    uint64_t m_generation = 0;
    std::atomic<uint64_t> m_published{0};  // m_generation, for workers looking without the lock
    int m_shares = 1;
    bool m_open = false;  // the frame's strips may still be taken
    int m_active = 0;     // workers drawing strips of the open frame
    bool m_stop = false;
};

}  // namespace engine
