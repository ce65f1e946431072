// cGraphics: the particle kind: its effect's life with the graphic's
// resources, its masks, the per-frame step and the draw.
#include <algorithm>
#include <cmath>

#include "media/media_services.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"
#include "scene/graphics.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// A pre-run covers at most this much of the saved time, in steps this long.
constexpr float kMaxPreRun = 12.0f;
constexpr float kPreRunStep = 0.25f;

}  // namespace

// Resumes from m_play and m_playbackTime, which UnloadParticleEffect or LoadState left behind.
void cGraphics::LoadParticleEffect() {
    cParticlesManager* particles = GetAppParticlesManager();
    m_particleEffect.reset(particles ? particles->CreateEffect(m_source) : nullptr);
    if (!m_particleEffect) return;
    ResolveParticleMasks();
    // ResolveParticleMasks returns early when a mask is already held and then never reaches its
    // own SetMask, so the new effect is given it here.
    if (m_particleMask.graphics) m_particleEffect->SetMask(&m_particleMask);
    if (m_glint) {
        // A glint waits for the glints manager to start it.
        if (!m_play) m_particleEffect->Finish();
        return;
    }
    if (!m_play) {
        m_particleEffect->Finish();
        return;
    }
    // An infinite time would otherwise be cut to the full 12; any non-finite time gives no pre-run
    // instead.
    float remaining = std::isfinite(m_playbackTime) ? std::min(m_playbackTime, kMaxPreRun) : 0.0f;
    while (remaining > 0.0f) {
        m_particleEffect->Update(kPreRunStep, 0.0f, 0.0f, true);
        remaining -= kPreRunStep;
    }
}

void cGraphics::UnloadParticleEffect() {
    if (m_particleEffect) {
        if (!m_glint) {
            m_play = m_particleEffect->IsActive();
            m_playbackTime = m_particleEffect->GetTime();
        }
        m_particleEffect.reset();
    }
    // Cleared only after the effect is gone, because the effect was handed the address of
    // m_particleMask.
    m_particleMask.Clear();
}

// Called on load and again by each step of an active effect, so a mask that can't be found yet is
// looked for until it turns up.
void cGraphics::ResolveParticleMasks() {
    if (m_particleMask.graphics) return;
    if (m_maskObject.empty() && m_maskGraphics.empty() && m_particleTarget.empty()) return;
    cScriptHost& host = GetScriptHost();
    cObject* object = nullptr;
    if (!m_maskObject.empty()) {
        object = host.ResolveObject(host.GetCurrentLocationRoot(), m_maskObject);
    } else if (!m_maskGraphics.empty()) {
        object = m_owner;
    }
    cGraphics* mask = object ? host.FindGraphics(object, m_maskGraphics.empty() ? "#0" : m_maskGraphics) : nullptr;
    // A graphic can't mask itself, and loading itself from here would re-enter its own load.
    if (mask && mask != this) {
        mask->Load();
        if (!mask->GetTexture() && mask->HasTextGraphic()) mask->RenderTextTexture();
    }
    // A mask without a texture counts as not found, which leaves the next call free to try again.
    if (mask == this || (mask && !mask->GetTexture())) mask = nullptr;

    m_particleMask.moveInto = m_moveInto;
    m_particleMask.targetName = m_particleTarget;
    m_particleMask.target =
        m_particleTarget.empty() ? nullptr : host.ResolveObject(host.GetCurrentLocationRoot(), m_particleTarget);
    m_particleMask.SetGraphics(mask);
    if (mask && m_particleEffect) m_particleEffect->SetMask(&m_particleMask);
}

void cGraphics::UpdateParticles(float dt) {
    if (!m_particleEffect || !m_particleEffect->IsActive()) return;
    ResolveParticleMasks();
    const PG50::TMat3& world = GetWorldMatrix();
    PG50::TVec2 offset(0.0f, 0.0f);
    if (m_particleMask.graphics || !m_inheritTransform) {
        // Masked particles are placed in world pixels; the emitter follows
        // the graphic's position only.
        m_particleEffect->SetTransform(PG50::TMat3());
        offset = world.GetTranslation();
    } else {
        m_particleEffect->SetTransform(world);
    }
    m_particleEffect->Update(dt * m_animationSpeed, offset.x, offset.y, m_enabled);
    // The effect was active on entry, so this marks the step in which it ran out.
    if (!m_particleEffect->IsActive()) FireOwnerEvent(EventKind::OnParticlesEnd);
}

void cGraphics::DrawParticles() {
    if (!m_particleEffect || !m_particleEffect->IsActive()) return;
    m_particleEffect->SetColor(m_drawParams.r, m_drawParams.g, m_drawParams.b, m_drawParams.alpha);
    m_particleEffect->Render();
}
