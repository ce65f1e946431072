// The Theora player: opening, timing, loops, and the conversions into
// textures, on clips encoded here with libtheoraenc; the colour tables on
// planes made by hand.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/media/video_fixture.h"
#include "media/theora_video.h"
#include "media/yuv_picture.h"
#include "support/fuzz_util.h"
#include "support/theora_writer.h"
#include "support/vorbis_writer.h"

using namespace hoe_test;

namespace {

uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
uint32_t Blue(uint32_t p) { return p & 0xFF; }

// --- The tables, on planes made by hand ---

// A picture of one sample per plane position, filled flat.
struct HandPlanes {
    std::vector<uint8_t> y, u, v;
    stYuvPicture picture;
    HandPlanes(int w, int h, uint8_t yv, uint8_t uv, uint8_t vv) {
        y.assign(size_t(w * h), yv);
        u.assign(size_t((w / 2) * (h / 2)), uv);
        v.assign(size_t((w / 2) * (h / 2)), vv);
        picture.y = y.data();
        picture.u = u.data();
        picture.v = v.data();
        picture.yStride = w;
        picture.uvStride = w / 2;
        picture.frameWidth = picture.pictureWidth = w;
        picture.frameHeight = picture.pictureHeight = h;
        picture.uvWidth = w / 2;
        picture.uvHeight = h / 2;
    }
};

TEST(YuvPicture, StudioRangeColours) {
    struct Case {
        uint8_t y, u, v;
        uint32_t rgb;
    } cases[] = {
        {16, 128, 128, 0x000000},   // studio black
        {235, 128, 128, 0xFEFEFE},  // studio white is 254, not 255
        {255, 128, 128, 0xFFFFFF},  // above it, clamped
        {0, 128, 128, 0x000000},    // below black, clamped
        {81, 90, 240, 0xFE0000},    // red
        {145, 54, 34, 0x00FF00},    // green
        {41, 240, 110, 0x0000FF},   // blue
    };
    for (const Case& c : cases) {
        HandPlanes planes(2, 2, c.y, c.u, c.v);
        std::vector<uint32_t> texels(4, 0);
        ASSERT_TRUE(ConvertYuvPicture(planes.picture, nullptr, EYuvWrite::kOpaque, texels.data(), 2, 2, 2));
        for (uint32_t t : texels) {
            EXPECT_NEAR(int(Red(t)), int(Red(c.rgb)), 2) << int(c.y) << "," << int(c.u) << "," << int(c.v);
            EXPECT_NEAR(int(Green(t)), int(Green(c.rgb)), 2) << int(c.y) << "," << int(c.u) << "," << int(c.v);
            EXPECT_NEAR(int(Blue(t)), int(Blue(c.rgb)), 2) << int(c.y) << "," << int(c.u) << "," << int(c.v);
            EXPECT_EQ(t >> 24, 0xFFu);
        }
    }
    // The grey levels exactly: studio black, white and the clamp ends.
    EXPECT_EQ(YuvToRgb(16, 128, 128), 0x000000u);
    EXPECT_EQ(YuvToRgb(235, 128, 128), 0xFEFEFEu);
    EXPECT_EQ(YuvToRgb(255, 128, 128), 0xFFFFFFu);
}

TEST(YuvPicture, GreyAlphaIsTheExpandedLuma) {
    for (int y : {0, 15, 16, 17, 100, 128, 200, 235, 236, 255}) {
        HandPlanes planes(2, 2, uint8_t(y), 128, 128);
        std::vector<uint32_t> texels(4, 0x00123456u);
        ASSERT_TRUE(ConvertYuvPicture(planes.picture, nullptr, EYuvWrite::kAlphaOnly, texels.data(), 2, 2, 2));
        const int expected = std::clamp(int(std::floor(298.0 / 256.0 * (y - 16))), 0, 255);
        for (uint32_t t : texels) {
            EXPECT_EQ(int(t >> 24), expected) << y;
            EXPECT_EQ(t & 0xFFFFFFu, 0x123456u) << "the colour stays";
        }
    }
}

TEST(YuvPicture, RegionsOddSizesAndRefusals) {
    const uint32_t kUntouched = 0x11223344u;
    struct Case {
        const char* name;
        int frameW, frameH, pictureW, pictureH;
        EYuvWrite write;
        int textureW, textureH;
        bool converts;
        int writtenW, writtenH;  // the top-left region written
    } cases[] = {
        {"odd opaque picture converts whole", 8, 8, 5, 3, EYuvWrite::kOpaque, 5, 3, true, 5, 3},
        {"odd keep-alpha picture converts whole", 8, 8, 7, 5, EYuvWrite::kKeepAlpha, 7, 5, true, 7, 5},
        {"a texture smaller than the picture", 8, 8, 8, 8, EYuvWrite::kOpaque, 3, 5, true, 3, 5},
        {"a texture larger than the picture", 8, 8, 4, 4, EYuvWrite::kOpaque, 6, 6, true, 4, 4},
        {"alpha-only of odd width", 8, 8, 8, 8, EYuvWrite::kAlphaOnly, 5, 4, false, 0, 0},
        {"alpha-only of odd height", 8, 8, 8, 8, EYuvWrite::kAlphaOnly, 4, 3, false, 0, 0},
        {"alpha-only takes the texture's size", 8, 8, 2, 2, EYuvWrite::kAlphaOnly, 6, 4, true, 6, 4},
    };
    for (const Case& c : cases) {
        HandPlanes planes(c.frameW, c.frameH, 235, 128, 128);
        planes.picture.pictureWidth = c.pictureW;
        planes.picture.pictureHeight = c.pictureH;
        // Exactly the texture: the sanitizers catch a write past it.
        std::vector<uint32_t> texels(size_t(c.textureW * c.textureH), kUntouched);
        EXPECT_EQ(ConvertYuvPicture(planes.picture, nullptr, c.write, texels.data(), uint32_t(c.textureW),
                                    c.textureW, c.textureH),
                  c.converts)
            << c.name;
        for (int y = 0; y < c.textureH; ++y)
            for (int x = 0; x < c.textureW; ++x) {
                const bool written = x < c.writtenW && y < c.writtenH;
                EXPECT_EQ(texels[size_t(y * c.textureW + x)] != kUntouched, written) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(YuvPicture, AlphaFromAnotherPicture) {
    HandPlanes colour(8, 8, 235, 128, 128);
    HandPlanes alpha(8, 8, 126, 128, 128);  // 298 x 110 / 256 = 128
    std::vector<uint32_t> texels(64, 0);
    ASSERT_TRUE(ConvertYuvPicture(colour.picture, &alpha.picture, EYuvWrite::kAlphaFromVideo, texels.data(), 8, 8, 8));
    for (uint32_t t : texels) EXPECT_EQ(t, 0x80FEFEFEu);

    // Refused: another decoded size, an odd region, no alpha picture.
    HandPlanes other(16, 8, 126, 128, 128);
    std::vector<uint32_t> untouched(64, 7);
    EXPECT_FALSE(ConvertYuvPicture(colour.picture, &other.picture, EYuvWrite::kAlphaFromVideo, untouched.data(), 8,
                                   8, 8));
    colour.picture.pictureWidth = 7;
    EXPECT_FALSE(ConvertYuvPicture(colour.picture, &alpha.picture, EYuvWrite::kAlphaFromVideo, untouched.data(), 8,
                                   8, 8));
    colour.picture.pictureWidth = 8;
    EXPECT_FALSE(
        ConvertYuvPicture(colour.picture, nullptr, EYuvWrite::kAlphaFromVideo, untouched.data(), 8, 8, 8));
    // An alpha picture whose offset leaves too little of it.
    alpha.picture.offsetX = 4;
    EXPECT_FALSE(ConvertYuvPicture(colour.picture, &alpha.picture, EYuvWrite::kAlphaFromVideo, untouched.data(), 8,
                                   8, 8));
    for (uint32_t t : untouched) EXPECT_EQ(t, 7u);
}

TEST(YuvPicture, NegativeStridesReadTheTopRowFirst) {
    // Rows kept bottom-up, handed as the top row with a negative stride.
    HandPlanes planes(4, 4, 16, 128, 128);
    for (int x = 0; x < 4; ++x) planes.y[size_t(3 * 4 + x)] = 235;  // stored last: the top row
    planes.picture.y = planes.y.data() + 3 * 4;
    planes.picture.yStride = -4;
    planes.picture.u = planes.u.data() + 2;
    planes.picture.v = planes.v.data() + 2;
    planes.picture.uvStride = -2;
    std::vector<uint32_t> texels(16, 0);
    ASSERT_TRUE(ConvertYuvPicture(planes.picture, nullptr, EYuvWrite::kOpaque, texels.data(), 4, 4, 4));
    EXPECT_EQ(texels[0], 0xFFFEFEFEu);
    EXPECT_EQ(texels[12], 0xFF000000u);
}

TEST(YuvPicture, EveryPixelTakesTheChromaOfItsFrameBlock) {
    // Frames of 20 x 18 holding a different value at nearly every sample; an
    // 8 x 6 picture (even, so every write takes it) at each offset.
    std::mt19937 random(61);
    const auto noisy = [&](HandPlanes& planes) {
        for (auto* plane : {&planes.y, &planes.u, &planes.v})
            for (uint8_t& b : *plane) b = uint8_t(random());
    };
    HandPlanes colour(20, 18, 0, 0, 0);
    HandPlanes alpha(20, 18, 0, 0, 0);
    noisy(colour);
    noisy(alpha);
    struct Case {
        int x, y, alphaX, alphaY;
    } offsets[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {7, 9, 7, 9}, {2, 4, 1, 3}, {3, 0, 0, 5}};
    const uint32_t kBefore = 0x5A6B7C8Du;
    for (const Case& c : offsets) {
        for (EYuvWrite write : {EYuvWrite::kOpaque, EYuvWrite::kKeepAlpha, EYuvWrite::kAlphaFromVideo,
                                EYuvWrite::kAlphaOnly}) {
            stYuvPicture p = colour.picture;
            stYuvPicture a = alpha.picture;
            p.offsetX = c.x;
            p.offsetY = c.y;
            p.pictureWidth = 8;
            p.pictureHeight = 6;
            a.offsetX = c.alphaX;
            a.offsetY = c.alphaY;
            // A texture the picture's size: the alpha-only write takes its size.
            std::vector<uint32_t> texels(48, kBefore);
            ASSERT_TRUE(ConvertYuvPicture(p, &a, write, texels.data(), 8, 8, 6)) << c.x << "," << c.y;
            EXPECT_EQ(WrongTexels(p, &a, write, texels, 8, 8, 6, kBefore), 0)
                << "offset " << c.x << "," << c.y << " alpha " << c.alphaX << "," << c.alphaY << " write "
                << int(write);
        }
    }
}

TEST(YuvPicture, WidePicturesGiveTheTablesColours) {
    // Every (U, V) pair once as a block; along each row and each column the
    // luma takes every value, so each of red (Y, V) and blue (Y, U) meets
    // every pair. Regions as wide as the frame and a few columns and a row
    // short of it (an odd last column and row).
    // The alpha picture holds other values, its chroma the other way round,
    // so an alpha taken from the colour planes shows.
    HandPlanes planes(512, 512, 0, 0, 0);
    HandPlanes alpha(512, 512, 0, 0, 0);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            planes.y[size_t(y * 512 + x)] = uint8_t(7 * x + 13 * y);
            alpha.y[size_t(y * 512 + x)] = uint8_t(11 * x + 5 * y + 3);
        }
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            planes.u[size_t(y * 256 + x)] = alpha.v[size_t(y * 256 + x)] = uint8_t(x);
            planes.v[size_t(y * 256 + x)] = alpha.u[size_t(y * 256 + x)] = uint8_t(y);
        }
    const uint32_t kBefore = 0x5A6B7C8Du;
    struct Case {
        EYuvWrite write;
        int w, h;
    } cases[] = {{EYuvWrite::kOpaque, 512, 512},         {EYuvWrite::kOpaque, 509, 511},
                 {EYuvWrite::kKeepAlpha, 512, 512},      {EYuvWrite::kKeepAlpha, 509, 511},
                 // The alpha writes take even regions only.
                 {EYuvWrite::kAlphaFromVideo, 512, 512}, {EYuvWrite::kAlphaFromVideo, 510, 510},
                 {EYuvWrite::kAlphaOnly, 512, 512},      {EYuvWrite::kAlphaOnly, 510, 510}};
    for (const auto& [write, w, h] : cases) {
        stYuvPicture p = planes.picture;
        p.pictureWidth = w;
        p.pictureHeight = h;
        std::vector<uint32_t> texels(size_t(w * h), kBefore);
        ASSERT_TRUE(ConvertYuvPicture(p, &alpha.picture, write, texels.data(), uint32_t(w), w, h));
        EXPECT_EQ(WrongTexels(p, &alpha.picture, write, texels, w, w, h, kBefore), 0)
            << w << " x " << h << " write " << int(write);
    }
}

// --- The player, on encoded clips ---

class TheoraVideoTest : public VideoTest {};

TEST_F(TheoraVideoTest, AdvanceDecodesTheFramesThatBecameDue) {
    WriteSteps("clip.ogv", 8);
    cTheoraVideo video;
    ASSERT_TRUE(video.Open("clip.ogv", false, -1));
    EXPECT_TRUE(video.IsPlaying());
    EXPECT_EQ(video.width, 32);
    EXPECT_EQ(video.height, 32);
    EXPECT_FLOAT_EQ(video.frameDuration, 0.04f);
    EXPECT_EQ(video.GetCurrentFrame(), -1);

    // One frame duration right after opening decodes the first frame.
    EXPECT_TRUE(video.Advance(video.frameDuration));
    EXPECT_EQ(video.GetCurrentFrame(), 0);
    EXPECT_EQ(ShownStep(video), 0);
    EXPECT_NEAR(video.frameTime, 0.04f, 1e-5f);

    EXPECT_FALSE(video.Advance(0.03f));
    EXPECT_NEAR(video.clock, 0.03f, 1e-6f);
    EXPECT_EQ(video.GetCurrentFrame(), 0);

    video.clock = 0.0f;
    EXPECT_TRUE(video.Advance(0.1f));
    EXPECT_EQ(video.GetCurrentFrame(), 2);
    EXPECT_EQ(ShownStep(video), 2);
    EXPECT_NEAR(video.clock, 0.02f, 1e-5f);
    EXPECT_NEAR(video.frameTime, 0.12f, 1e-5f);

    video.paused = true;
    EXPECT_FALSE(video.Advance(1.0f));
    EXPECT_EQ(video.GetCurrentFrame(), 2);
    EXPECT_NEAR(video.clock, 0.02f, 1e-5f);
    video.paused = false;

    // Not a number, or endless: nothing moves.
    EXPECT_FALSE(video.Advance(NAN));
    EXPECT_FALSE(video.Advance(INFINITY));
    EXPECT_NEAR(video.clock, 0.02f, 1e-5f);
}

TEST_F(TheoraVideoTest, LoopsPlayTheirCount) {
    constexpr int kFrames = 6;
    WriteSteps("clip.ogv", kFrames);
    struct Case {
        bool loop;
        int32_t count;
        int passes;  // 0: without end
    } cases[] = {{true, 2, 2}, {true, 3, 3}, {true, -1, 0}, {true, 0, 1}, {false, 5, 1}, {false, -1, 1}};
    for (const Case& c : cases) {
        cTheoraVideo video;
        ASSERT_TRUE(video.Open("clip.ogv", c.loop, c.count));
        std::vector<int> shown;
        for (int step = 0; step < 10 * kFrames && video.IsPlaying(); ++step) {
            if (video.Advance(video.frameDuration) && video.IsPlaying()) shown.push_back(ShownStep(video));
        }
        if (c.passes == 0) {
            EXPECT_TRUE(video.IsPlaying()) << c.count;
            EXPECT_EQ(shown.size(), size_t(10 * kFrames)) << c.count;
        } else {
            EXPECT_FALSE(video.IsPlaying()) << c.loop << " " << c.count;
            EXPECT_EQ(shown.size(), size_t(c.passes * kFrames)) << c.loop << " " << c.count;
        }
        // Every pass shows every frame in order, the first one included.
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], int(i % kFrames)) << c.count << " at " << i;
        // An ended stream keeps its last picture.
        if (c.passes != 0) {
            EXPECT_EQ(ShownStep(video), kFrames - 1);
        }
    }
}

