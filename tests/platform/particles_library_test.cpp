// The particle library on a recording device of its own: versions, effect
// files (read, rejected, held within bounds), emission, lives, the callbacks,
// and what an instance does once the library is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "particles/pyro.h"
#include "pg50/debug.h"
#include "support/png_writer.h"
#include "support/test_util.h"

namespace {

using namespace PyroParticles;
using namespace PyroParticles::PyroGraphics;

// Runs the particle library through its public interfaces on a device that draws nothing and keeps
// copies of what it is given. The fixture creates the library and hands it the device; a test then
// writes an effect file into a temporary directory, loads it and makes an instance of an emitter.
// Steps advance and update the instance, and Render ends in RenderQuads, where the vertices are
// recorded for the test to measure. Instances go first, then the files with their textures, then
// the library, and the device outlives them all.
class cBuffer : public IVertexBuffer {
public:
    explicit cBuffer(size_t bytes) : data(bytes) {}
    void* GetBuffer() override { return data.data(); }
    std::vector<uint8_t> data;
};

class cTexture : public ITexture {
public:
    // Counts itself in the device's texturesAlive through the pointer and takes itself off again
    // when deleted, so a leaked texture shows as a count above 0. The device must therefore
    // outlive its textures.
    cTexture(uint32_t w, uint32_t h, int* alive) : width(w), height(h), m_alive(alive) { ++*m_alive; }
    ~cTexture() override { --*m_alive; }
    uint32_t width, height;

private:
    int* m_alive;
};

// Records what the library asks of it.
class cDevice : public IDevice {
public:
    // One RenderQuads call with the state in force at that moment. The vertices are copies, so
    // later writes to the buffer don't change them, but the texture is a bare pointer and is good
    // only until that texture is destroyed.
    struct stDraw {
        int blend;
        ITexture* texture;
        std::vector<CVertex> quads;
    };
    struct stBitmap {
        uint32_t width, height;
        std::vector<uint8_t> rgba;
    };
    std::vector<stDraw> draws;
    std::vector<stBitmap> bitmaps;  // of each texture made
    int blend = 0;
    ITexture* texture = nullptr;
    // The last vertex buffer made, kept for looking at; the device never deletes it.
    cBuffer* buffer = nullptr;
    uint32_t bufferVertices = 0;
    int texturesAlive = 0;

    // The mode is held until the next draw records it. Like the device's other calls this returns
    // 0, which the library takes as success.
    int SetBlendMode(int, int mode) override {
        blend = mode;
        return 0;
    }
    // The count is widened to size_t before the multiplication, so a large buffer's byte size
    // can't wrap in 32 bits.
    int CreateVertexBuffer(IVertexBuffer** result, uint32_t count, uint32_t size, uint32_t, uint32_t) override {
        bufferVertices = count;
        *result = buffer = new cBuffer(size_t(count) * size);
        return 0;
    }
    // Copies width * height * 4 bytes, so the bitmap must hold four bytes a pixel: a 2 x 1 picture
    // gives 8 bytes.
    int CreateTexture(ITexture** result, const CBitmap* bitmap) override {
        const uint8_t* p = bitmap->GetPixels();
        bitmaps.push_back({bitmap->GetWidth(), bitmap->GetHeight(),
                           std::vector<uint8_t>(p, p + size_t(bitmap->GetWidth()) * bitmap->GetHeight() * 4)});
        *result = new cTexture(bitmap->GetWidth(), bitmap->GetHeight(), &texturesAlive);
        return 0;
    }
    int CreateBitmap(CBitmap** result, const uint8_t* pixels, uint32_t w, uint32_t h, uint32_t format) override {
        *result = new CBitmap(pixels, w, h, format);
        return 0;
    }
    int SetTexture(int, ITexture* t) override {
        texture = t;
        return 0;
    }
    // The first and count arguments are in quads of four vertices: first 2 and count 3 copy
    // vertices 8 to 19.
    int RenderQuads(IVertexBuffer* b, uint32_t first, uint32_t count, uint32_t) override {
        const auto* v = static_cast<const CVertex*>(b->GetBuffer()) + first * 4;
        draws.push_back({blend, texture, std::vector<CVertex>(v, v + count * 4)});
        return 0;
    }
};

// The library goes back through its own destroy function, not delete. A unique_ptr skips its
// deleter for null, so a refused creation needs no extra check.
struct LibraryDeleter {
    void operator()(IPyroParticleLibrary* library) const { DestroyParticleLibrary(library); }
};
using LibraryPtr = std::unique_ptr<IPyroParticleLibrary, LibraryDeleter>;

class ParticleLibrary : public testing::Test {
protected:
    // A failed assertion here skips the test's body, but TearDown still runs, so it has to cope
    // with an empty library pointer.
    void SetUp() override {
        PG50::pfDebugSetQuiet(true);
        library.reset(CreateParticleLibrary(kLibraryVersion, 2));
        ASSERT_TRUE(library);
        ASSERT_TRUE(library->Init(&device));
    }
    void TearDown() override {
        // Instances are dropped while their files still exist, and files while the library does.
        // Textures are released before their file is deleted.
        instances.clear();
        for (IPyroFile* f : files) {
            f->DestroyTextures();
            delete f;
        }
        library.reset();
        PG50::pfDebugSetQuiet(false);
    }

