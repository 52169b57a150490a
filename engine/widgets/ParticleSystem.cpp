/*
 * Runs a particle emitter from birth to drawing, with settings taken from setters or a JSON file.
 * Loading parses a file once per full path, keeps the result in a locked map shared by later
 * loads, and copies the values into the node's fields after they have been checked. While the node
 * is entered, update turns frame time into births through a fractional counter, ends emission when
 * the duration is over, then ages and moves the live particles. draw maps their stored places into
 * the emitter's own space and gives the renderer one square for each. The particle vector links
 * these steps, and its order carries no meaning, because a dead particle is overwritten by the
 * last one.
 */
#include "engine/widgets/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <json/json.h>

#include "engine/base/Clock.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// Particle files already read, parsed, by full path. An effect is made again and again (every coin
// taken): reading its file each time put a disk read in the frame whenever the file had left the
// page cache. Only files that parse are kept, so a broken one is still reported every time.
std::mutex g_definitionsLock;
// The values are shared pointers to const, so a load can go on reading its definition after the
// lock is released. Entries are not erased, so a file changed on disk keeps the form it had when
// first parsed.
std::unordered_map<std::string, std::shared_ptr<const Json::Value>> g_definitions;

// Typed reads of optional keys; a key of the wrong type is an error.
class Reader {
public:
    explicit Reader(const Json::Value& root) : m_root(root) {}
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Null when the key is absent. JsonCpp expects an object here, which initWithFile has checked
    // before it builds a Reader.
    const Json::Value* find(const char* key) { return m_root.find(key, key + std::strlen(key)); }
    // A missing or mistyped key leaves the output untouched, so the value the caller put there
    // beforehand is the default.
    void number(const char* key, float* out) {
        const Json::Value* v = find(key);
        if (!v) return;
        // Booleans are refused by name so that true cannot pass as 1.
        if (!v->isNumeric() || v->isBool()) return wrong(key, "a number");
        *out = v->asFloat();
    }
    void boolean(const char* key, bool* out) {
        const Json::Value* v = find(key);
        if (!v) return;
        if (!v->isBool()) return wrong(key, "true or false");
        *out = v->asBool();
    }
    void text(const char* key, std::string* out) {
        const Json::Value* v = find(key);
        if (!v) return;
        if (!v->isString()) return wrong(key, "a string");
        *out = v->asString();
    }
    void numbers(const char* key, unsigned count, float* out) {
        const Json::Value* v = find(key);
        if (!v) return;
        if (!v->isArray() || v->size() != count) return wrong(key, "an array of numbers");
        // All items are checked before the first is written, so a bad array never leaves the
        // output half filled.
        for (const Json::Value& item : *v)
            if (!item.isNumeric() || item.isBool()) return wrong(key, "an array of numbers");
        for (unsigned i = 0; i < count; ++i) out[i] = (*v)[i].asFloat();
    }
    void color(const char* key, Color4F* out) {
        // Seeded with the current colour, so a missing or refused key writes the same colour back.
        float c[4] = {out->r, out->g, out->b, out->a};
        numbers(key, 4, c);
        *out = Color4F(c[0], c[1], c[2], c[3]);
    }
    void vec2(const char* key, Vec2* out) {
        float v[2] = {out->x, out->y};
        numbers(key, 2, v);
        *out = Vec2(v[0], v[1]);
    }

private:
    void wrong(const char* key, const char* what) {
        // The first error wins; later reads still run but do not replace it, and the log names one
        // key.
        if (m_error.empty()) m_error = std::string("'") + key + "' is not " + what;
    }
    // Held by reference: the Json value must outlive the reader.
    const Json::Value& m_root;
    std::string m_error;
};

// Uniform in [-1, 1).
float spread() { return static_cast<float>(Random::nextDouble() * 2.0 - 1.0); }

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

Color4F varied(const Color4F& base, const Color4F& var) {
    // Drawn in a fixed order so that seeded runs repeat.
    const float r = clamp01(base.r + var.r * spread());
    const float g = clamp01(base.g + var.g * spread());
    const float b = clamp01(base.b + var.b * spread());
    const float a = clamp01(base.a + var.a * spread());
    return Color4F(r, g, b, a);
}

