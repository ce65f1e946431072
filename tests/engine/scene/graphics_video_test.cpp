// Video graphics: the four set-ups, the position restored on opening, the
// end, playback control, texture refreshes, saved state and copies, on clips
// encoded in the test.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/media/video_fixture.h"
#include "graphics_test_util.h"
#include "media/theora_video.h"
#include "media/yuv_picture.h"
#include "pg50/platform.h"
#include "script/event.h"

using namespace hoe_test;

namespace {

constexpr int kFrames = 6;

// The step a steps clip shows in the middle of a texture: the grey level
// nearest to the texel's red channel; -1 for a texel never written.
int StepIn(const PG50::TTextureRef& texture) {
    if (!texture) return -1;
    const std::vector<uint32_t> pixels = Pixels(texture);
    const uint32_t texel = pixels[pixels.size() / 2 + texture->GetWidth() / 2];
    if (texel == 0) return -1;
    int best = -1;
    int bestDistance = 256;
    for (int f = 0; f < 9; ++f) {
        const int d = std::abs(int((texel >> 16) & 0xFF) - int((YuvToRgb(uint8_t(40 + 20 * f), 128, 128) >> 16) & 0xFF));
        if (d < bestDistance) {
            best = f;
            bestDistance = d;
        }
    }
    return best;
}

class GraphicsVideo : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        PG50::TPlatform::ResetForTests();
        dir.Write("assets/clip.ogv", Steps(kFrames));
    }
    void TearDown() override {
        PG50::TPlatform::ResetForTests();
        GraphicsTest::TearDown();
    }
    std::unique_ptr<cGraphics> Video(const std::string& attributes = std::string()) {
        return Read("<graphics name='v' type='video' source='clip.ogv' " + attributes + "/>", &owner);
    }
    // The step the graphic draws now (its picture uploaded by the draw).
    int Shown(cGraphics& g) {
        g.Draw(1.0f);
        return StepIn(g.GetTexture());
    }
    int EndEvents() {
        int n = 0;
        for (int32_t e : EventsOf(owner)) n += e == EventKind::OnVideoEnd;
        return n;
    }
    // A graphic saved with the given position and loaded again.
    std::unique_ptr<cGraphics> Restored(const std::string& attributes, float time, bool play, bool ended) {
        cSaveArchive record;
        record.PutFloat("time", time);
        record.PutBool("play", play);
        record.PutBool("ended", ended);
        auto g = Video(attributes);
        g->LoadState(*Reread(record), "");
        g->Load();
        return g;
    }
};

TEST_F(GraphicsVideo, APlainVideoShowsItsFramesAndEndsOnce) {
    auto g = Video();
    ASSERT_TRUE(g->GetVideoStream());
    EXPECT_FALSE(g->GetAlphaStream());
    g->Load();
    ASSERT_TRUE(g->GetTexture());
    EXPECT_EQ(g->GetTexture()->GetWidth(), 32u);
    EXPECT_EQ(g->GetSourceRect(), PG50::TRect(0, 0, 32, 32));
    EXPECT_TRUE(g->IsFrameDirty());
    EXPECT_EQ(Shown(*g), 0);
    EXPECT_FALSE(g->IsFrameDirty());
    EXPECT_EQ(Pixels(g->GetTexture()).front() >> 24, 0xFFu) << "opaque";
    EXPECT_EQ(dev->draws.size(), 1u);

    // Two frames of 0.04 s pass in 0.1 s; without a new picture nothing waits.
    g->Update(0.1f, false);
    EXPECT_EQ(Shown(*g), 2);
    g->Update(0.01f, false);
    EXPECT_FALSE(g->IsFrameDirty());
    EXPECT_TRUE(g->IsPlaying());

    for (int i = 0; i < 20; ++i) g->Update(0.04f, false);
    EXPECT_EQ(EndEvents(), 1);
    EXPECT_FALSE(g->IsPlaying());
    EXPECT_TRUE(g->HasEnded());
    EXPECT_TRUE(g->GetPlayFlag());
    EXPECT_NEAR(g->GetPlaybackTime(), kFrames * 0.04f, 1e-4f);
    EXPECT_EQ(Shown(*g), kFrames - 1) << "the last picture stays";

    // A hidden graphic does not advance.
    auto hidden = Video("loop='true'");
    hidden->Load();
    hidden->SetVisible(false, 0.0f);
    hidden->Update(1.0f, false);
    EXPECT_EQ(hidden->GetVideoStream()->GetCurrentFrame(), 0);
}

