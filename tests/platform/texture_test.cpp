// Textures without GL: loading, sharing, locking and the quad computation,
// with a recording device standing in for the GPU.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <zlib.h>

#include <boost/weak_ptr.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "gl/gl_context.h"
#include "gl/recording_device.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"
#include "pg50/texture_decode.h"
#include "support/cursor_writer.h"
#include "support/test_util.h"

using namespace PG50;

namespace {

// Writes an ARGB picture as a PNG file.
void WritePng(const std::string& path, int w, int h, std::vector<uint32_t> pixels) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

class TextureTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<gl::TRecordingDevice>(64, 48);
        m_device = device.get();
        TRenderer::CreateInstance(std::move(device));
        pfDebugSetQuiet(true);
    }
    void TearDown() override {
        TTexture::DropPrefetched();
        TTexture::ForgetIdlePictures();
        TRenderer::DestroyInstance();
        pfDebugSetQuiet(false);
    }
    gl::TRecordingDevice* m_device = nullptr;
};

TEST_F(TextureTest, LockWritesKeepUnwrittenTexelsAndReadBack) {
    TTextureRef t = TTexture::Create(5, 3, true, TTexture::kTypeEffect);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetState(), TAsset::kLoaded);
    uint32_t pitch = 0;
    uint32_t* p = t->Lock(&pitch, TTexture::kLockWrite);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pitch, 5u);  // 32-bit units
    EXPECT_EQ(t->Lock(&pitch, TTexture::kLockRead), nullptr);  // locked already
    p[1 * pitch + 2] = 0x80FF0000u;
    p[0] = 0xFF00FF00u;
    t->Unlock();

    // Mode 0 writes one texel; both earlier ones survive.
    p = t->Lock(&pitch, TTexture::kLockReadWrite);
    ASSERT_NE(p, nullptr);
    p[2 * pitch + 4] = 0xFF0000FFu;
    t->Unlock();

    const uint32_t* r = t->Lock(&pitch, TTexture::kLockRead);
    ASSERT_NE(r, nullptr);
    const TColor32 halfRed(r[1 * pitch + 2]);
    EXPECT_EQ(halfRed.a(), 0x80);
    EXPECT_EQ(halfRed.r(), 0xFF);
    EXPECT_EQ(halfRed.g(), 0);
    EXPECT_EQ(r[0], 0xFF00FF00u);
    EXPECT_EQ(r[2 * pitch + 4], 0xFF0000FFu);
    EXPECT_EQ(r[1], 0u);  // never written: still transparent black
    t->Unlock();
}

TEST_F(TextureTest, LockSeesFillsMadeOnTheDevice) {
    TTextureRef t = TTexture::Create(4, 4, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(t);
    // Not on the device yet: the fill goes to the CPU copy.
    TRenderer::GetInstance()->FillRect(TRect(0, 0, 2, 2), TColor(1, 0, 0, 1), t);
    // Becoming a target puts it on the device; this fill happens there.
    ASSERT_TRUE(TRenderer::GetInstance()->BeginRenderTarget(t));
    TRenderer::GetInstance()->FillRect(TRect(-5, 3, 99, 9), TColor(0, 0, 1, 0.5f));
    ASSERT_TRUE(TRenderer::GetInstance()->EndRenderTarget());
    ASSERT_EQ(m_device->fills.size(), 1u);
    EXPECT_EQ(m_device->fills[0].rect, TRect(0, 3, 4, 4));  // clipped to the target

    uint32_t pitch = 0;
    const uint32_t* r = t->Lock(&pitch, TTexture::kLockRead);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], 0xFFFF0000u);
    EXPECT_EQ(r[1 * pitch + 1], 0xFFFF0000u);
    EXPECT_EQ(r[2], 0u);
    EXPECT_EQ(r[3 * pitch + 0], 0x800000FFu);
    t->Unlock();
}

TEST_F(TextureTest, GetSharesByFileAndDynamicIsPrivate) {
    hoe_test::TempWorkDir dir;
    std::filesystem::create_directories("Art");
    WritePng("Art/Pic.png", 2, 2, {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFFFFFFFFu});

    TTextureRef a = TTexture::Get("art/PIC.png");
    TTextureRef b = TTexture::Get("Art\\Pic.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetState(), TAsset::kLoaded);
    EXPECT_TRUE(a->LoadNow());
    EXPECT_EQ(a->GetWidth(), 2u);
    EXPECT_EQ(a->GetHeight(), 2u);
    uint32_t pitch = 0;
    const uint32_t* r = a->Lock(&pitch, TTexture::kLockRead);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], 0xFFFF0000u);
    EXPECT_EQ(r[1], 0x8000FF00u);
    EXPECT_EQ(r[pitch + 1], 0xFFFFFFFFu);
    a->Unlock();

    TTextureRef d = TTexture::Get("Art/Pic.png?dynamic");
    ASSERT_TRUE(d);
    EXPECT_NE(d, a);
    EXPECT_NE(d, TTexture::Get("Art/Pic.png?dynamic"));
    uint32_t* w = d->Lock(&pitch, TTexture::kLockWrite);
    ASSERT_NE(w, nullptr);
    w[0] = 0;
    d->Unlock();
    r = a->Lock(&pitch, TTexture::kLockRead);
    EXPECT_EQ(r[0], 0xFFFF0000u);  // the shared one is untouched
    a->Unlock();

    a.reset();
    b.reset();
    TTextureRef again = TTexture::Get("Art/Pic.png");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->IsLoaded());
}

