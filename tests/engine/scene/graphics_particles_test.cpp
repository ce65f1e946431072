// The particle kind of graphics: its effect's life with the graphic's
// resources, the pre-run, saved state, events, the restarts of showing and
// enabling, the emitters' space, masks found in the scene, drawing and copies.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/media/particles_fixture.h"
#include "engine/scene/object_test_util.h"
#include "graphics_test_util.h"
#include "scene/animator.h"
#include "script/event.h"

using namespace hoe_test;
using PG50::TVec2;

namespace {

// Gives each test its own ScopedParticles and two effect files. The stream's numbers make results
// easy to predict: at 10 births a second and a life of 30 seconds nothing dies within a test, so
// the live count follows from the time alone, and at speed 0 a particle stays where it was born.
class GraphicsParticles : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // Made after the base set-up and released before the base tear-down, so its lifetime lies
        // wholly inside that of the base fixture.
        particles = std::make_unique<ScopedParticles>();
        // A steady stream of slow, long-lived particles, and a short burst.
        WriteEffect(dir, "fx/stream.xml", "<emitter rate='10' speed='0' life='30'><size value='4'/></emitter>");
        WriteEffect(dir, "fx/burst.xml", "<emitter burst='3' rate='0' speed='0' life='0.5'/>");
    }
    void TearDown() override {
        particles.reset();
        GraphicsTest::TearDown();
    }
    std::unique_ptr<cGraphics> Particles(const std::string& attributes, const std::string& children = "",
                                         FakeObject* by = nullptr) {
        auto g = Read("<graphics type='particle_system' " + attributes + ">" + children + "</graphics>", by);
        // Loading is what creates the effect, so a test that needs a graphic still without one
        // calls Read directly.
        g->Load();
        return g;
    }
    // Dereferences without a check, so a test that may meet a graphic without an effect has to
    // look at GetParticleEffect first.
    static cParticleEffect& Effect(const cGraphics& g) { return *g.GetParticleEffect(); }

    std::unique_ptr<ScopedParticles> particles;
};

TEST_F(GraphicsParticles, LoadPreRunsTheStartTimeUpToTwelveSecondsButNotForGlints) {
    struct Case {
        const char* attributes;
        float time;
        // The count follows from the time reached: 12 s at 10 a second gives 120, and 0.25 s gives
        // 2.5 births, of which 2 are whole. The second row asks for 0.1 s yet expects 0.25 s, so a
        // short pre-run may overshoot the time asked for. A start time that is not a number counts
        // as none.
        int live;
    } cases[] = {
        {"source='fx/stream.xml' start_time='20'", 12.0f, 120},
        {"source='fx/stream.xml' start_time='0.1'", 0.25f, 2},
        {"source='fx/stream.xml'", 0.0f, 0},
        {"source='fx/stream.xml' start_time='nan'", 0.0f, 0},
        {"source='fx/stream.xml' start_time='20' glint_ho='true'", 0.0f, 0},
    };
    for (const Case& c : cases) {
        auto g = Particles(c.attributes);
        ASSERT_TRUE(g->GetParticleEffect()) << c.attributes;
        // An exact comparison works here because 12, 0.25 and 0 have exact float values.
        EXPECT_EQ(Effect(*g).GetTime(), c.time) << c.attributes;
        EXPECT_EQ(Effect(*g).GetLiveParticles(), c.live) << c.attributes;
        EXPECT_TRUE(Effect(*g).IsActive()) << c.attributes;
    }
    // A missing file leaves the graphic without an effect.
    EXPECT_FALSE(Particles("source='fx/none.xml'")->GetParticleEffect());
}

