// Desktop cursors: reading ".cur" and ".ani" files, the pointer's image and
// shown flag shared with the framework's cursor, the hide guard and the
// animation on the test clock.
#include <gtest/gtest.h>

#include "desktop/cursor.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/texture.h"
#include "support/cursor_writer.h"
#include "support/png_writer.h"
#include "support/test_util.h"

using namespace PG50;
using desktop::TCursor;
using desktop::TCursorRef;
using hoe_test::MakeAnimatedCursor;
using hoe_test::MakeCursorFile;
using hoe_test::SolidPicture;
using hoe_test::stCursorPicture;

namespace {

// Cursor files are built in memory by the support writers and parsed through TCursor, and the
// frames and steps that come out are compared with what went in. Later tests set cursors as the
// pointer and read the state back through both desktop and TPlatform, because the two share one
// image and one shown flag. That state outlives a test, so the fixture resets the platform before
// and after each one. Debug output is quiet meanwhile, and tests that check a message capture it.
class CursorTest : public testing::Test {
protected:
    void SetUp() override {
        TPlatform::ResetForTests();
        pfDebugSetQuiet(true);
    }
    void TearDown() override {
        // The animation test turns the test clock on and leaves it on, so it goes off here, also
        // when a failed ASSERT ended the test early.
        TPlatform::UseTestClock(false);
        TPlatform::ResetForTests();
        pfDebugSetQuiet(false);
    }
};

// A guard whose answer the test sets.
struct stGuard : desktop::TCursorGuard {
    // Starts by refusing to hide. The answer is asked for again at each attempt, so a test can
    // change it while the guard is set.
    bool keeps = true;
    bool KeepsPointer() const override { return keeps; }
};

TEST_F(CursorTest, CurTakesTheLargestPictureWithItsHotspotAndAlpha) {
    // The smaller picture comes first, so a reader that simply took the first entry would fail.
    stCursorPicture small = SolidPicture(16, 16, 0xFF00FF00, 3, 4);
    stCursorPicture large = SolidPicture(32, 24, 0xFF102030, 5, 6);
    large.pixels[0] = 0x80FF0000;                     // half-transparent red at the top left
    large.pixels[size_t(23) * 32 + 31] = 0x00000000;  // transparent at the bottom right
    // Strong colour under an alpha of 1 shows that colours come back as stored, not scaled by
    // their alpha.
    large.pixels[size_t(1) * 32 + 2] = 0x01ABCDEF;
    stCursorPicture same = SolidPicture(32, 24, 0xFFFFFFFF, 9, 9);  // as large, but later: not taken
    const TCursorRef cursor = TCursor::FromMemory(MakeCursorFile({small, large, same}), "test.cur");
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->GetFrames().size(), 1u);
    EXPECT_FALSE(cursor->IsAnimated());
    const TCursor::stFrame& f = cursor->GetFrames()[0];
    EXPECT_EQ(f.width, 32u);
    EXPECT_EQ(f.height, 24u);
    EXPECT_EQ(f.hotspot, TPoint(5, 6));
    // The marked pixels sit at opposite corners and in row 1, so a picture read upside down or
    // mirrored would not compare equal.
    EXPECT_EQ(f.pixels, large.pixels);
}

TEST_F(CursorTest, PicturesWithoutAlphaTakeItFromTheMask) {
    // 24 bits, and 32 bits whose alpha bytes are all 0: Windows reads the mask.
    for (int bits : {24, 32}) {
        // The alpha byte is 0 in each pixel. A width of 9 makes the rows uneven: 27 bytes at 24
        // bits, padded to 28, and two mask bytes padded to 4, so a wrong row stride shows.
        stCursorPicture p = SolidPicture(9, 3, 0x003366CC);
        p.bits = bits;
        p.mask.assign(27, 0);
        // Pixel 4 lies in the top row, while DIB rows are stored from the bottom up, so this also
        // checks that the mask is turned over like the colours.
        p.mask[4] = 1;
        const TCursorRef cursor = TCursor::FromMemory(MakeCursorFile({p}), "masked");
        ASSERT_TRUE(cursor) << bits;
        const auto& pixels = cursor->GetFrames()[0].pixels;
        EXPECT_EQ(pixels[0], 0xFF3366CCu) << bits;
        // Only the alpha of a masked pixel is checked; its colour is left open.
        EXPECT_EQ(pixels[4] >> 24, 0u) << bits;
        EXPECT_EQ(pixels[26], 0xFF3366CCu) << bits;
    }
}

