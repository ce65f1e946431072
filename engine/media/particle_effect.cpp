#include "media/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "pg50/debug.h"
#include "pg50/random.h"
#include "pg50/renderer.h"

namespace {

// Finish lets particles die in steps of a second; what still lives after
// this many steps is dropped, so a file's long lives cannot stall a frame.
constexpr int kMaxFinishSteps = 16;
// An effect without a live particle for longer than this becomes inactive.
constexpr float kIdleLimit = 1.0f;
// Random draws for an opaque mask pixel before the search falls back to the
// list of opaque pixels.
constexpr int kMaskDraws = 64;

// Draws a random value below n (n > 0) from the application's generator.
uint32_t RandomBelow(int64_t n) {
    return uint32_t(PG50::TRandom::Rand32() % uint64_t(n));
}

// Turns the particle to move along v; a zero v leaves its direction.
void Aim(PyroParticles::CParticle& particle, float vx, float vy) {
    const float length = std::hypot(vx, vy);
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    particle.dirX = vx / length;
    particle.dirY = vy / length;
}

}  // namespace

cParticleEffect::cParticleEffect(PyroParticles::IPyroFile* file) {
    if (!file) return;
    const int count = file->GetNumEmitters();
    for (int i = 0; i < count; ++i) {
        if (PyroParticles::IPyroEmitterInstance* instance = file->CreateEmitterInstance(file->GetEmitter(i)))
            m_instances.push_back(instance);
    }
}

cParticleEffect::~cParticleEffect() {
    for (PyroParticles::IPyroEmitterInstance* instance : m_instances) delete instance;
}

// --- Running ---

void cParticleEffect::Update(float dt, float x, float y, bool emit) {
    if (!m_active) return;
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    int32_t live = 0;
    for (PyroParticles::IPyroEmitterInstance* instance : m_instances) {
        instance->Advance(m_time, dt);
        instance->Update(m_time, dt, x, y, 0.0f, emit);
        live += instance->GetNumParticles();
    }
    m_liveParticles = live;
    m_time += dt;
    if (live > 0) {
        m_idleTime = 0.0f;
    } else {
        m_idleTime += dt;
        if (m_idleTime > kIdleLimit) m_active = false;
    }
}

void cParticleEffect::Render() {
    if (!m_active) return;
    for (PyroParticles::IPyroEmitterInstance* instance : m_instances) instance->Render();
    if (PG50::TRenderer* renderer = PG50::TRenderer::GetInstance()) {
        renderer->GetEffect()->SetBlendMode(PG50::kBlendNormal);
        // The next vertex draw must not sample a particle picture.
        renderer->GetDefault2dEffect()->SetTexture(PG50::TTextureRef());
    }
}

void cParticleEffect::Finish() {
    for (int step = 0; step < kMaxFinishSteps && m_active && m_liveParticles > 0; ++step) Update(1.0f, 0.0f, 0.0f, false);
    if (m_liveParticles > 0) {
        PG50::pfWriteDbg("Particles: %d particles outlived the finish and were dropped", m_liveParticles);
        for (PyroParticles::IPyroEmitterInstance* instance : m_instances) instance->Stop();
        m_liveParticles = 0;
    }
    m_active = false;
}

void cParticleEffect::Restart() {
    if (m_active) Finish();
    m_active = true;
    m_time = 0.0f;
    m_idleTime = 0.0f;
    m_liveParticles = 0;
    for (PyroParticles::IPyroEmitterInstance* instance : m_instances) instance->Restart();
}

void cParticleEffect::Stop() {
    for (PyroParticles::IPyroEmitterInstance* instance : m_instances) instance->Stop();
    m_liveParticles = 0;
    m_active = false;
}

// --- Settings ---

void cParticleEffect::SetTransform(const PG50::TMat3& m) {
    // The library takes the rows with the y-axis terms negated.
    const float rows[3][4] = {{m.m[0][0], -m.m[0][1], 0.0f, m.m[2][0]},
                              {-m.m[1][0], m.m[1][1], 0.0f, m.m[2][1]},
                              {0.0f, 0.0f, 1.0f, 0.0f}};
    for (PyroParticles::IPyroEmitterInstance* instance : m_instances) instance->SetTransform(rows);
}

void cParticleEffect::SetColor(float r, float g, float b, float a) {
    for (PyroParticles::IPyroEmitterInstance* instance : m_instances) instance->SetColor(r, g, b, a);
}