// Clamping first keeps the cast from wrapping: 1.2 gives 255, and 0.5 gives 127.5, rounded to 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& file) {
    auto* system = new ParticleSystem();
    system->initWithFile(file);  // failure leaves an empty system, logged
    system->autorelease();
    return system;
}

// Null when the base node fails to initialise. The object is not yet in the autorelease pool at
// that point, so it is deleted directly.
ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* system = new ParticleSystem();
    if (!system->initWithTotalParticles(count)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem::~ParticleSystem() {
    if (m_texture) m_texture->release();
}

bool ParticleSystem::init() { return initWithTotalParticles(0); }

// Resets the run state and the pool but not the emission settings. The reserve covers the whole
// total, so births up to it do not reallocate the vector. A negative count becomes 0, which makes
// the system permanently full.
bool ParticleSystem::initWithTotalParticles(int count) {
    if (!Node::init()) return false;
    m_totalParticles = std::max(0, count);
    m_particles.clear();
    m_particles.reserve(static_cast<size_t>(m_totalParticles));
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    return true;
}

bool ParticleSystem::initWithFile(const std::string& file) {
    initWithTotalParticles(0);
    // The call above switched the system on. It stays off until the file has passed every check,
    // so each early return leaves it empty and inactive.
    m_active = false;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(file);
    std::shared_ptr<const Json::Value> definition;
    {
        // The lock covers the lookup alone; reading and parsing happen outside it. Two threads may
        // therefore parse the same file at once, in which case emplace keeps the first result and
        // the other thread goes on with its own equal copy.
        std::lock_guard<std::mutex> lock(g_definitionsLock);
        auto found = g_definitions.find(path);
        if (found != g_definitions.end()) definition = found->second;
    }
    std::string error;
    if (!definition) {
        std::string text;
        if (!files->getContents(file, &text)) {
            // Effects are made again and again (every coin taken): one line per missing file is enough.
            logOnce("particle-missing:" + file, LogLevel::Warn, "engine",
                    "particle file '%s' cannot be read; the system is empty", file.c_str());
            return false;
        }
        auto parsed = std::make_shared<Json::Value>();
        if (!parseJson(text, parsed.get(), file, &error, JsonSyntax::Strict) || !parsed->isObject()) {
            // Text that parses but holds, say, an array leaves no parser message, so one is
            // supplied.
            if (error.empty()) error = "not an object";
            ELOG_WARN("engine", "particle file '%s' is malformed (%s); the system is empty", file.c_str(), error.c_str());
            return false;
        }
        definition = parsed;
        std::lock_guard<std::mutex> lock(g_definitionsLock);
        // Stored before the keys are checked: a file with a mistyped key is read from disk once,
        // yet fails and is logged on each load.
        g_definitions.emplace(path, definition);
    }
    const Json::Value& root = *definition;

    Reader read(root);
    // Read as a float so that a fraction such as 10.5 can be seen and refused. The starting 0
    // makes a missing key fail the same check.
    float maxParticles = 0;
    read.number("maxParticles", &maxParticles);
    // The -1 in emissionRate and endSize marks "not given"; both are resolved later, the rate
    // below and the size at each birth.
    float duration = DURATION_INFINITY, emissionRate = -1, life = 1, lifeVar = 0, speed = 0, speedVar = 0;
    float angle = 90, angleVar = 0, startSize = 10, startSizeVar = 0, endSize = -1, endSizeVar = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0}, endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
    Vec2 gravity, posVar;
    std::string texture, positionType = "free";
    bool additive = false;
    read.number("duration", &duration);
    read.number("emissionRate", &emissionRate);
    read.number("life", &life);
    read.number("lifeVar", &lifeVar);
    read.number("speed", &speed);
    read.number("speedVar", &speedVar);
    read.number("angle", &angle);
    read.number("angleVar", &angleVar);
    read.number("startSize", &startSize);
    read.number("startSizeVar", &startSizeVar);
    read.number("endSize", &endSize);
    read.number("endSizeVar", &endSizeVar);
    read.color("startColor", &startColor);
    read.color("startColorVar", &startColorVar);
    read.color("endColor", &endColor);
    read.color("endColorVar", &endColorVar);
    read.vec2("gravity", &gravity);
    read.vec2("posVar", &posVar);
    read.text("texture", &texture);
    read.boolean("blendAdditive", &additive);
    read.text("positionType", &positionType);
    if (read.ok() && (maxParticles < 1 || maxParticles != std::floor(maxParticles)))
        error = "'maxParticles' must be a whole number above 0";
    else if (read.ok() && positionType != "free" && positionType != "relative" && positionType != "grouped")
        error = "'positionType' must be free, relative or grouped";
    else if (!read.ok())
        error = read.error();
    if (!error.empty()) {
        ELOG_WARN("engine", "particle file '%s' is malformed (%s); the system is empty", file.c_str(), error.c_str());
        return false;
    }

    // Sets the real capacity and switches the system on. Nothing after this point can fail.
    initWithTotalParticles(static_cast<int>(maxParticles));
    m_duration = duration;
    m_life = life;
    m_lifeVar = lifeVar;
    // The default rate replaces particles as fast as they die: 100 particles living 2 seconds give
    // 50 per second. A life of 0 or less would divide badly, so the rate is then 0 and nothing is
    // emitted.
    m_emissionRate = emissionRate >= 0 ? emissionRate : (life > 0 ? maxParticles / life : 0);
    m_speed = speed;
    m_speedVar = speedVar;
    m_angle = angle;
    m_angleVar = angleVar;
    m_startSize = startSize;
    m_startSizeVar = startSizeVar;
    m_endSize = endSize;
    m_endSizeVar = endSizeVar;
    m_startColor = startColor;
    m_startColorVar = startColorVar;
    m_endColor = endColor;
    m_endColorVar = endColorVar;
    m_gravity = gravity;
    m_posVar = posVar;
    m_positionType = positionType == "grouped" ? PositionType::GROUPED
                     : positionType == "relative" ? PositionType::RELATIVE
                                                  : PositionType::FREE;
    setBlendAdditive(additive);
    if (!texture.empty()) {
        // Textures usually sit beside their particle file.
        std::string path = texture;
        // For "fx/coin.json" and texture "coin.png", "fx/coin.png" is used if it exists; otherwise
        // the name goes to the cache unchanged. A texture path starting with a slash skips this
        // lookup.
        const size_t slash = file.find_last_of('/');
        if (texture[0] != '/' && slash != std::string::npos && files->isFileExist(file.substr(0, slash + 1) + texture))
            path = file.substr(0, slash + 1) + texture;
        setTexture(TextureCache::getInstance()->addImage(path));
    }
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    // Setting the same texture again must not touch its reference count. The destructor gives back
    // the one reference held.
    if (texture == m_texture) return;
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
}

