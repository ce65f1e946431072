// Text graphics: attributes, the string table, upper case, constants, the
// appearing text, the text box and the text texture.
#include <algorithm>

#include "app/application.h"
#include "engine/media/font_fixture.h"
#include "engine/scene/graphics_test_util.h"
#include "media/font_manager.h"
#include "media/image_reloader.h"
#include "media/text_graphic.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "script/action_record.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// Checks text graphics read from a single XML element: which text object they make, the string
// they show, how letters appear over time, and when the text texture is made or dropped. The base
// set-up supplies the recording renderer, and this class adds the string table that lookups go
// through. Tests build a graphic with Text, drive it with Update, SetText or RefreshConstants,
// then read the text object back. The graphics made by Text share one owner, so events from
// several of them end up in the same count unless host.fired is cleared in between.
class GraphicsText : public GraphicsTest {
protected:
    // The base set-up runs first and creates the renderer; the tear-down reverses this, clearing
    // the table and the fonts while the renderer still exists.
    void SetUp() override {
        GraphicsTest::SetUp();
        // The brackets of the tagged entry are escaped because a bare opening bracket is not
        // allowed inside an XML attribute value; the parsed text holds real tags.
        PG50::TPlatform::GetStringTable()->LoadFromText(
            "<strings><string id='greeting' text='Hello there'/><string id='lower' text='grüße, ß and z{'/>"
            "<string id='tagged' text='ab&lt;font color=\"FF0000FF\"&gt;cd&lt;/font&gt;e'/>"
            "<string id='named' text='$USERNAME$, hi'/></strings>");
    }
    void TearDown() override {
        PG50::TPlatform::GetStringTable()->Clear();
        cFontManager::GetInstance().Clear();
        GraphicsTest::TearDown();
    }

    // Attribute values go into the element in single quotes, so a value passed here must not
    // contain one itself.
    std::unique_ptr<cGraphics> Text(const std::string& attributes, const std::string& children = "") {
        return Read("<graphics type='text' " + attributes + ">" + children + "</graphics>", &owner);
    }
    // Counts since host.fired was last cleared, over all graphics of this owner, so a test that
    // wants the effect of one call clears the list just before it.
    int TextChanges() {
        const std::vector<int32_t> events = EventsOf(owner);
        return int(std::count(events.begin(), events.end(), EventKind::OnTextChanged));
    }
};

TEST_F(GraphicsText, AttributesMakeTheFrameworkOrTheBitmapText) {
    auto g = Text("text='greeting' font='f' width='100' height='30' size='14' halign='center' valign='bottom' "
                  "line_padding='2'");
    PG50::TTextGraphic* text = g->GetFrameworkText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(g->GetBitmapText(), nullptr);
    EXPECT_EQ(text->GetText(), "Hello there");
    // Centre alignment alone gives 1, as the copy test below shows, so the 8 comes from the bottom
    // alignment.
    EXPECT_EQ(text->GetFlags(), 1 | 8);
    EXPECT_EQ(text->GetSize(), 14);
    EXPECT_EQ(text->GetWidth(), 100);
    EXPECT_EQ(text->GetHeight(), 30);
    EXPECT_EQ(text->GetLinePadding(), 2);
    EXPECT_EQ(g->GetSourceRect(), PG50::TRect(0, 0, 100, 30));
    EXPECT_EQ(g->GetRawText(), "greeting");
    // Counted on the looked-up text: "Hello there" has 11 characters, while the id "greeting" has
    // only 8.
    EXPECT_EQ(g->GetTotalCharacters(), 11);
    EXPECT_FALSE(g->IsAppearingText());

    // Defaults: size 10, no padding handed to the framework unless given.
    auto plain = Text("text='x'");
    EXPECT_EQ(plain->GetFrameworkText()->GetSize(), 10);
    EXPECT_EQ(plain->GetFrameworkText()->GetLinePadding(), 0);
    EXPECT_EQ(plain->GetFrameworkText()->GetFlags(), 0);

    auto bitmap = Text("text='greeting' use_bm_font='true' font='tf' width='80' height='20' char_spacing='3' "
                       "halign='right' valign='center'");
    ASSERT_NE(bitmap->GetBitmapText(), nullptr);
    EXPECT_EQ(bitmap->GetFrameworkText(), nullptr);
    EXPECT_EQ(bitmap->GetBitmapText()->GetRawText(), "Hello there");
    EXPECT_EQ(bitmap->GetBitmapText()->GetFlags(), 2 | 4);
    EXPECT_EQ(bitmap->GetBitmapText()->GetCharSpacing(), 3);
    // No attribute above sets the line spacing, so 5 is the value a bitmap text has without one.
    EXPECT_EQ(bitmap->GetBitmapText()->GetLineSpacing(), 5);
    EXPECT_EQ(bitmap->GetBitmapText()->GetWidthLimit(), 80);

    // Other kinds have no text: SetText does nothing and tells nobody.
    auto image = Read("<graphics text='greeting'/>", &owner);
    // The graphics read above have the same owner; dropping their events makes the count below
    // cover this SetText alone.
    host.fired.clear();
    image->SetText("x", false, true);
    EXPECT_FALSE(image->HasTextGraphic());
    EXPECT_EQ(TextChanges(), 0);
}