TEST_F(TextureTest, PicturesNoOneHoldsAreKeptWithinTheBudgetUnlessWritten) {
    hoe_test::TempWorkDir dir;
    TTexture::ForgetIdlePictures();  // none left by earlier tests
    // Two of these fit the budget, three do not.
    const uint32_t w = 2048;
    const uint32_t h = uint32_t(TTexture::kKeptIdleBytes / 2 / 4 / w);
    for (const char* name : {"a.png", "b.png", "c.png"}) WritePng(name, int(w), int(h), std::vector<uint32_t>(w * h, 0xFF102030u));
    WritePng("small.png", 2, 1, {0xFF00FF00u, 0xFF0000FFu});

    auto released = [](const char* name) { return boost::weak_ptr<TTexture>(TTexture::Get(name)); };
    // The budget is kept each time a picture is asked for.
    const auto a = released("a.png");
    const auto b = released("b.png");
    const auto c = released("c.png");
    EXPECT_FALSE(a.expired());
    released("small.png");
    EXPECT_TRUE(a.expired());  // the oldest idle picture goes
    ASSERT_FALSE(b.expired());
    EXPECT_EQ(TTexture::Get("b.png"), b.lock());  // not decoded again
    // Asking for b made it the newest: a new picture now pushes out c.
    const auto a2 = released("a.png");
    EXPECT_TRUE(c.expired());
    EXPECT_FALSE(b.expired());
    EXPECT_FALSE(a2.expired());

    // A picture written through Lock is no longer the file's: it goes with
    // its last user, and the file is read again.
    boost::weak_ptr<TTexture> written;
    {
        TTextureRef small = TTexture::Get("small.png");
        written = small;
        uint32_t pitch = 0;
        small->Lock(&pitch, TTexture::kLockWrite)[0] = 0xFFFFFFFFu;
        small->Unlock();
        EXPECT_EQ(TTexture::Get("small.png"), small);  // still shared while held
    }
    EXPECT_TRUE(written.expired());
    TTextureRef fresh = TTexture::Get("small.png");
    uint32_t pitch = 0;
    EXPECT_EQ(fresh->Lock(&pitch, TTexture::kLockRead)[0], 0xFF00FF00u);
    fresh->Unlock();

    // A kept picture whose file changed is read again; one still held is shared.
    fresh.reset();
    WritePng("small.png", 2, 1, {0xFF0000FFu, 0xFF0000FFu});
    TTextureRef changed = TTexture::Get("small.png");
    EXPECT_EQ(changed->Lock(&pitch, TTexture::kLockRead)[0], 0xFF0000FFu);
    changed->Unlock();
    WritePng("small.png", 2, 1, {0xFF00FF00u, 0xFF00FF00u});
    EXPECT_EQ(TTexture::Get("small.png"), changed);
    TTexture::ForgetIdlePictures();
    EXPECT_TRUE(b.expired());
}

// A kept picture asked for again is checked against its file by what the
// file system says of it once the file had settled when it was read; a file
// just written is read again to tell.
TEST_F(TextureTest, AFileIsToldUnchangedWithoutReadingItOnceItHadSettled) {
    hoe_test::TempWorkDir dir;
    WritePng("pic.png", 2, 1, {0xFF00FF00u, 0xFF0000FFu});
    detail::TFileIdentity before = detail::FileIdentity("pic.png");
    EXPECT_GT(before.size, 0);
    EXPECT_FALSE(before.settled);  // written just now
    EXPECT_FALSE(detail::UnchangedSince(before, "pic.png"));
    before.settled = true;  // as if taken some seconds after the writing
    EXPECT_TRUE(detail::UnchangedSince(before, "pic.png"));
    WritePng("pic.png", 3, 1, {0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu});
    EXPECT_FALSE(detail::UnchangedSince(before, "pic.png"));
    before = detail::FileIdentity("pic.png");
    before.settled = true;
    std::filesystem::remove("pic.png");
    EXPECT_FALSE(detail::UnchangedSince(before, "pic.png"));
    EXPECT_EQ(detail::FileIdentity("pic.png").size, -1);

    // The decoder takes the identity before the bytes.
    WritePng("pic.png", 2, 1, {0xFF00FF00u, 0xFF0000FFu});
    const detail::TDecodedPicture picture = detail::DecodePicture("pic.png", TTexture::kMaxSize, true);
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.identity.inode, detail::FileIdentity("pic.png").inode);
    EXPECT_EQ(picture.identity.size, detail::FileIdentity("pic.png").size);
}

// Kept pictures follow the player: one neither asked for nor held during the
// last kKeptSceneChanges scene changes goes, however small.
TEST_F(TextureTest, KeptPicturesGoAfterScenesWithoutThem) {
    hoe_test::TempWorkDir dir;
    for (const char* name : {"left.png", "again.png", "held.png"}) WritePng(name, 2, 1, {0xFF00FF00u, 0xFF0000FFu});
    const boost::weak_ptr<TTexture> left = TTexture::Get("left.png");
    const boost::weak_ptr<TTexture> again = TTexture::Get("again.png");
    TTextureRef held = TTexture::Get("held.png");
    const boost::weak_ptr<TTexture> heldWeak = held;
    for (uint32_t change = 1; change <= TTexture::kKeptSceneChanges; ++change) {
        TTexture::NoteSceneChange();
        ASSERT_FALSE(left.expired()) << change;
        if (change == TTexture::kKeptSceneChanges - 1) TTexture::Get("again.png");  // asked for again
    }
    // Held through those changes, then let go: it counts from its release.
    held.reset();
    TTexture::NoteSceneChange();
    EXPECT_TRUE(left.expired());
    EXPECT_FALSE(again.expired());
    EXPECT_FALSE(heldWeak.expired());
    for (uint32_t change = 1; change < TTexture::kKeptSceneChanges; ++change) TTexture::NoteSceneChange();
    EXPECT_TRUE(again.expired());
    EXPECT_FALSE(heldWeak.expired());
    TTexture::NoteSceneChange();
    EXPECT_TRUE(heldWeak.expired());
}