TEST_F(CursorTest, PngPicturesAndIconsWithTheirCentreAsHotspot) {
    hoe_test::TempWorkDir dir;
    hoe_test::WritePng("p.png", 4, 2, {0xFF000001, 0x80000002, 0x00000000, 0xFFFFFFFF, 1, 2, 3, 4});
    stCursorPicture p;
    p.width = 4;
    p.height = 2;
    p.hotspotX = 1;
    p.png = hoe_test::ReadFile("p.png");
    TCursorRef cursor = TCursor::FromMemory(MakeCursorFile({p}), "png.cur");
    ASSERT_TRUE(cursor);
    // Half-transparent pixels keep their alpha from the PNG, with no mask involved.
    EXPECT_EQ(cursor->GetFrames()[0].pixels[1], 0x80000002u);
    EXPECT_EQ(cursor->GetFrames()[0].hotspot, TPoint(1, 0));

    // Type 1 marks an icon, whose entry has no hotspot fields, so the 7, 7 given here must be
    // ignored. The centre of 10 x 6 is (5, 3).
    cursor = TCursor::FromMemory(MakeCursorFile({SolidPicture(10, 6, 0xFF000000, 7, 7)}, 1), "icon.ico");
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->GetFrames()[0].hotspot, TPoint(5, 3));
}

TEST_F(CursorTest, LoadFindsFilesLikeTheOtherAssets) {
    hoe_test::TempWorkDir dir;
    // The file lies under "assets" with mixed case, while the request below is all lower case and
    // leaves that folder out.
    dir.Write("assets/gui/Cursors/Arrow.CUR", MakeCursorFile({SolidPicture(8, 8, 0xFFFFFFFF, 2, 3)}));
    const TCursorRef cursor = TCursor::Load("gui/cursors/arrow.cur");
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->GetFrames()[0].hotspot, TPoint(2, 3));
    // A missing file gives an empty reference and must also be named in the debug output, so the
    // cause can be found.
    pfDebugCaptureBegin();
    EXPECT_FALSE(TCursor::Load("gui/cursors/missing.cur"));
    EXPECT_NE(pfDebugCaptureText().find("missing.cur"), std::string::npos);
    pfDebugCaptureEnd();
}

TEST_F(CursorTest, AniStepsFollowTheSequenceAndRates) {
    const std::string red = MakeCursorFile({SolidPicture(4, 4, 0xFFFF0000)});
    const std::string green = MakeCursorFile({SolidPicture(4, 4, 0xFF00FF00, 1, 1)});
    const std::string blue = MakeCursorFile({SolidPicture(4, 4, 0xFF0000FF, 2, 2)});

    // A sequence with a frame that does not exist: that step is left out.
    TCursorRef cursor =
        TCursor::FromMemory(MakeAnimatedCursor({red, green, blue}, 10, {6, 12, 99, 6, 30}, {0, 2, 7, 1, 2}), "a.ani");
    ASSERT_TRUE(cursor);
    // Leaving out a step drops no frame: all three stay, and the steps index into them.
    ASSERT_EQ(cursor->GetFrames().size(), 3u);
    EXPECT_EQ(cursor->GetFrames()[1].pixels[0], 0xFF00FF00u);
    EXPECT_EQ(cursor->GetFrames()[2].hotspot, TPoint(2, 2));
    ASSERT_EQ(cursor->GetSteps().size(), 4u);
    // Rates count sixtieths of a second, so 6 gives 6 * 1000 / 60 = 100 ms and 30 gives 500 ms.
    // The rate of 99 belongs to the step for frame 7 and goes with it; otherwise the later steps
    // would get the wrong durations.
    const uint32_t frames[] = {0, 2, 1, 2}, ms[] = {100, 200, 100, 500};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cursor->GetSteps()[i].frame, frames[i]) << i;
        EXPECT_EQ(cursor->GetSteps()[i].durationMs, ms[i]) << i;
    }
    EXPECT_TRUE(cursor->IsAnimated());

    // Without "rate" and "seq " every frame shows for the header's rate; a
    // rate of 0 still lasts a millisecond.
    cursor = TCursor::FromMemory(MakeAnimatedCursor({red, green}, 0), "b.ani");
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->GetSteps().size(), 2u);
    // Without a sequence, step i shows frame i.
    EXPECT_EQ(cursor->GetSteps()[1].frame, 1u);
    EXPECT_EQ(cursor->GetSteps()[1].durationMs, 1u);

    // One frame is a still cursor.
    cursor = TCursor::FromMemory(MakeAnimatedCursor({blue}, 5), "c.ani");
    ASSERT_TRUE(cursor);
    EXPECT_FALSE(cursor->IsAnimated());
}