TEST_F(GraphicsText, AMissingIdShowsTheIdAndIsReportedAtLoad) {
    // The capture spans both the load and the later SetText with the same missing id, so a second
    // report would show up in it.
    PG50::pfDebugCaptureBegin();
    auto g = Text("text='no_such_id'");
    g->SetText("no_such_id", true, true);
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(g->GetFrameworkText()->GetText(), "no_such_id");
    const std::string line = "GraphicsText: strings.xml doesn't contain text for id no_such_id";
    EXPECT_NE(debug.find(line), std::string::npos);
    // The first and last occurrence being the same means exactly one report; the check before
    // rules out that both searches simply found nothing.
    EXPECT_EQ(debug.find(line), debug.rfind(line));  // at load only
    EXPECT_EQ(debug.find("id #####"), std::string::npos);

    // A literal given without lookup, and "#####" looked up, show themselves.
    g->SetText("greeting", false, true);
    // "greeting" is also an id in the table, so seeing the id itself proves that no lookup took
    // place.
    EXPECT_EQ(g->GetFrameworkText()->GetText(), "greeting");
}

TEST_F(GraphicsText, SetTextTellsTheOwnerChangedOrNot) {
    auto g = Text("");
    host.fired.clear();
    g->SetText("greeting", true, true);
    EXPECT_TRUE(g->IsTextDirty());
    EXPECT_EQ(TextChanges(), 1);
    // The update clears the dirty mark, so the check after the second SetText can tell whether the
    // repeat set it again. The event count still rises to 2, because the owner is told even when
    // the text stays the same.
    g->Update(0.0f, false);
    EXPECT_FALSE(g->IsTextDirty());
    g->SetText("greeting", true, true);
    EXPECT_FALSE(g->IsTextDirty());  // the same text is not set again
    EXPECT_EQ(TextChanges(), 2);
}

TEST_F(GraphicsText, ToUpperChangesOnlyAToZ) {
    // The brace directly follows z in ASCII, so a range test reaching one character too far would
    // change it. The ü and ß lie outside ASCII and must come through untouched.
    auto g = Text("text='lower' to_upper='true'");
    EXPECT_EQ(g->GetFrameworkText()->GetText(), "GRüßE, ß AND Z{");
}

TEST_F(GraphicsText, ConstantsAreReplacedAndTheNameIsNotScannedAgain) {
    ScopedController controller;
    // The two spellings read different variables: _$v takes the one named v, which is 7, and $v
    // takes the one whose name includes the dollar sign, which is 5.
    controller->SetVar("v", 7, VarOperation::Set);
    controller->SetVar("$v", 5, VarOperation::Set);
    controller->SetVar("h", 9, VarOperation::Set);
    cProfileStore& profiles = g_Application->GetProfileStore();
    profiles.Load();
    // The name holds a dollar sign on purpose: if the inserted name were scanned again, its $h
    // would be taken for a variable and replaced by a number.
    ASSERT_TRUE(profiles.CreateUser("Ca$h"));

    struct stCase {
        const char* text;
        const char* shown;
    };
    // A variable that was not set reads as 0, and so does a lone dollar sign with no name behind
    // it.
    const stCase cases[] = {
        {"_$v", "7"},
        {"score _$v pts", "score 7 pts"},
        {"$v", "5"},
        {"_$missing and $missing", "0 and 0"},
        {"$USERNAME$", "Ca$h"},
        {"Hi $USERNAME$, _$v left", "Hi Ca$h, 7 left"},
        {"$USERNAME$$USERNAME$", "Ca$hCa$h"},
        {"no constants", "no constants"},
        {"$", "0"},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplaceTextConstants(c.text), c.shown);
    }

    // A graphic keeps the text before replacing, and refreshes from it.
    auto g = Text("text='_$v coins' replace_constants='true'");
    EXPECT_EQ(g->GetFrameworkText()->GetText(), "7 coins");
    EXPECT_EQ(g->GetConstantText(), "_$v coins");
    // Clears the dirty mark left by loading, so the mark checked at the end can only come from the
    // refresh.
    g->Update(0.0f, false);
    controller->SetVar("v", 8, VarOperation::Set);
    g->RefreshConstants();
    EXPECT_EQ(g->GetFrameworkText()->GetText(), "8 coins");
    EXPECT_TRUE(g->IsTextDirty());
}

