// The erasing puzzle: one brush pass and its fall-off, the strokes, the
// target, the mask put back on a reloaded picture, and random brush paths
// that keep the mask, the count and the picture in step.
#include "minigames/minigame_erasing.h"

#include <cmath>
#include <random>

#include "minigame_fixture.h"
#include "pg50/texture.h"
#include "scene/graphics.h"
#include "script/event.h"
#include "support/png_writer.h"

namespace hoe_test {
namespace {

constexpr int kSide = 16;
// Below 255, so a picture alpha scaled by the mask can be told from the bare mask value: a mask of
// 127 gives 200 * 127 / 255 = 99.
constexpr uint32_t kAlpha = 200;

// The tests take 240 opaque pixels from the fixture's picture, so 50 percent makes a target of
// 120. The second element leaves visible_percents out, and a target of 0 is expected of it too.
const char* const kSettings =
    "<minigame_erasing image='picture' brush='sponge' brush_radius='4' visible_percents='50' progress='meter'/>"
    "<erase_all image='picture' brush='sponge' brush_radius='3'/>"
    "<erase_none image='picture' brush='sponge' brush_radius='3' visible_percents='-5'/>";

class Erasing : public MinigameTest {
protected:
    Erasing() : MinigameTest(kSettings) {
        // 16 x 16 at alpha 200, the last row transparent.
        std::vector<uint32_t> pixels(kSide * kSide, (kAlpha << 24) | 0x336699u);
        // Alpha 0 with the colour kept: these 16 pixels are in the mask but not in the opaque
        // count.
        for (int x = 0; x < kSide; ++x) pixels[(kSide - 1) * kSide + x] = 0x336699u;
        WritePng(dir.Path() + "/pic.png", kSide, kSide, pixels);
    }
    void SetUp() override {
        // The picture must be on disk by now, since the location names it as a graphics source.
        // The sponge's events only raise counters, which lets a test see how often a stroke began
        // and ended.
        EnterFirst({{"garden", "minigame_erasing",
                     CountingRoot("garden", "minigame_erasing",
                                  "<object name='picture'><transform><position x='100' y='50'/></transform>"
                                  "<graphics source='pic.png'/></object>"
                                  "<object name='sponge'>"
                                  "<event type='OnDragged'><action type='SetVar' expr='dragged += 1'/></event>"
                                  "<event type='OnDraggingStop'><action type='SetVar' expr='stopped += 1'/></event>"
                                  "</object><object type='cooldown' name='meter'/>")}});
        puzzle = static_cast<cMinigameErasing*>(g_GameStates[GAME_STATE_MINIGAME_ERASING]);
        ASSERT_EQ(app->GetCurrentState(), puzzle);
        ASSERT_EQ(puzzle->GetMask().size(), size_t(kSide * kSide));
        puzzle->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr);
    }
    cObject* Board(const std::string& name) const {
        return controller->GetCurrentLocationRoot()->FindChild(name, true);
    }
    // Local pixel (x, y) of the picture in game pixels.
    static PG50::TPoint At(int x, int y) { return PG50::TPoint(100 + x, 50 + y); }
    size_t Index(int x, int y) const { return size_t(y * kSide + x); }
    uint32_t AlphaAt(int x, int y) {
        // Fetched anew on each call, so the alpha is read from the texture the graphic holds now,
        // even after a test has replaced it.
        const PG50::TTextureRef& texture = Board("picture")->GetGraphics()[0]->GetTexture();
        uint32_t pitch = 0;
        const uint32_t* pixels = texture->Lock(&pitch, PG50::TTexture::kLockRead);
        // The pitch counts pixels here, not bytes, because it indexes a uint32_t pointer, and it
        // may be wider than the picture. The value is copied out before Unlock.
        const uint32_t alpha = pixels[size_t(y) * pitch + size_t(x)] >> 24;
        texture->Unlock();
        return alpha;
    }

