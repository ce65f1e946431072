// Rich text: markup, wrapping, alignment and the glyph draws, checked against
// the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/font_fixture.h"
#include "gl/recording_device.h"
#include "media/font_manager.h"
#include "media/text_graphic.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "support/test_util.h"

using PG50::TColor;
using PG50::TRect;
using PG50::TVec2;

namespace {

// Checks how marked-up text becomes stored text, style spans, wrapped lines, measured boxes and
// finally glyph quads. A test builds a graphic through Make, then either reads its layout back or
// calls Draw, which goes through the renderer singleton into the recording device, where the quads
// can be inspected. SetUp must write the test fonts and create the renderer before a graphic is
// made. Draws pile up in the shared device, so a test that draws more than once clears it in
// between. Most expected numbers rest on size 10 giving an advance of 10 and a line height of 12.
class TextGraphicTest : public testing::Test {
protected:
    void SetUp() override {
        PG50::pfDebugSetQuiet(true);
        cFontManager::GetInstance().Clear();
        font_fixture::WriteTestFont("fonts/t", 50.0f);
        font_fixture::WriteTestFont("fonts/u");
        auto device = std::make_unique<PG50::gl::TRecordingDevice>(400, 300);
        // The raw pointer has to be taken before the move, because the renderer owns the device
        // from the next line on. It stays valid until TearDown destroys the renderer.
        dev = device.get();
        PG50::TRenderer::CreateInstance(std::move(device));
    }
    void TearDown() override {
        // The font manager is a singleton that outlives the test, so its fonts are dropped here,
        // while the renderer still exists, and do not carry over into the next test.
        cFontManager::GetInstance().Clear();
        PG50::TRenderer::DestroyInstance();
        PG50::pfDebugSetQuiet(false);
    }
    // The default width of 1000 holds 100 characters at size 10, so short texts wrap only when a
    // test passes a smaller width. The factory returns a raw pointer, and the caller gets
    // ownership of it here.
    std::unique_ptr<cTextGraphic> Make(const std::string& text, int width = 1000, int height = 100, int flags = 0,
                                       int size = 10) {
        return std::unique_ptr<cTextGraphic>(CreateTextGraphic(text, width, height, flags, "fonts/t", size, TColor()));
    }
    // Top-left corners of the glyph quads drawn so far.
    std::vector<TVec2> Corners() const {
        std::vector<TVec2> out;
        // Takes each draw as one quad with its top-left corner at vertex 0. Underline runs are
        // draws too, so they would appear in this list among the glyphs.
        for (const auto& d : dev->draws) out.emplace_back(d.vertices[0].pos.x, d.vertices[0].pos.y);
        return out;
    }