// A text typed out letter by letter and refreshed for another name types
// out the words it holds now: set before there was a player, it typed only
// as many letters as it had without the name. Refreshed half typed it goes
// on from there; typed out, it shows the new words whole.
TEST_F(GraphicsText, RefreshedConstantsAreTypedOutToTheirNewEnd) {
    ScopedController controller;
    cProfileStore& profiles = g_Application->GetProfileStore();
    profiles.Load();
    PG50::TPrefsDB& database = *profiles.GetDatabase();
    const auto shown = [](const cGraphics& g) { return std::string(g.GetFrameworkText()->GetText()); };

    // With no player yet the name is replaced by nothing, which leaves 4 of the characters to
    // type.
    auto g = Text("text='named' replace_constants='true' appear_char_time='0.1'");
    EXPECT_EQ(g->GetTotalCharacters(), 4);  // ", hi"
    ASSERT_TRUE(profiles.CreateUser("Bob"));
    g->RefreshConstants();
    EXPECT_EQ(shown(*g), "");
    // Five seconds are enough for 50 letters, so typing must stop at the new total of 7, not at
    // the old 4.
    g->Update(5.0f, false);
    EXPECT_EQ(shown(*g), "Bob, hi");

    auto half = Text("text='named' replace_constants='true' appear_char_time='0.1'");
    // 0.25 s at 0.1 s a letter gives two letters. The refresh below keeps that count and applies
    // it to the new name, hence "Al".
    half->Update(0.25f, false);
    EXPECT_EQ(shown(*half), "Bo");
    ASSERT_TRUE(profiles.CreateUser("Alexandra"));
    half->RefreshConstants();
    EXPECT_EQ(shown(*half), "Al") << "no flash of the whole line";
    half->Update(5.0f, false);
    EXPECT_EQ(shown(*half), "Alexandra, hi");

    // Typed out: whole for a shorter name, and again for a longer one.
    ASSERT_TRUE(database.SetCurrentUser(0));
    half->RefreshConstants();
    EXPECT_EQ(shown(*half), "Bob, hi");
    EXPECT_EQ(half->GetShownCharacters(), half->GetTotalCharacters());
    ASSERT_TRUE(database.SetCurrentUser(1));
    half->RefreshConstants();
    // No time passes here, so the longer line is whole because typing had already finished, not
    // because more letters were typed: 9 for the name and 4 for the rest make 13.
    half->Update(0.0f, false);
    EXPECT_EQ(shown(*half), "Alexandra, hi");
    EXPECT_EQ(half->GetShownCharacters(), 13);
}

TEST_F(GraphicsText, AppearingTextShowsACharacterPerStep) {
    struct stCase {
        float dt;
        int32_t shown;
        float timerLeft;
        const char* text;
    };
    // Steps are taken off the timer while letters remain. 0.35 s pays for three and leaves 0.05; 5
    // s pays for all 11, which cost 1.1 s, and leaves 3.9. A timer exactly equal to the step
    // already counts.
    for (const stCase& c : {stCase{0.05f, 0, 0.05f, ""}, stCase{0.1f, 1, 0.0f, "H"}, stCase{0.35f, 3, 0.05f, "Hel"},
                            stCase{5.0f, 11, 3.9f, "Hello there"}}) {
        SCOPED_TRACE(c.dt);
        auto g = Text("text='greeting' appear_char_time='0.1'");
        EXPECT_TRUE(g->IsAppearingText());
        EXPECT_EQ(g->GetShownCharacters(), 0);
        g->Update(c.dt, false);
        EXPECT_EQ(g->GetShownCharacters(), c.shown);
        EXPECT_NEAR(g->GetAppearTimer(), c.timerLeft, 1e-5f);
        EXPECT_EQ(g->GetFrameworkText()->GetText(), c.text);
    }

    // A time of 0 per character cannot loop for ever: the whole text shows.
    auto instant = Text("text='greeting' appear_char_time='0'");
    instant->Update(0.01f, false);
    EXPECT_EQ(instant->GetFrameworkText()->GetText(), "Hello there");
}