    cMinigameErasing* puzzle = nullptr;
};

TEST_F(Erasing, OnePassFallsOffFromTheCentre) {
    EXPECT_EQ(puzzle->GetOpaqueCount(), uint32_t(kSide * (kSide - 1)));
    EXPECT_EQ(puzzle->GetTargetCount(), puzzle->GetOpaqueCount() / 2);
    puzzle->Brush(At(8, 8));
    EXPECT_EQ(puzzle->GetMask()[Index(8, 8)], 0) << "opacity 1 clears the centre at once";
    EXPECT_EQ(AlphaAt(8, 8), 0u);
    EXPECT_EQ(puzzle->GetMask()[Index(10, 8)], 127) << "half the radius drops 127.5";
    // The pass itself leaves exactly 100, while recomputing from the stored mask of 127 gives 99.
    // The two ways of rounding differ by one.
    EXPECT_EQ(AlphaAt(10, 8), kAlpha / 2);
    EXPECT_EQ(puzzle->GetMask()[Index(12, 8)], 255) << "the rim is untouched";
    // Only a mask of exactly 0 counts as erased; the half-lowered pixels around the centre do not.
    EXPECT_EQ(puzzle->GetErasedCount(), 1u);
    EXPECT_FLOAT_EQ(static_cast<GUI::cCooldown*>(Board("meter"))->GetTarget(),
                    1.0f / float(puzzle->GetTargetCount()));
    // A second pass keeps lowering.
    puzzle->Brush(At(8, 8));
    // The second pass takes another 127.5 from 127, so the value has to stop at 0 instead of
    // wrapping round to a high byte.
    EXPECT_EQ(puzzle->GetMask()[Index(10, 8)], 0);
}

TEST_F(Erasing, NoRadiusAndPointsOffThePictureEraseNothing) {
    for (float radius : {0.0f, -3.0f, NAN, INFINITY}) {
        puzzle->SetBrushRadius(radius);
        puzzle->Brush(At(8, 8));
    }
    puzzle->SetBrushRadius(4.0f);
    // The first two points lie one pixel outside, left of column 0 and below row 15; the third is
    // in game pixels, far from the picture at (100, 50).
    for (PG50::TPoint point : {At(-1, 8), At(8, kSide), PG50::TPoint(0, 0)}) puzzle->Brush(point);
    for (uint8_t byte : puzzle->GetMask()) ASSERT_EQ(byte, 255);
    EXPECT_EQ(puzzle->GetErasedCount(), 0u);
    // A huge radius covers the picture and no more.
    puzzle->SetBrushRadius(1e30f);
    // The far corner is about 21 pixels away, nothing against 1e30, so even there the brush works
    // at full strength. The radius is finite, unlike INFINITY above, which must erase nothing.
    puzzle->Brush(At(0, 0));
    EXPECT_EQ(puzzle->GetMask()[Index(kSide - 1, kSide - 1)], 0);
}

TEST_F(Erasing, TargetsFromThePercentage) {
    // 0 % completes at the first pass that reaches the picture, even one
    // that erases nothing; a negative share is held to 0.
    for (const char* name : {"erase_all", "erase_none"}) {
        // A separate instance beside the fixture's puzzle, entered on the same location; its name
        // matches one of the extra settings elements and is set before OnEnter.
        cMinigameErasing minigame;
        minigame.SetName(name);
        minigame.OnEnter();
        EXPECT_EQ(minigame.GetTargetCount(), 0u) << name;
        minigame.SetStarted(true);
        // With no radius the erased count stays 0, so completion can only come from 0 having
        // reached a target of 0.
        minigame.SetBrushRadius(0.0f);
        minigame.Brush(At(3, 3));
        EXPECT_TRUE(minigame.IsComplete()) << name;
        minigame.OnLeave();
    }
}

TEST_F(Erasing, StrokesFollowThePointerWithTheBrushOnIt) {
    input->pointer = At(4, 4);
    Frame();
    EXPECT_EQ(Var("dragged"), 0) << "the brush is not on the pointer";
    controller->SetCursorObject(Board("sponge"), 0.0f, false, nullptr, false, false, nullptr);
    // The pointer has to move as well as carry the brush: this step from (4, 4) starts the stroke.
    input->pointer = At(5, 4);
    Frame();
    EXPECT_EQ(Var("dragged"), 1);
    EXPECT_TRUE(puzzle->IsStroking());
    input->pointer = At(6, 4);
    Frame();
    EXPECT_EQ(Var("dragged"), 1) << "one stroke";
    // Same pointer position as in the frame before, which is what ends the stroke.
    Frame();
    EXPECT_EQ(Var("stopped"), 1) << "a resting pointer ends it";
    EXPECT_FALSE(puzzle->IsStroking());
    EXPECT_LT(puzzle->GetMask()[Index(5, 4)], 255);
}

TEST_F(Erasing, ReentryPutsTheMaskBackAndAResizedPictureIsCapturedAgain) {
    puzzle->Brush(At(8, 8));
    cGraphics* graphic = Board("picture")->GetGraphics()[0];
    // The texture comes back whole, as after a reload.
    {
        uint32_t pitch = 0;
        uint32_t* pixels = graphic->GetTexture()->Lock(&pitch, PG50::TTexture::kLockReadWrite);
        // Raises all of row 8 to alpha 255, undoing the erased pixels in the texture while the
        // puzzle's mask still has them.
        for (int i = 0; i < kSide; ++i) pixels[size_t(8) * pitch + size_t(i)] |= 0xFF000000u;
        graphic->GetTexture()->Unlock();
    }
    puzzle->OnLeave();
    puzzle->OnEnter();
    EXPECT_EQ(AlphaAt(8, 8), 0u);
    // 99, not the 127 that the texture's present alpha of 255 would give: re-entry must not
    // capture the alpha again while the size is unchanged.
    EXPECT_EQ(AlphaAt(10, 8), kAlpha * 127 / 255) << "the captured alpha times the mask";

    // Reloaded at another size: the buffers follow the new picture.
    graphic->SetTexture(PG50::TTexture::Create(40, 24, true, PG50::TTexture::kTypeEffect));
    puzzle->OnLeave();
    puzzle->OnEnter();
    EXPECT_EQ(puzzle->GetMask().size(), size_t(40 * 24));
    // This point lies outside the old 16 x 16 area, so it would miss buffers still laid out for
    // the first picture.
    puzzle->Brush(At(30, 20));
    EXPECT_EQ(puzzle->GetMask().size(), size_t(40 * 24));
}

TEST_F(Erasing, RandomBrushPathsKeepMaskCountAndPictureInStep) {
    // A fixed seed repeats the same path on every run, so a failure can be reproduced.
    std::mt19937 random(90210);
    // A copy, since it must hold the mask from before each pass.
    std::vector<uint8_t> before = puzzle->GetMask();
    const std::vector<uint8_t>& captured = puzzle->GetCapturedAlpha();
    for (int step = 0; step < 300 && !puzzle->IsComplete(); ++step) {
        puzzle->SetBrushRadius(float(random() % 60) / 10.0f);
        puzzle->SetBrushOpacity(float(random() % 100) / 100.0f);
        const uint32_t erasedBefore = puzzle->GetErasedCount();
        // Coordinates run from -4 to 19, so some passes centre off the picture on each side.
        puzzle->Brush(At(int(random() % 24) - 4, int(random() % 24) - 4));
        const std::vector<uint8_t>& mask = puzzle->GetMask();
        uint32_t zeros = 0;
        for (size_t i = 0; i < mask.size(); ++i) {
            ASSERT_LE(mask[i], before[i]) << "the mask never rises";
            // Counts the transparent last row too: a pixel cleared there adds to the erased count
            // like the others.
            zeros += mask[i] == 0;
            const int x = int(i) % kSide;
            const int y = int(i) / kSide;
            const int alpha = int(AlphaAt(x, y));
            const int expected = int(captured[i] * mask[i] / 255u);
            // One step of tolerance for the rounding, as with 100 against 99; a mask of 0 gets
            // none, as checked next.
            ASSERT_LE(std::abs(alpha - expected), 1) << x << ',' << y;
            if (mask[i] == 0) {
                ASSERT_EQ(alpha, 0);
            }
        }
        ASSERT_EQ(puzzle->GetErasedCount(), zeros);
        ASSERT_EQ(puzzle->IsComplete(), puzzle->GetErasedCount() >= puzzle->GetTargetCount());
        if (puzzle->IsComplete()) {
            // The count was still short before this pass, so completion came with the pass that
            // reached the target and not later.
            ASSERT_LT(erasedBefore, puzzle->GetTargetCount());
        }
        before = mask;
    }
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_TRUE(controller->GetFlag("minigame_erasing_complete"));
}

}  // namespace
}  // namespace hoe_test
