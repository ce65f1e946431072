/*
 * Simulates and draws the live particles of one emitter, following a shared read-only description.
 * Update decides how many particles are due from the burst, the rate and the cycle time, and Emit
 * creates them; Advance ages, moves and removes those already there. Render turns the survivors
 * into quads, batch by batch, in the library core's shared vertex buffer. The core also supplies
 * the random numbers, so instances sharing a core draw from one sequence. Values from callers and
 * callbacks are checked on the way in, since a single NaN would spread through later steps.
 */
#include "particles/emitter_instance.h"

#include <algorithm>
#include <cmath>

namespace PyroParticles {

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

// A value from outside (a script's wind, a caller's colour) as a finite
// number within bounds.
float Finite(float value, float fallback, float low, float high) {
    // The finite test must come first, as clamping a NaN would return the NaN. An infinity gives
    // the fallback too, not the nearer bound.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// Alpha lands in the top byte, then red, green and blue. Adding 0.5 rounds to the nearest step:
// 0.5 becomes 128.
uint32_t PackColor(float r, float g, float b, float a) {
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

}  // namespace

CEmitterInstance::CEmitterInstance(std::shared_ptr<stLibraryCore> core,
                                   std::shared_ptr<const CEmitterDescription> emitter)
    : m_core(std::move(core)), m_emitter(std::move(emitter)) {}

// The burst is only marked as due; it comes with the next Update that may emit. Transform, air,
// colour and callbacks are kept.
void CEmitterInstance::Restart() {
    m_particles.clear();
    m_cycleTime = 0.0f;
    m_owed = 0.0f;
    m_burstDue = true;
    m_stopped = false;
}

// Update emits nothing after this until Restart clears the flag.
void CEmitterInstance::Stop() {
    m_particles.clear();
    m_owed = 0.0f;
    m_stopped = true;
}

// --- Simulation ---

void CEmitterInstance::Advance(float, float dt) {
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    const CEmitterDescription& e = *m_emitter;
    const float ax = e.gravityX + m_airX * e.airFactor;
    const float ay = e.gravityY + m_airY * e.airFactor;
    for (size_t i = 0; i < m_particles.size();) {
        CParticle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.life) {
            // Order does not matter; a swap keeps the removal cheap.
            p = m_particles.back();
            // The index stays put, because the particle moved into this slot has not been advanced
            // yet.
            m_particles.pop_back();
            continue;
        }
        // Velocity changes before position, so the new speed already counts in this step: from
        // rest, an acceleration of 100 over 0.1 s gives a velocity of 10 and a move of 1 pixel.
        p.velX += ax * dt;
        p.velY += ay * dt;
        p.x += p.velX * dt;
        p.y += p.velY * dt;
        p.rotation += p.spin * dt;
        ++i;
    }
}

void CEmitterInstance::Update(float, float dt, float x, float y, float z, bool emit) {
    if (!emit || m_stopped) return;
    // A bad step counts as no time rather than ending the call, so a burst that is due still comes
    // out.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    const CEmitterDescription& e = *m_emitter;
    // The burst goes ahead of the rate's particles, so it has first claim on the room under the
    // live cap.
    if (m_burstDue) {
        m_burstDue = false;
        Emit(e.burst, x, y, z);
    }
    const bool endless = !(e.duration > 0.0f);
    // Only the part of the step inside the duration emits: at 0.9 s of a 1 s cycle, a step of 0.25
    // s counts as 0.1 s.
    const float emitting = endless ? dt : std::clamp(e.duration - m_cycleTime, 0.0f, dt);
    // Fractions are carried between calls. At a rate of 10 and 60 steps a second each step owes
    // about 0.17, so a particle comes roughly every sixth step.
    m_owed += e.rate * emitting;
    if (m_owed >= 1.0f) {
        const float whole = std::floor(std::min(m_owed, float(kMaxLiveCap)));
        m_owed -= whole;
        // After a very long step the debt beyond kMaxLiveCap is dropped, so it is not paid off
        // over the following frames: 60,000.5 owed emits 50,000 at most and leaves 0.
        if (m_owed >= 1.0f) m_owed = 0.0f;
        Emit(int(whole), x, y, z);
    }
    if (endless) return;
    m_cycleTime += dt;
    if (m_cycleTime >= e.duration) {
        if (e.loop) {
            // The overshoot is kept so the cycles hold their pace: 1.15 s of a 1 s cycle resumes
            // at 0.15. The new cycle's burst waits for the next Update.
            m_cycleTime = std::fmod(m_cycleTime, e.duration);
            m_burstDue = true;
        } else {
            // Held at the end, so the emitting time works out as 0 in later calls.
            m_cycleTime = e.duration;
        }
    }
}

void CEmitterInstance::SpawnOffset(float& x, float& y) {
    const CEmitterDescription& e = *m_emitter;
    CRandom& random = m_core->random;
    switch (e.shape) {
        case ESpawnShape::kCircle: {
            // The square root spreads points evenly over the disc's area instead of crowding the
            // centre: a draw of 0.25 lands at half the radius, a circle holding a quarter of the
            // area.
            const float r = e.width * std::sqrt(random.Unit());
            const float a = random.Unit() * 360.0f * kDegrees;
            x = r * std::cos(a);
            y = r * std::sin(a);
            break;
        }
        case ESpawnShape::kRect:
            x = random.Signed() * e.width * 0.5f;
            y = random.Signed() * e.height * 0.5f;
            break;
        case ESpawnShape::kLine:
            x = random.Signed() * e.width * 0.5f;
            y = 0.0f;
            break;
        case ESpawnShape::kPoint:
            x = y = 0.0f;
            break;
    }
}

void CEmitterInstance::Emit(int count, float x, float y, float z) {
    const CEmitterDescription& e = *m_emitter;
    // With a cap of 100 and 95 alive, a request for 20 makes 5; the other 15 are lost, not owed.
    count = std::min(count, e.liveCap - int(m_particles.size()));
    if (count <= 0) return;
    CRandom& random = m_core->random;
    m_particles.reserve(std::min(size_t(e.liveCap), m_particles.size() + size_t(count)));
    for (int i = 0; i < count; ++i) {
        CParticle p{};
        float sx = 0.0f, sy = 0.0f;
        SpawnOffset(sx, sy);
        float offset[2] = {0.0f, 0.0f};
        // The offset starts at zero, so a callback that writes nothing leaves the particle where
        // the shape put it.
        if (m_positionCallback) m_positionCallback(offset, m_positionUser);
        p.x = x + sx + Finite(offset[0], 0.0f, -kMaxExtent, kMaxExtent);
        p.y = y + sy + Finite(offset[1], 0.0f, -kMaxExtent, kMaxExtent);
        p.z = z;
        const float angle = (e.direction + e.spread * random.Signed()) * kDegrees;
        p.dirX = std::cos(angle);
        p.dirY = std::sin(angle);
        p.speed = e.speed + e.speedSpread * random.Signed();
        p.life = std::clamp(e.life + e.lifeSpread * random.Signed(), kMinLife, kMaxLife);
        p.spin = e.spin + e.spinSpread * random.Signed();
        p.rotation = (e.spin != 0.0f || e.spinSpread != 0.0f) ? random.Unit() * 360.0f : 0.0f;
        if (m_emissionCallback) {
            // The callback gets a pointer to a local that is copied into the list afterwards, so
            // the pointer must not be kept. This copy restores what the callback may not change or
            // has made non-finite.
            const CParticle placed = p;
            m_emissionCallback(&p, m_emissionUser);
            // A callback cannot make a particle that poisons the others.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                p.x = placed.x;
                p.y = placed.y;
            }
            if (!std::isfinite(p.dirX) || !std::isfinite(p.dirY)) {
                p.dirX = placed.dirX;
                p.dirY = placed.dirY;
            }
            p.speed = placed.speed;
            p.age = 0.0f;
            p.life = placed.life;
        }
        // Computed after the callback, so a changed direction steers the particle while a velocity
        // written there is replaced.
        p.velX = p.dirX * p.speed;
        p.velY = p.dirY * p.speed;
        m_particles.push_back(p);
    }
}