    // The first emitter's instance of an effect file holding these emitters.
    IPyroEmitterInstance* Instance(const std::string& emitters) {
        // Each call overwrites the same fx.xml, which is fine because the file is loaded at once.
        // The pointer returned is borrowed: it stays valid when the vector grows, since only the
        // unique_ptr moves, and ends with instances.clear().
        dir.Write("fx.xml", "<particles>" + emitters + "</particles>");
        IPyroFile* file = library->LoadPyroFile("fx.xml");
        if (!file) return nullptr;
        files.push_back(file);
        instances.emplace_back(file->CreateEmitterInstance(file->GetEmitter(0)));
        return instances.back().get();
    }
    // Advance, then update, as an effect steps its instances.
    static void Step(IPyroEmitterInstance* i, float dt, bool emit = true, float x = 0.0f, float y = 0.0f) {
        // Advancing first means particles born in this step's update don't age in it. In the other
        // order a life of two steps would leave one particle where the emission test expects two.
        i->Advance(0.0f, dt);
        i->Update(0.0f, dt, x, y, 0.0f, emit);
    }

    hoe_test::TempWorkDir dir;
    cDevice device;
    LibraryPtr library;
    std::vector<IPyroFile*> files;
    std::vector<std::unique_ptr<IPyroEmitterInstance>> instances;
};

TEST(ParticleLibraryVersion, OnlyItsOwnVersionGivesALibrary) {
    PG50::pfDebugCaptureBegin();
    EXPECT_EQ(CreateParticleLibrary(kLibraryVersion - 1, 2), nullptr);
    EXPECT_NE(PG50::pfDebugCaptureText().find("version"), std::string::npos);
    PG50::pfDebugCaptureEnd();
    // The version is written out as a number here, so changing the library's version constant
    // alone makes this test fail.
    LibraryPtr library(CreateParticleLibrary(0x1010E, 2));
    EXPECT_TRUE(library);
    EXPECT_EQ(library->GetMaxRenderQuads(), 16384u);
    EXPECT_FALSE(library->Init(nullptr));
}

// With the limit of 16384 quads this is 65536 vertices of 24 bytes, 1572864 bytes in all.
TEST_F(ParticleLibrary, InitMakesOneQuadBufferForTheQuadLimit) {
    EXPECT_EQ(device.bufferVertices, library->GetMaxRenderQuads() * 4);
    EXPECT_EQ(device.buffer->data.size(), size_t(device.bufferVertices) * 24);
}

TEST_F(ParticleLibrary, FilesThatAreNoEffectFilesAreRejectedWithTheirReason) {
    struct Case {
        const char* text;  // null: no file at all
        const char* reason;
    } cases[] = {
        {nullptr, "cannot be read"},
        {"<particles><emitter>", "not XML"},
        {"<effect><emitter/></effect>", "root"},
        {"<particles><smoke/></particles>", "no <emitter>"},
        {"", "not XML"},
    };
    for (const Case& c : cases) {
        // Takes away the file of the case before; without this the null case could read an old
        // one.
        std::remove("bad.xml");
        if (c.text) dir.Write("bad.xml", c.text);
        PG50::pfDebugCaptureBegin();
        EXPECT_EQ(library->LoadPyroFile("bad.xml"), nullptr) << (c.text ? c.text : "(missing)");
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_NE(debug.find(c.reason), std::string::npos) << debug;
        // One line break means one message for each rejected file, not a trail of follow-up
        // errors.
        EXPECT_EQ(std::count(debug.begin(), debug.end(), '\n'), 1) << debug;
    }
}

TEST_F(ParticleLibrary, EmittersComeInFileOrderWithTheirPictures) {
    hoe_test::WriteFile(dir.Path() + "/fx/spark.png", "not a picture");
    dir.Write("fx/two.xml",
              "<particles><emitter name='smoke'/><emitter name='sparks' picture='spark.png'/></particles>");
    IPyroFile* file = library->LoadPyroFile("fx/two.xml");
    ASSERT_TRUE(file);
    files.push_back(file);
    ASSERT_EQ(file->GetNumEmitters(), 2);
    EXPECT_STREQ(file->GetEmitter(0)->GetName(), "smoke");
    EXPECT_STREQ(file->GetEmitter(1)->GetName(), "sparks");
    // An index past the end or below zero gives null rather than a neighbour's emitter.
    EXPECT_EQ(file->GetEmitter(2), nullptr);
    EXPECT_EQ(file->GetEmitter(-1), nullptr);
    // A picture that cannot be read is drawn as the library's own dot.
    PG50::pfDebugCaptureBegin();
    EXPECT_TRUE(file->CreateTextures());
    // The message names fx/spark.png although the effect says spark.png: pictures are looked up
    // beside their effect file.
    EXPECT_NE(PG50::pfDebugCaptureText().find("fx/spark.png"), std::string::npos);
    PG50::pfDebugCaptureEnd();
    // One texture for each of the two emitters, though one names no picture and the other's can't
    // be read.
    EXPECT_EQ(device.texturesAlive, 2);
    file->DestroyTextures();
    EXPECT_EQ(device.texturesAlive, 0);
    // An emitter of another file makes no instance.
    IPyroFile* other = library->LoadPyroFile("fx/two.xml");
    ASSERT_TRUE(other);
    files.push_back(other);
    EXPECT_EQ(file->CreateEmitterInstance(other->GetEmitter(0)), nullptr);
}

// An emitter's picture is checked as a texture's is before it is decoded: a
// header claiming more than 8192 a side, or a file of a kind pictures are
// not, is drawn as the dot. A good one reaches the device as RGBA bytes.
TEST_F(ParticleLibrary, PicturesAreCheckedAsTexturesAreAndReachTheDeviceAsRgba) {
    hoe_test::WritePng("fx/good.png", 2, 1, {0x80112233u, 0xFF445566u});
    // The IHDR's checksum made right again, so only the size lies.
    hoe_test::WritePng("fx/huge.png", 1, 1, {0xFF000000u});
    std::string huge = hoe_test::ReadFile("fx/huge.png");
    // A PNG has 8 signature bytes, then the chunk's length at 8 and its type at 12, so width is at
    // 16 and height at 20, high byte first. The explicit length 4 is needed because the string
    // starts with a zero byte.
    for (size_t at : {size_t(16), size_t(20)}) huge.replace(at, 4, std::string("\x00\x0F\x42\x40", 4));  // 1000000
    // The checksum covers the type and the 13 data bytes, 17 from offset 12, and is stored at 29,
    // also high byte first.
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17));
    for (int i = 0; i < 4; ++i) huge[size_t(29 + i)] = char(crc >> (24 - 8 * i));
    dir.Write("fx/huge.png", huge);
    const std::string gif("GIF89a\x01\0\x01\0\x80\0\0\xFF\xFF\xFF\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 35);
    dir.Write("fx/gif.png", gif);  // 1 x 1
    dir.Write("fx/three.xml",
              "<particles><emitter picture='good.png'/><emitter picture='huge.png'/>"
              "<emitter picture='gif.png'/></particles>");
    IPyroFile* file = library->LoadPyroFile("fx/three.xml");
    ASSERT_TRUE(file);
    files.push_back(file);
    PG50::pfDebugCaptureBegin();
    EXPECT_TRUE(file->CreateTextures());
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    ASSERT_EQ(device.bitmaps.size(), 3u);
    EXPECT_EQ(device.bitmaps[0].width, 2u);
    EXPECT_EQ(device.bitmaps[0].height, 1u);
    // The pixels were given as alpha, red, green, blue in one number; the device gets them as red,
    // green, blue, alpha bytes, so 0x80112233 arrives as 11 22 33 80.
    EXPECT_EQ(device.bitmaps[0].rgba, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xFF}));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(device.bitmaps[i].width, 32u) << i;  // the dot
        EXPECT_EQ(device.bitmaps[i].height, 32u) << i;
    }
    EXPECT_EQ(debug.find("good.png"), std::string::npos) << debug;
    EXPECT_NE(debug.find("picture fx/huge.png cannot be read, drawn as a dot"), std::string::npos) << debug;
    EXPECT_NE(debug.find("picture fx/gif.png cannot be read, drawn as a dot"), std::string::npos) << debug;
}