TEST_F(GraphicsText, AppearingCutNeverFallsInsideATag) {
    auto g = Text("text='tagged' appear_char_time='1' use_bm_font='true'");
    const std::string full = "ab<font color=\"FF0000FF\">cd</font>e";
    std::vector<std::string> shown;
    // The bound of 64 is above the 35 steps needed, so a graphic that stopped advancing fails the
    // size check instead of hanging the test.
    for (int step = 0; step < 64 && g->GetShownCharacters() < g->GetTotalCharacters(); ++step) {
        g->Update(1.0f, false);
        shown.push_back(g->GetBitmapText()->GetRawText());
    }
    // One step per character of the raw text, tags included: 2 + 23 + 2 + 7 + 1 = 35.
    ASSERT_EQ(shown.size(), full.size());
    for (const std::string& text : shown) {
        SCOPED_TRACE(text);
        EXPECT_EQ(full.compare(0, text.size(), text), 0);
        // If the last opening bracket has no closing one after it, the cut fell inside a tag.
        const size_t open = text.rfind('<');
        EXPECT_TRUE(open == std::string::npos || text.find('>', open) != std::string::npos);
    }
    // Three steps would cut just behind the tag's opening bracket, so the cut moves on to the end
    // of the tag.
    EXPECT_EQ(shown[2], "ab<font color=\"FF0000FF\">");
    EXPECT_EQ(shown[g->GetTotalCharacters() - 1], full);
}

TEST_F(GraphicsText, TextTextureIsTheSmallestPowerOfTwoBox) {
    struct stCase {
        int32_t width, height;
        uint32_t textureWidth, textureHeight;  // 0: no texture
    };
    // Width and height are rounded up separately, with 2 as the least: 129 becomes 256 while 64
    // stays. A side of 10000 would need 16384 and gets no texture either.
    const stCase cases[] = {
        {100, 30, 128, 32}, {1, 1, 2, 2}, {0, 0, 2, 2}, {2, 3, 2, 4}, {129, 64, 256, 64},
        {40000, 10, 0, 0},  {10, 32769, 0, 0}, {10000, 10, 0, 0},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        auto g = Text("text='greeting'");
        g->SetTextRect(c.width, c.height);
        g->RenderTextTexture();
        if (c.textureWidth == 0) {
            EXPECT_FALSE(g->GetTexture());
            continue;
        }
        ASSERT_TRUE(g->GetTexture());
        EXPECT_EQ(g->GetTexture()->GetWidth(), c.textureWidth);
        EXPECT_EQ(g->GetTexture()->GetHeight(), c.textureHeight);
        // The source rectangle keeps the size asked for, so the padding up to the power of two is
        // not drawn.
        EXPECT_EQ(g->GetSourceRect(), PG50::TRect(0, 0, c.width, c.height));
    }
}

TEST_F(GraphicsText, TextTextureIsRenderedAgainWhenDroppedOrResized) {
    auto g = Text("text='greeting' width='100' height='30'");
    g->Update(0.0f, false);
    const PG50::TTextureRef first = g->GetTexture();
    ASSERT_TRUE(first);
    // Registered to be dropped on a refresh, without a pixel copy.
    const auto& records = GetImageReloader().GetRecords();
    // The record is found by the address of the graphic's own texture reference, which is what the
    // reloader empties on a refresh.
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&](const stImageCopy& r) { return r.slot == &g->GetTexture(); });
    ASSERT_NE(record, records.end());
    EXPECT_TRUE(record->dropOnRefresh);

    GetImageReloader().OnTexturesRefreshed();
    EXPECT_FALSE(g->GetTexture());
    g->Update(0.0f, false);
    EXPECT_TRUE(g->GetTexture());

    // Resizing drops the texture at once, and the next update makes one for the new size: 300
    // rounds up to 512.
    g->SetTextRect(300, 40);
    EXPECT_FALSE(g->GetTexture());
    g->Update(0.0f, false);
    ASSERT_TRUE(g->GetTexture());
    EXPECT_EQ(g->GetTexture()->GetWidth(), 512u);
    EXPECT_EQ(g->GetFrameworkText()->GetWidth(), 300);

    // The framework's refresh marks the text dirty too.
    g->OnTexturesRefreshed();
    EXPECT_TRUE(g->IsTextDirty());
    // The record points into the graphic, so it must go when the graphic does; otherwise a later
    // refresh would write through a dangling pointer.
    g.reset();
    EXPECT_TRUE(std::none_of(records.begin(), records.end(), [](const stImageCopy& r) { return r.dropOnRefresh; }));

    // An empty framework text gets no texture, and neither does a bitmap text.
    auto empty = Text("width='10' height='10'");
    empty->Update(0.0f, false);
    EXPECT_FALSE(empty->GetTexture());
    auto bitmap = Text("text='greeting' use_bm_font='true' width='10' height='10'");
    bitmap->Update(0.0f, false);
    EXPECT_FALSE(bitmap->GetTexture());
}