// --- Settings ---

void CEmitterInstance::SetTransform(const float matrix[3][4]) {
    // The rows come with the y-axis terms negated; undo that, so a point maps
    // exactly as through the caller's own matrix.
    m_m00 = matrix[0][0];
    m_m01 = -matrix[0][1];
    m_m10 = -matrix[1][0];
    m_m11 = matrix[1][1];
    // The translation sits in the fourth column and keeps its sign.
    m_m20 = matrix[0][3];
    m_m21 = matrix[1][3];
}

void CEmitterInstance::SetAirVector(float x, float y, float) {
    m_airX = Finite(x, 0.0f, -kMaxSpeed, kMaxSpeed);
    m_airY = Finite(y, 0.0f, -kMaxSpeed, kMaxSpeed);
}

// A channel that is not finite becomes 1, which leaves the track's own value unchanged when
// BuildQuads multiplies them.
void CEmitterInstance::SetColor(float r, float g, float b, float a) {
    m_color[0] = Finite(r, 1.0f, 0.0f, 1.0f);
    m_color[1] = Finite(g, 1.0f, 0.0f, 1.0f);
    m_color[2] = Finite(b, 1.0f, 0.0f, 1.0f);
    m_color[3] = Finite(a, 1.0f, 0.0f, 1.0f);
}