TEST_F(CursorTest, BadFilesGiveNoCursor) {
    const std::string good = MakeCursorFile({SolidPicture(4, 4, 0xFFFF0000)});
    std::string offsetOut = good;
    // The file header takes 6 bytes and the offset is the last field of the 16-byte entry, so byte
    // 18 is its low byte: 22 becomes 240.
    offsetOut[18] = char(0xF0);  // the picture's offset points past the end
    // A directory entry has one byte for each side, so a width of 300 can only be learned from the
    // picture's own header.
    std::string huge = MakeCursorFile({SolidPicture(300, 2, 0xFFFF0000)});
    std::string badFrame = MakeAnimatedCursor({good, "not a cursor"}, 5);
    std::string chunkOut = MakeAnimatedCursor({good}, 5);
    // The chunk's size follows "RIFF", the file size, "ACON" and the chunk's name, four bytes
    // each, and so starts at 16. Both bytes set make it at least 65535.
    chunkOut[16] = char(0xFF);  // the header chunk claims more than the file
    chunkOut[17] = char(0xFF);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "hello, world"},
        {"no pictures", std::string("\0\0\2\0\0\0", 6)},
        {"directory longer than the file", std::string("\0\0\2\0\xFF\xFF", 6)},
        {"picture outside the file", offsetOut},
        {"picture of 300 pixels", huge},
        {"picture that is not one", good.substr(0, 22) + std::string(good.size() - 22, 'x')},
        {"animation with a bad frame", badFrame},
        {"animation without a header", "RIFF\x04\0\0\0ACON"},
        {"animation with a chunk past the end", chunkOut},
        {"animation without frames", MakeAnimatedCursor({}, 5)},
    };
    for (const Case& c : cases) EXPECT_FALSE(TCursor::FromMemory(c.bytes, c.what)) << c.what;
}

// The picture's own header, not its directory entry, gives the size the
// decoder allocates for: one claiming more than a cursor may have is refused
// by that header before anything is decoded. A DIB's height counts its mask.
TEST_F(CursorTest, PicturesWhoseHeaderClaimsTooMuchAreRefusedUndecoded) {
    hoe_test::TempWorkDir dir;
    // Writes a 32-bit value over four bytes in place: low byte first for a DIB, high byte first
    // for a PNG. The string must already reach to at + 4.
    auto put = [](std::string& bytes, size_t at, uint32_t value, bool big) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * (big ? 3 - i : i)));
    };
    // The entry says 4 x 4; its picture starts at 22.
    const std::string good = MakeCursorFile({SolidPicture(4, 4, 0xFFFF0000)});
    // In a DIB header the width is at byte 4 and the height at byte 8; the directory entry keeps
    // its 4 x 4.
    auto dibClaiming = [&](uint32_t w, uint32_t h) {
        std::string bytes = good;
        put(bytes, 22 + 4, w, false);
        put(bytes, 22 + 8, h, false);
        return bytes;
    };
    // The IHDR's checksum made right again, so only the size lies.
    hoe_test::WritePng("p.png", 4, 4, std::vector<uint32_t>(16, 0xFF00FF00));
    // Counted from the picture's start, a PNG has 8 bytes of signature, then the IHDR's length at
    // 8, its name at 12, width at 16, height at 20 and checksum at 29.
    auto pngClaiming = [&](uint32_t w, uint32_t h) {
        stCursorPicture p = SolidPicture(4, 4, 0);
        p.png = hoe_test::ReadFile("p.png");
        std::string bytes = MakeCursorFile({p});
        put(bytes, 22 + 16, w, true);
        put(bytes, 22 + 20, h, true);
        // The checksum covers the chunk's name and its 13 bytes of data, 17 in all from byte 12.
        // With a stale one, the file could be refused for its checksum instead of its size.
        put(bytes, 22 + 29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 22 + 12), 17)), true);
        return bytes;
    };
    // The cases meet at the limit: "tall.cur" stores a height of 514, half of which is 257 and one
    // too many, while "limit.cur" has exactly 256 a side and must load.
    struct Case {
        const char* name;
        std::string bytes;
        const char* said;  // null: a cursor of 256 a side
    } cases[] = {
        {"huge.cur", dibClaiming(1u << 20, 2u << 20), "picture size out of range"},
        {"tall.cur", dibClaiming(4, 2 * 257), "picture size out of range"},
        {"empty.cur", dibClaiming(0, 8), "picture size out of range"},
        {"huge-png.cur", pngClaiming(1000000, 1000000), "picture size out of range"},
        {"huge.ani", MakeAnimatedCursor({good, dibClaiming(1u << 20, 2u << 20)}, 5),
         "frame 1: picture size out of range"},
        {"limit.cur", MakeCursorFile({SolidPicture(256, 256, 0xFF00FF00)}), nullptr},
    };
    for (const Case& c : cases) {
        pfDebugCaptureBegin();
        const TCursorRef cursor = TCursor::FromMemory(c.bytes, c.name);
        const std::string debug = pfDebugCaptureText();
        pfDebugCaptureEnd();
        if (!c.said) {
            ASSERT_TRUE(cursor) << c.name;
            // One byte cannot hold 256, and the directory stores it as 0, so this also checks that
            // 0 is not taken for an empty picture.
            EXPECT_EQ(cursor->GetFrames()[0].height, 256u) << c.name;
            continue;
        }
        EXPECT_FALSE(cursor) << c.name;
        // The whole output is compared, so a further message, such as one from a decoder that had
        // been started, would fail the case.
        EXPECT_EQ(debug, std::string("Cursor ") + c.name + ": " + c.said + "\n") << c.name;
    }
}