    // Constructed before SetUp runs and destroyed after TearDown, so it is there for the whole
    // life of the fonts written in SetUp.
    hoe_test::TempWorkDir dir;
    PG50::gl::TRecordingDevice* dev = nullptr;
};

std::vector<std::string> Lines(const cTextGraphic& t) {
    return std::vector<std::string>(t.GetLines().begin(), t.GetLines().end());
}

TEST_F(TextGraphicTest, BreaksAndWrapping) {
    struct Case {
        const char* text;
        int width;
        // Breaks before the first character and after the last leave no empty line, while two in
        // the middle leave one. For width 45, "ab " takes 30 and "ab cd" would take 50, so "cd"
        // moves down. For width 25, "ab" takes 20 and the space would reach 30, so the space moves
        // down, and "cd" cannot join it either.
        std::vector<std::string> lines;
    } cases[] = {
        {"ab<br/>cd", 1000, {"ab", "cd"}},
        {"<br/><br/>word", 1000, {"word"}},
        {"ab<br/><br/>cd", 1000, {"ab", "", "cd"}},
        {"ab cd<br/>", 1000, {"ab cd"}},
        // A word wider than the limit stands alone; the space that passes the
        // limit starts the next line.
        {"aaaaa b", 25, {"aaaaa", " b"}},
        {"ab cd ef", 45, {"ab ", "cd ", "ef"}},
        {"ab cd", 25, {"ab", " ", "cd"}},
        // Tabs and line feeds are ordinary characters.
        {"a\tb\nc", 1000, {"a\tb\nc"}},
        {"<font color=\"FF0000FF\"></font><b></b>", 1000, {}},
        {"", 1000, {}},
    };
    for (const Case& c : cases) {
        auto t = Make(c.text, c.width);
        EXPECT_EQ(Lines(*t), c.lines) << c.text;
    }
}

TEST_F(TextGraphicTest, MarkupSpansAndStyles) {
    auto t = Make("x<font color=\"FF0000FF\">a<font color=\"00FF00FF\" size=\"20\">b</font>c</font>y");
    EXPECT_EQ(t->GetText(), "xabcy");
    ASSERT_EQ(t->GetSpans().size(), 2u);
    // Positions count characters of the stored text with the tags taken out, and the end is
    // exclusive. In "xabcy" the inner span covers only "b", which is [2, 3), and the outer one
    // covers "abc", which is [1, 4).
    EXPECT_EQ(t->GetSpans()[0].start, 2u);  // the inner span closes first
    EXPECT_EQ(t->GetSpans()[0].end, 3u);
    EXPECT_EQ(t->GetSpans()[1].start, 1u);
    EXPECT_EQ(t->GetSpans()[1].end, 4u);
    const TColor red(1, 0, 0, 1), green(0, 1, 0, 1), white;
    const TColor expected[] = {white, red, green, red, white};
    const int sizes[] = {10, 10, 20, 10, 10};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(t->GetStyleAt(i).color, expected[i]) << i;
        EXPECT_EQ(t->GetStyleAt(i).size, sizes[i]) << i;
    }
    // One character at size 20 is enough to give the whole line that size, although the other four
    // are at 10.
    EXPECT_EQ(t->GetLineStyle(0).size, 20);