void cParticleEffect::SetAirVector(float x, float y, float z) {
    for (PyroParticles::IPyroEmitterInstance* instance : m_instances) instance->SetAirVector(x, y, z);
}

PyroParticles::IPyroEmitterInstance* cParticleEffect::GetEmitter(int index) const {
    if (index < 0 || size_t(index) >= m_instances.size()) return nullptr;
    return m_instances[size_t(index)];
}

// --- Masks ---

void cParticleEffect::SetMask(const stParticleMask* mask) {
    m_mask = mask;
    m_opaqueTexture = nullptr;
    m_opaquePixels.clear();
    for (PyroParticles::IPyroEmitterInstance* instance : m_instances)
        instance->SetEmissionCallback(mask ? &cParticleEffect::EmitOnMask : nullptr, this);
}

void cParticleEffect::EmitOnMask(PyroParticles::CParticle* particle, void* user) {
    auto* self = static_cast<cParticleEffect*>(user);
    const stParticleMask* mask = self ? self->m_mask : nullptr;
    stParticleMaskPicture picture;
    if (!mask || !particle || !mask->ReadPicture(picture)) return;
    const PG50::TVec2 point = self->PickMaskPoint(picture);
    if (mask->moveInto && !mask->target) {
        // Into the mask: the particle keeps its place and heads for the pixel.
        Aim(*particle, point.x - particle->x, point.y - particle->y);
        return;
    }
    particle->x = point.x;
    particle->y = point.y;
    PG50::TRect rect;
    if (!mask->ReadTargetRect(rect)) return;
    PG50::TVec2 aim(float(rect.left), float(rect.top));
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    // An empty target is aimed at by its corner.
    if (width > 0 && height > 0) {
        aim.x = float(int64_t(rect.left) + RandomBelow(width));
        aim.y = float(int64_t(rect.top) + RandomBelow(height));
    }
    Aim(*particle, aim.x - point.x, aim.y - point.y);
}

PG50::TVec2 cParticleEffect::PickMaskPoint(const stParticleMaskPicture& picture) {
    const PG50::TRect& image = picture.rect;
    const PG50::TVec2 origin = TransformVec2Projective(picture.world, PG50::TVec2(0.0f, 0.0f));
    PG50::TTexture* texture = picture.texture.get();
    if (!texture) return origin;
    // Only the part of the image that lies on the texture is searched.
    const PG50::TRect area(std::max(image.left, 0), std::max(image.top, 0),
                           int32_t(std::min<int64_t>(image.right, texture->GetWidth())),
                           int32_t(std::min<int64_t>(image.bottom, texture->GetHeight())));
    if (area.IsEmpty()) return origin;
    uint32_t pitch = 0;
    const uint32_t* texels = texture->Lock(&pitch, PG50::TTexture::kLockRead);
    if (!texels) return origin;
    const auto opaque = [&](int32_t x, int32_t y) { return (texels[size_t(y) * pitch + size_t(x)] >> 24) != 0; };
    const int64_t width = area.Width();
    const int64_t height = area.Height();

    bool found = false;
    int32_t x = 0, y = 0;
    for (int draw = 0; draw < kMaskDraws && !found; ++draw) {
        x = area.left + int32_t(RandomBelow(width));
        y = area.top + int32_t(RandomBelow(height));
        found = opaque(x, y);
    }
    if (!found) {
        // A sparse mask: pick uniformly among its opaque pixels (the same
        // distribution the draws have), listed once per picture.
        if (m_opaqueTexture != texture || !(m_opaqueRect == area)) {
            m_opaqueTexture = texture;
            m_opaqueRect = area;
            m_opaquePixels.clear();
            for (int32_t py = area.top; py < area.bottom; ++py)
                for (int32_t px = area.left; px < area.right; ++px)
                    if (opaque(px, py)) m_opaquePixels.push_back(uint32_t(py - area.top) * uint32_t(width) + uint32_t(px - area.left));
        }
        if (!m_opaquePixels.empty()) {
            const uint32_t at = m_opaquePixels[RandomBelow(int64_t(m_opaquePixels.size()))];
            x = area.left + int32_t(at % uint32_t(width));
            y = area.top + int32_t(at / uint32_t(width));
            found = true;
        }
    }
    texture->Unlock();
    if (!found) return origin;
    return TransformVec2Projective(picture.world, PG50::TVec2(float(x - image.left), float(y - image.top)));
}
