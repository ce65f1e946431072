// The particle device on the recording renderer, its cache of effect files,
// the effects' life, transform and masks, and effect files fuzzed through
// CreateEffect.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/media/particles_fixture.h"
#include "gl/recording_device.h"
#include "pg50/debug.h"
#include "pg50/random.h"
#include "pg50/renderer.h"
#include "support/fuzz_util.h"

namespace {

using hoe_test::ScopedParticles;
using hoe_test::WriteEffect;
using PyroParticles::PyroGraphics::CBitmap;
using PyroParticles::PyroGraphics::ITexture;
using PyroParticles::PyroGraphics::IVertexBuffer;

// Puts a renderer on a recording device and a particle manager on top of it, so that a test can
// render effects and read back what was drawn. The renderer owns the device; dev only borrows it
// and is valid until TearDown destroys the renderer.
class ParticlesTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<PG50::gl::TRecordingDevice>(1024, 768);
        dev = device.get();
        PG50::TRenderer::CreateInstance(std::move(device));
        PG50::pfDebugSetQuiet(true);
        particles = std::make_unique<ScopedParticles>();
        manager = particles->manager;
    }
    void TearDown() override {
        // The manager goes while the renderer still exists, the reverse of the order in SetUp.
        particles.reset();
        PG50::TRenderer::DestroyInstance();
        PG50::pfDebugSetQuiet(false);
    }

    std::unique_ptr<cParticleEffect> Effect(const std::string& emitters) {
        // The counter gives each effect a file name of its own. The manager caches files by name,
        // so a reused name would bring back the emitters of an earlier call instead of the text
        // just written.
        WriteEffect(dir, "fx/" + std::to_string(++files) + ".xml", emitters);
        return std::unique_ptr<cParticleEffect>(manager->CreateEffect("fx/" + std::to_string(files) + ".xml"));
    }
    // The centres of the quads drawn, in draw order.
    std::vector<PG50::TVec2> Centres() const {
        // Four vertices make a quad, and the midpoint of its opposite corners 0 and 2 is the
        // centre at any rotation. Adding 3 to v, rather than subtracting it from the size, keeps
        // an empty draw from wrapping the unsigned count.
        std::vector<PG50::TVec2> centres;
        for (const auto& draw : dev->draws)
            for (size_t v = 0; v + 3 < draw.vertices.size(); v += 4)
                centres.emplace_back((draw.vertices[v].pos.x + draw.vertices[v + 2].pos.x) * 0.5f,
                                     (draw.vertices[v].pos.y + draw.vertices[v + 2].pos.y) * 0.5f);
        return centres;
    }

    hoe_test::TempWorkDir dir;
    PG50::gl::TRecordingDevice* dev = nullptr;
    std::unique_ptr<ScopedParticles> particles;
    cParticlesManager* manager = nullptr;
    int files = 0;
};

// --- The device ---

TEST_F(ParticlesTest, TexturesTakeTheLibrarysBytesAsArgb) {
    const uint8_t rgba[] = {0x10, 0x20, 0x30, 0x40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    CBitmap* bitmap = nullptr;
    ASSERT_EQ(manager->CreateBitmap(&bitmap, rgba, 3, 2, PyroParticles::PyroGraphics::kBitmapFormatRGBA8), 0);
    std::unique_ptr<CBitmap> owned(bitmap);
    ITexture* texture = nullptr;
    ASSERT_EQ(manager->CreateTexture(&texture, bitmap), 0);
    std::unique_ptr<ITexture> ownedTexture(texture);
    const PG50::TTextureRef& t = static_cast<cParticlesManager::cPyroTexture*>(texture)->GetTexture();
    uint32_t pitch = 0;
    const uint32_t* texels = t->Lock(&pitch, PG50::TTexture::kLockRead);
    ASSERT_TRUE(texels);
    EXPECT_EQ(texels[0], 0x40102030u);
    EXPECT_EQ(texels[2], 0x08050607u);
    // The pitch counts texels, as the pointer steps in 32-bit units, so this is the first pixel of
    // the second row. Its bytes 9, 10, 11, 12 are red, green, blue and alpha, and the alpha moves
    // to the top: 0x0C090A0B.
    EXPECT_EQ(texels[pitch], 0x0C090A0Bu);
    t->Unlock();

    // A texture that cannot be made or locked fails the call.
    for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{0, 4}, {9000, 1}}) {
        const CBitmap big(rgba, w, h, PyroParticles::PyroGraphics::kBitmapFormatRGBA8);
        ITexture* none = nullptr;
        EXPECT_EQ(manager->CreateTexture(&none, &big), -1);
        EXPECT_EQ(none, nullptr);
    }
}

