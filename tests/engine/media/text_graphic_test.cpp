// Rich text: markup, wrapping, alignment and the glyph draws, checked against
// the recording device.
#include <gtest/gtest.h>

#include <cmath>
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

class TextGraphicTest : public testing::Test {
protected:
    void SetUp() override {
        PG50::pfDebugSetQuiet(true);
        cFontManager::GetInstance().Clear();
        font_fixture::WriteTestFont("fonts/t", 50.0f);
        font_fixture::WriteTestFont("fonts/u");
        auto device = std::make_unique<PG50::gl::TRecordingDevice>(400, 300);
        dev = device.get();
        PG50::TRenderer::CreateInstance(std::move(device));
    }
    void TearDown() override {
        cFontManager::GetInstance().Clear();
        PG50::TRenderer::DestroyInstance();
        PG50::pfDebugSetQuiet(false);
    }
    std::unique_ptr<cTextGraphic> Make(const std::string& text, int width = 1000, int height = 100, int flags = 0,
                                       int size = 10) {
        return std::unique_ptr<cTextGraphic>(CreateTextGraphic(text, width, height, flags, "fonts/t", size, TColor()));
    }
    // Top-left corners of the glyph quads drawn so far.
    std::vector<TVec2> Corners() const {
        std::vector<TVec2> out;
        for (const auto& d : dev->draws) out.emplace_back(d.vertices[0].pos.x, d.vertices[0].pos.y);
        return out;
    }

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
    EXPECT_EQ(t->GetLineStyle(0).size, 20);

    struct Case {
        const char* text;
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
        TColor color;
        bool hasColor;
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
        if (c.hasColor) {
            EXPECT_EQ(s.color, c.color) << c.tag;
        }
        EXPECT_EQ(s.size, c.size) << c.tag;
        EXPECT_EQ(s.bold, c.bold) << c.tag;
        EXPECT_EQ(s.underline, c.underline) << c.tag;
    }
    auto faced = Make("<font face=\"fonts/u\">a</font>b");
    EXPECT_EQ(faced->GetStyleAt(0).font, cFontManager::GetInstance().GetFont("fonts/u").get());
    EXPECT_EQ(faced->GetStyleAt(1).font, cFontManager::GetInstance().GetFont("fonts/t").get());
}

TEST_F(TextGraphicTest, SpansFollowBreaksOutOfTheText) {
    auto t = Make("ab<br/><font color=\"FF0000FF\">cd</font>");
    EXPECT_EQ(Lines(*t), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_FALSE(t->GetStyleAt(1).hasColor);
    EXPECT_TRUE(t->GetStyleAt(2).hasColor);
    EXPECT_TRUE(t->GetStyleAt(3).hasColor);
}

TEST_F(TextGraphicTest, AlignmentAndMeasure) {
    // "ab" is 20 wide, one line is 12 high; limit 101 and box 51 make the
    // halves fall on .5 and round up.
    struct Case {
        int flags;
        TRect rect;
    } cases[] = {
        {0, TRect(0, 0, 20, 12)},  {1, TRect(41, 0, 61, 12)},   {2, TRect(81, 0, 101, 12)},
        {4, TRect(0, 20, 20, 32)}, {8, TRect(0, 39, 20, 51)},   {1 | 8, TRect(41, 39, 61, 51)},
    };
    for (const Case& c : cases) EXPECT_EQ(Make("ab", 101, 51, c.flags)->Measure(1.0f), c.rect) << c.flags;

    // Two lines: heights plus the spacing between them; left is the smallest offset.
    auto two = Make("abc<br/>a", 100, 100, 1);
    EXPECT_EQ(two->Measure(1.0f), TRect(35, 0, 65, 29));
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
    EXPECT_EQ(dev->draws[0].vertices[0].color, PG50::TColor32(0, 0, 255, 128));
    // The line's base is not scaled by the draw scale; the glyph's offsets are.
    EXPECT_EQ(Corners()[0], TVec2(1, 22));
    EXPECT_EQ(Corners()[1], TVec2(16, 22));
}

TEST_F(TextGraphicTest, BoldUnderlineAndRuns) {
    auto bold = Make("<font bold=\"true\">a</font>");
    bold->Draw(TVec2(0, 0), 0, 1.0f, 1.0f);
    ASSERT_EQ(dev->draws.size(), 2u);  // bold is the glyph twice
    EXPECT_EQ(Corners()[0], TVec2(1, 2));
    EXPECT_EQ(Corners()[1], TVec2(2, 1));

    dev->Clear();
    auto under = Make("<font underline=\"true\">ab</font><font underline=\"true\" color=\"FF0000FF\">c</font>d");
    under->Draw(TVec2(0, 0), 0, 1.0f, 1.0f);
    // a, b, run, c, run, d: "ab" ends where the colour changes.
    ASSERT_EQ(dev->draws.size(), 6u);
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
    EXPECT_EQ(dev->draws.size(), 2u);
    for (const auto& d : dev->draws)
        for (const auto& v : d.vertices) {
            EXPECT_FALSE(std::isnan(v.pos.x));
            EXPECT_FALSE(std::isnan(v.pos.y));
        }

    // A default font no file describes: nothing drawn, nothing NaN.
    dev->Clear();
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
    EXPECT_EQ(Lines(*w), (std::vector<std::string>{"ab ", "cd"}));
}

}  // namespace
