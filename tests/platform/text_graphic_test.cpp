// Framework text: layout in its box, the rendered texture, and pixels drawn
// headless on the GL device.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/recording_device.h"
#include "pg50/renderer.h"
#include "pg50/text.h"
#include "pg50/text_graphic.h"
#include "pg50/work_counters.h"

using namespace PG50;

namespace {

std::unique_ptr<TTextGraphic> Make(const char* text, int w, int h, int flags, int size = 14) {
    return std::unique_ptr<TTextGraphic>(TTextGraphic::Create(text, w, h, flags, "Arial", size, TColor(1, 1, 1, 1)));
}

TEST(FrameworkText, LayoutWrapsAndAlignsInTheBox) {
    auto t = Make("one two three four five six", 80, 200, 0);
    EXPECT_GT(t->GetLineCount(), 1);
    const int lh = t->GetLineHeight();
    ASSERT_GT(lh, 0);
    TRect b = t->GetTextBounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_LE(b.right, 80);
    EXPECT_EQ(b.bottom, t->GetLineCount() * lh);

    t->SetLinePadding(4);
    EXPECT_EQ(t->GetTextBounds().bottom, t->GetLineCount() * lh + (t->GetLineCount() - 1) * 4);
    EXPECT_EQ(t->GetTextBounds(2.0f).bottom, 2 * t->GetTextBounds().bottom);

    // Right and bottom flags put the text against those edges.
    auto rb = Make("word", 120, 60, TTextGraphic::kHRight | TTextGraphic::kVBottom);
    b = rb->GetTextBounds();
    EXPECT_EQ(b.right, 120);
    EXPECT_EQ(b.bottom, 60);
    EXPECT_EQ(rb->GetFlags(), 10);
    auto cc = Make("word", 120, 60, TTextGraphic::kHCenter | TTextGraphic::kVCenter);
    b = cc->GetTextBounds();
    EXPECT_NEAR(b.left, 120 - b.right, 1);
    EXPECT_NEAR(b.top, 60 - b.bottom, 1);

    EXPECT_EQ(Make("", 50, 50, 0)->GetTextBounds(), TRect());
    EXPECT_EQ(Make("a\nb", 50, 50, 0)->GetLineCount(), 2);
    EXPECT_EQ(Make("x", 50, 50, 0, 0)->GetTexture(), nullptr);  // no such size: nothing drawn

    // Ink that fills the box gets no border outside it: the texture is never
    // larger than the box, so a box of the largest texture size still draws.
    auto full = Make("WWWWWWWW", 30, 10, TTextGraphic::kHCenter | TTextGraphic::kVCenter, 40);
    ASSERT_TRUE(full->GetTexture());
    EXPECT_EQ(full->GetTexture()->GetWidth(), 30u);
    EXPECT_EQ(full->GetTexture()->GetHeight(), 10u);
    EXPECT_EQ(full->GetTextureOrigin(), TPoint(0, 0));
}

// A box of -2^31, as the engine may set one at run time: lines align in it
// without overflowing, a right-aligned one held at the int bound. Bounds come
// back through floats, so only near.
TEST(FrameworkText, LinesAlignInABoxAtTheIntBound) {
    const int64_t w = Make("word", 0, 0, 0)->GetTextBounds().right;
    ASSERT_GT(w, 0);
    EXPECT_NEAR(Make("word", INT32_MIN, 60, TTextGraphic::kHCenter)->GetTextBounds().left,
                double((int64_t(INT32_MIN) - w) / 2), 256.0);
    EXPECT_EQ(Make("word", INT32_MIN, 60, TTextGraphic::kHRight)->GetTextBounds().left, INT32_MIN);
}

// Two texts' textures: where they start in their boxes, their sizes and every
// texel.
void ExpectSamePixels(TTextGraphic& a, TTextGraphic& b) {
    const TTextureRef ta = a.GetTexture(), tb = b.GetTexture();
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(a.GetTextureOrigin(), b.GetTextureOrigin());
    ASSERT_EQ(ta->GetWidth(), tb->GetWidth());
    ASSERT_EQ(ta->GetHeight(), tb->GetHeight());
    uint32_t pitchA = 0, pitchB = 0;
    const uint32_t* pa = ta->Lock(&pitchA, TTexture::kLockRead);
    const uint32_t* pb = tb->Lock(&pitchB, TTexture::kLockRead);
    ASSERT_TRUE(pa && pb);
    size_t differ = 0;
    for (uint32_t y = 0; y < ta->GetHeight(); ++y)
        for (uint32_t x = 0; x < ta->GetWidth(); ++x) differ += pa[y * pitchA + x] != pb[y * pitchB + x];
    ta->Unlock();
    tb->Unlock();
    EXPECT_EQ(differ, 0u);
}

// Measuring and rendering shape the text again each time, in the frame that
// first shows it: a text that fits its box is measured once, and a line of a
// wrapped text a few times, not once for each word it takes.
TEST(FrameworkText, LayoutMeasuresALineAFewTimesNotEachWord) {
    const auto handed = [](TTextGraphic& t) {
        const uint64_t before = GetWorkCount(EWork::kTextCharacters);
        t.GetTexture();
        return GetWorkCount(EWork::kTextCharacters) - before;
    };
    auto one = Make("one two three four", 400, 40, TTextGraphic::kHCenter);
    EXPECT_EQ(handed(*one), 18u);  // rendered, its width the rendered line's
    EXPECT_EQ(one->GetLineCount(), 1);
    // Laid out before its first render (its bounds asked first), the same
    // text is measured and then rendered: the same line, to the pixel.
    auto measuredFirst = Make("one two three four", 400, 40, TTextGraphic::kHCenter);
    EXPECT_EQ(measuredFirst->GetTextBounds(), one->GetTextBounds());
    EXPECT_EQ(handed(*measuredFirst), 18u);
    ExpectSamePixels(*one, *measuredFirst);
    // So is one word wider than its box, which no wrapping breaks.
    auto word = Make("WWWWWWWW", 30, 40, 0, 40);
    EXPECT_EQ(handed(*word), 2u * 8u);
    EXPECT_EQ(word->GetLineCount(), 1);

    // A text that does not fit wraps word by word as it always did.
    auto wrapped = Make("one two three four five six", 80, 200, TTextGraphic::kHRight);
    EXPECT_EQ(wrapped->GetLineCount(), 3);
    EXPECT_EQ(wrapped->GetTextBounds().right, 80);

    // Lines of many words: the same lines as adding word after word while the
    // line fits makes, to the pixel.
    std::string many;
    for (int i = 0; i < 52; ++i) many += std::string(i ? " " : "") + std::string(2, char('a' + i % 26));
    constexpr int kBox = 260;
    const auto width = [](const std::string& line) { return Make(line.c_str(), 4000, 100, 0)->GetTextBounds().right; };
    std::string expected, line;
    size_t lines = 1, byWord = 0;  // what adding word after word measures
    for (size_t at = 0; at < many.size(); at += 3) {
        const std::string word = many.substr(at, 2);
        if (line.empty()) {
            line = word;
            continue;
        }
        byWord += line.size() + 3;
        if (width(line + " " + word) <= kBox) {
            line += " " + word;
            continue;
        }
        expected += line + "\n";
        line = word;
        ++lines;
    }
    expected += line;
    ASSERT_GT(lines, 3u);
    auto paragraph = Make(many.c_str(), kBox, 400, TTextGraphic::kHRight);
    auto reference = Make(expected.c_str(), kBox, 400, TTextGraphic::kHRight);
    const uint64_t measured = handed(*paragraph) - (many.size() - (lines - 1));  // less the rendering
    EXPECT_EQ(paragraph->GetLineCount(), int(lines));
    EXPECT_EQ(paragraph->GetTextBounds(), reference->GetTextBounds());
    ExpectSamePixels(*paragraph, *reference);
    EXPECT_LT(measured, byWord / 2);
}

TEST(FrameworkText, DrawUsesColourOpacityRotationAndEffectBlend) {
    auto device = std::make_unique<gl::TRecordingDevice>(200, 200);
    gl::TRecordingDevice* dev = device.get();
    TRenderer* r = TRenderer::CreateInstance(std::move(device));
    auto t = Make("Hi", 40, 20, 0);
    t->SetColor(TColor(1, 0, 0, 1));
    t->SetRotation(90.0f, 0, 0);
    r->GetEffect()->SetBlendMode(6);
    t->Draw(TVec2(100, 50), 16, 2.0f, 0.5f, 0, 0);
    r->GetEffect()->SetBlendMode(0);
    ASSERT_EQ(dev->draws.size(), 1u);
    const auto& d = dev->draws[0];
    EXPECT_EQ(d.state.blendMode, 6);
    EXPECT_EQ(d.vertices[0].color, TColor32(255, 0, 0, 128));
    // The box's top-right (40, 0) turns to (0, 40) about the pivot, then
    // doubles and moves to the position.
    EXPECT_NEAR(d.vertices[0].pos.x, 100.0f, 0.01f);
    EXPECT_NEAR(d.vertices[1].pos.x, 100.0f, 0.01f);
    EXPECT_NEAR(d.vertices[1].pos.y, 130.0f, 0.01f);

    // The text entry's text: kept before Create, shown by Create's graphic.
    TText text;
    EXPECT_EQ(text.GetTextGraphic(), nullptr);
    text.SetText("early");
    text.Create("", 50, 20, 0, "Arial", 12, TColor());
    ASSERT_NE(text.GetTextGraphic(), nullptr);
    EXPECT_EQ(text.GetText(), "early");
    text.SetText("later");
    EXPECT_EQ(text.GetTextGraphic()->GetText(), "later");
    t.reset();
    TRenderer::DestroyInstance();
}

// A scaled text keeps its place in the box: a centred one stays centred on
// the box's middle, a right-aligned one ends at the box's right, and so on.
TEST(FrameworkText, ScaledTextStaysAlignedInItsBox) {
    auto device = std::make_unique<gl::TRecordingDevice>(400, 400);
    gl::TRecordingDevice* dev = device.get();
    TRenderer::CreateInstance(std::move(device));
    struct Case {
        int flags;
        float left, top;  // the drawn box's top-left at scale 2, box 40 x 20 at (100, 50)
    } cases[] = {
        {0, 100, 50},
        {TTextGraphic::kHCenter, 80, 50},
        {TTextGraphic::kHRight, 60, 50},
        {TTextGraphic::kVCenter, 100, 40},
        {TTextGraphic::kHCenter | TTextGraphic::kVBottom, 80, 30},
    };
    for (const Case& c : cases) {
        auto t = Make("Hi", 40, 20, c.flags);
        dev->Clear();
        t->Draw(TVec2(100, 50), 30, 2.0f, 1.0f, 0, 0);
        ASSERT_EQ(dev->draws.size(), 1u) << c.flags;
        EXPECT_NEAR(dev->draws[0].vertices[0].pos.x, c.left, 0.01f) << c.flags;
        EXPECT_NEAR(dev->draws[0].vertices[0].pos.y, c.top, 0.01f) << c.flags;
        EXPECT_NEAR(dev->draws[0].vertices[2].pos.x, c.left + 80.0f, 0.01f) << c.flags;
    }
    TRenderer::DestroyInstance();
}

TEST(FrameworkText, HeadlessPixelsStayInsideTheBox) {
    constexpr int kW = 160, kH = 120;
    auto context = gl::TGLContext::CreateOffscreen(kW, kH);
    ASSERT_TRUE(context) << "no GL context on this video driver";
    TRenderer* r = TRenderer::CreateInstance(gl::TGLDevice::Create(std::move(context)));
    auto t = Make("Hello wrapping world of text", 100, 40, TTextGraphic::kHCenter | TTextGraphic::kVCenter, 16);
    const TRect box(30, 40, 130, 80);
    ASSERT_TRUE(r->BeginDraw());
    r->Begin2d();
    r->FillRect(TRect(0, 0, kW, kH), TColor(0, 0, 0, 1));
    t->Draw(TVec2(float(box.left), float(box.top)), 18, 1.0f, 1.0f, 0, 0);
    r->End2d();
    r->EndDraw(true);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(r->ReadScreen(pixels, w, h));
    ASSERT_EQ(w, kW);
    TRect bounds = t->GetTextBounds();
    bounds = TRect(bounds.left + box.left, bounds.top + box.top, bounds.right + box.left, bounds.bottom + box.top);
    int inside = 0, outsideBox = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t red = (pixels[size_t(y) * kW + x] >> 16) & 0xFF;
            const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            const bool inBounds = x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
            if (red > 200 && inBounds) ++inside;
            if (red > 0 && !inBox) ++outsideBox;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outsideBox, 0);