    struct Case {
        const char* text;
        // A tag that cannot be paired or parsed stays as literal text. In the fifth case "<font b"
        // is no valid opening, so the first "</font>" closes the outer span and the second, with
        // nothing left to close, is kept.
        const char* stored;
    } cases[] = {
        {"<b>a</b>b", "ab"},
        {"<i>a</i>", "<i>a</i>"},
        {"a</font>b", "a</font>b"},
        {"<font size=\"3\" a</font>b", "<font size=\"3\" a</font>b"},
        {"<font size=\"3\">x <font b</font> y</font>", "x <font b y</font>"},
        {"</font><font size=\"2\">q</font></font>", "</font>q</font>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Make(c.text)->GetText(), c.stored) << c.text;
}

TEST_F(TextGraphicTest, AttributeValues) {
    struct Case {
        const char* tag;
        // The digits are read as one number, red in the highest byte and alpha in the lowest.
        // "FF0000" is therefore 0x00FF0000, which puts FF into green and leaves alpha at 0.
        TColor color;
        bool hasColor;
        // Make passes 10, so 10 here means that the attribute was absent or that its value, such
        // as "0" or "x", was not taken.
        int size;
        bool bold;
        bool underline;
    } cases[] = {
        {"color=\"FF0000FF\"", TColor(1, 0, 0, 1), true, 10, false, false},
        {"color=\"FF0000\"", TColor(0, 1, 0, 0), true, 10, false, false},  // six digits: alpha 0
        {"size=\"0\" bold=\"true\"", TColor(), false, 10, true, false},
        {"size=\"x\" underline=\"true\"", TColor(), false, 10, false, true},
        {"size=\"14\" bold=\"false\" underline=\"truefalse\"", TColor(), false, 14, false, false},
    };
    for (const Case& c : cases) {
        auto t = Make(std::string("<font ") + c.tag + ">a</font>");
        const cTextGraphic::stStyle s = t->GetStyleAt(0);
        EXPECT_EQ(s.hasColor, c.hasColor) << c.tag;
        // Without a colour attribute only the flag is checked, so the test does not fix what the
        // colour field then holds.
        if (c.hasColor) {
            EXPECT_EQ(s.color, c.color) << c.tag;
        }
        EXPECT_EQ(s.size, c.size) << c.tag;
        EXPECT_EQ(s.bold, c.bold) << c.tag;
        EXPECT_EQ(s.underline, c.underline) << c.tag;
    }
    auto faced = Make("<font face=\"fonts/u\">a</font>b");
    // Compares addresses, so this also needs the manager to hand out the same font object each
    // time a name is asked for.
    EXPECT_EQ(faced->GetStyleAt(0).font, cFontManager::GetInstance().GetFont("fonts/u").get());
    EXPECT_EQ(faced->GetStyleAt(1).font, cFontManager::GetInstance().GetFont("fonts/t").get());
}

TEST_F(TextGraphicTest, SpansFollowBreaksOutOfTheText) {
    auto t = Make("ab<br/><font color=\"FF0000FF\">cd</font>");
    EXPECT_EQ(Lines(*t), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_FALSE(t->GetStyleAt(1).hasColor);
    // The break takes no position in the stored text: "ab" is 0 and 1, so the coloured "cd" must
    // start at 2. A span still counting the break would colour the wrong characters.
    EXPECT_TRUE(t->GetStyleAt(2).hasColor);
    EXPECT_TRUE(t->GetStyleAt(3).hasColor);
}

TEST_F(TextGraphicTest, AlignmentAndMeasure) {
    // "ab" is 20 wide, one line is 12 high; limit 101 and box 51 make the
    // halves fall on .5 and round up.
    struct Case {
        // Bits: 1 centres across the width, 2 aligns right, 4 centres down the height, 8 aligns to
        // the bottom. One of each direction can be combined.
        int flags;
        TRect rect;
    } cases[] = {
        {0, TRect(0, 0, 20, 12)},  {1, TRect(41, 0, 61, 12)},   {2, TRect(81, 0, 101, 12)},
        {4, TRect(0, 20, 20, 32)}, {8, TRect(0, 39, 20, 51)},   {1 | 8, TRect(41, 39, 61, 51)},
    };
    for (const Case& c : cases) EXPECT_EQ(Make("ab", 101, 51, c.flags)->Measure(1.0f), c.rect) << c.flags;

    // Two lines: heights plus the spacing between them; left is the smallest offset.
    auto two = Make("abc<br/>a", 100, 100, 1);
    // "abc" is 30 wide, so it starts at (100 - 30) / 2 = 35 and ends at 65; the shorter "a" would
    // start at 45. The height is 12 + 5 + 12 = 29.
    EXPECT_EQ(two->Measure(1.0f), TRect(35, 0, 65, 29));
    // The scale widens the lines to 60, giving (100 - 60) / 2 = 20 on the left, but leaves the
    // height alone.
    EXPECT_EQ(two->Measure(2.0f), TRect(20, 0, 80, 29));
    EXPECT_EQ(Make("<b></b>")->Measure(1.0f), TRect(0, 0, 0, 0));
}

TEST_F(TextGraphicTest, GlyphPlacementKerningAndScale) {
    // Kerning of "b" after "a" is 50 hundredths of the space's advance (10): 5.
    auto t = Make("ab a", 1000, 100, 0, 20);
    t->Draw(TVec2(100, 50), 0, 1.0f, 1.0f);
    ASSERT_EQ(dev->draws.size(), 3u);  // the space has no cell and moves the pen only
    // f = 2: xoffset 1 and yoffset 2 doubled; the glyph hangs from the line's base.
    const std::vector<TVec2> expected = {{102, 54}, {132, 54}, {172, 54}};
    // At size 20 the advance is 20 and the kerning 10. The pen stands at 0 for "a", at 20 + 10 =
    // 30 for "b" and at 30 + 20 + 20 = 70 for the last "a"; the position 100 and the offset 2 are
    // then added.
    EXPECT_EQ(Corners(), expected);
    const auto& v = dev->draws[0].vertices;
    EXPECT_FLOAT_EQ(v[2].pos.x - v[0].pos.x, 16.0f);
    EXPECT_FLOAT_EQ(v[2].pos.y - v[0].pos.y, 20.0f);
    EXPECT_EQ(v[0].color, PG50::TColor32(255, 255, 255, 255));

    dev->Clear();
    t->SetColor(TColor(0, 0, 1, 1));
    t->SetBlendMode(2);
    t->SetTransform(PG50::TMat3::Translation(0, 10));
    t->Draw(TVec2(0, 0), 0, 0.5f, 0.5f);
    ASSERT_EQ(dev->draws.size(), 3u);
    EXPECT_EQ(dev->draws[0].state.blendMode, 2);
    // Half opacity is 127.5 of 255 and rounds up to 128.
    EXPECT_EQ(dev->draws[0].vertices[0].color, PG50::TColor32(0, 0, 255, 128));
    // The line's base is not scaled by the draw scale; the glyph's offsets are.
    EXPECT_EQ(Corners()[0], TVec2(1, 22));
    // The pen position of 30 and the offset of 2 are both halved: 15 + 1 = 16.
    EXPECT_EQ(Corners()[1], TVec2(16, 22));
}

TEST_F(TextGraphicTest, BoldUnderlineAndRuns) {
    auto bold = Make("<font bold=\"true\">a</font>");
    bold->Draw(TVec2(0, 0), 0, 1.0f, 1.0f);
    ASSERT_EQ(dev->draws.size(), 2u);  // bold is the glyph twice
    EXPECT_EQ(Corners()[0], TVec2(1, 2));
    // The second copy is shifted one pixel right and one pixel up from the first.
    EXPECT_EQ(Corners()[1], TVec2(2, 1));

    dev->Clear();
    auto under = Make("<font underline=\"true\">ab</font><font underline=\"true\" color=\"FF0000FF\">c</font>d");
    under->Draw(TVec2(0, 0), 0, 1.0f, 1.0f);
    // a, b, run, c, run, d: "ab" ends where the colour changes.
    ASSERT_EQ(dev->draws.size(), 6u);
    // A run is drawn after the glyphs it belongs to, so the run for "ab" comes third. The "d" has
    // no underline and adds only its own glyph.
    const auto& run1 = dev->draws[2];
    EXPECT_FLOAT_EQ(run1.vertices[0].pos.x, 0.0f);
    EXPECT_FLOAT_EQ(run1.vertices[1].pos.x, 25.0f);  // "b" kerns 5 after "a"
    EXPECT_FLOAT_EQ(run1.vertices[0].pos.y, 2.0f);  // at the glyph drawn last
    EXPECT_FLOAT_EQ(run1.vertices[2].pos.y - run1.vertices[0].pos.y, 10.0f * 10.0f / 9.0f);
    const auto& run2 = dev->draws[4];
    EXPECT_FLOAT_EQ(run2.vertices[0].pos.x, 25.0f);
    EXPECT_FLOAT_EQ(run2.vertices[1].pos.x, 35.0f);
    EXPECT_EQ(run2.vertices[0].color, PG50::TColor32(255, 0, 0, 255));
}

TEST_F(TextGraphicTest, MissingFaceIsInvisibleButKeepsTheLayout) {
    auto t = Make("<font face=\"fonts/none\" size=\"20\">ab</font> cd", 1000, 100, 0);
    const TRect plain = Make("ab cd")->Measure(1.0f);
    // The missing face's characters measure with the default font at their
    // size; the line keeps the default font's height.
    EXPECT_EQ(t->Measure(1.0f), TRect(0, 0, plain.right + 20, 24));
    t->Draw(TVec2(0, 0), 0, 1.0f, 1.0f);
    // Only "c" and "d" are drawn; the space has no cell and the missing face has no glyphs.
    EXPECT_EQ(dev->draws.size(), 2u);
    for (const auto& d : dev->draws)
        for (const auto& v : d.vertices) {
            EXPECT_FALSE(std::isnan(v.pos.x));
            EXPECT_FALSE(std::isnan(v.pos.y));
        }

    // A default font no file describes: nothing drawn, nothing NaN.
    dev->Clear();
    // Flags 5 centre the text both ways, so the alignment arithmetic also runs with a font that
    // has no measurements.
    std::unique_ptr<cTextGraphic> none(CreateTextGraphic("abc", 100, 100, 5, "fonts/none", 10, TColor()));
    const TRect r = none->Measure(1.0f);
    EXPECT_EQ(r.Height(), 0);
    none->Draw(TVec2(0, 0), 0, 1.0f, 1.0f);
    EXPECT_TRUE(dev->draws.empty());
}

TEST_F(TextGraphicTest, TagsOnlyDrawNothingAndBoxChangesRewrap) {
    auto t = Make("<font size=\"12\"></font>");
    t->Draw(TVec2(0, 0), 0, 1.0f, 1.0f);
    EXPECT_TRUE(dev->draws.empty());

    auto w = Make("ab cd", 1000);
    EXPECT_EQ(w->GetLines().size(), 1u);
    w->SetBox(30, 100);
    // "ab " is exactly 30 wide and still fits, so a line breaks only when it would pass the limit,
    // not when it reaches it.
    EXPECT_EQ(Lines(*w), (std::vector<std::string>{"ab ", "cd"}));
}

// The quads of the draws, in order, as the device got them.
using Quads = std::vector<std::vector<TVec2>>;
// Keeps the vertex order, because Meets reads corners 1 and 3 as the neighbours of corner 0.
Quads QuadsOf(const PG50::gl::TRecordingDevice& dev) {
    Quads quads;
    for (const auto& d : dev.draws) {
        std::vector<TVec2> quad;
        for (const auto& v : d.vertices) quad.emplace_back(v.pos.x, v.pos.y);
        quads.push_back(quad);
    }
    return quads;
}

// Whether the quad (a parallelogram) overlaps the rectangle: no separating
// axis among the rectangle's two and the quad's two edge normals.
bool Meets(const std::vector<TVec2>& quad, const TRect& r) {
    const std::vector<TVec2> box = {TVec2(float(r.left), float(r.top)), TVec2(float(r.right), float(r.top)),
                                    TVec2(float(r.right), float(r.bottom)), TVec2(float(r.left), float(r.bottom))};
    // An edge (x, y) has the normal (y, -x). The normals need no unit length, since both shapes
    // are projected onto the same axis and scale alike.
    const TVec2 axes[] = {TVec2(1, 0), TVec2(0, 1), TVec2(quad[1].y - quad[0].y, quad[0].x - quad[1].x),
                          TVec2(quad[3].y - quad[0].y, quad[0].x - quad[3].x)};
    for (const TVec2& axis : axes) {
        auto span = [&axis](const std::vector<TVec2>& points) {
            float lo = INFINITY, hi = -INFINITY;
            for (const TVec2& p : points) {
                lo = std::min(lo, p.x * axis.x + p.y * axis.y);
                hi = std::max(hi, p.x * axis.x + p.y * axis.y);
            }
            return std::pair{lo, hi};
        };
        const auto [a0, a1] = span(quad);
        const auto [b0, b1] = span(box);
        // The comparisons are strict, so a quad that merely touches the rectangle counts as
        // meeting it and has to be drawn.
        if (a1 < b0 || b1 < a0) return false;
    }
    return true;
}

TEST_F(TextGraphicTest, DrawsOnlyWhatReachesTheDrawingAreaInTheSameOrder) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "ab <font bold=\"true\">cd</font> <font underline=\"true\" color=\"FF0000FF\">ef gh</font> ";
    const TRect clip(150, 100, 260, 170);
    struct Case {
        const char* name;
        PG50::TMat3 transform;
        PG50::TMat4 world;
    };
    const Case cases[] = {
        {"plain", PG50::TMat3(), PG50::TMat4()},
        {"turned", PG50::TMat3::Rotation(0.4f) * PG50::TMat3::Translation(120, -30), PG50::TMat4()},
        {"scaled by the screen", PG50::TMat3::Scale(0.5f, 2.0f),
         PG50::TMat4::FromMat3(PG50::TMat3::Scale(1.5f, 1.25f) * PG50::TMat3::Translation(40, 10))},
    };
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    for (const Case& c : cases) {
        auto t = Make(text, 300, 100, 1);
        t->SetTransform(c.transform);
        renderer->SetWorldMatrix(c.world);
        // On a target large enough for all of it, everything is drawn.
        dev->SetScreenSize(1 << 20, 1 << 20);
        dev->Clear();
        t->Draw(TVec2(5, 7), 0, 1.0f, 1.0f);
        const Quads all = QuadsOf(*dev);
        // Each of the 60 repeats gives two plain glyphs, two bold ones drawn twice and four
        // underlined ones, so at least 600 draws are expected before the runs are counted.
        ASSERT_GT(all.size(), 400u) << c.name;

        renderer->SetClippingRectangle(clip);
        dev->Clear();
        t->Draw(TVec2(5, 7), 0, 1.0f, 1.0f);
        const Quads some = QuadsOf(*dev);
        // What is drawn is what would have been, in the same order, and all of it that meets the clip.
        size_t next = 0;
        // Walks both lists together. A quad equal to the next clipped one is matched and passed;
        // any other was skipped by the clipped draw, which is allowed only if it lies off the
        // clip. A quad drawn out of order never matches, so next stops short of the end.
        for (const auto& quad : all) {
            if (next < some.size() && some[next] == quad) {
                ++next;
            } else {
                EXPECT_FALSE(Meets(quad, clip)) << c.name << " left out a glyph inside the clip";
            }
        }
        EXPECT_EQ(next, some.size()) << c.name << ": a draw out of order or not in the full draw";
        // Without this bound a Draw that skipped nothing would pass the loop above; the next check
        // rules out an empty draw.
        EXPECT_LT(some.size(), all.size() / 4) << c.name;
        EXPECT_GT(some.size(), 0u) << c.name;

        // Outside the target altogether nothing is drawn.
        renderer->SetClippingRectangle(TRect(-500, -500, -400, -400));
        dev->Clear();
        t->Draw(TVec2(5, 7), 0, 1.0f, 1.0f);
        EXPECT_TRUE(dev->draws.empty()) << c.name;
        // Opens the clip again, since the next case starts with a draw that must be complete.
        renderer->SetClippingRectangle(TRect(0, 0, 1 << 20, 1 << 20));
    }
    renderer->SetWorldMatrix(PG50::TMat4());
}

// A graphic drawn once and then changed draws as one made with the change.
TEST_F(TextGraphicTest, ChangesAfterADrawShowInTheNextOne) {
    using Change = std::function<void(cTextGraphic&)>;
    const std::pair<const char*, Change> changes[] = {
        {"text", [](cTextGraphic& t) { t.SetText("ba<br/>dc"); }},
        {"width", [](cTextGraphic& t) { t.SetBox(30, 100); }},
        {"height", [](cTextGraphic& t) { t.SetBox(1000, 300); }},
        {"flags", [](cTextGraphic& t) { t.SetFlags(1 | 8); }},
        {"line spacing", [](cTextGraphic& t) { t.SetLineSpacing(20); }},
        {"character spacing", [](cTextGraphic& t) { t.SetCharSpacing(7); }},
        {"colour", [](cTextGraphic& t) { t.SetColor(TColor(1, 0, 0, 1)); }},
        {"transform", [](cTextGraphic& t) { t.SetTransform(PG50::TMat3::Translation(3, 4)); }},
    };
    for (const auto& [name, change] : changes) {
        // The text and flags let the changes show: flag 4 centres vertically, so the box height
        // matters, the break makes line spacing matter, and "ab cd" wraps at width 30.
        auto fresh = Make("ab cd<br/>ef", 1000, 100, 4);
        change(*fresh);
        dev->Clear();
        fresh->Draw(TVec2(2, 3), 0, 1.0f, 1.0f);
        // Has to be a copy, because the device's list is cleared and refilled below.
        const auto expected = dev->draws;

        auto changed = Make("ab cd<br/>ef", 1000, 100, 4);
        // This first draw is the point of the test: anything the graphic keeps from it must not
        // survive the change made next.
        changed->Draw(TVec2(2, 3), 0, 1.0f, 1.0f);
        change(*changed);
        dev->Clear();
        changed->Draw(TVec2(2, 3), 0, 1.0f, 1.0f);
        ASSERT_EQ(dev->draws.size(), expected.size()) << name;
        for (size_t i = 0; i < expected.size(); ++i) {
            for (size_t k = 0; k < 4; ++k) {
                EXPECT_EQ(dev->draws[i].vertices[k].pos.x, expected[i].vertices[k].pos.x) << name;
                EXPECT_EQ(dev->draws[i].vertices[k].pos.y, expected[i].vertices[k].pos.y) << name;
                EXPECT_EQ(dev->draws[i].vertices[k].color, expected[i].vertices[k].color) << name;
            }
        }
    }
}

}  // namespace