TEST_F(ParticleLibrary, EmissionFollowsBurstRateDurationLoopAndCap) {
    // Steps of 1/8 s, exact in floats.
    struct Case {
        // At rate 8 a step of 1/8 s emits one particle. A duration of 0.375 is three steps, so in
        // eight steps the looping burst of 3 fires in steps 1, 4 and 7, giving 9.
        const char* emitter;
        int steps;
        int live;
    } cases[] = {
        {"<emitter burst='7' rate='0' life='10'/>", 4, 7},
        {"<emitter rate='8' life='10'/>", 8, 8},
        // Emission stops after its duration...
        {"<emitter rate='8' duration='0.5' life='10'/>", 8, 4},
        // ... or starts over, with its burst, when it loops.
        {"<emitter burst='3' rate='0' duration='0.375' loop='true' life='10'/>", 8, 9},
        {"<emitter burst='100' rate='1000' max_particles='40' life='10'/>", 8, 40},
        // Lives end: those born in the last two steps remain.
        {"<emitter rate='8' life='0.25'/>", 8, 2},
        // Bounds hold what data asks for.
        {"<emitter burst='1e12' rate='0' life='10'/>", 1, 1000},
        {"<emitter burst='5' rate='-3' life='nan' max_particles='-4e9'/>", 1, 0},
        {"<emitter burst='5' rate='-3' life='nan'/>", 1, 5},
    };
    for (const Case& c : cases) {
        IPyroEmitterInstance* i = Instance(c.emitter);
        ASSERT_TRUE(i) << c.emitter;
        for (int s = 0; s < c.steps; ++s) Step(i, 0.125f);
        EXPECT_EQ(i->GetNumParticles(), c.live) << c.emitter;
    }
}