void CEmitterInstance::SetEmissionCallback(TEmissionCallback callback, void* user) {
    m_emissionCallback = callback;
    m_emissionUser = callback ? user : nullptr;
}

void CEmitterInstance::SetPositionCallback(TPositionCallback callback, void* user) {
    m_positionCallback = callback;
    m_positionUser = callback ? user : nullptr;
}

// --- Drawing ---

uint32_t CEmitterInstance::BuildQuads(PyroGraphics::CVertex* out, size_t first, uint32_t count) const {
    const CEmitterDescription& e = *m_emitter;
    const size_t end = std::min(m_particles.size(), first + count);
    for (size_t i = first; i < end; ++i) {
        const CParticle& p = m_particles[i];
        // Emit keeps life at kMinLife or more, so the division is sound. Halfway through life f is
        // 31.5, which blends samples 31 and 32 equally.
        const float f = std::clamp(p.age / p.life, 0.0f, 1.0f) * float(kTrackSamples - 1);
        // Capped so that k0 + 1 stays inside the table; at the end of life f is 63, k0 is 62 and t
        // is 1, giving the last sample.
        const int k0 = std::min(int(f), kTrackSamples - 2);
        const float t = f - float(k0);
        const float size = e.size[size_t(k0)] + (e.size[size_t(k0) + 1] - e.size[size_t(k0)]) * t;
        const auto& c0 = e.color[size_t(k0)];
        const auto& c1 = e.color[size_t(k0) + 1];
        const uint32_t color =
            PackColor((c0[0] + (c1[0] - c0[0]) * t) * m_color[0], (c0[1] + (c1[1] - c0[1]) * t) * m_color[1],
                      (c0[2] + (c1[2] - c0[2]) * t) * m_color[2], (c0[3] + (c1[3] - c0[3]) * t) * m_color[3]);

        // The quad's half axes (turned by the particle's rotation) and its
        // centre, each through the transform.
        const float half = size * 0.5f;
        float cs = half, sn = 0.0f;
        if (p.rotation != 0.0f) {
            cs = std::cos(p.rotation * kDegrees) * half;
            sn = std::sin(p.rotation * kDegrees) * half;
        }
        // u runs along the quad's width and v along its height. Being directions, they take no
        // translation; the centre below does.
        const float ux = cs * m_m00 + sn * m_m10, uy = cs * m_m01 + sn * m_m11;
        const float vx = -sn * m_m00 + cs * m_m10, vy = -sn * m_m01 + cs * m_m11;
        const float px = p.x * m_m00 + p.y * m_m10 + m_m20;
        const float py = p.x * m_m01 + p.y * m_m11 + m_m21;

        // The buffer is filled from its start for every batch, so the slot counts from first, not
        // from the particle's own index.
        PyroGraphics::CVertex* q = out + (i - first) * 4;
        q[0] = {px - ux - vx, py - uy - vy, 0.0f, color, 0.0f, 0.0f};
        q[1] = {px + ux - vx, py + uy - vy, 0.0f, color, 1.0f, 0.0f};
        q[2] = {px + ux + vx, py + uy + vy, 0.0f, color, 1.0f, 1.0f};
        q[3] = {px - ux + vx, py - uy + vy, 0.0f, color, 0.0f, 1.0f};
    }
    return uint32_t(end - first);
}

void CEmitterInstance::Render() {
    stLibraryCore& core = *m_core;
    // maxQuads must not be 0 beyond this point: each batch would then be empty and the loop below
    // would not end.
    if (!core.device || !core.quads || core.maxQuads == 0 || m_particles.empty()) return;
    auto* vertices = static_cast<PyroGraphics::CVertex*>(core.quads->GetBuffer());
    if (!vertices) return;
    core.device->SetBlendMode(m_emitter->index, m_emitter->additive ? 1 : 0);
    core.device->SetTexture(0, m_emitter->texture);
    // Each batch is drawn before the next overwrites the buffer. With 2,500 particles and room for
    // 1,000 quads the batches are 1,000, 1,000 and 500.
    for (size_t first = 0; first < m_particles.size();) {
        const uint32_t count = BuildQuads(vertices, first, core.maxQuads);
        core.device->RenderQuads(core.quads, 0, count, 0);
        first += count;
    }
}

}  // namespace PyroParticles