// A shared picture lets its CPU copy go once it is on the device; whatever
// later needs the pixels (a lock, a new device, no device at all) gets the
// same ones back, and once locked the copy stays.
TEST_F(TextureTest, ADrawnPictureLetsItsCopyGoAndGivesTheSamePixelsBack) {
    hoe_test::TempWorkDir dir;
    const std::vector<uint32_t> picture = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFFFFFFFFu, 0x40102030u, 0u};
    WritePng("pic.png", 3, 2, picture);
    WritePng("other.png", 3, 2, picture);
    auto locked = [](TTexture& t) {
        uint32_t pitch = 0;
        std::vector<uint32_t> pixels;
        if (const uint32_t* p = t.Lock(&pitch, TTexture::kLockRead)) {
            for (uint32_t y = 0; y < t.GetHeight(); ++y) pixels.insert(pixels.end(), p + y * pitch, p + y * pitch + 3);
            t.Unlock();
        }
        return pixels;
    };
    auto drawnPixels = [](gl::TRecordingDevice& device) {
        std::vector<uint32_t> pixels(6, 0xDEADBEEFu);
        if (device.draws.empty() || !device.DownloadTexture(device.draws.back().state.textureHandle, pixels.data(), 3, 2))
            pixels.clear();
        return pixels;
    };

    TTextureRef t = TTexture::Get("pic.png");
    TTextureRef dynamic = TTexture::Get("pic.png?dynamic");
    EXPECT_TRUE(t->HoldsPixels());
    t->Draw(TDrawParams());
    dynamic->Draw(TDrawParams());
    EXPECT_FALSE(t->HoldsPixels());
    EXPECT_TRUE(dynamic->HoldsPixels());  // written by its owner: its copy stays
    EXPECT_EQ(locked(*t), picture);       // read back from the device
    t->Draw(TDrawParams());
    EXPECT_TRUE(t->HoldsPixels());

    // A new device gets the pixels from the file.
    TTextureRef u = TTexture::Get("other.png");
    u->Draw(TDrawParams());
    ASSERT_FALSE(u->HoldsPixels());
    auto second = std::make_unique<gl::TRecordingDevice>(64, 48);
    gl::TRecordingDevice* device = second.get();
    TRenderer::CreateInstance(std::move(second));
    u->Draw(TDrawParams());
    EXPECT_EQ(drawnPixels(*device), picture);
    EXPECT_FALSE(u->HoldsPixels());
    t->Draw(TDrawParams());
    EXPECT_EQ(drawnPixels(*device), picture);

    // Without a device a lock decodes the file again; with the file gone
    // too the lock fails and nothing is drawn.
    TRenderer::DestroyInstance();
    EXPECT_EQ(locked(*u), picture);
    TRenderer::CreateInstance(std::make_unique<gl::TRecordingDevice>(64, 48));
    u.reset();
    TTexture::ForgetIdlePictures();  // a texture of the file afresh
    TTextureRef w = TTexture::Get("other.png");
    w->Draw(TDrawParams());
    ASSERT_FALSE(w->HoldsPixels());
    TRenderer::DestroyInstance();
    std::filesystem::remove("other.png");
    EXPECT_TRUE(locked(*w).empty());
    auto third = std::make_unique<gl::TRecordingDevice>(64, 48);
    device = third.get();
    TRenderer::CreateInstance(std::move(third));
    w->Draw(TDrawParams());
    EXPECT_TRUE(device->draws.empty());
    EXPECT_EQ(w->GetWidth(), 3u);
}

// A made texture takes its pixel memory only when something needs its
// pixels: one dropped unused never had any; a lock and a draw each see the
// fill it was made with.
TEST_F(TextureTest, AMadeTextureTakesItsPixelsWhenFirstNeeded) {
    TTexture::TakeReleasedBytes();
    TTexture::Create(640, 480, true, TTexture::kTypeRenderTarget).reset();
    EXPECT_EQ(TTexture::TakeReleasedBytes(), 0u);

    for (const bool alpha : {true, false}) {
        const uint32_t fill = alpha ? 0u : 0xFF000000u;
        TTextureRef locked = TTexture::Create(3, 2, alpha, TTexture::kTypeEffect);
        TTextureRef drawn = TTexture::Create(3, 2, alpha, TTexture::kTypeEffect);
        ASSERT_TRUE(locked && drawn);
        EXPECT_TRUE(locked->HoldsPixels()) << alpha;
        uint32_t pitch = 0;
        const uint32_t* p = locked->Lock(&pitch, TTexture::kLockRead);
        ASSERT_NE(p, nullptr);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(p[y * pitch + x], fill) << alpha << " " << x << "," << y;
        locked->Unlock();

        m_device->draws.clear();
        drawn->Draw(TDrawParams());
        ASSERT_FALSE(m_device->draws.empty());
        std::vector<uint32_t> onDevice(6, 0xDEADBEEFu);
        ASSERT_TRUE(m_device->DownloadTexture(m_device->draws.back().state.textureHandle, onDevice.data(), 3, 2));
        EXPECT_EQ(onDevice, std::vector<uint32_t>(6, fill)) << alpha;
    }
}

// A render target filled whole before anything else was written is made and
// filled on the device, its blank pixels never copied in memory.
TEST_F(TextureTest, ARenderTargetFilledWholeFirstIsFilledOnTheDevice) {
    TTextureRef target = TTexture::Create(4, 2, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(target);
    m_device->Clear();
    TRenderer::GetInstance()->FillRect(TRect(-1, 0, 9, 2), TColor(1, 0, 0, 1), target);
    ASSERT_EQ(m_device->fills.size(), 1u);
    std::vector<uint32_t> onDevice(8, 0xDEADBEEFu);
    ASSERT_TRUE(m_device->DownloadTexture(m_device->fills[0].target, onDevice.data(), 4, 2));
    EXPECT_EQ(onDevice, std::vector<uint32_t>(8, 0xFFFF0000u));
    uint32_t pitch = 0;
    const uint32_t* p = target->Lock(&pitch, TTexture::kLockRead);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[pitch + 3], 0xFFFF0000u);
    target->Unlock();
    TTexture::TakeReleasedBytes();
    target.reset();
    // The device's copy and the one the lock read back: no blank copy was made before.
    EXPECT_EQ(TTexture::TakeReleasedBytes(), 2u * 4 * 2 * 4);
}