TEST_F(ParticlesTest, ParticlesDrawInBatchesOfTheQuadLimitAdditiveThenBackToNormal) {
    // The burst is larger than one batch: 16384 quads go out in the first draw and the remaining
    // 3616 in the second, at six indices a quad.
    auto effect = Effect("<emitter blend='additive' burst='20000' rate='0' max_particles='20000' life='5'/>");
    ASSERT_TRUE(effect);
    // A step of zero seconds lets the burst be born without ageing or moving it.
    effect->Update(0.0f, 10.0f, 10.0f, true);
    ASSERT_EQ(effect->GetLiveParticles(), 20000);
    effect->Render();
    ASSERT_EQ(dev->draws.size(), 2u);
    EXPECT_EQ(dev->draws[0].indices.size(), 16384u * 6);
    EXPECT_EQ(dev->draws[1].indices.size(), (20000u - 16384u) * 6);
    for (const auto& draw : dev->draws) {
        EXPECT_EQ(draw.state.blendMode, PG50::kBlendAdditive);
        EXPECT_NE(draw.state.textureHandle, 0u);
        // Quad q is drawn as 4q, 4q+2, 4q+3 and 4q, 4q+1, 4q+2.
        EXPECT_EQ(std::vector<uint32_t>(draw.indices.begin() + 6, draw.indices.begin() + 12),
                  (std::vector<uint32_t>{4, 6, 7, 4, 5, 6}));
    }
    // Neither the additive blend nor the particle texture may leak into what is drawn next through
    // the same renderer.
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    EXPECT_EQ(renderer->GetEffect()->GetBlendMode(), PG50::kBlendNormal);
    EXPECT_FALSE(renderer->GetDefault2dEffect()->GetTexture());
}

TEST_F(ParticlesTest, RenderQuadsStaysInsideTheBufferAndTheIndices) {
    IVertexBuffer* raw = nullptr;
    // Eight vertices are refused with a stride of 20 and taken with 24. They make two quads, the
    // limit for the ranges below.
    EXPECT_EQ(manager->CreateVertexBuffer(&raw, 8, 20, 1, 0), -1);
    ASSERT_EQ(manager->CreateVertexBuffer(&raw, 8, 24, 1, 0), 0);
    std::unique_ptr<IVertexBuffer> buffer(raw);
    // Ranges count quads, not vertices. From quad 1 a request for 100 is cut to the one quad left,
    // which is six indices; quad 2 is already past the end. In the last case first plus count does
    // not fit in 32 bits, and nothing may be drawn.
    struct Case {
        uint32_t first, count;
        size_t indices;
    } cases[] = {{0, 2, 12}, {1, 100, 6}, {2, 1, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0}};
    for (const Case& c : cases) {
        dev->Clear();
        EXPECT_EQ(manager->RenderQuads(buffer.get(), c.first, c.count, 0), 0);
        size_t drawn = 0;
        for (const auto& draw : dev->draws) drawn += draw.indices.size();
        EXPECT_EQ(drawn, c.indices) << c.first << " " << c.count;
    }
}

// --- The cache ---