// Once a picture is converted, the next frame is decoded on the worker: the
// owner's Advance decodes nothing, and the stream moves as one that converts
// nothing and decodes every frame itself (rewinds and counted loops too). A
// conversion asked again before the frame is taken writes the same picture.
TEST_F(TheoraVideoTest, AConvertedPicturesNextFrameIsDecodedAheadToTheSameState) {
    constexpr int kFrames = 5;
    WriteSteps("clip.ogv", kFrames);
    const auto middle = [](const PG50::TTextureRef& texture) { return Pixels(texture)[16 * 32 + 16]; };
    for (int32_t loops : {3, -1, 0}) {
        cTheoraVideo converted, plain;
        ASSERT_TRUE(converted.Open("clip.ogv", loops != 0, loops));
        ASSERT_TRUE(plain.Open("clip.ogv", loops != 0, loops));
        PG50::TTextureRef texture = PG50::TTexture::Create(32, 32, true, PG50::TTexture::kTypeVideo);
        PG50::TTextureRef again = PG50::TTexture::Create(32, 32, true, PG50::TTexture::kTypeVideo);
        for (int step = 0; step < 4 * kFrames; ++step) {
            const uint64_t before = cTheoraVideo::GetPacketsDecodedOnThisThread();
            const bool moved = converted.Advance(converted.frameDuration);
            const uint64_t decodedHere = cTheoraVideo::GetPacketsDecodedOnThisThread() - before;
            EXPECT_EQ(moved, plain.Advance(plain.frameDuration)) << loops << " step " << step;
            if (step > 0) {
                EXPECT_EQ(decodedHere, 0u) << loops << " step " << step;
            }
            EXPECT_EQ(converted.IsPlaying(), plain.IsPlaying()) << loops << " step " << step;
            EXPECT_EQ(converted.GetCurrentFrame(), plain.GetCurrentFrame()) << loops << " step " << step;
            EXPECT_EQ(converted.GetPreviousFrame(), plain.GetPreviousFrame()) << loops << " step " << step;
            EXPECT_EQ(converted.frameTime, plain.frameTime) << loops << " step " << step;
            EXPECT_EQ(converted.GetLoopsLeft(), plain.GetLoopsLeft()) << loops << " step " << step;
            converted.DecodeFrame(texture);
            EXPECT_EQ(ShownStep(converted), ShownStep(plain)) << loops << " step " << step;
            converted.DecodeFrame(again);
            EXPECT_EQ(middle(again), middle(texture)) << loops << " step " << step;
        }
        // Closed with a frame ahead, the stream opens again from its start.
        converted.Close();
        ASSERT_TRUE(converted.Open("clip.ogv", false, -1));
        ASSERT_TRUE(converted.Advance(converted.frameDuration));
        EXPECT_EQ(ShownStep(converted), 0) << loops;
    }
}