TEST_F(ParticleLibrary, EmitOffNeverEmitsAndLivesAreBounded) {
    IPyroEmitterInstance* i = Instance("<emitter burst='5' rate='100' life='1e9'/>");
    ASSERT_TRUE(i);
    // A full second with emission off must produce neither the burst nor the rate's particles.
    for (int s = 0; s < 10; ++s) Step(i, 0.1f, false);
    EXPECT_EQ(i->GetNumParticles(), 0);
    // The burst is still waiting, and a step of no length adds nothing from the rate, so exactly
    // the 5 of the burst appear.
    Step(i, 0.0f);
    EXPECT_EQ(i->GetNumParticles(), 5);
    // No life is longer than ten minutes.
    Step(i, 600.0f, false);
    EXPECT_EQ(i->GetNumParticles(), 0);

    // Stop drops everything and keeps the emitter quiet until Restart.
    Step(i, 0.1f);
    i->Stop();
    Step(i, 0.1f);
    EXPECT_EQ(i->GetNumParticles(), 0);
    // Restart arms the burst again, and the zero step shows it alone.
    i->Restart();
    Step(i, 0.0f);
    EXPECT_EQ(i->GetNumParticles(), 5);
}

TEST_F(ParticleLibrary, ParticlesMoveByDirectionSpeedGravityAndAir) {
    IPyroEmitterInstance* i =
        Instance("<emitter burst='1' rate='0' life='10' speed='10' direction='0' gravity_y='4' air='0.5'/>");
    ASSERT_TRUE(i);
    i->SetAirVector(8.0f, 0.0f, 1000.0f);
    // The burst is born here at (100, 50). The later steps pass position (0, 0), which must not
    // pull living particles along.
    Step(i, 0.0f, true, 100.0f, 50.0f);
    for (int s = 0; s < 10; ++s) Step(i, 0.1f);
    // One second: x = 100 + 10 t + (8 * 0.5) t^2 / 2, y = 50 + 4 t^2 / 2 (by
    // steps, a little more).
    i->Render();
    ASSERT_EQ(device.draws.size(), 1u);
    const std::vector<CVertex>& q = device.draws[0].quads;
    const float cx = (q[0].x + q[2].x) * 0.5f, cy = (q[0].y + q[2].y) * 0.5f;
    // Speed grows before the position moves, so ten steps of 0.1 s at acceleration 4 add 4 * 0.01
    // * (1 + ... + 10) = 2.2 instead of 2: 100 + 10 + 2.2.
    EXPECT_NEAR(cx, 112.2f, 0.01f);
    EXPECT_NEAR(cy, 52.2f, 0.01f);
}