TEST_F(ParticlesTest, EffectFilesAreReadOnceAndMissingOrBadOnesGiveNoEffect) {
    WriteEffect(dir, "fx/smoke.xml", "<emitter/>");
    std::unique_ptr<cParticleEffect> first(manager->CreateEffect("fx/smoke.xml"));
    // With the file deleted, the second effect can only come from the cache. Both effects share
    // the cached file but are separate objects.
    std::remove((dir.Path() + "/assets/fx/smoke.xml").c_str());
    std::unique_ptr<cParticleEffect> second(manager->CreateEffect("fx/smoke.xml"));
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(manager->GetCachedFileCount(), 1u);
    EXPECT_NE(first.get(), second.get());

    // A missing file does not make the preload fail, while a malformed one does. CreateEffect
    // gives null for both.
    EXPECT_TRUE(manager->PreloadEffect("fx/missing.xml"));
    EXPECT_EQ(manager->CreateEffect("fx/missing.xml"), nullptr);

    dir.Write("assets/fx/bad.xml", "<particles><emitter");
    EXPECT_FALSE(manager->PreloadEffect("fx/bad.xml"));
    EXPECT_EQ(manager->CreateEffect("fx/bad.xml"), nullptr);

    // Without a library (Init never ran, or the version was refused).
    cParticlesManager idle;
    EXPECT_FALSE(idle.PreloadEffect("fx/smoke.xml"));
    EXPECT_EQ(idle.CreateEffect("fx/smoke.xml"), nullptr);
}

// An effect may outlive the manager that made it. Its calls still return but draw nothing, and the
// reset at the end runs its destructor in that state too.
TEST_F(ParticlesTest, EffectsStaySafeAfterTheManagerIsGone) {
    auto effect = Effect("<emitter burst='5' rate='10' life='3'/>");
    ASSERT_TRUE(effect);
    effect->Update(0.1f, 0.0f, 0.0f, true);
    particles.reset();
    effect->Update(0.1f, 0.0f, 0.0f, true);
    effect->Render();
    effect->Restart();
    EXPECT_TRUE(dev->draws.empty());
    effect.reset();
}

// --- The effect ---

TEST_F(ParticlesTest, AnEffectEndsALittleMoreThanASecondAfterItsLastParticle) {
    auto effect = Effect("<emitter burst='1' rate='0' life='0.5'/>");
    ASSERT_TRUE(effect);
    effect->Update(0.0f, 0.0f, 0.0f, true);
    EXPECT_EQ(effect->GetLiveParticles(), 1);
    int steps = 0;
    while (effect->GetLiveParticles() > 0 && steps < 100) {
        effect->Update(0.125f, 0.0f, 0.0f, true);
        ++steps;
    }
    EXPECT_EQ(steps, 4);
    // The step that lost the particle counts: seven more make a second.
    for (int i = 0; i < 7; ++i) effect->Update(0.125f, 0.0f, 0.0f, true);
    // The time without particles is now exactly 1.0, as steps of 0.125 add up without rounding,
    // and the effect still runs. Only the next step, at 1.125, is over the limit.
    EXPECT_TRUE(effect->IsActive());
    effect->Update(0.125f, 0.0f, 0.0f, true);
    EXPECT_FALSE(effect->IsActive());
    const float time = effect->GetTime();
    effect->Update(0.125f, 0.0f, 0.0f, true);
    effect->Render();
    EXPECT_EQ(effect->GetTime(), time);
    EXPECT_TRUE(dev->draws.empty());

    effect->Restart();
    EXPECT_TRUE(effect->IsActive());
    EXPECT_EQ(effect->GetTime(), 0.0f);
    effect->Update(0.0f, 0.0f, 0.0f, true);
    EXPECT_EQ(effect->GetLiveParticles(), 1);
}

