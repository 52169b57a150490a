#pragma once
// A small point emitter: particles are born at the emitter (spread by posVar), fly off at an angle
// and speed, fall with gravity, and change size and colour from start to end over their life. Each
// is drawn as a square quad of the texture, or a filled square without one. Randomness comes from
// engine::Random, so a seeded run repeats exactly.
//
// Particle files are JSON objects; every key but maxParticles is optional:
//   maxParticles (int > 0), duration (seconds, -1 forever), emissionRate (per second; default
//   maxParticles / life), life, lifeVar, speed, speedVar, angle, angleVar (degrees, 0 = right,
//   90 = up), startSize, startSizeVar, endSize (-1 = the start size), endSizeVar, startColor,
//   startColorVar, endColor, endColorVar ([r, g, b, a], each 0..1), gravity, posVar ([x, y]),
//   texture (an image file, looked up beside the particle file first), blendAdditive (bool),
//   positionType ("free", "relative" or "grouped").
#include <string>
#include <vector>

#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1.0f;

    // Where live particles are: FREE in the world (a moving emitter leaves them behind), RELATIVE in
    // the emitter's parent (they move with it), GROUPED in the emitter (they move and turn with it).
    enum class PositionType { FREE, RELATIVE, GROUPED };

    struct Particle {
        Vec2 position;  // from the emitter's place at birth (FREE, RELATIVE) or the emitter (GROUPED)
        Vec2 origin;    // the emitter's place at birth: world (FREE) or parent space (RELATIVE)
        Vec2 velocity;
        Color4F color;
        Color4F deltaColor;
        float size = 0;
        float deltaSize = 0;
        float timeToLive = 0;
    };

    // A missing or malformed file is logged (one line) and gives an empty, inactive system.
    static ParticleSystem* create(const std::string& file);
    // Emits nothing until given an emission rate; runs forever.
    static ParticleSystem* createWithTotalParticles(int count);
    ~ParticleSystem() override;

    bool init() override;
    virtual bool initWithTotalParticles(int count);
    // False when the file cannot be read or understood (the system is then empty).
    virtual bool initWithFile(const std::string& file);

    // Starts again from no particles.
    void resetSystem();
    // Stops emitting; live particles play out.
    void stopSystem();
    bool isActive() const { return m_active; }
    bool isFull() const { return static_cast<int>(m_particles.size()) >= m_totalParticles; }
    int getParticleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& getParticles() const { return m_particles; }

    // Live particles beyond a lowered total are dropped.
    void setTotalParticles(int count);
    int getTotalParticles() const { return m_totalParticles; }
    void setDuration(float seconds) { m_duration = seconds; }
    float getDuration() const { return m_duration; }
    void setEmissionRate(float perSecond) { m_emissionRate = perSecond; }
    float getEmissionRate() const { return m_emissionRate; }
    void setLife(float seconds) { m_life = seconds; }
    float getLife() const { return m_life; }
    void setLifeVar(float seconds) { m_lifeVar = seconds; }
    float getLifeVar() const { return m_lifeVar; }
    void setSpeed(float speed) { m_speed = speed; }
    float getSpeed() const { return m_speed; }
    void setSpeedVar(float speed) { m_speedVar = speed; }
    float getSpeedVar() const { return m_speedVar; }
    void setAngle(float degrees) { m_angle = degrees; }
    float getAngle() const { return m_angle; }
    void setAngleVar(float degrees) { m_angleVar = degrees; }
    float getAngleVar() const { return m_angleVar; }
    void setStartSize(float size) { m_startSize = size; }
    float getStartSize() const { return m_startSize; }
    void setStartSizeVar(float size) { m_startSizeVar = size; }
    void setEndSize(float size) { m_endSize = size; }
    float getEndSize() const { return m_endSize; }
    void setEndSizeVar(float size) { m_endSizeVar = size; }
    void setStartColor(const Color4F& color) { m_startColor = color; }
    const Color4F& getStartColor() const { return m_startColor; }
    void setStartColorVar(const Color4F& color) { m_startColorVar = color; }
    void setEndColor(const Color4F& color) { m_endColor = color; }
    const Color4F& getEndColor() const { return m_endColor; }
    void setEndColorVar(const Color4F& color) { m_endColorVar = color; }
    void setPosVar(const Vec2& spread) { m_posVar = spread; }
    const Vec2& getPosVar() const { return m_posVar; }
    void setGravity(const Vec2& gravity) { m_gravity = gravity; }
    const Vec2& getGravity() const { return m_gravity; }
    void setPositionType(PositionType type) { m_positionType = type; }
    PositionType getPositionType() const { return m_positionType; }
    // Removes the system from its parent once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool autoRemove) { m_autoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    // Retained; null draws filled squares.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }
    void setBlendAdditive(bool additive) { m_blend = additive ? BlendFunc::ADDITIVE : BlendFunc(); }
    bool isBlendAdditive() const { return m_blend == BlendFunc::ADDITIVE; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    ParticleSystem() = default;

protected:
    void addParticle();

    std::vector<Particle> m_particles;
    int m_totalParticles = 0;
    bool m_active = false;
    double m_elapsed = 0;
    double m_emitCounter = 0;  // particles owed

    float m_duration = DURATION_INFINITY;
    float m_emissionRate = 0;
    float m_life = 1, m_lifeVar = 0;
    float m_speed = 0, m_speedVar = 0;
    float m_angle = 90, m_angleVar = 0;
    float m_startSize = 10, m_startSizeVar = 0;
    float m_endSize = -1, m_endSizeVar = 0;
    Color4F m_startColor{1, 1, 1, 1}, m_startColorVar{0, 0, 0, 0};
    Color4F m_endColor{1, 1, 1, 0}, m_endColorVar{0, 0, 0, 0};
    Vec2 m_posVar;
    Vec2 m_gravity;
    PositionType m_positionType = PositionType::FREE;
    bool m_autoRemoveOnFinish = false;
    Texture2D* m_texture = nullptr;
    BlendFunc m_blend;
};

}  // namespace engine