TEST_F(CursorTest, EveryTruncationOfAGoodFileIsReadSafely) {
    const std::string still = MakeCursorFile({SolidPicture(5, 3, 0x80112233, 1, 2), SolidPicture(2, 2, 0xFF000000)});
    const std::string animated = MakeAnimatedCursor({still, still}, 3, {1, 2}, {1, 0});
    for (const std::string* file : {&still, &animated}) {
        for (size_t length = 0; length < file->size(); ++length) {
            const TCursorRef cursor = TCursor::FromMemory(file->substr(0, length), "cut");
            // A cut file may be refused or still give a cursor; what counts is that a cursor given
            // is consistent.
            if (!cursor) continue;
            for (const TCursor::stFrame& f : cursor->GetFrames())
                ASSERT_EQ(f.pixels.size(), size_t(f.width) * f.height) << length;
            // Steps are used as indexes into the frames, so one that points past them must not get
            // through, even when the cut lost some frames.
            for (const TCursor::stStep& s : cursor->GetSteps()) ASSERT_LT(s.frame, cursor->GetFrames().size());
        }
        // The uncut file loads, so the refusals above come from the cut and not from the file
        // itself.
        ASSERT_TRUE(TCursor::FromMemory(*file, "whole"));
    }
}

TEST_F(CursorTest, CreateChecksItsPicture) {
    EXPECT_TRUE(TCursor::Create(2, 1, TPoint(5, -1), {1, 2}));
    // A hotspot outside the picture is moved to the nearest pixel rather than refused: in 2 x 1,
    // (5, -1) becomes (1, 0).
    EXPECT_EQ(TCursor::Create(2, 1, TPoint(5, -1), {1, 2})->GetFrames()[0].hotspot, TPoint(1, 0));
    EXPECT_FALSE(TCursor::Create(0, 1, TPoint(), {}));
    EXPECT_FALSE(TCursor::Create(2, 2, TPoint(), {1, 2, 3}));
    // The pixel count matches here, so only the side of 257 can be the reason for the refusal.
    EXPECT_FALSE(TCursor::Create(257, 1, TPoint(), std::vector<uint32_t>(257)));
}

TEST_F(CursorTest, PointerImageIsWhicheverWasSetLast) {
    const TCursorRef cursor = TCursor::Create(2, 2, TPoint(), {1, 2, 3, 4});
    desktop::SetCursor(cursor);
    EXPECT_EQ(desktop::GetCursor(), cursor);
    EXPECT_EQ(desktop::GetCursorFrame(), 0);
    EXPECT_TRUE(desktop::IsPointerShown());

    // An image set on the framework's side replaces the desktop cursor, which then reports no
    // cursor and frame -1.
    TPlatform::SetCursor(TTextureRef(), TPoint());
    EXPECT_FALSE(desktop::GetCursor());
    EXPECT_EQ(desktop::GetCursorFrame(), -1);

    // A cleared image hides the pointer until one is set again.
    desktop::SetCursor(TCursorRef());
    EXPECT_FALSE(desktop::IsPointerShown());
    // The flag itself stays on: the pointer shows only with both the flag and an image, and just
    // the image is gone here.
    EXPECT_TRUE(TPlatform::IsCursorShown());
    desktop::SetCursor(cursor);
    EXPECT_TRUE(desktop::IsPointerShown());

    desktop::ShowCursor(false);
    EXPECT_FALSE(TPlatform::IsCursorShown());
    EXPECT_FALSE(desktop::IsPointerShown());
    // Either side may turn the flag back on, and the image set before is still there to show.
    TPlatform::ShowCursor(true);
    EXPECT_TRUE(desktop::IsPointerShown());
}