TEST_F(ParticlesTest, FinishLeavesNoParticleEvenForLongLives) {
    // Finish has to leave no live particle in both cases. With lives of 3 seconds it does so
    // quietly; with lives of 500 it drops particles and says so in the debug text.
    struct Case {
        const char* emitter;
        bool dropped;
    } cases[] = {{"<emitter rate='50' life='3'/>", false}, {"<emitter rate='50' life='500'/>", true}};
    for (const Case& c : cases) {
        auto effect = Effect(c.emitter);
        ASSERT_TRUE(effect);
        for (int i = 0; i < 10; ++i) effect->Update(0.1f, 0.0f, 0.0f, true);
        ASSERT_GT(effect->GetLiveParticles(), 0);
        PG50::pfDebugCaptureBegin();
        effect->Finish();
        EXPECT_EQ(PG50::pfDebugCaptureText().find("dropped") != std::string::npos, c.dropped) << c.emitter;
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(effect->GetLiveParticles(), 0);
        EXPECT_FALSE(effect->IsActive());
        effect->Restart();
        effect->Update(0.1f, 0.0f, 0.0f, true);
        EXPECT_GT(effect->GetLiveParticles(), 0) << "Restart revives " << c.emitter;
    }
}

TEST_F(ParticlesTest, TheTransformPutsQuadsWhereTheMatrixMapsThem) {
    // Without speed the quad stays centred on the emitter at (10, 5). A size of 4 puts the corners
    // 2 away on each axis, from (8, 3) to (12, 7).
    auto effect = Effect("<emitter burst='1' rate='0' speed='0' life='10'><size value='4'/></emitter>");
    ASSERT_TRUE(effect);
    // The uneven scale and the skew turn the square into a parallelogram, so a transform reduced
    // to a position, an angle and one scale would miss the corners.
    PG50::TMat3 m = PG50::TMat3::Scale(2.0f, 0.5f);
    m *= PG50::TMat3::Rotation(0.6f);
    m *= PG50::TMat3::Skew(0.3f, -0.2f);
    m *= PG50::TMat3::Translation(300.0f, 200.0f);
    effect->SetTransform(m);
    effect->Update(0.0f, 10.0f, 5.0f, true);
    effect->Render();
    ASSERT_EQ(dev->draws.size(), 1u);
    const auto& v = dev->draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    const PG50::TVec2 corners[4] = {{8, 3}, {12, 3}, {12, 7}, {8, 7}};
    for (int i = 0; i < 4; ++i) {
        const PG50::TVec2 expected = m.Transform(corners[i]);
        EXPECT_NEAR(v[size_t(i)].pos.x, expected.x, 1e-3f) << i;
        EXPECT_NEAR(v[size_t(i)].pos.y, expected.y, 1e-3f) << i;
    }
    EXPECT_EQ(effect->GetEmitterCount(), 1);
    EXPECT_TRUE(effect->GetEmitter(0));
    EXPECT_EQ(effect->GetEmitter(1), nullptr);
    EXPECT_EQ(effect->GetEmitter(-1), nullptr);
}

// --- Masks ---

// A mask answered by the test: a picture and, when set, a target rectangle.
struct stTestMask : stParticleMask {
    stParticleMaskPicture picture;
    bool hasRect = false;
    PG50::TRect rect;
    bool ReadPicture(stParticleMaskPicture& out) const override {
        out = picture;
        return picture.texture != nullptr;
    }
    bool ReadTargetRect(PG50::TRect& out) const override {
        out = rect;
        return hasRect;
    }
};

// A transparent 16 x 16 texture with the given pixels opaque.
PG50::TTextureRef MaskTexture(const std::vector<PG50::TPoint>& opaque) {
    PG50::TTextureRef t = PG50::TTexture::Create(16, 16, true, PG50::TTexture::kTypeEffect);
    uint32_t pitch = 0;
    uint32_t* p = t->Lock(&pitch, PG50::TTexture::kLockWrite);
    for (const PG50::TPoint& o : opaque) p[size_t(o.y) * pitch + size_t(o.x)] = 0xFFFFFFFFu;
    t->Unlock();
    return t;
}