TEST_F(TheoraVideoTest, HugeStepsStopAtTheEndOrSkipWholePasses) {
    constexpr int kFrames = 6;
    WriteSteps("clip.ogv", kFrames);
    {
        cTheoraVideo once;
        ASSERT_TRUE(once.Open("clip.ogv", false, -1));
        EXPECT_TRUE(once.Advance(3.0e38f));
        EXPECT_FALSE(once.IsPlaying());
        EXPECT_EQ(ShownStep(once), kFrames - 1);
    }
    {
        cTheoraVideo counted;
        ASSERT_TRUE(counted.Open("clip.ogv", true, 1000000));
        EXPECT_TRUE(counted.Advance(3.0e38f));
        EXPECT_FALSE(counted.IsPlaying());
        EXPECT_EQ(ShownStep(counted), kFrames - 1);
    }
    // Without end: a step of many passes lands on the frame that stepping
    // frame by frame reaches.
    for (int due : {kFrames + 1, 3 * kFrames + 4, 1000 * kFrames + 2}) {
        cTheoraVideo stepped, jumped;
        ASSERT_TRUE(stepped.Open("clip.ogv", true, -1));
        ASSERT_TRUE(jumped.Open("clip.ogv", true, -1));
        for (int i = 0; i < due; ++i) stepped.Advance(stepped.frameDuration);
        jumped.Advance(float(double(jumped.frameDuration) * (due + 0.5)));
        EXPECT_TRUE(jumped.IsPlaying());
        EXPECT_EQ(ShownStep(jumped), ShownStep(stepped)) << due;
        EXPECT_EQ(ShownStep(jumped), (due - 1) % kFrames) << due;
    }
}