TEST_F(ParticleLibrary, CallbacksPlaceAndTurnNewParticles) {
    IPyroEmitterInstance* i = Instance("<emitter burst='2' rate='0' life='10' speed='10' direction='90'/>");
    ASSERT_TRUE(i);
    i->SetPositionCallback([](float offset[2], void*) { offset[1] = 30.0f; }, nullptr);
    std::vector<CParticle> seen;
    i->SetEmissionCallback(
        [](CParticle* p, void* user) {
            // The copy is taken before the particle is changed, so it shows what the library set:
            // the emitter's position plus the callback's offset, 5 + 30 = 35 in y, and direction
            // 90 pointing along y.
            static_cast<std::vector<CParticle>*>(user)->push_back(*p);
            p->dirX = 1.0f;
            p->dirY = 0.0f;
            // Nonsense from a callback is not taken.
            if (static_cast<std::vector<CParticle>*>(user)->size() == 2) p->x = NAN;
        },
        &seen);
    Step(i, 0.0f, true, 5.0f, 5.0f);
    ASSERT_EQ(seen.size(), 2u);
    for (const CParticle& p : seen) {
        EXPECT_FLOAT_EQ(p.x, 5.0f);
        EXPECT_FLOAT_EQ(p.y, 35.0f);
        EXPECT_NEAR(p.dirY, 1.0f, 1e-6f);
    }
    Step(i, 1.0f);
    i->Render();
    ASSERT_EQ(device.draws.size(), 1u);
    for (int k = 0; k < 2; ++k) {
        const CVertex* q = &device.draws[0].quads[size_t(k) * 4];
        // Both particles go 10 along x from 5, as the callback turned them. The second also had
        // its x set to NaN, so that value was refused and the old x kept.
        EXPECT_NEAR((q[0].x + q[2].x) * 0.5f, 15.0f, 1e-3f);
        EXPECT_NEAR((q[0].y + q[2].y) * 0.5f, 35.0f, 1e-3f);
    }
}

TEST_F(ParticleLibrary, QuadsCarryTheirSizeColourBlendAndTexture) {
    dir.Write("fx.xml",
              "<particles><emitter blend='additive' burst='1' rate='0' life='1' speed='0'>"
              "<size at='0' value='10'/><size at='1' value='30'/>"
              "<color at='0' r='255' g='0' b='0' a='255'/><color at='1' r='0' g='0' b='255' a='0'/>"
              "</emitter></particles>");
    IPyroFile* file = library->LoadPyroFile("fx.xml");
    ASSERT_TRUE(file);
    files.push_back(file);
    // Textures must exist before Render for the draw to carry one; the fixture's Instance helper
    // doesn't make them.
    file->CreateTextures();
    std::unique_ptr<IPyroEmitterInstance> i(file->CreateEmitterInstance(file->GetEmitter(0)));
    i->SetColor(1.0f, 1.0f, 1.0f, 0.5f);
    Step(i.get(), 0.0f, true, 40.0f, 40.0f);
    Step(i.get(), 0.5f);
    i->Render();
    ASSERT_EQ(device.draws.size(), 1u);
    const cDevice::stDraw& draw = device.draws[0];
    EXPECT_EQ(draw.blend, 1);
    ASSERT_TRUE(draw.texture);
    // The library's dot for an emitter without a picture.
    EXPECT_EQ(static_cast<cTexture*>(draw.texture)->width, 32u);
    const std::vector<CVertex>& q = draw.quads;
    // Half way: 20 pixels wide, half red half blue, alpha 0.5 x 0.5.
    EXPECT_NEAR(q[1].x - q[0].x, 20.0f, 0.5f);
    EXPECT_NEAR(q[3].y - q[0].y, 20.0f, 0.5f);
    // Colours are packed with alpha in the top byte, then red, green and blue. Alpha is 255 * 0.5
    // * 0.5, about 64, while red and blue stay near 128: alpha is not multiplied into them.
    EXPECT_NEAR(int(q[0].color >> 24), 64, 2);
    EXPECT_NEAR(int((q[0].color >> 16) & 0xFF), 128, 3);
    EXPECT_NEAR(int(q[0].color & 0xFF), 128, 3);
    EXPECT_EQ(q[0].u, 0.0f);
    EXPECT_EQ(q[2].u, 1.0f);
    EXPECT_EQ(q[2].v, 1.0f);
}

TEST_F(ParticleLibrary, InstancesOutliveTheLibraryAndDrawNothing) {
    IPyroEmitterInstance* i = Instance("<emitter burst='3' rate='0' life='10'/>");
    ASSERT_TRUE(i);
    Step(i, 0.1f);
    for (IPyroFile* f : files) {
        f->DestroyTextures();
        delete f;
    }
    // The files are already deleted, so the list is emptied or TearDown would delete them a second
    // time.
    files.clear();
    library->Done();
    library.reset();
    Step(i, 0.1f);
    i->Render();
    EXPECT_TRUE(device.draws.empty());
    // The particles are kept even though nothing can be drawn any more.
    EXPECT_EQ(i->GetNumParticles(), 3);
    instances.clear();
}

}  // namespace
