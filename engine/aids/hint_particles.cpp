// cHint: the hint's particles: launch, flight paths, rest and drawing.
#include <algorithm>
#include <cmath>

#include "aids/hint.h"
#include "pg50/debug.h"
#include "pg50/draw_params.h"
#include "pg50/random.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Every flight starts at the hint's corner.
constexpr PG50::TVec2 kFlightStart(912.0f, 675.0f);
// The screen's middle column and the row the paths turn at.
constexpr int32_t kMiddleX = 512;
constexpr int32_t kMiddleY = 393;
// The last particle starts this much after the first.
constexpr float kLaunchSpread = 1.2f;
constexpr float kRestTime = 3.0f;
constexpr float kRingRadius = 100.0f;

// Quadratic Bezier: u 0 gives p0 and u 1 gives p2, while p1 only pulls the curve towards itself.
PG50::TVec2 Bezier(const PG50::TVec2& p0, const PG50::TVec2& p1, const PG50::TVec2& p2, float u) {
    const float s = 1.0f - u;
    return p0 * (s * s) + p1 * (2.0f * u * s) + p2 * (u * u);
}

// The paths run around the target's quarter of the screen, each as a chain of
// quadratic segments; the last segment ends on the particle's ring point r.
PG50::TVec2 FlightPoint(int32_t x, int32_t y, const PG50::TVec2& r, float e) {
    using V = PG50::TVec2;
    // The left sweep shared by the first two paths.
    const auto sweepLeft = [&](float from) {
        // Each half of the sweep takes a quarter of e, so the factor 4 stretches it to 0..1: with
        // from at 0.5, an e of 0.6 gives u 0.4. The second half's control point lies in r's
        // column, so the particle comes in vertically.
        if (e < 0.75f) return Bezier(V(100, 393), V(100, 120), V(350, 120), 4.0f * (e - from));
        return Bezier(V(350, 120), V(r.x, 120), r, 4.0f * (e - 0.75f));
    };
    // The edges differ between the tests: a target centred at (512, 393) takes this path, while
    // (512, 392) fails this test and the next one and ends in the y <= kMiddleY branch.
    if (x >= kMiddleX && y >= kMiddleY) {
        // Each segment starts at the point where the one before it ends; moving one side of such a
        // joint alone makes the particle jump.
        if (e < 0.25f) return Bezier(kFlightStart, V(650, 380), V(412, 500), 4.0f * e);
        if (e < 0.5f) return Bezier(V(412, 500), V(160, 650), V(100, 393), 4.0f * (e - 0.25f));
        return sweepLeft(0.5f);
    }
    if (x > kMiddleX && y < kMiddleY) {
        if (e < 0.25f) return Bezier(kFlightStart, V(770, 550), V(512, 550), 4.0f * e);
        if (e < 0.5f) return Bezier(V(512, 550), V(100, 550), V(100, 393), 4.0f * (e - 0.25f));
        return sweepLeft(0.5f);
    }
    if (y <= kMiddleY) {
        // Left and above (or on the middle column, above).
        if (e < 0.33f) return Bezier(kFlightStart, V(768, 550), V(768, 384), e / 0.33f);
        if (e < 0.66f) return Bezier(V(768, 384), V(768, 220), V(550, 220), (e - 0.33f) / 0.33f);
        // The last share of e is 0.34, not 0.33, so that e 1 brings u to 1 and the path ends on r.
        return Bezier(V(550, 220), V(r.x, 220), r, (e - 0.66f) / 0.34f);
    }
    // Left and below.
    if (e < 0.33f) return Bezier(kFlightStart, V(500, 450), V(700, 384), e / 0.33f);
    if (e < 0.66f) return Bezier(V(700, 384), V(950, 200), V(550, 120), (e - 0.33f) / 0.33f);
    return Bezier(V(550, 120), V(r.x - 80.0f, 120), r, (e - 0.66f) / 0.34f);
}