// Gives the effect a mask whose one opaque pixel (5, 7) is moved by (100, 50) in the world, so
// particles placed on it start at (105, 57). They cover 10 pixels a second and live for 10
// seconds, so none dies within the one second a test runs.
class ParticleMasks : public ParticlesTest {
protected:
    void SetUp() override {
        ParticlesTest::SetUp();
        PG50::TRandom::Seed(7);
        mask.picture.texture = MaskTexture({{5, 7}});
        mask.picture.rect = PG50::TRect(0, 0, 16, 16);
        mask.picture.world = PG50::TMat3::Translation(100.0f, 50.0f);
        effect = Effect("<emitter burst='20' rate='0' speed='10' direction='180' life='10'/>");
        ASSERT_TRUE(effect);
        effect->SetMask(&mask);
    }
    // Born, then moved one second.
    std::vector<PG50::TVec2> Run() {
        // The zero step only places the particles, so the full second after it is pure movement.
        // Clearing the device leaves just this render for Centres to read.
        effect->Update(0.0f, 0.0f, 0.0f, true);
        effect->Update(1.0f, 0.0f, 0.0f, true);
        dev->Clear();
        effect->Render();
        return Centres();
    }

    stTestMask mask;
    // The effect follows later changes to the mask through the pointer it was given, so it is
    // declared after mask and destroyed before it. By then TearDown has already removed the
    // manager.
    std::unique_ptr<cParticleEffect> effect;
};

TEST_F(ParticleMasks, EveryParticleStartsOnTheOpaquePixel) {
    effect->SetTransform(PG50::TMat3());
    effect->Update(0.0f, 0.0f, 0.0f, true);
    effect->Render();
    const auto centres = Centres();
    ASSERT_EQ(centres.size(), 20u);
    // The expected point is the pixel's corner, 100 + 5 and 50 + 7, not its middle.
    for (const PG50::TVec2& c : centres) {
        EXPECT_NEAR(c.x, 105.0f, 1e-3f);
        EXPECT_NEAR(c.y, 57.0f, 1e-3f);
    }
}

TEST_F(ParticleMasks, ATargetTurnsParticlesTowardsItsRectangle) {
    // This is no real cObject and must not be read through; the rectangle comes from the mask's
    // ReadTargetRect.
    mask.target = reinterpret_cast<cObject*>(&mask);
    mask.hasRect = true;
    // The rectangle is one pixel in size, so the aim is (200, 57), level with the start. Ten
    // pixels straight right end at (115, 57), and the emitter's own direction of 180 no longer
    // counts.
    mask.rect = PG50::TRect(200, 57, 201, 58);
    for (const PG50::TVec2& c : Run()) {
        EXPECT_NEAR(c.x, 115.0f, 1e-3f);
        EXPECT_NEAR(c.y, 57.0f, 1e-3f);
    }
    // A wide target: every particle moved ten pixels into the rectangle's
    // angle of view.
    mask.rect = PG50::TRect(200, 100, 260, 200);
    effect->Restart();
    for (const PG50::TVec2& c : Run()) {
        const PG50::TVec2 d(c.x - 105.0f, c.y - 57.0f);
        EXPECT_NEAR(std::hypot(d.x, d.y), 10.0f, 1e-3f);
        // Seen from (105, 57), the flattest line into the rectangle goes to its corner (260, 100),
        // a slope of 43 / 155 or about 0.28. The steepest goes to (200, 200), 143 / 95 or about
        // 1.51.
        const float slope = d.y / d.x;
        EXPECT_GE(slope, (100.0f - 57.0f) / (260.0f - 105.0f) - 1e-4f);
        EXPECT_LE(slope, (200.0f - 57.0f) / (200.0f - 105.0f) + 1e-4f);
    }
}

TEST_F(ParticleMasks, MoveIntoKeepsThePlaceAndAimsAtThePixel) {
    // The particles now start at the effect's own place, the origin, and the pixel is their goal.
    // Ten pixels along the line to (105, 57), about 119.47 long, end near (8.79, 4.77).
    mask.moveInto = true;
    const float length = std::hypot(105.0f, 57.0f);
    for (const PG50::TVec2& c : Run()) {
        EXPECT_NEAR(c.x, 10.0f * 105.0f / length, 1e-3f);
        EXPECT_NEAR(c.y, 10.0f * 57.0f / length, 1e-3f);
    }
}