void ParticleSystem::setTotalParticles(int count) {
    m_totalParticles = std::max(0, count);
    // Drops from the back of the vector, which is not necessarily the youngest particles, since
    // deaths reorder it.
    if (static_cast<int>(m_particles.size()) > m_totalParticles) m_particles.resize(static_cast<size_t>(m_totalParticles));
}

void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0;
}

// Callers check isFull first; this does not. Random draws happen in a fixed order, so adding,
// removing or moving one changes what every seeded run produces.
void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.0f, m_life + m_lifeVar * spread());
    const float px = m_posVar.x * spread();
    const float py = m_posVar.y * spread();
    p.position = Vec2(px, py);
    switch (m_positionType) {
        case PositionType::FREE: p.origin = convertToWorldSpace(Vec2::ZERO); break;
        case PositionType::RELATIVE: p.origin = m_position; break;
        // Positions are already relative to the emitter, and draw does not read the origin in this
        // mode.
        case PositionType::GROUPED: break;
    }
    const Color4F start = varied(m_startColor, m_startColorVar);
    const Color4F end = varied(m_endColor, m_endColorVar);
    const float startSize = std::max(0.0f, m_startSize + m_startSizeVar * spread());
    // Drawn even when the end size follows the start size, so each birth uses the same number of
    // random values.
    const float endVar = spread();
    const float endSize = m_endSize < 0 ? startSize : std::max(0.0f, m_endSize + m_endSizeVar * endVar);
    const float radians = degreesToRadians(m_angle + m_angleVar * spread());
    const float speed = m_speed + m_speedVar * spread();
    p.velocity = Vec2(std::cos(radians), std::sin(radians)) * speed;
    p.color = start;
    p.size = startSize;
    // Turns start and end values into change per second: alpha 1 to 0 over 2 seconds gives -0.5. A
    // life of 0 would divide by zero, so such a particle gets no change and dies in the ageing
    // loop of the same update.
    if (p.timeToLive > 0) {
        const float t = p.timeToLive;
        p.deltaColor = Color4F((end.r - start.r) / t, (end.g - start.g) / t, (end.b - start.b) / t, (end.a - start.a) / t);
        p.deltaSize = (endSize - startSize) / t;
    } else {
        p.deltaColor = Color4F(0, 0, 0, 0);
    }
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (m_active && m_emissionRate > 0) {
        // Births owed build up in fractions: at 50 per second and 0.016 s frames, the counter
        // reaches 0.8, then 1.6, which bears one particle and carries 0.6 over.
        if (!isFull()) m_emitCounter += static_cast<double>(dt) * m_emissionRate;
        // The tolerance keeps frame times that add up to a whole particle from falling just short.
        while (!isFull() && m_emitCounter >= 1.0 - 1e-6) {
            addParticle();
            m_emitCounter -= 1.0;
        }
        // Time spent full earns nothing, so freed places are not filled in one burst.
        if (isFull()) m_emitCounter = 0;
    }
    if (m_active) {
        m_elapsed += dt;
        // Tested after emission, so the last frame still bears particles. A negative duration
        // never ends; a duration of 0 emits for one update.
        if (m_duration >= 0 && m_elapsed >= m_duration - 1e-6) stopSystem();
    }

    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap and the index stays put, so the moved one, not yet
            // aged in this frame, is handled next. The reference is dead after pop_back, hence the
            // continue.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.velocity += m_gravity * dt;
        p.position += p.velocity * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // Size is floored at 0 because a frame can overshoot the end value. Colours may overshoot
        // too, and are clamped when drawn.
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        ++i;
    }

    // Comes after the ageing loop, so removal happens in the update that kills the last particle.
    // A system whose file failed to load is inactive and empty as well, and goes at its first
    // update.
    if (m_autoRemoveOnFinish && !m_active && m_particles.empty() && m_parent) {
        // Removing may drop the last reference while this update still runs: the pool frees it.
        retain();
        autorelease();
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform) {
    if (m_particles.empty()) return;
    // The renderer is given the emitter's transform, so stored places must first be brought into
    // emitter space. If a FREE particle was born at world x 100 with offset 5 and the unrotated,
    // unscaled emitter is now at 130, its local x is -25, which draws at 105 again. The squares
    // themselves still take the emitter's scale and rotation.
    AffineTransform toLocal;
    if (m_positionType == PositionType::FREE) toLocal = getWorldToNodeTransform();
    else if (m_positionType == PositionType::RELATIVE) toLocal = getParentToNodeTransform();
    const Color3B tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.0f;

    // Everything that is the same for all particles is set once; the loop changes just the
    // rectangle and colour.
    TextureQuad quad;
    if (m_texture) {
        quad.texture = m_texture;
        quad.textureRect = Rect(0, 0, static_cast<float>(m_texture->getPixelsWide()), static_cast<float>(m_texture->getPixelsHigh()));
        quad.transform = transform;
        quad.blend = m_blend;
    }
    for (const Particle& p : m_particles) {
        const Vec2 at = m_positionType == PositionType::GROUPED ? p.position : toLocal.apply(p.origin + p.position);
        const float half = p.size / 2;
        const Rect rect(at.x - half, at.y - half, p.size, p.size);
        // Tint 255 leaves a channel as it is; 0.5 with tint 128 becomes about 0.251, or byte 64.
        // Opacity scales alpha alone.
        const Color4B color(toByte(p.color.r * tint.r / 255.0f), toByte(p.color.g * tint.g / 255.0f),
                            toByte(p.color.b * tint.b / 255.0f), toByte(p.color.a * opacity));
        if (m_texture) {
            quad.rect = rect;
            quad.color = color;
            renderer->drawTexture(quad);
        } else {
            renderer->drawSolidRect(transform, rect, color);
        }
    }
}

}  // namespace engine