// A looping stream whose rewind finds no frame ends, as its end does; a
// one-frame loop shows its frame on and on. Either way every Advance returns.
TEST_F(TheoraVideoTest, LoopsWithoutFramesEndAndOneFrameLoopsHold) {
    stTheoraClip clip;
    clip.serial = 77;  // not the sound's
    const std::vector<std::string> pages = EncodeTheoraPages(clip, 1, StepFiller());
    ASSERT_EQ(pages.size(), 3u);
    // The headers and one page of another stream: it opens, yet holds no frame.
    const std::vector<std::string> sound =
        SplitOggPages(EncodeOggVorbis(SineFrames(2000, 1, 22050, 440.0, 0.5f), 1, 22050));
    dir.Write("assets/empty.ogv", pages[0] + pages[1] + sound[0]);
    dir.Write("assets/one.ogv", pages[0] + pages[1] + pages[2]);
    cTheoraVideo empty;
    ASSERT_TRUE(empty.Open("empty.ogv", true, -1));
    EXPECT_TRUE(empty.Advance(1.0f));
    EXPECT_FALSE(empty.IsPlaying());

    cTheoraVideo one;
    ASSERT_TRUE(one.Open("one.ogv", true, -1));
    for (float dt : {0.04f, 0.04f, 1.0f, 0.04f, 1.0e30f}) {
        EXPECT_TRUE(one.Advance(dt)) << dt;
        EXPECT_TRUE(one.IsPlaying()) << dt;
        EXPECT_EQ(ShownStep(one), 0) << dt;
    }
}