// Drawing into a texture on the device makes its CPU copy stale: it goes,
// unless locks read each drawing back, and a lock reads the drawing back.
TEST_F(TextureTest, ATextureDrawnIntoLetsItsStaleCopyGo) {
    TRenderer* r = TRenderer::GetInstance();
    TTextureRef t = TTexture::Create(4, 4, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(t);
    auto fill = [&](TColor color) {
        ASSERT_TRUE(r->BeginRenderTarget(t));
        r->FillRect(TRect(0, 0, 4, 4), color);
        ASSERT_TRUE(r->EndRenderTarget());
    };
    auto texel = [&t]() {
        uint32_t pitch = 0;
        const uint32_t* p = t->Lock(&pitch, TTexture::kLockRead);
        const uint32_t v = p ? p[pitch + 1] : 0xDEADBEEFu;
        if (p) t->Unlock();
        return v;
    };
    TTexture::TakeReleasedBytes();

    fill(TColor(1, 0, 0, 1));
    EXPECT_FALSE(t->HoldsPixels());
    EXPECT_EQ(TTexture::TakeReleasedBytes(), 4u * 4u * 4u);
    EXPECT_EQ(texel(), 0xFFFF0000u);
    fill(TColor(0, 0, 1, 1));
    EXPECT_TRUE(t->HoldsPixels());  // read after the last drawing: kept for the next read
    EXPECT_EQ(texel(), 0xFF0000FFu);
    fill(TColor(0, 1, 0, 1));
    fill(TColor(0, 1, 0, 1));
    EXPECT_FALSE(t->HoldsPixels());
    EXPECT_EQ(texel(), 0xFF00FF00u);

    // A device that is gone takes what was drawn with it.
    fill(TColor(1, 1, 1, 1));
    fill(TColor(1, 1, 1, 1));
    TRenderer::DestroyInstance();
    EXPECT_EQ(texel(), 0u);
}

// A render target shown before anything is drawn into it (a surface in the
// frame its location loads) shows its blank, made on the device: no copy of
// its pixels is made to upload and then let go at its first drawing.
TEST_F(TextureTest, ARenderTargetShownBeforeItsFirstDrawingGetsNoCopyOfItsBlank) {
    TRenderer* r = TRenderer::GetInstance();
    TTextureRef t = TTexture::Create(256, 256, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(t);
    TTexture::TakeReleasedBytes();
    ASSERT_TRUE(r->BeginDraw());
    r->Begin2d();
    t->Draw(TDrawParams());
    r->End2d();
    r->EndDraw(false);
    EXPECT_FALSE(t->HoldsPixels());

    ASSERT_TRUE(r->BeginRenderTarget(t));
    r->FillRect(TRect(0, 0, 256, 256), TColor(1, 0, 0, 1));
    ASSERT_TRUE(r->EndRenderTarget());
    EXPECT_EQ(TTexture::TakeReleasedBytes(), 0u);
    uint32_t pitch = 0;
    const uint32_t* p = t->Lock(&pitch, TTexture::kLockRead);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[pitch * 100 + 100], 0xFFFF0000u);
    t->Unlock();

    // Its blank, as drawn: transparent.
    TTextureRef blank = TTexture::Create(8, 8, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(r->BeginDraw());
    r->Begin2d();
    blank->Draw(TDrawParams());
    r->End2d();
    r->EndDraw(false);
    p = blank->Lock(&pitch, TTexture::kLockRead);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[pitch * 4 + 4], 0u);
    blank->Unlock();
}

// Freed texture memory is handed back once a lot went and a frame lets
// nothing more go (the driver frees deleted storage a frame or two later).
TEST(HeapReturnTest, ReturnsAfterALotWentAndAQuietFrame) {
    constexpr size_t kLot = gl::THeapReturn::kWorthReturning;
    const struct {
        size_t released;
        bool returned;
    } frames[] = {{0, false},        {kLot / 2, false}, {0, false}, {kLot / 2, false}, {1, false},
                  {0, true},         {0, false},        {kLot, false}, {kLot, false}, {0, true}, {0, false}};
    gl::THeapReturn heap;
    for (size_t i = 0; i < std::size(frames); ++i)
        EXPECT_EQ(heap.AfterFrame(frames[i].released), frames[i].returned) << "frame " << i;
}

// Other memory let go counts too: the heap in use, looked at every few
// frames, fell a lot from its height since the last return.
TEST(HeapReturnTest, ReturnsAfterTheHeapFellALot) {
    constexpr size_t kLot = gl::THeapReturn::kWorthReturning;
    constexpr uint32_t kLook = gl::THeapReturn::kFramesBetweenLooks;
    static size_t inUse = 0;
    gl::THeapReturn heap([] { return inUse; });
    uint32_t frame = 0;
    // Runs frames up to the next look, the last one letting `released` go;
    // whether one of them returned.
    auto run = [&](size_t bytes, size_t released = 0) {
        inUse = bytes;
        bool returned = false;
        do returned |= heap.AfterFrame(++frame % kLook == 0 ? released : 0);
        while (frame % kLook != 0);
        return returned;
    };
    while (frame < gl::THeapReturn::kFramesBetweenDrops) ASSERT_FALSE(run(60 * kLot)) << frame;
    EXPECT_FALSE(run(59 * kLot + 1));   // fell by less than a lot
    EXPECT_FALSE(run(59 * kLot, 1));    // a lot, but textures still going
    EXPECT_TRUE(run(59 * kLot));
    // The height starts again after a return: a rise and fall soon after
    // waits for the spacing, then goes.
    const uint32_t returnedAt = frame;
    EXPECT_FALSE(run(62 * kLot));
    while (frame + kLook - returnedAt < gl::THeapReturn::kFramesBetweenDrops) ASSERT_FALSE(run(58 * kLot)) << frame;
    EXPECT_TRUE(run(58 * kLot));
    // Textures that went are handed back on the next quiet frame.
    EXPECT_FALSE(run(70 * kLot, kLot));
    EXPECT_TRUE(run(70 * kLot));
}

// Waiting for scene changes, a return that falls due is made at the next
// one, once; scene changes with nothing due return nothing.
TEST(HeapReturnTest, WaitingReturnsOnlyAtTheNextSceneChange) {
    constexpr size_t kLot = gl::THeapReturn::kWorthReturning;
    gl::THeapReturn heap;
    heap.WaitForSceneChanges();
    EXPECT_FALSE(heap.AtSceneChange());
    EXPECT_FALSE(heap.AfterFrame(kLot));
    EXPECT_FALSE(heap.AfterFrame(0));  // due, not made
    EXPECT_FALSE(heap.AfterFrame(0));
    EXPECT_TRUE(heap.AtSceneChange());
    EXPECT_FALSE(heap.AtSceneChange());
    EXPECT_FALSE(heap.AfterFrame(0));
    EXPECT_FALSE(heap.AtSceneChange());
}

TEST_F(TextureTest, NamesWithoutExtensionTryPngThenJpeg) {
    hoe_test::TempWorkDir dir;
    std::filesystem::create_directories("rig");
    std::filesystem::create_directories("rig.d");
    WritePng("rig.d/leg.png", 6, 1, std::vector<uint32_t>(6, 0xFF00FF00u));
    WritePng("rig/arm.png", 2, 1, {0xFFFF0000u, 0xFFFF0000u});
    std::vector<uint32_t> grey(12, 0xFF808080u);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(grey.data(), 3, 4, 32, 12, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(IMG_SaveJPG(s, "rig/arm.jpg", 90), 0);
    ASSERT_EQ(IMG_SaveJPG(s, "rig/leg.jpg", 90), 0);
    SDL_FreeSurface(s);
    WritePng("rig/hat", 5, 1, std::vector<uint32_t>(5, 0xFF0000FFu));

    struct Case {
        const char* name;
        uint32_t width;  // 0: failed
    } cases[] = {{"rig/arm", 2}, {"RIG\\Arm", 2}, {"rig/leg", 3}, {"rig/hat", 5},
                 {"rig/leg.png", 0}, {"rig/none", 0}, {"rig.d/leg", 6}};
    for (const Case& c : cases) {
        TTexture::ForgetIdlePictures();  // each name loads afresh
        TTextureRef t = TTexture::Get(c.name);
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t->GetState(), c.width ? TAsset::kLoaded : TAsset::kFailed) << c.name;
        EXPECT_EQ(t->GetWidth(), c.width) << c.name;
        EXPECT_EQ(t->GetName(), c.name);
    }
}

TEST_F(TextureTest, MissingOrBrokenImagesReportFailureAndDrawNothing) {
    hoe_test::TempWorkDir dir;
    dir.Write("broken.png", "this is not a picture");
    for (const char* name : {"absent.png", "broken.png", ""}) {
        SCOPED_TRACE(name);
        TTextureRef t = TTexture::Get(name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetState(), TAsset::kFailed);
        EXPECT_FALSE(t->LoadNow());
        EXPECT_EQ(t->GetWidth(), 0u);
        uint32_t pitch = 7;
        EXPECT_EQ(t->Lock(&pitch, TTexture::kLockRead), nullptr);
        t->Draw(TDrawParams());
        TRenderer::GetInstance()->GetDefault2dEffect()->SetTexture(t);
        TTransformedLitVert v[3] = {};
        TRenderer::GetInstance()->DrawVertices(TRenderer::kTriangleList, TVertexSet(v, 3));
        TRenderer::GetInstance()->GetDefault2dEffect()->SetTexture(TTextureRef());
    }
    EXPECT_TRUE(m_device->draws.empty());
    EXPECT_FALSE(TTexture::Create(0, 4, true, 0));
    EXPECT_FALSE(TTexture::Create(4, TTexture::kMaxSize + 1, true, 0));
}

// The picture report names each file decoded, once per decode: a shared
// picture asked for again is not decoded again, a private copy is, and a
// file that does not load is not named. Without the switch nothing is said.
TEST_F(TextureTest, PictureReportNamesEachDecodedFile) {
    hoe_test::TempWorkDir dir;
    WritePng("pic.png", 2, 2, {1, 2, 3, 4});
    dir.Write("broken.png", "this is not a picture");
    auto decode = [] {
        pfDebugCaptureBegin();
        TTextureRef shared = TTexture::Get("pic.png");
        TTextureRef again = TTexture::Get("pic.png");
        TTextureRef copy = TTexture::Get("pic.png?dynamic");
        TTexture::Get("broken.png");
        TTexture::Get("absent.png");
        std::string text = pfDebugCaptureText();
        pfDebugCaptureEnd();
        TTexture::ForgetIdlePictures();
        return text;
    };
    EXPECT_EQ(decode().find("Picture "), std::string::npos);
    hoe_test::ScopedEnv report("PG50_PICTURE_REPORT", "1");
    const std::string text = decode();
    size_t lines = 0;
    for (size_t at = text.find("Picture pic.png\n"); at != std::string::npos; at = text.find("Picture pic.png\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << text;
    EXPECT_EQ(text.find("Picture broken.png"), std::string::npos) << text;
    EXPECT_EQ(text.find("Picture absent.png"), std::string::npos) << text;
}

// A picture file whose header claims a size no texture may have (a damaged
// or hostile file) is refused by the header alone, before the decoder would
// allocate for it; one at the limit still loads.
TEST_F(TextureTest, APictureWhoseHeaderClaimsMoreThanTheLimitIsRefusedUndecoded) {
    hoe_test::TempWorkDir dir;
    auto save = [](const char* path, int w, int h, int (*write)(SDL_Surface*, const char*)) {
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF336699u);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        EXPECT_EQ(write(s, path), 0) << path;
        SDL_FreeSurface(s);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto png = [](SDL_Surface* s, const char* path) { return IMG_SavePNG(s, path); };
    auto jpg = [](SDL_Surface* s, const char* path) { return IMG_SaveJPG(s, path, 90); };
    auto bmp = [](SDL_Surface* s, const char* path) { return SDL_SaveBMP(s, path); };
    auto put = [](std::string& bytes, size_t at, uint32_t value, int n, bool big) {
        for (int i = 0; i < n; ++i) bytes[at + size_t(i)] = char(value >> (8 * (big ? n - 1 - i : i)));
    };
    // The header's fields rewritten, its checksum made right again, so only the size lies.
    auto pngClaiming = [&](uint32_t w, uint32_t h) {
        std::string bytes = save("claim.png", 4, 4, png);
        put(bytes, 16, w, 4, true);
        put(bytes, 20, h, 4, true);
        put(bytes, 29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)), 4, true);
        return bytes;
    };
    auto jpgClaiming = [&](uint32_t h) {
        std::string bytes = save("claim.jpg", 8, 8, jpg);
        const size_t frame = bytes.find("\xFF\xC0");
        put(bytes, frame + 5, h, 2, true);
        return bytes;
    };
    auto bmpClaiming = [&](int32_t h) {
        std::string bytes = save("claim.bmp", 4, 4, bmp);
        put(bytes, 22, uint32_t(h), 4, false);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* said;  // null: it loads
    };
    const Case cases[] = {
        {"tall.png", pngClaiming(4, 1000000), "claims 4 x 1000000 pixels"},
        {"wide.png", pngClaiming(4000000000u, 4), "claims 4000000000 x 4 pixels"},
        {"tall.jpg", jpgClaiming(60000), "claims 8 x 60000 pixels"},
        {"tall.bmp", bmpClaiming(-1000000), "claims 4 x 1000000 pixels"},
        {"limit.png", save("limit.png", int(TTexture::kMaxSize), 1, png), nullptr},
    };
    for (const Case& c : cases) {
        dir.Write(c.name, c.bytes);
        pfDebugCaptureBegin();
        TTextureRef t = TTexture::Get(c.name);
        const std::string debug = pfDebugCaptureText();
        pfDebugCaptureEnd();
        if (!c.said) {
            EXPECT_EQ(t->GetState(), TAsset::kLoaded) << c.name;
            EXPECT_EQ(t->GetWidth(), TTexture::kMaxSize) << c.name;
            EXPECT_EQ(debug, "") << c.name;
            continue;
        }
        EXPECT_EQ(t->GetState(), TAsset::kFailed) << c.name;
        EXPECT_EQ(t->GetWidth(), 0u) << c.name;
        EXPECT_EQ(debug, std::string("TTexture: \"") + c.name + "\" " + c.said + ", more than 8192 a side; not loaded\n")
            << c.name;
    }
}

// Pictures are PNG, JPEG or BMP files, each decoded as the kind its header
// is, whatever the file is called. A file of another kind (which the image
// library would size by a header no one checked) or one whose size cannot be
// read is refused undecoded, in memory or streamed from a file too large to
// read whole; one whose header names a kind its content is not fails.
TEST_F(TextureTest, PicturesDecodeOnlyAsThePngJpegOrBmpTheirHeaderNames) {
    hoe_test::TempWorkDir dir;
    auto save = [](const char* path, int (*write)(SDL_Surface*, const char*)) {
        std::vector<uint32_t> pixels(8 * 8, 0xFF336699u);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 8, 8, 32, 8 * 4, SDL_PIXELFORMAT_ARGB8888);
        EXPECT_EQ(write(s, path), 0) << path;
        SDL_FreeSurface(s);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string jpeg =
        save("photo.jpg", [](SDL_Surface* s, const char* path) { return IMG_SaveJPG(s, path, 90); });
    const std::string bmp = save("plain.bmp", [](SDL_Surface* s, const char* path) { return SDL_SaveBMP(s, path); });
    std::string commented = jpeg;
    for (int i = 0; i < 4096; ++i) commented.insert(2, "\xFF\xFE\x00\x02", 4);  // empty comments before the frame
    const std::string gif("GIF89a\x01\0\x01\0\x80\0\0\xFF\xFF\xFF\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 35);
    const std::string tga = std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x01\0\x18\0", 18) + std::string(6, '\x7F');
    // A JPEG header the size is read from, then a picture of another kind
    // with no NUL before it, which the image library would find by itself.
    const std::string svg =
        "\xFF\xD8\xFF\xC0\x01\x11\x08\x01\x10\x01\x10"
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>";
    const std::string notKnown = "\" has no PNG, JPEG or BMP header giving its size; not loaded\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool streamed;   // grown past what is read whole, the rest a hole
        uint32_t width;  // 0: failed
        std::string said;
    } cases[] = {
        {"photo.png", jpeg, false, 8, ""},
        {"plain.png", bmp, false, 8, ""},
        {"gif.png", gif, false, 0, "TTexture: \"gif.png" + notKnown},
        {"icon.png", hoe_test::MakeCursorFile({hoe_test::SolidPicture(2, 2, 0xFF336699u)}, 1), false, 0,
         "TTexture: \"icon.png" + notKnown},
        {"tiny.tga", tga, false, 0, "TTexture: \"tiny.tga" + notKnown},
        {"commented.jpg", commented, false, 0, "TTexture: \"commented.jpg" + notKnown},
        {"svg.png", svg, false, 0, "TTexture: cannot load \"svg.png\"\n"},
        {"big.gif", gif, true, 0, "TTexture: \"big.gif" + notKnown},
        {"big.png?dynamic", save("big.png", [](SDL_Surface* s, const char* path) { return IMG_SavePNG(s, path); }),
         true, 8, ""},
    };
    for (const Case& c : cases) {
        const std::string file = std::string(c.name).substr(0, std::string(c.name).find('?'));
        dir.Write(file, c.bytes);
        if (c.streamed) std::filesystem::resize_file(file, 257u << 20);
        pfDebugCaptureBegin();
        TTextureRef t = TTexture::Get(c.name);
        const std::string debug = pfDebugCaptureText();
        pfDebugCaptureEnd();
        EXPECT_EQ(t->GetState(), c.width ? TAsset::kLoaded : TAsset::kFailed) << c.name;
        EXPECT_EQ(t->GetWidth(), c.width) << c.name;
        EXPECT_EQ(debug, c.said) << c.name;
    }
}

// Pictures decoded ahead on a worker load exactly as those decoded when
// asked for: the same pixels (alpha and opaque files, each through its own
// conversion), and for files that cannot load the same failure and the same
// debug line. What the run asked for is no longer held once taken.
TEST_F(TextureTest, PrefetchedPicturesLoadLikeThoseDecodedWhenAskedFor) {
    hoe_test::TempWorkDir dir;
    // Large enough for pixel memory of its own; every alpha level.
    std::vector<uint32_t> pattern(300 * 300);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint32_t(i * 2654435761u) ^ uint32_t(i << 24);
    WritePng("alpha.png", 300, 300, pattern);
    SDL_Surface* photo = SDL_CreateRGBSurfaceWithFormatFrom(pattern.data(), 40, 30, 32, 40 * 4, SDL_PIXELFORMAT_RGB888);
    ASSERT_EQ(IMG_SaveJPG(photo, "photo.jpg", 90), 0);
    SDL_FreeSurface(photo);
    dir.Write("broken.png", "this is not a picture");
    // A header claiming a million rows: refused before decoding.
    dir.Write("tall.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x04\0\x0F\x42\x40\x08\x06\0\0\0", 29));

    struct Result {
        int state = 0;
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> pixels;
        std::string debug;
        bool operator==(const Result&) const = default;
    };
    const std::vector<std::string> names = {"alpha.png", "photo", "broken.png", "absent.png", "tall.png"};
    auto load = [](const std::string& name) {
        Result r;
        pfDebugCaptureBegin();
        TTextureRef t = TTexture::Get(name);
        r.debug = pfDebugCaptureText();
        pfDebugCaptureEnd();
        r.state = t->GetState();
        r.width = t->GetWidth();
        r.height = t->GetHeight();
        uint32_t pitch = 0;
        if (const uint32_t* p = t->Lock(&pitch, TTexture::kLockRead)) {
            r.pixels.assign(p, p + size_t(pitch) * r.height);
            t->Unlock();
        }
        return r;
    };
    std::vector<Result> plain;
    for (const std::string& name : names) plain.push_back(load(name));
    TTexture::ForgetIdlePictures();

    TTexture::Prefetch(names);
    EXPECT_EQ(TTexture::GetPrefetchedCount(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(load(names[i]), plain[i]) << names[i];
        EXPECT_EQ(TTexture::GetPrefetchedCount(), names.size() - i - 1) << "taken: " << names[i];
    }

    EXPECT_EQ(plain[0].state, TAsset::kLoaded);
    EXPECT_EQ(plain[1].state, TAsset::kLoaded);
    EXPECT_EQ(plain[1].width, 40u);
    EXPECT_NE(plain[3].debug.find("cannot load \"absent.png\""), std::string::npos) << plain[3].debug;
    EXPECT_NE(plain[4].debug.find("claims 4 x 1000000 pixels"), std::string::npos) << plain[4].debug;
    // The file's pixels as the image library converts them.
    SDL_Surface* loaded = IMG_Load("alpha.png");
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(argb, nullptr);
    const auto* reference = static_cast<const uint32_t*>(argb->pixels);
    EXPECT_EQ(plain[0].pixels, std::vector<uint32_t>(reference, reference + 300 * 300));
    EXPECT_EQ(plain[0].pixels, pattern);
    SDL_FreeSurface(argb);
}

// Every kind of PNG gives the pixels the image library gives for it, the
// 8-bit RGB and RGBA files the decoder writes straight into place as well as
// a kind it leaves to the library (a palette).
// A picture whose pixels find no memory (one at the size limit on a machine
// short of it) is not loaded and says so, whether asked for on the game's
// thread or decoded ahead on the worker, through the PNG path or the image
// library's; the process goes on, and the next picture that fits loads.
TEST_F(TextureTest, APictureWhosePixelsFindNoMemoryIsNotLoadedAndSaysSo) {
    hoe_test::TempWorkDir dir;
    // 512 x 512: a megabyte of pixels, pages of their own.
    std::vector<uint32_t> pixels(512 * 512, 0xFF336699u);
    WritePng("big.png", 512, 512, pixels);
    SDL_Surface* photo = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 512, 512, 32, 512 * 4,
                                                            SDL_PIXELFORMAT_RGB888);
    ASSERT_EQ(IMG_SaveJPG(photo, "big.jpg", 90), 0);
    SDL_FreeSurface(photo);
    WritePng("small.png", 2, 2, {1, 2, 3, 4});

    for (const bool ahead : {false, true}) {
        for (const char* name : {"big.png", "big.jpg"}) {
            SCOPED_TRACE(std::string(name) + (ahead ? ", decoded ahead" : ", asked for"));
            detail::SetPixelPagesLimit(512 * 1024);
            pfDebugCaptureBegin();
            if (ahead) {
                TTexture::Prefetch({name});
                detail::WaitForPictureWorker();
            }
            TTextureRef t = TTexture::Get(name);
            const std::string text = pfDebugCaptureText();
            pfDebugCaptureEnd();
            detail::SetPixelPagesLimit(0);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->GetState(), TAsset::kFailed);
            EXPECT_EQ(t->GetWidth(), 0u);
            EXPECT_NE(text.find("(512 x 512 pixels) does not fit in the memory left; not loaded"), std::string::npos)
                << text;
            TTextureRef small = TTexture::Get("small.png");
            EXPECT_EQ(small->GetWidth(), 2u);
            TTexture::ForgetIdlePictures();
        }
    }
}