TEST_F(GraphicsParticles, UnloadKeepsActiveAndTimeForTheNextLoadAndTheSave) {
    auto g = Particles("source='fx/stream.xml'");
    // Ten steps of half a second bring the effect to 5 s.
    for (int i = 0; i < 10; ++i) g->Update(0.5f, false);
    cSaveArchive record;
    // The prefix is put in front of each key, which is why the values are read back as "g_active"
    // and "g_time".
    g->SaveState(record, "g_");
    auto read = Reread(record);
    bool active = false;
    float time = 0.0f;
    // GetBool's result tells whether the key was there, and the second operand checks the value it
    // stored.
    EXPECT_TRUE(read->GetBool("g_active", active) && active);
    EXPECT_TRUE(read->GetFloat("g_time", time));
    EXPECT_FLOAT_EQ(time, 5.0f);

    g->Unload();
    EXPECT_FALSE(g->GetParticleEffect());
    // With the effect gone, the graphic itself has to remember that it was playing and how far it
    // had come.
    EXPECT_TRUE(g->GetPlayFlag());
    EXPECT_FLOAT_EQ(g->GetPlaybackTime(), 5.0f);
    g->Load();
    // The source sets no start time, so these 5 seconds can come only from what Unload kept.
    EXPECT_FLOAT_EQ(Effect(*g).GetTime(), 5.0f);

    // Stopped, it is saved inactive and comes back finished.
    g->Stop();
    cSaveArchive stopped;
    g->SaveState(stopped, "");
    auto again = Reread(stopped);
    // The start time of 3 is a trap: a pre-run would leave about 30 live particles, so finding
    // none below shows that the saved inactive state wins over it.
    auto h = Read("<graphics type='particle_system' source='fx/stream.xml' start_time='3'/>");
    // The state is loaded before the effect exists, so the graphic has to hold it until Load can
    // apply it.
    h->LoadState(*again, "");
    h->Load();
    EXPECT_FALSE(Effect(*h).IsActive());
    EXPECT_EQ(Effect(*h).GetLiveParticles(), 0);

    // "unloaded" takes the effect away for good.
    cSaveArchive gone;
    gone.PutBool("unloaded", true);
    auto goneRead = Reread(gone);
    h->LoadState(*goneRead, "");
    EXPECT_FALSE(h->GetParticleEffect());
}

TEST_F(GraphicsParticles, TheEndIsReportedOnceAndNothingRunsWithoutOpacity) {
    auto g = Particles("source='fx/burst.xml'", "", &owner);
    // The updates cover 3.75 s, far beyond the burst's life of 0.5 s. Many of them therefore come
    // after the end, and an end reported on each would show up as extra events in the list.
    for (int i = 0; i < 30; ++i) g->Update(0.125f, false);
    EXPECT_FALSE(g->IsPlaying());
    EXPECT_EQ(EventsOf(owner), (std::vector<int32_t>{EventKind::OnParticlesEnd}));

    auto h = Particles("source='fx/stream.xml'");
    h->SetOpacity(0.0f);
    h->Update(1.0f, false);
    // The second spent at zero opacity is lost, not made up later: after the next update the time
    // is 1, not 2.
    EXPECT_EQ(Effect(*h).GetTime(), 0.0f);
    h->SetOpacity(1.0f);
    h->Update(1.0f, false);
    EXPECT_EQ(Effect(*h).GetTime(), 1.0f);
}

TEST_F(GraphicsParticles, ShowingAndEnablingRestartTheEffect) {
    // Builds the action for a given fade time. The inner lambda captures the time by value, since
    // it runs after the outer call has returned.
    const auto show = [](float fade) { return [fade](cGraphics& g) { g.SetVisible(true, fade); }; };
    struct Case {
        const char* what;
        const char* attributes;
        bool running;  // else finished
        std::function<void(cGraphics&)> act;
        // The rule behind the rows: a finished effect restarts on any show, a running one only on
        // an instant show, because a fading show may catch it still in view. Enabling also
        // restarts a finished effect, but showing a graphic that stays disabled does not.
        bool restarted;
    } cases[] = {
        {"a fading show of a finished effect", "visible='false'", false, show(0.5f), true},
        {"an instant show of a running effect", "visible='false'", true, show(0.0f), true},
        {"a fading show of a running effect", "visible='false'", true, show(0.5f), false},
        {"enabling a finished effect", "enabled='false'", false, [](cGraphics& g) { g.SetEnabled(true); }, true},
        {"showing a disabled graphic", "visible='false' enabled='false'", false, show(0.0f), false},
    };
    for (const Case& c : cases) {
        auto g = Particles(std::string("source='fx/stream.xml' ") + c.attributes);
        if (c.running) {
            // The effect is advanced directly, because a hidden graphic would not run it. Its time
            // of 1 s is what later tells a restart, which sets it to 0, from an effect left alone.
            Effect(*g).Update(1.0f, 0.0f, 0.0f, true);
        } else {
            g->Stop();
        }
        c.act(*g);
        if (c.restarted) {
            EXPECT_TRUE(Effect(*g).IsActive()) << c.what;
            EXPECT_EQ(Effect(*g).GetTime(), 0.0f) << c.what;
        } else {
            // Without a restart the effect keeps the state it was given above, running or
            // finished.
            EXPECT_EQ(Effect(*g).IsActive(), c.running) << c.what;
            if (c.running) {
                EXPECT_EQ(Effect(*g).GetTime(), 1.0f) << c.what;
            }
        }
    }
}