TEST_F(ParticleMasks, EmptyMasksAndRectanglesEndAtTheOrigin) {
    // All three cases end at (110, 50). The start falls back to the image's origin in the world,
    // (100, 50), and the aim to the target's first corner, (300, 50), level with it. The targets
    // lack width, height and both in turn, and one missing side is enough for the corner to be
    // used.
    struct Case {
        const char* what;
        std::vector<PG50::TPoint> opaque;
        PG50::TRect image;
        PG50::TRect target;
        PG50::TVec2 expected;  // after one second
    } cases[] = {
        // Nothing opaque: the image's origin; a target without width: its
        // corner, straight right.
        {"transparent", {}, {0, 0, 16, 16}, {300, 50, 300, 90}, {110, 50}},
        {"empty image", {{5, 7}}, {3, 3, 3, 9}, {300, 50, 380, 50}, {110, 50}},
        {"image off the texture", {{5, 7}}, {40, 40, 60, 60}, {300, 50, 300, 50}, {110, 50}},
    };
    mask.target = reinterpret_cast<cObject*>(&mask);
    mask.hasRect = true;
    for (const Case& c : cases) {
        mask.picture.texture = MaskTexture(c.opaque);
        mask.picture.rect = c.image;
        mask.rect = c.target;
        effect->Restart();
        const auto centres = Run();
        ASSERT_EQ(centres.size(), 20u) << c.what;
        for (const PG50::TVec2& p : centres) {
            EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.what;
            EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.what;
        }
    }
}

// --- Fuzzed effect files ---

TEST_F(ParticlesTest, FuzzedEffectFilesNeverBreakAnEffect) {
    const std::string seed =
        "<particles><emitter name='a' picture='p.png' blend='additive' rate='40' burst='10' duration='0.5' "
        "loop='true' life='1' life_spread='0.5' speed='30' speed_spread='5' direction='-90' spread='20' "
        "shape='circle' radius='8' gravity_x='1' gravity_y='10' air='2' spin='90' spin_spread='10' "
        "max_particles='200'><size at='0' value='4'/><size at='1' value='12'/>"
        "<color at='0' r='255' g='200' b='100' a='255'/><color at='1' a='0'/></emitter>"
        "<emitter shape='rect' width='20' height='5'/><emitter shape='line' width='30'/></particles>";
    static const char* const tokens[] = {"<emitter/>", "</particles>", "'", "=", "-1e30", "nan", "inf", "1e9",
                                         "<size at='2' value='-5'/>", "<color/>", "&#0;", "max_particles='1e9'"};
    std::mt19937 rng(30);
    stTestMask mask;
    mask.picture.texture = MaskTexture({{1, 1}});
    mask.picture.rect = PG50::TRect(0, 0, 16, 16);
    int made = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string text = hoe_test::MutateText(seed, rng, tokens, 6, 64);
        // Each round needs a new name, or the cache would answer with an earlier round's file.
        const std::string name = "fx/fuzz" + std::to_string(round) + ".xml";
        dir.Write("assets/" + name, text);
        std::unique_ptr<cParticleEffect> effect(manager->CreateEffect(name));
        if (!effect) continue;
        ++made;
        if (round % 2) effect->SetMask(&mask);
        effect->SetAirVector(float(rng() % 100), -1e30f, 0.0f);
        for (int step = 0; step < 5; ++step) {
            effect->Update(0.1f, 5.0f, 5.0f, true);
            effect->Render();
        }
        // Whatever lives and rates the mutant asks for, Finish has to return and leave nothing
        // alive. The text is printed so that a failing file can be rebuilt.
        effect->Finish();
        EXPECT_EQ(effect->GetLiveParticles(), 0) << text;
    }
    // Enough of the mutants are still effect files to run.
    EXPECT_GT(made, 30);
}

}  // namespace