// The identification header's frame rate and pixel format, rewritten in the
// first page (its checksum made again).
std::string PatchFirstPage(std::string file, size_t packetOffset, uint8_t value) {
    std::vector<std::string> pages = SplitOggPages(file);
    std::string& first = pages.front();
    const size_t header = 27 + size_t(uint8_t(first[26]));
    first[header + packetOffset] = char(value);
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(first.data());
    page.header_len = long(header);
    page.body = reinterpret_cast<unsigned char*>(first.data() + header);
    page.body_len = long(first.size() - header);
    ogg_page_checksum_set(&page);
    std::string out;
    for (const std::string& p : pages) out += p;
    return out;
}

TEST_F(TheoraVideoTest, OpenFailsOnFilesItCannotPlay) {
    const std::string clip = Steps(4);
    const std::vector<std::string> pages = SplitOggPages(clip);
    // The first header alone on the first page, the other two on the second;
    // the frames after them.
    ASSERT_EQ(pages.size(), 3u);
    const std::string headersOnly = pages[0] + pages[1];
    const std::string vorbis = EncodeOggVorbis(SineFrames(4000, 1, 22050, 440.0, 0.5f), 1, 22050);
    // The identification header: the frame's width in macroblocks at 10..11,
    // frame rate numerator at 22..25, denominator at 26..29, the pixel format
    // in bits 3..4 of byte 41.
    const uint8_t formatByte = uint8_t(pages[0][28 + 41]);
    stTheoraClip chroma422;
    chroma422.pixelFormat = TH_PF_422;
    struct Case {
        const char* name;
        std::string file;  // empty: no file
        const char* refusal;
    } cases[] = {
        {"a missing file", "", "the file is missing"},
        {"an empty file", "\x01", "no Theora stream"},
        {"a file ending after its third header", headersOnly, "headers are damaged or cut short"},
        {"a sound-only file", vorbis, "no Theora stream"},
        {"a zero frame-rate numerator", PatchFirstPage(PatchFirstPage(PatchFirstPage(PatchFirstPage(clip, 22, 0), 23, 0), 24, 0), 25, 0), "headers are damaged or cut short"},
        {"a zero frame-rate denominator", PatchFirstPage(PatchFirstPage(PatchFirstPage(PatchFirstPage(clip, 26, 0), 27, 0), 28, 0), 29, 0), "headers are damaged or cut short"},
        {"4:4:4 chroma", PatchFirstPage(clip, 41, uint8_t((formatByte & ~0x18) | (3 << 3))), "chroma layout is 4:4:4, not 4:2:0"},
        {"a 4:2:2 clip", EncodeOggTheora(chroma422, 2, StepFiller()), "chroma layout is 4:2:2, not 4:2:0"},
        // 544 macroblocks across: 8704 pixels.
        {"frames wider than a texture", PatchFirstPage(PatchFirstPage(clip, 10, 0x02), 11, 0x20), "8704 x 32, too large"},
    };
    for (const Case& c : cases) {
        std::remove("assets/bad.ogv");
        if (!c.file.empty()) dir.Write("assets/bad.ogv", c.file);
        cTheoraVideo video;
        EXPECT_FALSE(video.Open("bad.ogv", false, -1)) << c.name;
        EXPECT_NE(video.GetRefusal().find(c.refusal), std::string::npos) << c.name << ": " << video.GetRefusal();
        EXPECT_FALSE(video.IsOpen()) << c.name;
        EXPECT_FALSE(video.IsPlaying()) << c.name;
        EXPECT_EQ(video.width, 0) << c.name;
        EXPECT_FALSE(video.Advance(1.0f)) << c.name;
        PG50::TTextureRef texture = PG50::TTexture::Create(32, 32, true, PG50::TTexture::kTypeVideo);
        video.DecodeFrame(texture);
        EXPECT_EQ(Pixels(texture), std::vector<uint32_t>(32 * 32, 0u)) << c.name;
    }
    // The same headers with one page of frames after them open.
    dir.Write("assets/bad.ogv", headersOnly + pages[2]);
    cTheoraVideo video;
    EXPECT_FALSE(video.Open("missing.ogv", false, -1));
    EXPECT_TRUE(video.Open("bad.ogv", false, -1));
    EXPECT_EQ(video.GetRefusal(), "");
}