TEST_F(GraphicsParticles, EmittersFollowTheWorldMatrixOrOnlyItsTranslation) {
    owner.world = PG50::TMat3::Translation(100.0f, 50.0f);
    struct Case {
        const char* attributes;
        // The particle size is 4 and the graphic's scale is 2, so the whole matrix gives quads 8
        // wide and the translation alone leaves them 4 wide.
        float quadWidth;
        TVec2 centre;
    } cases[] = {
        // The whole matrix: scaled quads at the emitter's place in the graphic.
        {"", 8.0f, {100.0f, 50.0f}},
        // Only the translation: quads of their own size.
        {"inherit_transform='false'", 4.0f, {100.0f, 50.0f}},
    };
    for (const Case& c : cases) {
        auto g = Particles(std::string("source='fx/stream.xml' ") + c.attributes,
                           "<transform><scale x='2' y='2'/></transform>", &owner);
        // A tenth of a second at 10 births a second gives a single particle, which stays at the
        // emitter because its speed is 0.
        g->Update(0.1f, false);
        dev->Clear();
        g->Draw(1.0f);
        ASSERT_EQ(dev->draws.size(), 1u) << c.attributes;
        const auto& v = dev->draws[0].vertices;
        // Corners 0 and 1 share a horizontal edge, so their distance is the width. Corners 0 and 2
        // are opposite, so their mean is the centre.
        EXPECT_NEAR(v[1].pos.x - v[0].pos.x, c.quadWidth, 1e-3f) << c.attributes;
        EXPECT_NEAR((v[0].pos.x + v[2].pos.x) * 0.5f, c.centre.x, 1e-3f) << c.attributes;
        EXPECT_NEAR((v[0].pos.y + v[2].pos.y) * 0.5f, c.centre.y, 1e-3f) << c.attributes;
    }
}

TEST_F(GraphicsParticles, DrawingTintsByTheDrawColourAndAlphaAndDrawAtPlacesTheEffect) {
    auto g = Particles("source='fx/stream.xml'", "<color r='255' g='0' b='0' a='255'/>");
    g->Update(0.1f, false);
    dev->Clear();
    g->Draw(0.5f);
    ASSERT_EQ(dev->draws.size(), 1u);
    // The colour is packed as alpha, red, green, blue. The graphic's alpha of 1 times the draw's
    // 0.5 is 127.5 of 255, rounded to 128, or 0x80.
    EXPECT_EQ(dev->draws[0].vertices[0].color.argb, 0x80FF0000u);
    EXPECT_EQ(dev->draws[0].state.blendMode, PG50::kBlendNormal);

    // Drops the first draw, so that the count and vertices below belong to DrawAt alone.
    dev->Clear();
    g->DrawAt(TVec2(30.0f, 40.0f));
    ASSERT_EQ(dev->draws.size(), 1u);
    const auto& v = dev->draws[0].vertices;
    EXPECT_NEAR((v[0].pos.x + v[2].pos.x) * 0.5f, 30.0f, 1e-3f);
    EXPECT_NEAR((v[0].pos.y + v[2].pos.y) * 0.5f, 40.0f, 1e-3f);
}

TEST_F(GraphicsParticles, ACopyRunsAnEffectOfItsOwn) {
    auto g = Particles("source='fx/stream.xml'", "<particles_mask mask_object='key' move_into='true'/>");
    cGraphics copy;
    copy.CopyFrom(*g);
    ASSERT_TRUE(copy.GetParticleEffect());
    // Two graphics sharing one effect would advance it twice a frame and each restart it for the
    // other.
    EXPECT_NE(copy.GetParticleEffect(), g->GetParticleEffect());
    EXPECT_EQ(copy.GetMaskObjectName(), "key");
    EXPECT_TRUE(copy.MovesIntoMask());
    // A copy of an unloaded graphic gets its effect when it loads.
    auto unloaded = Read("<graphics type='particle_system' source='fx/stream.xml'/>");
    cGraphics later;
    later.CopyFrom(*unloaded);
    EXPECT_FALSE(later.GetParticleEffect());
    later.Load();
    EXPECT_TRUE(later.GetParticleEffect());
}

