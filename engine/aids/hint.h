// cHint: the recharging hint of the game controller. When it has a particle
// texture ("hint_particle"), a hint shows as a burst of small sprites: each
// waits a short delay, flies along a fixed curved path from the hint's corner
// (912, 675) to its own point on a ring of radius 100 around the target,
// rests there and fades out.
//
// Only the particles are here so far: the list, their texture, the hint's own
// random generator, the launch, the per-frame step with the flight paths and
// the draw. The recharge, the target, the show and the settings come with the
// rest of the hint, which calls these.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "pg50/math.h"
#include "pg50/texture.h"

// One hint particle.
struct stHintParticle {
    // Its point on the ring around the target, and the ring's centre.
    float ringX = 0.0f;
    float ringY = 0.0f;
    int32_t centreX = 0;
    int32_t centreY = 0;
    float radius = 100.0f;
    // Radians, around the centre.
    float angle = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Degrees, and degrees per second.
    float rotation = 0.0f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    float spin = 0.0f;
    // 0 flying, 1 resting, 2 done.
    int32_t state = 0;
    // Negative while the particle waits for its start.
    float time = 0.0f;
    float flyTime = 0.0f;
    float restTime = 0.0f;
    float angleOffset = 0.0f;
};

class cHint {
public:
    enum EParticleState { kParticleFlying = 0, kParticleResting = 1, kParticleDone = 2 };

    // The particles' settings by default.
    static constexpr int32_t kDefaultParticlesNum = 40;
    static constexpr float kDefaultFlyTime = 1.6f;
    // More particles than this per hint are not launched.
    static constexpr int32_t kMaxParticlesNum = 1000;

    cHint();
    ~cHint();
    cHint(const cHint&) = delete;
    cHint& operator=(const cHint&) = delete;

    // --- Particles ---

    // Appends hint_particles_num particles for the target rectangle: they
    // start one after another over 1.2 s and spread evenly around its centre.
    void LaunchParticles(const PG50::TRect& target);
    // A new particle for the ring around the centre at that angle (radians);
    // delayFactor (0..1) delays its start by 1.2 s times it and shortens its
    // rest by as much.
    stHintParticle InitParticle(int32_t centreX, int32_t centreY, float angle, float delayFactor, float flyTime);
    // One frame of a particle: the wait, then the flight, the rest and done.
    void StepParticle(stHintParticle& particle, float dt);
    // Places a flying particle on its path by how much of its flight is done.
    void StepParticleFlight(stHintParticle& particle);
    // Places a resting particle on its ring point and fades it.
    void StepParticleRest(stHintParticle& particle);
    // Draws a started, unfinished particle: the texture centred on it, turned
    // and scaled, additive, at its alpha times the hint's.
    void DrawParticle(const stHintParticle& particle, const PG50::TTextureRef& texture, float hintAlpha);

    // The particles' count (held to 0 .. kMaxParticlesNum) and flight time;
    // the list keeps room for that many.
    void SetParticleSettings(int32_t count, float flyTime);
    int32_t GetParticlesNum() const { return m_particlesNum; }
    float GetFlyTime() const { return m_flyTime; }
    void SetParticleTexture(const PG50::TTextureRef& texture) { m_particleTexture = texture; }
    const PG50::TTextureRef& GetParticleTexture() const { return m_particleTexture; }
    std::vector<stHintParticle>& GetParticles() { return m_particles; }
    const std::vector<stHintParticle>& GetParticles() const { return m_particles; }

private:
    // A uniform number in [0, 1) from the hint's own generator, made on
    // first use from the application's.
    float RandomUnit();

    std::vector<stHintParticle> m_particles;
    PG50::TTextureRef m_particleTexture;
    std::unique_ptr<std::mt19937> m_random;
    int32_t m_particlesNum = kDefaultParticlesNum;
    float m_flyTime = kDefaultFlyTime;
};
