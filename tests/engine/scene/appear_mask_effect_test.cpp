// The appear-mask sparkle effect, alone and on its graphic.
#include "scene/appear_mask_effect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/save_archive.h"
#include "graphics_test_util.h"
#include "pg50/random.h"
#include "script/event.h"

using namespace hoe_test;

namespace {

// Every test starts from the same random seed and the same three small pictures, so sparkle
// positions and delays repeat from run to run. The effect is built either alone through Make or as
// part of a graphic read from XML.
class AppearMask : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        PG50::TRandom::Seed(7);
        // 16x16, opaque only at (5..6, 9..10).
        std::vector<uint32_t> mask(256, 0);
        // The pixels are stored row by row, so (5, 9) lands at index 9 * 16 + 5 = 149. The top
        // byte is the alpha: four pixels become opaque black and the rest stay fully transparent.
        for (int y = 9; y <= 10; ++y)
            for (int x = 5; x <= 6; ++x) mask[size_t(y) * 16 + size_t(x)] = 0xFF000000u;
        WritePng("mask.png", 16, 16, mask);
        WritePng("clear.png", 4, 4, std::vector<uint32_t>(16, 0));
        WritePng("glint.png", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    }
    // Builds an effect without a graphic. Load comes before Spawn because the sparkles are created
    // from the attributes just read. Attribute values are written in single quotes, which keeps
    // the C++ literals free of escapes.
    std::unique_ptr<cAppearMaskEffect> Make(const std::string& attributes) {
        cXmlDocument doc(cXmlDocument::FromMemory{}, "<appear_mask " + attributes + "/>");
        auto effect = std::make_unique<cAppearMaskEffect>();
        effect->Load(XmlFindNode(doc.GetDocument(), "appear_mask"));
        effect->Spawn();
        return effect;
    }
};

// The bounds are inclusive and repeat the opaque square drawn in SetUp, so the two must change
// together.
bool OnMask(float x, float y) {
    return x >= 5 && x <= 6 && y >= 9 && y <= 10;
}

TEST_F(AppearMask, SparklesFlyBetweenRingAndOpaquePixels) {
    // The direction decides which end of the flight lies on the mask: appearing sparkles end
    // there, disappearing ones start there. The inner and outer points below are swapped
    // accordingly, so one set of checks serves both.
    for (bool appear : {true, false}) {
        auto e = Make(std::string("mask='mask.png' glints_number='40' radius='100' appear='") +
                      (appear ? "true" : "false") + "'");
        ASSERT_EQ(e->GetSparkles().size(), 40u);
        for (const stGlintParticle& s : e->GetSparkles()) {
            const float innerX = appear ? s.endX : s.startX, innerY = appear ? s.endY : s.startY;
            const float outerX = appear ? s.startX : s.endX, outerY = appear ? s.startY : s.endY;
            EXPECT_TRUE(OnMask(innerX, innerY)) << innerX << "," << innerY;
            // (8, 8) is the centre of the 16x16 mask. With a radius of 100 the outer point must be
            // at least half the radius away, measured as a distance, while the upper limit is
            // checked along x alone.
            EXPECT_GE(std::hypot(outerX - 8, outerY - 8), 50.0f - 1e-3f);
            EXPECT_LE(std::fabs(outerX - 8), 100.0f + 1e-3f);
            EXPECT_EQ(s.currentX, s.startX);
            // Delay and lifetime add up to the duration.
            EXPECT_LE(s.time, 0.0f);
            // A negative time is the delay still to wait. A sparkle that starts at -1 must
            // therefore have a lifetime of 2 to fill the default 3 seconds.
            EXPECT_NEAR(s.lifetime - s.time, 3.0f, 1e-5f);
        }
        // Halfway through its flight a sparkle is halfway (the flight takes 70 % of its life).
        e->Update(1.0f);
        for (const stGlintParticle& s : e->GetSparkles()) {
            if (s.time < 0.0f) continue;
            // With a lifetime of 2 the flight takes 1.4 seconds, so a time of 0.7 gives p = 0.5.
            // The minimum holds a sparkle at its end point for the rest of its life.
            const float p = std::min(1.0f, s.time / (0.7f * s.lifetime));
            EXPECT_NEAR(s.currentX, s.startX + p * (s.endX - s.startX), 1e-3f);
        }
    }
}