TEST_F(CursorTest, GuardRefusesHidingAndClearingOnly) {
    const TCursorRef cursor = TCursor::Create(1, 1, TPoint(), {0xFFFFFFFF});
    const TCursorRef other = TCursor::Create(1, 1, TPoint(), {0xFF000000});
    desktop::SetCursor(cursor);
    stGuard guard;
    desktop::SetCursorGuard(&guard);

    // Hiding is tried through the flag on both sides and through an empty image; the guard must
    // stop all three.
    TPlatform::ShowCursor(false);
    desktop::ShowCursor(false);
    desktop::SetCursor(TCursorRef());
    EXPECT_TRUE(TPlatform::IsCursorShown());
    EXPECT_EQ(desktop::GetCursor(), cursor);
    EXPECT_TRUE(desktop::IsPointerShown());

    // Changing the image is not hiding it.
    desktop::SetCursor(other);
    EXPECT_EQ(desktop::GetCursor(), other);
    // An empty texture from the framework's side counts as a change of image and goes through,
    // although the guard still keeps the pointer.
    TPlatform::SetCursor(TTextureRef(), TPoint());
    EXPECT_FALSE(desktop::GetCursor());

    guard.keeps = false;
    TPlatform::ShowCursor(false);
    EXPECT_FALSE(TPlatform::IsCursorShown());

    // Only the guard set can remove itself.
    guard.keeps = true;
    stGuard stranger;
    desktop::ClearCursorGuard(&stranger);
    EXPECT_TRUE(desktop::IsHideRefused());
    // The guard is a local object that is still being asked, so it has to be removed before the
    // test returns.
    desktop::ClearCursorGuard(&guard);
    EXPECT_FALSE(desktop::IsHideRefused());
}

TEST_F(CursorTest, AnimatedCursorFollowsTheClock) {
    const std::string a = MakeCursorFile({SolidPicture(2, 2, 0xFFFF0000)});
    const std::string b = MakeCursorFile({SolidPicture(2, 2, 0xFF00FF00)});
    // Steps: frame 1 for 100 ms, frame 0 for 50 ms (sixtieths: 6 and 3).
    const TCursorRef cursor = TCursor::FromMemory(MakeAnimatedCursor({a, b}, 6, {6, 3}, {1, 0}), "walk.ani");
    ASSERT_TRUE(cursor);
    TPlatform::UseTestClock(true, 1000);
    desktop::SetCursor(cursor);
    // The first step shows frame 1, so a reader that mixed up step and frame numbers would report
    // 0.
    EXPECT_EQ(desktop::GetCursorFrame(), 1);
    // One round lasts 150 ms, and the advances add up to 99, 100, 149, 150, 300 and 420 ms. A step
    // ends exactly at its duration, so 100 is already the second step; 420 is 120 ms into the
    // third round, again frame 0.
    const struct {
        uint32_t advance;
        int frame;
    } steps[] = {{99, 1}, {1, 0}, {49, 0}, {1, 1}, {150, 1}, {120, 0}};
    for (const auto& s : steps) {
        TPlatform::AdvanceTestClock(s.advance);
        desktop::AnimateCursor();
        EXPECT_EQ(desktop::GetCursorFrame(), s.frame) << TPlatform::GetTime();
    }
    // Setting it again (as every pointer move does) keeps it going.
    desktop::SetCursor(cursor);
    EXPECT_EQ(desktop::GetCursorFrame(), 0);
    // 530 is 80 ms into a round, so frame 1 shows. Had setting the cursor again restarted it, only
    // 110 ms would have passed and frame 0 would show.
    TPlatform::AdvanceTestClock(110);  // 530 ms since it was first set: step 0
    desktop::AnimateCursor();
    EXPECT_EQ(desktop::GetCursorFrame(), 1);
    // A still cursor set now stops the animation.
    desktop::SetCursor(TCursor::Create(1, 1, TPoint(), {0}));
    TPlatform::AdvanceTestClock(100);
    desktop::AnimateCursor();
    // The old animation would be at 630 ms, 30 ms into a round, and would show frame 1.
    EXPECT_EQ(desktop::GetCursorFrame(), 0);
}

}  // namespace