TEST_F(TheoraVideoTest, TheTheoraStreamPlaysBehindASoundStream) {
    const std::vector<std::string> sound =
        SplitOggPages(EncodeOggVorbis(SineFrames(44100, 1, 22050, 440.0, 0.5f), 1, 22050));
    stTheoraClip clip;
    clip.serial = 77;
    const std::vector<std::string> video = EncodeTheoraPages(clip, 6, StepFiller());
    ASSERT_GE(sound.size(), 3u);
    // The sound's first page leads; after that the pages alternate.
    std::string file = sound[0] + video[0];
    for (size_t i = 1; i < std::max(sound.size(), video.size()); ++i) {
        if (i < sound.size()) file += sound[i];
        if (i < video.size()) file += video[i];
    }
    dir.Write("assets/both.ogv", file);
    cTheoraVideo player;
    ASSERT_TRUE(player.Open("both.ogv", false, -1));
    std::vector<int> shown;
    while (player.IsPlaying()) {
        if (player.Advance(player.frameDuration) && player.IsPlaying()) shown.push_back(ShownStep(player));
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// A 90 x 70 picture at (6, 3) of a 96 x 80 frame: four coloured quarters
// inside, magenta around it.
TEST_F(TheoraVideoTest, ThePictureLandsFromItsOffsets) {
    stTheoraClip clip;
    clip.frameWidth = 96;
    clip.frameHeight = 80;
    clip.pictureWidth = 90;
    clip.pictureHeight = 70;
    clip.offsetX = 6;
    clip.offsetY = 3;
    struct Quarter {
        int x, y;
        uint8_t yv, u, v;
    } quarters[] = {{0, 0, 81, 90, 240}, {45, 0, 145, 54, 34}, {0, 35, 41, 240, 110}, {45, 35, 210, 128, 128}};
    dir.Write("assets/offset.ogv", EncodeOggTheora(clip, 2, [&](int, stPlanes& p) {
                  p.Fill(0, 0, 96, 80, 105, 212, 234);  // magenta
                  for (const Quarter& q : quarters) p.Fill(6 + q.x, 3 + q.y, 45, 35, q.yv, q.u, q.v);
              }));
    cTheoraVideo video;
    ASSERT_TRUE(video.Open("offset.ogv", false, -1));
    EXPECT_EQ(video.width, 90);
    EXPECT_EQ(video.height, 70);
    ASSERT_TRUE(video.Advance(video.frameDuration));
    PG50::TTextureRef texture = PG50::TTexture::Create(90, 70, true, PG50::TTexture::kTypeVideo);
    video.DecodeFrame(texture);
    const std::vector<uint32_t> pixels = Pixels(texture);
    for (const Quarter& q : quarters) {
        const uint32_t want = YuvToRgb(q.yv, q.u, q.v);
        // Its inner corners and its middle, a few pixels in from the edges.
        for (auto [dx, dy] : {std::pair{3, 3}, std::pair{41, 3}, std::pair{3, 31}, std::pair{41, 31}, std::pair{22, 17}}) {
            const uint32_t got = pixels[size_t((q.y + dy) * 90 + q.x + dx)];
            EXPECT_TRUE(Near(got, 0xFF000000u | want, 24)) << std::hex << got << " for " << want << std::dec << " at "
                                                           << q.x + dx << "," << q.y + dy;
        }
    }
}

// A 321 x 241 picture at (7, 9) of a 336 x 256 frame whose chroma changes
// every second block: each texel against the decoded planes at its frame
// place.
TEST_F(TheoraVideoTest, AnOddOffsetTakesTheChromaOfTheFrameBlocks) {
    stTheoraClip clip;
    clip.frameWidth = 336;
    clip.frameHeight = 256;
    clip.pictureWidth = 321;
    clip.pictureHeight = 241;
    clip.offsetX = 7;
    clip.offsetY = 9;
    dir.Write("assets/odd.ogv", EncodeOggTheora(clip, 1, [](int, stPlanes& p) {
                  for (int y = 0; y < p.height; ++y)
                      for (int x = 0; x < p.width; ++x) {
                          p.Y(x, y) = uint8_t(60 + (x + 2 * y) % 120);
                          p.U(x, y) = (x / 4) % 2 ? 60 : 196;
                          p.V(x, y) = (y / 4) % 2 ? 70 : 186;
                      }
              }));
    cTheoraVideo video;
    ASSERT_TRUE(video.Open("odd.ogv", false, -1));
    ASSERT_TRUE(video.Advance(video.frameDuration));
    stYuvPicture planes;
    ASSERT_TRUE(video.GetPicture(planes));
    ASSERT_EQ(planes.offsetX, 7);
    ASSERT_EQ(planes.offsetY, 9);
    PG50::TTextureRef texture = PG50::TTexture::Create(321, 241, true, PG50::TTexture::kTypeVideo);
    video.DecodeFrame(texture);
    EXPECT_EQ(WrongTexels(planes, nullptr, EYuvWrite::kOpaque, Pixels(texture), 321, 321, 241, 0), 0);
}

TEST_F(TheoraVideoTest, ConversionsIntoTextures) {
    // A grey clip for alpha, a colour one, one of another size, one of odd width.
    WriteFlat("assets/colour.ogv", 32, 32, 0, 81, 90, 240);
    WriteFlat("assets/grey.ogv", 32, 32, 0, 126, 128, 128);
    WriteFlat("assets/large.ogv", 48, 32, 0, 126, 128, 128);
    WriteFlat("assets/odd.ogv", 32, 32, 31, 81, 90, 240);
    WriteFlat("assets/oddgrey.ogv", 32, 32, 31, 126, 128, 128);
    auto open = [](cTheoraVideo& v, const char* name) {
        ASSERT_TRUE(v.Open(name, false, -1)) << name;
        ASSERT_TRUE(v.Advance(v.frameDuration)) << name;
    };
    cTheoraVideo colour, grey, large, odd, oddGrey;
    open(colour, "colour.ogv");
    open(grey, "grey.ogv");
    open(large, "large.ogv");
    open(odd, "odd.ogv");
    open(oddGrey, "oddgrey.ogv");
    const uint32_t red = 0xFF000000u | YuvToRgb(81, 90, 240);

    PG50::TTextureRef texture = Solid(32, 32, 0x40000000u);
    colour.DecodeToTexture(texture, false, nullptr);  // the colour only
    for (uint32_t p : Pixels(texture)) ASSERT_TRUE(Near(p, (red & 0xFFFFFFu) | 0x40000000u, 8)) << std::hex << p;

    colour.DecodeToTexture(texture, true, nullptr);  // opaque
    for (uint32_t p : Pixels(texture)) ASSERT_TRUE(Near(p, red, 8)) << std::hex << p;

    colour.DecodeToTexture(texture, true, &grey);  // alpha from the grey clip
    for (uint32_t p : Pixels(texture)) ASSERT_TRUE(Near(p, (red & 0xFFFFFFu) | 0x80000000u, 8)) << std::hex << p;

    PG50::TTextureRef alphaOnly = Solid(32, 32, 0xFF123456u);
    grey.DecodeFrameToAlpha(alphaOnly);
    for (uint32_t p : Pixels(alphaOnly)) ASSERT_TRUE(Near(p, 0x80123456u, 8)) << std::hex << p;

    // Refused: an alpha clip of another decoded size, an odd width with an
    // alpha clip, an odd width written as alpha.
    PG50::TTextureRef kept = Solid(32, 32, 0x01020304u);
    colour.DecodeFrameWithAlphaVideo(kept, large);
    odd.DecodeFrameWithAlphaVideo(kept, oddGrey);
    oddGrey.DecodeFrameToAlpha(Solid(31, 32, 0x01020304u));
    for (uint32_t p : Pixels(kept)) ASSERT_EQ(p, 0x01020304u);
    PG50::TTextureRef oddTexture = Solid(31, 32, 0x01020304u);
    oddGrey.DecodeFrameToAlpha(oddTexture);
    for (uint32_t p : Pixels(oddTexture)) ASSERT_EQ(p, 0x01020304u);

    // An odd picture converts whole when opaque.
    PG50::TTextureRef whole = Solid(31, 32, 0u);
    odd.DecodeFrame(whole);
    for (uint32_t p : Pixels(whole)) ASSERT_TRUE(Near(p, red, 8)) << std::hex << p;

    // Textures smaller than the picture are never written past.
    for (auto [w, h] : {std::pair{8u, 8u}, std::pair{1u, 32u}, std::pair{32u, 1u}}) {
        PG50::TTextureRef small = Solid(w, h, 0u);
        colour.DecodeFrame(small);
        colour.DecodeFrameKeepAlpha(small);
        colour.DecodeFrameWithAlphaVideo(small, grey);
        grey.DecodeFrameToAlpha(small);
        EXPECT_NE(Pixels(small).front(), 0u);
    }
    // A closed player writes nothing.
    colour.Close();
    PG50::TTextureRef after = Solid(32, 32, 5u);
    colour.DecodeToTexture(after, true, nullptr);
    colour.DecodeFrame(after);
    for (uint32_t p : Pixels(after)) ASSERT_EQ(p, 5u);
    EXPECT_FALSE(colour.IsPlaying());
}

// A clip whose first frame does not decode (its packet says it is a header):
// there is no picture yet, so nothing is converted. The decoder's picture
// before its first frame may point into memory another decoder freed.
TEST_F(TheoraVideoTest, NoPictureIsConvertedBeforeAFrameDecodes) {
    std::vector<std::string> pages = SplitOggPages(Steps(1));
    ASSERT_EQ(pages.size(), 3u);
    std::string& data = pages[2];
    const size_t header = 27 + size_t(uint8_t(data[26]));
    data[header] = char(0x80);
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(data.data());
    page.header_len = long(header);
    page.body = reinterpret_cast<unsigned char*>(data.data() + header);
    page.body_len = long(data.size() - header);
    ogg_page_checksum_set(&page);
    dir.Write("assets/bad.ogv", pages[0] + pages[1] + pages[2]);

    cTheoraVideo video;
    ASSERT_TRUE(video.Open("bad.ogv", false, -1));
    video.Advance(video.frameDuration);
    stYuvPicture picture;
    EXPECT_FALSE(video.GetPicture(picture));
    PG50::TTextureRef texture = Solid(32, 32, 0x01020304u);
    video.DecodeToTexture(texture, true, nullptr);
    video.DecodeToTexture(texture, false, nullptr);
    video.DecodeFrameToAlpha(texture);
    for (uint32_t p : Pixels(texture)) ASSERT_EQ(p, 0x01020304u);
}

// Truncated and damaged clips open, play and convert without a fault (the
// sanitizers watch) and every Advance ends.
TEST_F(TheoraVideoTest, DamagedClipsNeverFault) {
    stTheoraClip clip;
    clip.frameWidth = 48;
    clip.frameHeight = 32;
    clip.pictureWidth = 45;
    clip.pictureHeight = 30;
    clip.offsetX = 2;
    clip.offsetY = 1;
    clip.keyframeInterval = 4;
    const std::string seed = EncodeOggTheora(clip, 10, [](int f, stPlanes& p) {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) p.Y(x, y) = uint8_t(16 + (x * 7 + y * 3 + f * 29) % 200);
        p.Fill(4 * f % 40, 8, 8, 8, 200, 60, 200);
    });
    PG50::TTextureRef texture = PG50::TTexture::Create(45, 30, true, PG50::TTexture::kTypeVideo);
    PG50::TTextureRef small = PG50::TTexture::Create(7, 5, true, PG50::TTexture::kTypeVideo);
    std::mt19937 rng(31);
    static const char* const kTokens[] = {"OggS", "\x80theora", "\x81theora", "\x82theora", "\xff\xff\xff\xff"};
    for (int i = 0; i < 300; ++i) {
        std::string file;
        if (i % 3 == 0) {
            file = seed.substr(0, rng() % seed.size());
        } else {
            // Damage kept past the headers as often as in them.
            file = seed;
            const size_t keep = i % 3 == 1 ? 0 : std::min<size_t>(seed.size(), 3000);
            std::string tail = MutateText(file.substr(keep), rng, kTokens, 8, 64);
            file = file.substr(0, keep) + tail;
        }
        dir.Write("assets/fuzz.ogv", file);
        cTheoraVideo video, alpha;
        const bool loop = i % 2 == 0;
        if (!video.Open("fuzz.ogv", loop, loop ? -1 : 0)) continue;
        alpha.Open("fuzz.ogv", false, -1);
        for (int step = 0; step < 20 && video.IsPlaying(); ++step) {
            if (video.Advance(step == 5 ? 1.0e30f : video.frameDuration * 1.5f)) {
                video.DecodeToTexture(texture, step % 3 != 0, step % 2 ? &alpha : nullptr);
                video.DecodeFrameToAlpha(small);
            }
            alpha.Advance(0.1f);
        }
    }
}

}  // namespace