TEST_F(GraphicsText, BitmapTextIsDrawnDirectlyWithTheDrawState) {
    font_fixture::WriteTestFont("tf");
    auto g = Text("text='ab' use_bm_font='true' font='tf' size='10' width='100' height='20' pos_x='30' pos_y='7'",
                  "<color r='255' g='0' b='0' a='255'/>");
    ASSERT_NE(g->GetBitmapText(), nullptr);
    dev->Clear();
    // Drawing while the pool is marked as rendering is what selects the render target blend mode
    // checked below.
    GetRenderTargetPool().SetRendering(true);
    g->Draw(0.5f);
    GetRenderTargetPool().SetRendering(false);
    ASSERT_EQ(dev->draws.size(), 2u);  // one quad per glyph
    for (const auto& d : dev->draws) {
        EXPECT_EQ(d.state.blendMode, PG50::kBlendRenderTarget);
        // Red at half alpha.
        EXPECT_EQ(d.vertices[0].color.argb & 0x00FFFFFFu, 0x00FF0000u);
        // 255 times the draw alpha of 0.5 is 127.5, so the tolerance accepts rounding to either
        // side.
        EXPECT_NEAR(double(d.vertices[0].color.argb >> 24), 127.5, 1.0);
        EXPECT_GE(d.vertices[0].pos.x, 30.0f);
        EXPECT_GE(d.vertices[0].pos.y, 7.0f);
    }
    PG50::TRect bounds;
    ASSERT_TRUE(g->GetTextBounds(bounds));
    EXPECT_GT(bounds.Width(), 0);
    EXPECT_LE(bounds.Width(), 100);
}

TEST_F(GraphicsText, CopyMakesATextOfItsOwn) {
    auto g = Text("text='greeting' font='f' width='100' height='30' size='12' halign='center' line_padding='4' "
                  "to_upper='true'",
                  "<color r='0' g='255' b='0' a='255'/><shadow x='2' y='2' a='128'/>");
    // Gives the original a texture before copying, so the empty one in the copy shows that it is
    // not shared; the copy renders its own on its first update.
    g->Update(0.0f, false);
    ASSERT_TRUE(g->GetTexture());
    cGraphics copy;
    copy.CopyFrom(*g);
    PG50::TTextGraphic* text = copy.GetFrameworkText();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text, g->GetFrameworkText());
    EXPECT_EQ(text->GetText(), "HELLO THERE");
    EXPECT_EQ(text->GetFlags(), 1);
    EXPECT_EQ(text->GetSize(), 12);
    EXPECT_EQ(text->GetWidth(), 100);
    EXPECT_EQ(text->GetLinePadding(), 4);
    EXPECT_TRUE(copy.HasShadow());
    EXPECT_EQ(copy.GetShadowOffset(), PG50::TVec2(2.0f, 2.0f));
    EXPECT_EQ(copy.GetColor().g, 1.0f);
    EXPECT_FALSE(copy.GetTexture());
    copy.Update(0.0f, false);
    ASSERT_TRUE(copy.GetTexture());
    EXPECT_NE(copy.GetTexture(), g->GetTexture());
    // The upper-case setting is copied along with the text, so it still applies to words set
    // later, and the original keeps its own.
    copy.SetText("other", false, true);
    EXPECT_EQ(g->GetFrameworkText()->GetText(), "HELLO THERE");
    EXPECT_EQ(copy.GetFrameworkText()->GetText(), "OTHER");
}

}  // namespace
}  // namespace hoe_test
