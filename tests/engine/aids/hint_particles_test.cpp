// The hint's particles: the launch, the flight paths, the rest and the draw.
#include "aids/hint.h"

#include <gtest/gtest.h>

#include <memory>

#include "gl/recording_device.h"
#include "pg50/renderer.h"

namespace {

using PG50::TVec2;

// Steps a particle to the flight fraction e (its fly time 1 s, no delay).
TVec2 FlightAt(cHint& hint, int32_t cx, int32_t cy, float e) {
    // The angle is 0, so the ring point lies straight to the right of the centre.
    stHintParticle p = hint.InitParticle(cx, cy, 0.0f, 0.0f, 1.0f);
    p.time = e;
    // Only the path is stepped, not the whole particle, so e can be 1.0 without the particle going
    // over to its rest.
    hint.StepParticleFlight(p);
    return TVec2(p.x, p.y);
}

void ExpectAt(const TVec2& actual, const TVec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST(HintParticles, FortyParticlesStartOverOnePointTwoSecondsAroundTheTarget) {
    cHint hint;
    // The sides are 201 long and their integer half is 100, so the centre is 600, 500 and not
    // 600.5, 500.5.
    hint.LaunchParticles(PG50::TRect(500, 400, 701, 601));
    const auto& all = hint.GetParticles();
    ASSERT_EQ(all.size(), 40u);
    const stHintParticle& last = all[39];
    // Starts are spread over 1.2 s: the last of 40 waits 39 / 40 x 1.2 = 1.17 s. Its rest is
    // shorter by the same amount, 3 - 1.17 = 1.83, so all particles end together.
    EXPECT_NEAR(-last.time, 1.17f, 1e-5f);
    EXPECT_NEAR(last.restTime, 1.83f, 1e-5f);
    EXPECT_EQ(all[0].time, 0.0f);
    EXPECT_EQ(all[0].restTime, 3.0f);
    for (const stHintParticle& p : all) {
        // Integer halves of the rectangle.
        EXPECT_EQ(p.centreX, 600);
        EXPECT_EQ(p.centreY, 500);
        EXPECT_NEAR(std::hypot(p.ringX - 600.0f, p.ringY - 500.0f), 100.0f, 1e-3f);
        EXPECT_FLOAT_EQ(p.flyTime, 1.6f);
        EXPECT_EQ(p.scaleX, p.scaleY);
        EXPECT_GE(p.scaleX, 0.5f);
        EXPECT_LT(p.scaleX, 1.1f);
        EXPECT_GE(p.spin, -100.0f);
        EXPECT_LT(p.spin, 100.0f);
    }
    // Particle 10 of 40 is a quarter of the way round. With y growing downwards that puts it 100
    // below the centre.
    ExpectAt(TVec2(all[10].ringX, all[10].ringY), TVec2(600.0f, 600.0f), "a quarter turn on");

    // No particles asked for: none launched; data cannot ask for too many.
    cHint none;
    none.SetParticleSettings(0, 1.6f);
    none.LaunchParticles(PG50::TRect(0, 0, 10, 10));
    EXPECT_TRUE(none.GetParticles().empty());
    none.SetParticleSettings(2000000000, 1.6f);
    // Two billion are asked for, and the launch is held to the limit instead of trying to allocate
    // them.
    none.LaunchParticles(PG50::TRect(0, 0, 10, 10));
    EXPECT_EQ(none.GetParticles().size(), size_t(cHint::kMaxParticlesNum));
}

TEST(HintParticles, FlightsTakeThePathOfTheTargetsQuarter) {
    cHint hint;
    // A centre right and below: through (412, 500), (100, 393), (350, 120).
    ExpectAt(FlightAt(hint, 600, 500, 0.0f), TVec2(912.0f, 675.0f), "start");
    // This path has four equal legs, so its points are reached at each quarter of the flight.
    ExpectAt(FlightAt(hint, 600, 500, 0.25f), TVec2(412.0f, 500.0f), "e 0.25");
    ExpectAt(FlightAt(hint, 600, 500, 0.5f), TVec2(100.0f, 393.0f), "e 0.5");
    ExpectAt(FlightAt(hint, 600, 500, 0.75f), TVec2(350.0f, 120.0f), "e 0.75");
    ExpectAt(FlightAt(hint, 600, 500, 1.0f), TVec2(700.0f, 500.0f), "the ring point (angle 0)");

    // On the middle column the row decides: the first path from 393 down,
    // the third above it.
    ExpectAt(FlightAt(hint, 512, 393, 0.25f), TVec2(412.0f, 500.0f), "x 512, y 393");
    // Sampled at 0.33 because this path has three legs and not four. One row up from the case
    // before is enough to change the path.
    ExpectAt(FlightAt(hint, 512, 392, 0.33f), TVec2(768.0f, 384.0f), "x 512, y 392");
    // The other two quarters.
    ExpectAt(FlightAt(hint, 600, 300, 0.25f), TVec2(512.0f, 550.0f), "right, above");
    ExpectAt(FlightAt(hint, 300, 500, 0.66f), TVec2(550.0f, 120.0f), "left, below");
}

TEST(HintParticles, AParticleWaitsFliesRestsFadesAndEnds) {
    cHint hint;
    stHintParticle p = hint.InitParticle(600, 500, 0.0f, 0.5f, 1.0f);
    // The fourth argument is a share of the 1.2 s spread, so 0.5 means a wait of 0.6 s, held as
    // negative time.
    EXPECT_FLOAT_EQ(p.time, -0.6f);
    // Brings the time to -0.1, so the particle is still waiting although its state already says
    // flying.
    hint.StepParticle(p, 0.5f);
    EXPECT_EQ(p.state, cHint::kParticleFlying);
    ExpectAt(TVec2(p.x, p.y), TVec2(912.0f, 675.0f), "waiting at the corner");
    hint.StepParticle(p, 1.2f);  // 1.1 s into a 1 s flight
    EXPECT_EQ(p.state, cHint::kParticleResting);
    // The 0.1 s left over from the flight is dropped, and the rest starts from 0.
    EXPECT_EQ(p.time, 0.0f);
    hint.StepParticle(p, 1.2f);  // half of the 2.4 s rest
    // The rest lasts 3 - 0.6 = 2.4 s and alpha falls evenly over it, so 1.2 s leaves one half.
    EXPECT_NEAR(p.alpha, 0.5f, 1e-5f);
    ExpectAt(TVec2(p.x, p.y), TVec2(700.0f, 500.0f), "on its ring point");
    // 1.2 + 1.3 = 2.5 s is past the 2.4 s rest, so the particle is done.
    hint.StepParticle(p, 1.3f);
    EXPECT_EQ(p.state, cHint::kParticleDone);

    // Without a flight time the flight is over at once.
    cHint quick;
    quick.SetParticleSettings(1, 0.0f);
    // The rectangle is only 20 wide, yet the particle ends 100 from the centre: the ring does not
    // shrink with the target.
    quick.LaunchParticles(PG50::TRect(590, 490, 610, 510));
    stHintParticle& q = quick.GetParticles()[0];
    quick.StepParticle(q, 0.0f);
    ExpectAt(TVec2(q.x, q.y), TVec2(700.0f, 500.0f), "fly time 0");
}

TEST(HintParticles, DrawnCentredAdditiveAtTheHintsAlphaOnceStarted) {
    auto device = std::make_unique<PG50::gl::TRecordingDevice>(1024, 768);
    // Kept because the renderer takes ownership of the device, while the test still has to read
    // the recorded draws.
    PG50::gl::TRecordingDevice* dev = device.get();
    PG50::TRenderer::CreateInstance(std::move(device));
    PG50::TTextureRef texture = PG50::TTexture::Create(8, 4, true, PG50::TTexture::kTypeEffect);
    cHint hint;
    stHintParticle p = hint.InitParticle(600, 500, 0.0f, 0.0f, 1.0f);
    p.x = 100.0f;
    p.y = 200.0f;
    p.scaleX = p.scaleY = 2.0f;
    // Without rotation the quad's sides stay parallel to the axes, so its extremes give its exact
    // size.
    p.rotation = 0.0f;
    p.alpha = 0.5f;

    struct Case {
        const char* what;
        float time;
        int32_t state;
        bool withTexture;
        bool drawn;
    } cases[] = {
        {"waiting", -0.1f, cHint::kParticleFlying, true, false},
        {"done", 0.0f, cHint::kParticleDone, true, false},
        {"without texture", 0.0f, cHint::kParticleFlying, false, false},
        {"flying", 0.0f, cHint::kParticleFlying, true, true},
        {"resting", 0.5f, cHint::kParticleResting, true, true},
    };
    for (const Case& c : cases) {
        // Drops the draws of the case before, so draws[0] belongs to this one.
        dev->Clear();
        p.time = c.time;
        p.state = c.state;
        hint.DrawParticle(p, c.withTexture ? texture : PG50::TTextureRef(), 0.8f);
        ASSERT_EQ(dev->draws.size(), c.drawn ? 1u : 0u) << c.what;
        if (!c.drawn) continue;
        const auto& draw = dev->draws[0];
        EXPECT_EQ(draw.state.blendMode, PG50::kBlendAdditive) << c.what;
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const auto& v : draw.vertices) {
            left = std::min(left, v.pos.x);
            right = std::max(right, v.pos.x);
            top = std::min(top, v.pos.y);
            bottom = std::max(bottom, v.pos.y);
        }
        // The 8 x 4 texture at scale 2 covers 16 x 8. Centred on 100, 200 it spans 92 to 108
        // across and 196 to 204 down.
        EXPECT_NEAR(left, 92.0f, 1e-3f) << c.what;
        EXPECT_NEAR(right, 108.0f, 1e-3f) << c.what;
        EXPECT_NEAR(top, 196.0f, 1e-3f) << c.what;
        EXPECT_NEAR(bottom, 204.0f, 1e-3f) << c.what;
        // The two alphas multiply to 0.4, and 0.4 x 255 = 102, which is 0x66. The colour itself
        // stays white.
        EXPECT_EQ(draw.vertices[0].color.argb, 0x66FFFFFFu) << c.what;  // 0.5 x 0.8
    }
    // The texture is let go before the renderer it was created under is destroyed.
    texture.reset();
    PG50::TRenderer::DestroyInstance();
}

}  // namespace
