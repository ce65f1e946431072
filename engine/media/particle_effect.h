// cParticleEffect: one running particle effect, made by the particles manager
// (cParticlesManager::CreateEffect) and owned by its caller.
//
// Only what spline animators call is declared so far; the effect itself comes
// with the particle library, and until then no effect is ever made, so every
// caller holds null and the bodies below are never reached.
#pragma once

#include <cstdint>

#include "pg50/math.h"

class cGraphics;
class cObject;

// What an emitter's spawn callback places new particles with: random opaque
// pixels of the mask graphic, each aimed at a random point of the target
// object's rectangle when there is one.
struct stParticleMask {
    cGraphics* graphics = nullptr;
    cObject* target = nullptr;
};

class cParticleEffect {
public:
    cParticleEffect() = default;
    virtual ~cParticleEffect();
    cParticleEffect(const cParticleEffect&) = delete;
    cParticleEffect& operator=(const cParticleEffect&) = delete;

    // Advances every emitter by dt with its emitters at (x, y); emit false
    // lets the live particles die out without new ones. Not built yet.
    void Update(float dt, float x, float y, bool emit);
    // Draws the live particles. Not built yet.
    void Render();
    // Finishes the live particles, then starts again from time 0. Not built
    // yet.
    void Restart();
    // Every emitter places its new particles on the mask (null: back to the
    // file's own placement). The mask must outlive the effect or be replaced.
    // Not built yet.
    void SetMask(const stParticleMask* mask);

    bool IsActive() const { return m_active; }
    int32_t GetLiveParticles() const { return m_liveParticles; }

protected:
    float m_time = 0.0f;
    float m_idleTime = 0.0f;
    bool m_active = true;
    int32_t m_liveParticles = 0;
};