TEST_F(TextureTest, PngKindsDecodeToTheImageLibrarysPixels) {
    hoe_test::TempWorkDir dir;
    std::vector<uint32_t> pattern(37 * 23);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint32_t(i * 2654435761u) ^ uint32_t(i << 24);
    auto save = [&](const char* name, uint32_t format) {
        SDL_Surface* argb =
            SDL_CreateRGBSurfaceWithFormatFrom(pattern.data(), 37, 23, 32, 37 * 4, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(argb, nullptr);
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(argb, format, 0);
        ASSERT_NE(converted, nullptr);
        ASSERT_EQ(IMG_SavePNG(converted, name), 0);
        SDL_FreeSurface(converted);
        SDL_FreeSurface(argb);
    };
    save("rgba.png", SDL_PIXELFORMAT_ABGR8888);
    save("rgb.png", SDL_PIXELFORMAT_RGB24);
    save("palette.png", SDL_PIXELFORMAT_INDEX8);
    for (const char* name : {"rgba.png", "rgb.png", "palette.png"}) {
        SCOPED_TRACE(name);
        SDL_Surface* loaded = IMG_Load(name);
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* reference = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(reference, nullptr);
        const auto* want = static_cast<const uint32_t*>(reference->pixels);
        TTextureRef t = TTexture::Get(name);
        ASSERT_EQ(t->GetState(), TAsset::kLoaded);
        ASSERT_EQ(t->GetWidth(), 37u);
        ASSERT_EQ(t->GetHeight(), 23u);
        uint32_t pitch = 0;
        const uint32_t* got = t->Lock(&pitch, TTexture::kLockRead);
        ASSERT_NE(got, nullptr);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(got[size_t(y) * pitch + size_t(x)], want[size_t(y) * 37 + size_t(x)]) << x << "," << y;
        t->Unlock();
        SDL_FreeSurface(reference);
    }
}

// Only pictures that need decoding are prefetched: not one loaded already
// (held or kept), not one in the player's folder, each file once. Dropping
// lets go of all of them, and a later Get decodes as usual.
TEST_F(TextureTest, PrefetchLeavesLoadedPicturesAloneAndDropLetsGoOfTheRest) {
    hoe_test::TempWorkDir dir;
    for (const char* name : {"a.png", "held.png", "kept.png", "m.png", "new.png", "other.png", "z.png"})
        WritePng(name, 2, 2, {1, 2, 3, 4});
    std::vector<TTextureRef> held;
    for (const char* name : {"z.png", "held.png", "a.png", "m.png"}) held.push_back(TTexture::Get(name));
    TTexture::Get("kept.png");  // let go at once: kept
    TTexture::Prefetch({"m.png", "held.png", "kept.png", "NEW.png", "z.png", "new.png", "user:new.png", "a.png",
                        "other.png?dynamic"});
    EXPECT_EQ(TTexture::GetPrefetchedCount(), 2u) << "new.png once, and other.png";
    TTexture::DropPrefetched();
    EXPECT_EQ(TTexture::GetPrefetchedCount(), 0u);
    TTextureRef fresh = TTexture::Get("new.png");
    EXPECT_EQ(fresh->GetState(), TAsset::kLoaded);
    EXPECT_EQ(fresh->GetWidth(), 2u);
}

// A move prefetches tens of pictures in the frame of a click: the names of
// the game's data are looked up on the worker, not on the caller's thread.
// An absolute name is still looked up here. What loads is the same.
TEST_F(TextureTest, PrefetchLooksTheNamesOfTheGameDataUpOnTheWorker) {
    hoe_test::TempWorkDir dir;
    for (const char* name : {"a.png", "b.png"}) WritePng(name, 2, 2, {1, 2, 3, 4});
    const uint64_t before = TFile::GetLookupsOnThisThread();
    TTexture::Prefetch({"a.png", "b"});
    EXPECT_EQ(TFile::GetLookupsOnThisThread(), before);
    EXPECT_EQ(TTexture::GetPrefetchedCount(), 2u);
    EXPECT_EQ(TTexture::Get("b")->GetWidth(), 2u);
    EXPECT_EQ(TTexture::GetPrefetchedCount(), 1u) << "b.png taken";

    const uint64_t here = TFile::GetLookupsOnThisThread();
    TTexture::Prefetch({dir.Path() + "/a.png"});
    EXPECT_GT(TFile::GetLookupsOnThisThread(), here);
}

// Warmed pictures (what a screen may show later) wait for their Get apart
// from the prefetched ones: dropping the prefetched leaves them, a prefetch
// of one makes it an ordinary prefetched picture, the next set replaces
// them but for the files in both, and forgetting the idle pictures lets them
// go. "?dynamic" pictures, which may change, are never warmed.
TEST_F(TextureTest, WarmedPicturesWaitForTheirGetUntilReplaced) {
    hoe_test::TempWorkDir dir;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) WritePng(name, 3, 2, {1, 2, 3, 4, 5, 6});
    TTexture::Warm({"a.png", "b.png", "c.png", "d.png?dynamic", "user:e.png"});
    EXPECT_EQ(TTexture::GetWarmedCount(), 3u);
    EXPECT_EQ(TTexture::GetPrefetchedCount(), 0u);
    TTexture::DropPrefetched();
    EXPECT_EQ(TTexture::GetWarmedCount(), 3u);

    TTexture::Prefetch({"a.png"});
    EXPECT_EQ(TTexture::GetPrefetchedCount(), 1u);
    EXPECT_EQ(TTexture::GetWarmedCount(), 2u);
    TTextureRef b = TTexture::Get("b.png");
    EXPECT_EQ(b->GetState(), TAsset::kLoaded);
    EXPECT_EQ(b->GetWidth(), 3u);
    EXPECT_EQ(TTexture::GetWarmedCount(), 1u) << "c.png";

    TTexture::Warm({"c.png", "e.png", "b.png"});
    EXPECT_EQ(TTexture::GetWarmedCount(), 2u) << "c.png kept, e.png added, b.png loaded already";
    EXPECT_EQ(TTexture::GetPrefetchedCount(), 1u) << "a.png is not the warmed set's";
    TTexture::ForgetIdlePictures();
    EXPECT_EQ(TTexture::GetWarmedCount(), 0u);
    EXPECT_EQ(TTexture::GetPrefetchedCount(), 1u);
}