// An alpha clip longer than its colour clip: the colour clip's end is the
// video's, reported once.
TEST_F(GraphicsVideo, TheColourStreamEndsAVideoWithALongerAlphaClip) {
    dir.Write("assets/long.ogv", Steps(kFrames + 4));
    auto g = Video("alpha='long.ogv'");
    g->Load();
    for (int i = 0; i < 20; ++i) g->Update(0.04f, false);
    EXPECT_EQ(EndEvents(), 1);
    EXPECT_FALSE(g->IsPlaying());
    EXPECT_FALSE(g->GetAlphaStream()->IsPlaying());
}

TEST_F(GraphicsVideo, LoopingVideosNeverEnd) {
    auto g = Video("loop='true' animation_speed='2'");
    g->Load();
    std::vector<int> shown;
    for (int i = 0; i < 3 * kFrames; ++i) {
        g->Update(0.02f, false);  // one frame at double speed
        shown.push_back(Shown(*g));
    }
    EXPECT_EQ(EndEvents(), 0);
    EXPECT_TRUE(g->IsPlaying());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], int((i + 1) % kFrames)) << i;
}

TEST_F(GraphicsVideo, TheFourSetUps) {
    dir.Write("assets/red.ogv", FlatClip(32, 32, 0, 81, 90, 240));
    dir.Write("assets/grey.ogv", FlatClip(32, 32, 0, 126, 128, 128));  // alpha 128
    const uint32_t red = YuvToRgb(81, 90, 240);
    // A picture whose left half is transparent, right half opaque green.
    std::vector<uint32_t> picture(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) picture[size_t(y * 32 + x)] = x < 16 ? 0x0000FF00u : 0xFF00FF00u;
    WritePng("picture.png", 32, 32, picture);
    WritePng("small.png", 16, 32, std::vector<uint32_t>(16 * 32, 0xFF00FF00u));

    struct Case {
        const char* attributes;
        uint32_t left, right;  // texels at (4, 16) and (28, 16)
    } cases[] = {
        {"source='red.ogv'", 0xFF000000u | red, 0xFF000000u | red},
        {"source='red.ogv' alpha='grey.ogv'", 0x80000000u | red, 0x80000000u | red},
        {"source='red.ogv' alpha_mask='picture.png'", red, 0xFF000000u | red},
        {"source='picture.png' alpha='grey.ogv' mask_graphics_by_alpha='true'", 0x8000FF00u, 0x8000FF00u},
    };
    for (const Case& c : cases) {
        auto g = Read(std::string("<graphics type='video' ") + c.attributes + "/>", &owner);
        g->Load();
        ASSERT_TRUE(g->GetTexture()) << c.attributes;
        g->Draw(1.0f);
        const std::vector<uint32_t> pixels = Pixels(g->GetTexture());
        EXPECT_TRUE(Near(pixels[16 * 32 + 4], c.left, 8)) << c.attributes << std::hex << " " << pixels[16 * 32 + 4];
        EXPECT_TRUE(Near(pixels[16 * 32 + 28], c.right, 8)) << c.attributes << std::hex << " " << pixels[16 * 32 + 28];
        EXPECT_TRUE(g->IsPlaying()) << c.attributes;
    }
    // The masked picture's streams: the alpha one alone drives and ends.
    auto masked = Read("<graphics type='video' source='picture.png' alpha='clip.ogv' mask_graphics_by_alpha='true'/>",
                       &owner);
    EXPECT_FALSE(masked->GetVideoStream());
    masked->Load();
    for (int i = 0; i < 10; ++i) masked->Update(0.04f, false);
    EXPECT_EQ(EndEvents(), 1);
    EXPECT_TRUE(masked->HasEnded());
    EXPECT_FALSE(masked->IsPlaying());
    // Without an alpha stream it counts as playing and writes nothing.
    auto bare = Read("<graphics type='video' source='picture.png' mask_graphics_by_alpha='true'/>", &owner);
    bare->Load();
    EXPECT_TRUE(bare->IsPlaying());
    EXPECT_FALSE(bare->GetTexture());

    // An image of another size gives no texture and draws nothing, for good.
    for (const char* attributes : {"source='red.ogv' alpha_mask='small.png'",
                                   "source='small.png' alpha='grey.ogv' mask_graphics_by_alpha='true'"}) {
        dev->Clear();
        auto g = Read(std::string("<graphics type='video' ") + attributes + "/>", &owner);
        g->Load();
        g->Update(0.04f, false);
        g->Draw(1.0f);
        EXPECT_FALSE(g->GetTexture()) << attributes;
        EXPECT_TRUE(dev->draws.empty()) << attributes;
    }
    // A clip that does not play: no texture, no position, nothing drawn, and
    // one line that names the file and says why.
    stTheoraClip chroma422;
    chroma422.pixelFormat = TH_PF_422;
    dir.Write("assets/wide.ogv", EncodeOggTheora(chroma422, 2, StepFiller()));
    struct Refused {
        const char* source;
        const char* line;
    } refused[] = {
        {"none.ogv", "Video graphics \"painting\": none.ogv does not play: the file is missing or cannot be read"},
        {"wide.ogv", "Video graphics \"painting\": wide.ogv does not play: its chroma layout is 4:2:2, not 4:2:0"},
    };
    for (const Refused& r : refused) {
        dev->Clear();
        PG50::pfDebugCaptureBegin();
        auto missing = Read(std::string("<graphics name='painting' type='video' source='") + r.source + "'/>", &owner);
        missing->Load();
        missing->Update(0.04f, false);
        missing->Draw(1.0f);
        missing->Play(false);
        const std::string lines = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_FALSE(missing->GetTexture()) << r.source;
        EXPECT_TRUE(dev->draws.empty()) << r.source;
        EXPECT_FALSE(missing->IsPlaying()) << r.source;
        // Once for the load, once for the play that tried again.
        EXPECT_EQ(lines, std::string(r.line) + "\n" + r.line + "\n") << r.source;
    }
}