// --- Masks found in a scene of real objects ---

class SceneParticles : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        particles = std::make_unique<ScopedParticles>();
        // A transparent picture with one opaque pixel at (5, 7).
        std::vector<uint32_t> pixels(16 * 16, 0u);
        // Rows are stored one after another, so the index is y times the width plus x: 7 * 16 + 5
        // = 117.
        pixels[7 * 16 + 5] = 0xFFFFFFFFu;
        WritePng(dir.Path() + "/mask.png", 16, 16, pixels);
        // Direction 180 points left, the burst of 10 comes at once, and a life of 5 s outlasts the
        // one second that the tests run.
        WriteEffect(dir, "fx/sparks.xml", "<emitter burst='10' rate='0' speed='10' direction='180' life='5'/>");
    }
    void TearDown() override {
        // The objects go first, since their graphics hold effects that belong to the particle
        // system released next.
        root.reset();
        particles.reset();
        ObjectTest::TearDown();
    }
    // The hall: the key at (100, 50), the target at (300, 57), and the
    // sparks with the given particles_mask children.
    cGraphics* Scene(const std::string& mask) {
        root = Load("<object name='hall'>"
                    "<object name='key'><transform><position x='100' y='50'/></transform>"
                    "<graphics name='picture' source='mask.png'/></object>"
                    "<object name='goal'><transform><position x='300' y='57'/></transform>"
                    "<area x='0' y='0' w='1' h='1' relative='true'/></object>"
                    "<object name='sparks'><transform><position x='20' y='20'/></transform>"
                    "<graphics source='mask.png'/>"
                    "<graphics name='fx' type='particle_system' source='fx/sparks.xml'>" +
                    mask + "</graphics></object></object>");
        // Assigning root has destroyed the scene of an earlier call, so a graphic returned by that
        // call must no longer be used. The host is pointed at the new hall before its resources
        // are loaded.
        host.location = host.top = root.get();
        root->LoadResources();
        // The result may be null if the graphic is not found, so the tests assert it before use.
        return root->FindChild("sparks", false)->FindGraphics("fx");
    }
    std::vector<TVec2> Centres() const {
        std::vector<TVec2> centres;
        // Four vertices make one quad, and one draw may hold several quads. Writing the bound as v
        // + 3 < size also keeps an empty draw from wrapping below zero.
        for (const auto& draw : dev->draws)
            for (size_t v = 0; v + 3 < draw.vertices.size(); v += 4)
                centres.emplace_back((draw.vertices[v].pos.x + draw.vertices[v + 2].pos.x) * 0.5f,
                                     (draw.vertices[v].pos.y + draw.vertices[v + 2].pos.y) * 0.5f);
        return centres;
    }

    std::unique_ptr<ScopedParticles> particles;
    std::unique_ptr<cObject> root;
};