TEST_F(AppearMask, EndsAtTheFirstUpdatePastItsDuration) {
    auto e = Make("mask='mask.png' glints_number='60'");
    e->Update(1.0f);
    e->Update(1.0f);
    // The steps add up to 2.9, just short of the default duration of 3. The next step reaches 3.1
    // and must both end the effect and empty the sparkle list.
    e->Update(0.9f);
    EXPECT_FALSE(e->IsEnded());
    EXPECT_NEAR(e->GetElapsed(), 2.9f, 1e-5f);
    e->Update(0.2f);
    EXPECT_TRUE(e->IsEnded());
    EXPECT_TRUE(e->GetSparkles().empty());

    // endsBy is an upper limit on the running time, not an exact end, because the random delays
    // and lifetimes decide when the last sparkle is gone.
    struct Case {
        const char* attributes;
        float endsBy;
    } cases[] = {
        {"glints_number='0'", 0.05f},                           // nothing to wait for
        {"mask='clear.png' glints_number='30'", 3.1f},          // no opaque pixel: still spawns
        {"mask='none.png' glints_number='30'", 3.1f},           // no mask at all
        {"mask='mask.png' duration='0.5' glints_number='80'", 1.1f},  // shorter than the start delays
        {"mask='mask.png' duration='-2' glints_number='10'", 1.1f},
    };
    for (const Case& c : cases) {
        auto effect = Make(c.attributes);
        float elapsed = 0.0f;
        // The 10 second cap turns an effect that never ends into a failed check instead of a
        // hanging test.
        while (!effect->IsEnded() && elapsed < 10.0f) {
            effect->Update(0.05f);
            elapsed += 0.05f;
        }
        EXPECT_TRUE(effect->IsEnded()) << c.attributes;
        EXPECT_LE(elapsed, c.endsBy + 1e-3f) << c.attributes;
    }
    // The count is clamped at both ends: a negative number becomes 0 and a huge one stops at
    // kMaxGlints, so the attribute cannot demand billions of sparkles.
    EXPECT_EQ(Make("glints_number='-4'")->GetGlintsNumber(), 0);
    EXPECT_EQ(Make("glints_number='2000000000' mask='none.png'")->GetGlintsNumber(), cAppearMaskEffect::kMaxGlints);
}

TEST_F(AppearMask, SparklesFadeInAndOut) {
    stGlintParticle s;
    s.lifetime = 2.0f;
    struct Case {
        // With a lifetime of 2, alpha climbs until 0.3, holds at 1 until 1.4 and falls to 0 at 2.
        // The values 0.15 and 1.7 are the midpoints of the two ramps, and 3 shows that it stays at
        // 0 afterwards.
        float time, alpha;
    } cases[] = {{0.0f, 0.0f}, {0.15f, 0.5f}, {0.3f, 1.0f}, {1.0f, 1.0f}, {1.4f, 1.0f}, {1.7f, 0.5f}, {2.0f, 0.0f},
                 {3.0f, 0.0f}};
    for (const Case& c : cases) {
        s.time = c.time;
        EXPECT_NEAR(cAppearMaskEffect::SparkleAlpha(s), c.alpha, 1e-5f) << c.time;
    }
}

TEST_F(AppearMask, GraphicDrawsItAdditivelyAndFiresTheEndOnce) {
    owner.world = PG50::TMat3::Translation(100, 0);
    auto g = Read(
        "<graphics><appear_mask mask='mask.png' glint='glint.png' glints_number='20' duration='1'/></graphics>",
        &owner);
    g->Update(0.9f, false);
    int started = 0;
    // The comparison adds 1 for a sparkle whose delay is over. The number of draw calls must match
    // this count exactly, so a waiting sparkle may not be drawn even with zero alpha.
    for (const stGlintParticle& s : g->GetAppearMask()->GetSparkles()) started += s.time >= 0.0f;
    ASSERT_GT(started, 0);
    g->Draw(1.0f);  // no texture of its own: only the sparkles
    ASSERT_EQ(int(dev->draws.size()), started);
    for (const auto& d : dev->draws) {
        EXPECT_EQ(d.state.blendMode, 2);
        EXPECT_GE(d.vertices[0].pos.x, 100.0f - 800.0f);
    }
    // This brings the total to 2.9 seconds, well past the duration of 1. The graphic drops its
    // effect and fires the end event, and the further update below must not fire it again.
    g->Update(2.0f, false);
    EXPECT_EQ(g->GetAppearMask(), nullptr);
    EXPECT_EQ(EventsOf(owner), std::vector<int32_t>{EventKind::OnEffectEnd});
    g->Update(1.0f, false);
    EXPECT_EQ(EventsOf(owner).size(), 1u);
}

TEST_F(AppearMask, SavedTimeAdvancesAFreshEffect) {
    const std::string xml =
        "<graphics><appear_mask mask='mask.png' glints_number='20' duration='2'/></graphics>";
    auto g = Read(xml, &owner);
    g->Update(0.75f, false);
    cSaveArchive record;
    g->SaveState(record, "");

    auto restored = Read(xml, &owner);
    restored->LoadState(*Reread(record), "");
    ASSERT_TRUE(restored->GetAppearMask());
    EXPECT_NEAR(restored->GetAppearMask()->GetElapsed(), 0.75f, 1e-5f);

    // Saved without an effect running: the fresh one is dropped.
    cSaveArchive none;
    // The record holds an unrelated value and nothing about an effect, which is how a graphic
    // whose effect had already ended is told apart from one still running.
    none.PutBool("visible", true);
    restored->LoadState(*Reread(none), "");
    EXPECT_EQ(restored->GetAppearMask(), nullptr);

    // Restart spawns it again from the start.
    g->Restart();
    // This graphic still had its effect at 0.75 seconds, so an elapsed time of exactly 0 shows
    // that Restart replaced or rewound it.
    EXPECT_EQ(g->GetAppearMask()->GetElapsed(), 0.0f);
    EXPECT_EQ(g->GetAppearMask()->GetSparkles().size(), 20u);
}

}  // namespace