TEST_F(GraphicsVideo, TheSavedPositionComesBackOnOpening) {
    struct Case {
        const char* name;
        const char* attributes;
        float time;
        bool play;
        bool ended;
        int step;          // shown after opening
        bool playing;      // afterwards
        float frameTime;   // the stream's position
    } cases[] = {
        {"at 0, not ended: the first picture", "", 0.0f, true, false, 0, true, 0.04f},
        {"ended: the last picture", "", 0.24f, true, true, kFrames - 1, false, 0.24f},
        {"play false: the first picture, paused", "", 0.16f, false, false, 0, true, 0.04f},
        {"a time inside: seeks to it", "", 0.16f, true, false, 3, true, 0.16f},
        {"looping with a time: from the start", "loop='true'", 0.16f, true, false, 0, true, 0.04f},
        {"a negative time: from the start", "", -5.0f, true, false, 0, true, 0.04f},
        {"a time not a number: from the start", "", NAN, true, false, 0, true, 0.04f},
    };
    for (const Case& c : cases) {
        host.fired.clear();
        auto g = Restored(c.attributes, c.time, c.play, c.ended);
        EXPECT_EQ(Shown(*g), c.step) << c.name;
        EXPECT_EQ(g->IsPlaying(), c.playing) << c.name;
        EXPECT_NEAR(g->GetVideoStream()->frameTime, c.frameTime, 1e-4f) << c.name;
        // Paused or ended streams stay where they are; none ends twice.
        for (int i = 0; i < 2; ++i) g->Update(0.04f, false);
        if (!c.play || c.ended) {
            EXPECT_NEAR(g->GetVideoStream()->frameTime, c.frameTime, 1e-4f) << c.name;
            EXPECT_EQ(Shown(*g), c.step) << c.name;
        }
        EXPECT_EQ(EndEvents(), 0) << c.name;
    }
}

TEST_F(GraphicsVideo, SavedEndsAreSoughtWithinABound) {
    PG50::pfDebugCaptureBegin();
    // A stream that never ends, saved as ended: a second of it, and on.
    auto endless = Restored("loop='true' loops_count='-1'", 0.0f, true, true);
    EXPECT_TRUE(endless->IsPlaying());
    EXPECT_EQ(Shown(*endless), (25 - 1) % kFrames);
    EXPECT_NE(PG50::pfDebugCaptureText().find("saved as ended"), std::string::npos);
    PG50::pfDebugCaptureEnd();
    // A damaged time far past the end: the end is where seeking stops.
    auto far = Restored("", 1.0e30f, true, true);
    EXPECT_FALSE(far->IsPlaying());
    EXPECT_EQ(Shown(*far), kFrames - 1);
}

TEST_F(GraphicsVideo, UnloadKeepsThePositionForTheNextLoad) {
    auto once = Video();
    once->Load();
    for (int i = 0; i < 3; ++i) once->Update(0.04f, false);
    EXPECT_EQ(Shown(*once), 3);
    once->Unload();
    EXPECT_FALSE(once->GetTexture());
    EXPECT_FALSE(once->GetVideoStream()->IsOpen());
    EXPECT_NEAR(once->GetPlaybackTime(), 0.16f, 1e-4f);
    once->Load();
    EXPECT_EQ(Shown(*once), 3) << "resumes at the kept time";

    auto looping = Video("loop='true'");
    looping->Load();
    for (int i = 0; i < 3; ++i) looping->Update(0.04f, false);
    looping->Unload();
    looping->Load();
    EXPECT_EQ(Shown(*looping), 0) << "starts again";

    // Stopped, unloaded and loaded: still stopped on its picture.
    once->Stop();
    once->Unload();
    once->Load();
    EXPECT_FALSE(once->GetPlayFlag());
    once->Update(0.2f, false);
    EXPECT_EQ(Shown(*once), 0);
}