TEST_F(SceneParticles, MasksAreFoundByNameAndPlaceTheParticlesInTheWorld) {
    struct Case {
        const char* mask;
        // Each start is the object's place plus the opaque pixel (5, 7): the key gives (105, 57)
        // and the sparks' own picture (25, 27). Ten units left of these are (95, 57) and (15, 27).
        // The goal lies level with the key's pixel at y 57, so the flight towards it is purely
        // horizontal and ends at (115, 57).
        TVec2 after;  // one second after birth
    } cases[] = {
        // On the key's opaque pixel, moving along the emitter's direction.
        {"<particles_mask mask_object='key'/>", {95.0f, 57.0f}},
        // The owner's graphic named by mask_graphics: its pixel at (25, 27).
        {"<particles_mask mask_graphics='#0'/>", {15.0f, 27.0f}},
        // On the key's pixel, flying to the goal.
        {"<particles_mask mask_object='key' target='goal'/>", {115.0f, 57.0f}},
        // From the emitter (the graphic's place), into the key's pixel.
        {"<particles_mask mask_object='key' move_into='true'/>", {20.0f + 8.5f, 20.0f + 3.5f}},
    };
    for (const Case& c : cases) {
        cGraphics* fx = Scene(c.mask);
        ASSERT_TRUE(fx && fx->GetParticleEffect()) << c.mask;
        // The mask is already resolved by loading, before any update has run.
        ASSERT_TRUE(fx->GetParticleMask().graphics) << c.mask;
        // The update of zero length lets the burst be born, so that the next one moves the
        // particles for exactly one second.
        fx->Update(0.0f, false);
        fx->Update(1.0f, false);
        dev->Clear();
        fx->Draw(1.0f);
        const std::vector<TVec2> centres = Centres();
        ASSERT_EQ(centres.size(), 10u) << c.mask;
        for (const TVec2& p : centres) {
            if (std::string(c.mask).find("move_into") != std::string::npos) {
                // Ten pixels from (20, 20) towards (105, 57).
                const TVec2 d(105.0f - 20.0f, 57.0f - 20.0f);
                // The way is (85, 37), about 92.7 long, so ten units along it end near (29.17,
                // 23.99).
                const float length = std::hypot(d.x, d.y);
                EXPECT_NEAR(p.x, 20.0f + 10.0f * d.x / length, 1e-3f) << c.mask;
                EXPECT_NEAR(p.y, 20.0f + 10.0f * d.y / length, 1e-3f) << c.mask;
            } else {
                EXPECT_NEAR(p.x, c.after.x, 1e-3f) << c.mask;
                EXPECT_NEAR(p.y, c.after.y, 1e-3f) << c.mask;
            }
        }
    }
}

TEST_F(SceneParticles, MasksThatCannotServeAreDropped) {
    // The three masks fail for different reasons: the first names the particle graphic itself, the
    // second an object that does not exist, and the third an object that has an area but no
    // picture.
    for (const char* mask : {"<particles_mask mask_graphics='fx'/>", "<particles_mask mask_object='nobody'/>",
                             "<particles_mask mask_object='goal'/>"}) {
        cGraphics* fx = Scene(mask);
        ASSERT_TRUE(fx && fx->GetParticleEffect()) << mask;
        fx->Update(0.1f, false);
        EXPECT_FALSE(fx->GetParticleMask().graphics) << mask;
        // Losing the mask must not cost the effect its particles: the whole burst is still born.
        EXPECT_EQ(fx->GetParticleEffect()->GetLiveParticles(), 10) << mask;
    }
}

// --- Animators ---

TEST_F(SceneParticles, AFlightWaitsInItsEndStateForItsLastParticle) {
    WriteEffect(dir, "fx/trail.xml", "<emitter rate='20' life='0.6'/>");
    dir.Write("fx/flight.xml", "<root duration='0.5' particle_system='fx/trail.xml'/>");
    cAnimator animator;
    animator.Load("fx/flight.xml");
    ASSERT_TRUE(animator.GetParticleEffect());
    animator.AddPositionPoint(TVec2(0.0f, 0.0f));
    animator.AddPositionPoint(TVec2(100.0f, 0.0f));
    // Four steps of 0.125 s add up to exactly the duration of 0.5 s, so the path ends with the
    // last of them.
    for (int i = 0; i < 4; ++i) animator.Update(0.125f);
    ASSERT_EQ(animator.GetState(), 2);
    // The path ended at 0.5 s; the last particles were born a step before it
    // and live 0.6 s.
    int steps = 0;
    // The limit of 100 steps turns an effect that never runs dry into a failed check instead of an
    // endless loop.
    while (animator.GetParticleEffect()->GetLiveParticles() > 0 && steps < 100) {
        EXPECT_EQ(animator.GetState(), 2);
        animator.Update(0.125f);
        ++steps;
    }
    // Births at 0.375 s die at 0.975 s, which is first passed at 1.0 s, four steps after the
    // path's end. Particles born at 0.5 s would have needed a fifth step.
    EXPECT_EQ(steps, 4);
    // The animator leaves its waiting state on the update after the one that removed the last
    // particle.
    animator.Update(0.125f);
    EXPECT_EQ(animator.GetState(), 3);
}

}  // namespace