// time / length held to 0..1; a length of 0 or less counts as done.
float Fraction(float time, float length) {
    // Written as a negation so that a NaN length is caught here too.
    if (!(length > 0.0f)) return 1.0f;
    const float f = time / length;
    // std::clamp would pass a NaN through, and the particle's position would become NaN with it.
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

float cHint::RandomUnit() {
    if (!m_random) m_random = std::make_unique<std::mt19937>(PG50::TRandom::Rand32());
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(*m_random);
}

void cHint::SetParticleSettings(int32_t count, float flyTime) {
    if (count > kMaxParticlesNum) {
        PG50::pfWriteDbg("Hint: hint_particles_num %d held to %d", count, kMaxParticlesNum);
        count = kMaxParticlesNum;
    }
    m_particlesNum = std::max(count, 0);
    // A negative time is finite and is kept: Fraction then gives 1, and the flight ends on the
    // first step after the delay.
    m_flyTime = std::isfinite(flyTime) ? flyTime : kDefaultFlyTime;
    m_particles.reserve(size_t(m_particlesNum));
}

// --- Launch ---

void cHint::LaunchParticles(const PG50::TRect& target) {
    const int32_t count = std::min(m_particlesNum, kMaxParticlesNum);
    if (count < 1) return;
    // The width is taken in 64 bits, as right - left could overflow int32_t for an extreme
    // rectangle.
    const int32_t centreX = int32_t(int64_t(target.left) + (int64_t(target.right) - target.left) / 2);
    const int32_t centreY = int32_t(int64_t(target.top) + (int64_t(target.bottom) - target.top) / 2);
    const float step = 360.0f / float(count) * kPi / 180.0f;
    for (int32_t i = 0; i < count; ++i)
        m_particles.push_back(InitParticle(centreX, centreY, float(i) * step, float(i) / float(count), m_flyTime));
}

stHintParticle cHint::InitParticle(int32_t centreX, int32_t centreY, float angle, float delayFactor, float flyTime) {
    stHintParticle p;
    p.centreX = centreX;
    p.centreY = centreY;
    p.radius = kRingRadius;
    p.angle = angle;
    p.ringX = float(centreX) + kRingRadius * std::cos(angle);
    p.ringY = float(centreY) + kRingRadius * std::sin(angle);
    p.x = kFlightStart.x;
    p.y = kFlightStart.y;
    const float scale = 0.5f + 0.6f * RandomUnit();
    p.scaleX = p.scaleY = scale;
    p.rotation = 180.0f * RandomUnit();
    p.spin = 200.0f * RandomUnit() - 100.0f;
    // Negative time is the wait before the start: a delay factor of 0.5 gives -0.6.
    p.time = -kLaunchSpread * delayFactor;
    p.flyTime = flyTime;
    // The wait is taken off the rest, so particles launched together also finish at about the same
    // time: a wait of 0.6 leaves a rest of 2.4.
    p.restTime = kRestTime + p.time;
    return p;
}

// --- Steps ---

void cHint::StepParticle(stHintParticle& p, float dt) {
    p.time += dt;
    if (p.time < 0.0f) return;
    p.rotation += p.spin * dt;
    if (p.state == kParticleFlying) {
        // The place is worked out before the end test, so the last flight step, with its fraction
        // held at 1, puts the particle on its ring point.
        StepParticleFlight(p);
        if (p.time > p.flyTime) {
            p.state = kParticleResting;
            p.time = 0.0f;
        }
    } else if (p.state == kParticleResting) {
        StepParticleRest(p);
        if (p.time > p.restTime) {
            p.state = kParticleDone;
            p.time = 0.0f;
        }
    }
}

void cHint::StepParticleFlight(stHintParticle& p) {
    const PG50::TVec2 at = FlightPoint(p.centreX, p.centreY, PG50::TVec2(p.ringX, p.ringY), Fraction(p.time, p.flyTime));
    p.x = at.x;
    p.y = at.y;
}

void cHint::StepParticleRest(stHintParticle& p) {
    const float f = Fraction(p.time, p.restTime);
    // While angleOffset is 0 this is the same point as ringX, ringY, so going from flight to rest
    // shows no jump.
    p.x = float(p.centreX) + p.radius * std::cos(p.angle + p.angleOffset);
    p.y = float(p.centreY) + p.radius * std::sin(p.angle + p.angleOffset);
    p.alpha = 1.0f - f;
}

// --- Drawing ---

void cHint::DrawParticle(const stHintParticle& p, const PG50::TTextureRef& texture, float hintAlpha) {
    // Waiting particles all sit at the start point, so they stay undrawn until their time reaches
    // 0.
    if (p.time < 0.0f || p.state == kParticleDone || !texture) return;
    const float halfW = float(texture->GetWidth()) * 0.5f;
    const float halfH = float(texture->GetHeight()) * 0.5f;
    // The texture's centre goes to the origin first; scaling and turning would otherwise swing the
    // particle about its corner.
    PG50::TMat3 m = PG50::TMat3::Translation(-halfW, -halfH);
    m *= PG50::TMat3::Scale(p.scaleX, p.scaleY);
    m *= PG50::TMat3::Rotation(p.rotation * kPi / 180.0f);
    m *= PG50::TMat3::Translation(p.x, p.y);
    PG50::TDrawParams params;
    params.matrix = m;
    params.alpha = p.alpha * hintAlpha;
    params.blendMode = PG50::kBlendAdditive;
    texture->Draw(params);
}