    // A short text in a screen-sized box (a message line) takes a texture
    // of its glyphs' size, and its pixels land where the box puts them.
    auto line = Make("Hello", 1024, 768, TTextGraphic::kHCenter | TTextGraphic::kVCenter, 16);
    const TRect lineBounds = line->GetTextBounds();
    ASSERT_TRUE(line->GetTexture());
    EXPECT_LE(line->GetTexture()->GetWidth(), uint32_t(lineBounds.right - lineBounds.left) + 4u);
    EXPECT_LE(line->GetTexture()->GetHeight(), uint32_t(lineBounds.bottom - lineBounds.top) + 4u);
    ASSERT_TRUE(r->BeginDraw());
    r->Begin2d();
    r->FillRect(TRect(0, 0, kW, kH), TColor(0, 0, 0, 1));
    // The box's middle at the screen's middle.
    line->Draw(TVec2(float(kW / 2 - 512), float(kH / 2 - 384)), 18, 1.0f, 1.0f, 0, 0);
    r->End2d();
    r->EndDraw(true);
    ASSERT_TRUE(r->ReadScreen(pixels, w, h));
    int near = 0, far = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (((pixels[size_t(y) * kW + x] >> 16) & 0xFF) == 0) continue;
            const bool inLine = std::abs(2 * x - kW) <= lineBounds.right - lineBounds.left + 2 &&
                                std::abs(2 * y - kH) <= lineBounds.bottom - lineBounds.top + 2;
            ++(inLine ? near : far);
        }
    EXPECT_GT(near, 30);
    EXPECT_EQ(far, 0);
    line.reset();
    t.reset();
    TRenderer::DestroyInstance();
}

}  // namespace