// Warming stops once the pixels it keeps reach its limit: the pictures after
// that are not decoded ahead (a Get decodes them as usual), so a screen with
// many hidden pictures cannot fill the memory with them.
TEST_F(TextureTest, WarmingStopsAtItsLimit) {
    hoe_test::TempWorkDir dir;
    for (const char* name : {"first.png", "second.png", "third.png"}) WritePng(name, 4, 4, std::vector<uint32_t>(16, 7));
    const std::string cwd = std::filesystem::current_path().string();
    std::vector<std::string> paths;
    for (const char* name : {"first.png", "second.png", "third.png"}) paths.push_back(cwd + "/" + name);
    detail::WarmPictures(paths, TTexture::kMaxSize, 4 * 4 * 4 + 1);
    detail::WaitForPictureWorker();
    EXPECT_EQ(detail::WarmPictureCount(), 2u) << "the first two reach the limit; the third is left";
    detail::TDecodedPicture picture;
    EXPECT_TRUE(detail::TakeQueuedPicture(paths[1], picture));
    EXPECT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, 4u);
    EXPECT_FALSE(detail::TakeQueuedPicture(paths[2], picture));
    EXPECT_EQ(TTexture::Get("third.png")->GetWidth(), 4u);
}

TEST_F(TextureTest, QuadFollowsSourceRectPointAndMatrix) {
    TTextureRef t = TTexture::Create(64, 32, true, 0);
    ASSERT_TRUE(t);
    TVec2 c[4], uv0, uv1;

    TDrawParams whole;
    whole.sourceRect = TRect(8, 8, 9, 9);  // ignored without the flag
    ASSERT_TRUE(t->GetQuad(whole, c, uv0, uv1));
    EXPECT_EQ(c[0], TVec2(0, 0));
    EXPECT_EQ(c[2], TVec2(64, 32));
    EXPECT_EQ(uv0, TVec2(0, 0));
    EXPECT_EQ(uv1, TVec2(1, 1));

    TDrawParams part;
    part.flags = TDrawParams::kFlagSourceRect;
    part.sourceRect = TRect(16, 8, 48, 24);
    part.point = TVec2(1, 2);
    part.matrix = TMat3::Scale(2, 2) * TMat3::Translation(100, 50);
    ASSERT_TRUE(t->GetQuad(part, c, uv0, uv1));
    EXPECT_EQ(c[0], TVec2(102, 54));
    EXPECT_EQ(c[1], TVec2(166, 54));
    EXPECT_EQ(c[2], TVec2(166, 86));
    EXPECT_EQ(c[3], TVec2(102, 86));
    EXPECT_EQ(uv0, TVec2(0.25f, 0.25f));
    EXPECT_EQ(uv1, TVec2(0.75f, 0.75f));

    // A tiling rectangle larger than the texture runs past 1.
    TDrawParams tiled;
    tiled.flags = TDrawParams::kFlagSourceRect;
    tiled.sourceRect = TRect(0, 0, 128, 96);
    ASSERT_TRUE(t->GetQuad(tiled, c, uv0, uv1));
    EXPECT_EQ(uv1, TVec2(2, 3));
}

}  // namespace