TEST_F(GraphicsVideo, PlayStopAndRestart) {
    auto g = Video();
    g->Load();
    g->Update(0.08f, false);
    EXPECT_EQ(Shown(*g), 2);
    g->Stop();
    EXPECT_TRUE(g->IsPlaying()) << "paused, not ended";
    g->Update(0.2f, false);
    EXPECT_EQ(Shown(*g), 2);
    g->Play(false);  // unpauses
    g->Update(0.04f, false);
    EXPECT_EQ(Shown(*g), 3);

    for (int i = 0; i < 10; ++i) g->Update(0.04f, false);
    EXPECT_EQ(EndEvents(), 1);
    g->Restart();
    EXPECT_FALSE(g->HasEnded());
    EXPECT_TRUE(g->IsPlaying());
    EXPECT_EQ(Shown(*g), 0);
    for (int i = 0; i < 10; ++i) g->Update(0.04f, false);
    EXPECT_EQ(EndEvents(), 2) << "each play ends once";

    // Not loaded: Play opens nothing.
    auto idle = Video();
    idle->Play(false);
    EXPECT_FALSE(idle->GetVideoStream()->IsOpen());
}

TEST_F(GraphicsVideo, ATextureRefreshWritesThePictureAgain) {
    auto g = Video();
    g->Load();
    g->Update(0.08f, false);
    EXPECT_EQ(Shown(*g), 2);
    // The device lost the pixels; the framework tells its listeners.
    const PG50::TTextureRef texture = g->GetTexture();
    uint32_t pitch = 0;
    uint32_t* p = texture->Lock(&pitch, PG50::TTexture::kLockWrite);
    std::fill(p, p + pitch * texture->GetHeight(), 0u);
    texture->Unlock();
    PG50::TPlatform::RefreshTextures();
    EXPECT_TRUE(g->IsFrameDirty());
    EXPECT_EQ(Shown(*g), 2);

    // Unloaded or destroyed graphics are told nothing.
    g->Unload();
    PG50::TPlatform::RefreshTextures();
    EXPECT_FALSE(g->IsFrameDirty());
    g->Load();
    g.reset();
    PG50::TPlatform::RefreshTextures();
}

TEST_F(GraphicsVideo, SavedStateComesFromTheStream) {
    auto g = Video();
    g->Load();
    g->Update(0.12f, false);
    g->Stop();
    cSaveArchive record;
    g->SaveState(record, "v.");
    auto read = Reread(record);
    float time = 0.0f;
    bool play = true, ended = true;
    ASSERT_TRUE(read->GetFloat("v.time", time));
    ASSERT_TRUE(read->GetBool("v.play", play));
    ASSERT_TRUE(read->GetBool("v.ended", ended));
    EXPECT_NEAR(time, 0.16f, 1e-4f);  // the first frame and three more
    EXPECT_FALSE(play);
    EXPECT_FALSE(ended);

    // "unloaded" closes the streams.
    cSaveArchive unloaded;
    unloaded.PutBool("unloaded", true);
    g->LoadState(*Reread(unloaded), "");
    EXPECT_FALSE(g->GetVideoStream()->IsOpen());
}

TEST_F(GraphicsVideo, ACopyPlaysItsOwnStreams) {
    auto g = Video();
    g->Load();
    g->Update(0.08f, false);
    EXPECT_EQ(Shown(*g), 2);
    cGraphics copy;
    copy.SetOwner(owner.AsObject());
    copy.CopyFrom(*g);
    ASSERT_TRUE(copy.GetVideoStream());
    EXPECT_NE(copy.GetVideoStream(), g->GetVideoStream());
    EXPECT_TRUE(copy.IsLoaded());
    ASSERT_TRUE(copy.GetTexture());
    EXPECT_NE(copy.GetTexture(), g->GetTexture());
    EXPECT_EQ(Shown(copy), 2) << "from the other's position";
    copy.Update(0.08f, false);
    EXPECT_EQ(Shown(copy), 4);
    EXPECT_EQ(Shown(*g), 2);

    // A copy of an unloaded video waits for its own load.
    auto unloaded = Video("alpha='clip.ogv'");
    cGraphics idle;
    idle.CopyFrom(*unloaded);
    EXPECT_TRUE(idle.GetAlphaStream());
    EXPECT_FALSE(idle.IsLoaded());
    EXPECT_FALSE(idle.GetVideoStream()->IsOpen());
}

}  // namespace
