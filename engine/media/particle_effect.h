// cParticleEffect: one running particle effect: one emitter instance per
// emitter of its effect file, moved, updated and drawn together. Made by the
// particles manager (cParticlesManager::CreateEffect) and owned by its
// caller (a particle graphic, an animator, the hint).
//
// An effect is active from its creation or Restart until it has had no live
// particle for more than one second, or Finish ran; an inactive effect
// neither updates nor draws until Restart. It stays safe to delete after the
// particles manager is gone (the game's screens are destroyed last).
#pragma once

#include <cstdint>
#include <vector>

#include "particles/pyro.h"
#include "pg50/math.h"
#include "pg50/texture.h"

class cGraphics;
class cObject;

// What a mask's picture is made of: the texture, the image's rectangle on it
// (its atlas rectangle when it lies in an atlas) and the world matrix that
// places the image's top-left corner.
struct stParticleMaskPicture {
    PG50::TTextureRef texture;
    PG50::TRect rect;
    PG50::TMat3 world;
};

// A particle mask: new particles start on random opaque pixels of the mask
// graphic, each aimed at a random point of the target object's rectangle
// when there is a target; with moveInto and no target they keep their place
// and aim at a random opaque pixel instead. The graphic and the object are
// the scene's and opaque here: the scene answers for them through the two
// reads below (scene/particle_mask.h); this base answers nothing, which
// leaves the particles where the emitter put them.
struct stParticleMask {
    cGraphics* graphics = nullptr;
    cObject* target = nullptr;
    bool moveInto = false;

    virtual ~stParticleMask() = default;
    // The mask graphic's picture; false without a usable one (none, not
    // loaded, no texture).
    virtual bool ReadPicture(stParticleMaskPicture& picture) const { return false; }
    // The target's rectangle in world pixels; false without a target.
    virtual bool ReadTargetRect(PG50::TRect& rect) const { return false; }
};

class cParticleEffect {
public:
    // One instance per emitter of the file, in file order.
    explicit cParticleEffect(PyroParticles::IPyroFile* file);
    ~cParticleEffect();
    cParticleEffect(const cParticleEffect&) = delete;
    cParticleEffect& operator=(const cParticleEffect&) = delete;

    // Moves the live particles on by dt and, with emit, lets every emitter
    // emit at (x, y) in effect space. Nothing while inactive. Becomes
    // inactive once no particle has lived for more than a second.
    void Update(float dt, float x, float y, bool emit);
    // Draws the live particles; the renderer's effect goes back to normal
    // blending without a texture afterwards. Nothing while inactive.
    void Render();
    // Lets the live particles die out (emitting nothing), then becomes
    // inactive. Particles that outlive a bounded run are dropped.
    void Finish();
    // Finishes when active, then starts every emitter from its beginning.
    void Restart();
    // Drops every live particle at once and becomes inactive; no emitter
    // emits again until Restart.
    void Stop();

    // Effect space to world space (row vectors, translation in the third
    // row), for every emitter.
    void SetTransform(const PG50::TMat3& matrix);
    void SetColor(float r, float g, float b, float a);
    // The wind, pixels per second squared (each emitter scales it by its air
    // factor); z is unused.
    void SetAirVector(float x, float y, float z);
    // Every emitter places its new particles by the mask (null: back to the
    // emitters' own placement). The mask must outlive the effect or be
    // replaced first.
    void SetMask(const stParticleMask* mask);

    int GetEmitterCount() const { return int(m_instances.size()); }
    // The emitter instance at that index; null outside the list.
    PyroParticles::IPyroEmitterInstance* GetEmitter(int index) const;

    bool IsActive() const { return m_active; }
    int32_t GetLiveParticles() const { return m_liveParticles; }
    // Seconds since the last restart.
    float GetTime() const { return m_time; }
    float GetIdleTime() const { return m_idleTime; }

private:
    // The library's spawn callback: places a new particle by the mask.
    static void EmitOnMask(PyroParticles::CParticle* particle, void* user);
    // A random opaque pixel of the picture in world pixels; the image's
    // origin when it has none or cannot be read.
    PG50::TVec2 PickMaskPoint(const stParticleMaskPicture& picture);

    float m_time = 0.0f;
    float m_idleTime = 0.0f;
    bool m_active = true;
    int32_t m_liveParticles = 0;
    std::vector<PyroParticles::IPyroEmitterInstance*> m_instances;
    const stParticleMask* m_mask = nullptr;
    // The opaque pixels of the last mask picture searched, so a sparse mask
    // is walked once rather than for every particle.
    const PG50::TTexture* m_opaqueTexture = nullptr;
    PG50::TRect m_opaqueRect;
    std::vector<uint32_t> m_opaquePixels;
};
