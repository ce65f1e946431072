// The static text widget: its settings, the string table, SetText and where
// the text is drawn.
#include "objects/static_text.h"
#include "engine/objects/widget_test_util.h"
#include "pg50/text_graphic.h"

namespace hoe_test {
namespace {

using GUI::cStaticText;

class StaticText : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        PG50::TPlatform::GetStringTable()->LoadFromText(
            "<strings><string id='hello' text='Hello'/><string id='mixed' text='grüße z{ étÉ'/></strings>");
    }

    // The text draws of the last draw call: first vertex (the box's top-left
    // without rotation) and the vertex colour.
    std::vector<PG50::gl::TRecordingDevice::stDraw> Draws() {
        std::vector<PG50::gl::TRecordingDevice::stDraw> draws = dev->draws;
        dev->Clear();
        return draws;
    }
};

TEST_F(StaticText, SettingsOfTheElement) {
    auto object = Load(
        "<object type='text' name='t'><text text='hello' font='sans' width='200' height='40' size='18' "
        "halign='right' valign='center' replace_constants='true'/>"
        "<shadow x='2' y='3' r='255' g='128'/><color r='10' g='20' b='30' a='255'/></object>");
    cStaticText* text = As<cStaticText>(object.get());
    ASSERT_NE(text->GetTextGraphic(), nullptr);
    EXPECT_EQ(text->GetClassCode(), kClassStaticText);
    EXPECT_EQ(text->GetTextGraphic()->GetText(), "Hello");
    EXPECT_EQ(text->GetTextGraphic()->GetFlags(), 2 | 4);
    EXPECT_EQ(text->GetTextGraphic()->GetSize(), 18);
    EXPECT_EQ(text->GetTextWidth(), 200);
    EXPECT_EQ(text->GetTextHeight(), 40);
    EXPECT_TRUE(text->ReplacesConstants());
    EXPECT_TRUE(text->HasShadow());
    EXPECT_EQ(text->GetShadowOffset(), PG50::TVec2(2, 3));
    // No "a": a shadow nobody sees.
    EXPECT_EQ(text->GetShadowColor(), PG50::TColor(1.0f, 128.0f / 255.0f, 0.0f, 0.0f));
    EXPECT_EQ(PG50::TColor32(text->GetTextGraphic()->GetColor()), PG50::TColor32(10, 20, 30, 255));

    // Defaults; the words are exact, so "Center" is left and top.
    auto plain = Load("<object type='text'><text text='hello' halign='Center' valign='Bottom'/></object>");
    PG50::TTextGraphic* graphic = As<cStaticText>(plain.get())->GetTextGraphic();
    EXPECT_EQ(graphic->GetFlags(), 0);
    EXPECT_EQ(graphic->GetSize(), 10);
    EXPECT_EQ(graphic->GetColor(), PG50::TColor(0, 0, 0, 1));
    EXPECT_FALSE(As<cStaticText>(plain.get())->HasShadow());

    // Without a "text" element there is still a text graphic, and no text.
    auto bare = Load("<object type='text'/>");
    ASSERT_NE(As<cStaticText>(bare.get())->GetTextGraphic(), nullptr);
    EXPECT_EQ(As<cStaticText>(bare.get())->GetTextGraphic()->GetText(), "");
}

TEST_F(StaticText, MissingIdsShowTheIdAndAreReportedOnceAtLoad) {
    struct stCase {
        const char* element;
        const char* shown;
        bool reported;
    } cases[] = {
        {"<text text='nowhere'/>", "nowhere", true},
        {"<text text=''/>", "", false},
        {"<text text='hello'/>", "Hello", false},
        {"<text text='mixed' to_upper='true'/>", "GRüßE Z{ éTÉ", false},  // a to z only
        {"<text text='nowhere' to_upper='true'/>", "nowhere", true},
    };
    for (const stCase& c : cases) {
        PG50::pfDebugCaptureBegin();
        auto object = Load(std::string("<object type='text'>") + c.element + "</object>");
        EXPECT_EQ(As<cStaticText>(object.get())->GetTextGraphic()->GetText(), c.shown) << c.element;
        cStaticText::SetText("nowhere", object.get(), true);  // later lookups are silent
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        const std::string line = "GraphicsText: strings.xml doesn't contain text for id nowhere";
        const size_t first = debug.find(line);
        EXPECT_EQ(first != std::string::npos, c.reported) << c.element << debug;
        if (first != std::string::npos) {
            EXPECT_EQ(debug.find(line, first + 1), std::string::npos) << c.element;
        }
    }
}

TEST_F(StaticText, SetTextLooksUpOrNotAndAlwaysTellsTheParent) {
    auto parent = Load(
        "<object name='panel'><event type='OnTextChanged'><action type='ShowObject'/></event>"
        "<object type='text' name='label'><text text='hello'/></object></object>");
    cObject* label = parent->FindChild("label", false);
    host.runs.clear();
    cStaticText::SetText("hello", label, true);
    cStaticText::SetText("hello", label, true);  // unchanged, still told
    EXPECT_EQ(Events(parent.get()), (std::vector<int32_t>{EventKind::OnTextChanged, EventKind::OnTextChanged}));
    PG50::TTextGraphic* graphic = As<cStaticText>(label)->GetTextGraphic();
    cStaticText::SetText("hello", label, false);
    EXPECT_EQ(graphic->GetText(), "hello");
    // "#####" is the table's answer for a missing id; as a literal text it
    // is the id itself that shows.
    cStaticText::SetText("#####", label, false);
    EXPECT_EQ(graphic->GetText(), "#####");
    cStaticText::SetText("Score 7", label, true);
    EXPECT_EQ(graphic->GetText(), "Score 7");

    // A widget that is no static text, or none at all, is left alone.
    host.runs.clear();
    cObject plain;
    cStaticText::SetText("hello", &plain, true);
    cStaticText::SetText("hello", nullptr, true);
    cStaticText unloaded;
    parent->AddChild(&unloaded);
    cStaticText::SetText("hello", &unloaded, true);
    parent->RemoveChild(&unloaded);
    EXPECT_TRUE(host.runs.empty());
}

TEST_F(StaticText, ConstantsAreReplacedAfterTheLookUp) {
    ScopedController controller;
    controller->SetVar("$coins", 12, VarOperation::Set);
    PG50::TPlatform::GetStringTable()->LoadFromText("<strings><string id='coins' text='You have $coins'/></strings>");
    auto object = Load("<object type='text'><text text='coins' replace_constants='true'/></object>");
    EXPECT_EQ(As<cStaticText>(object.get())->GetTextGraphic()->GetText(), "You have 12");
}

TEST_F(StaticText, ShadowSetterOnlyStoresAVisibleShadow) {
    auto object = Load("<object type='text'><text text='hello'/></object>");
    cStaticText* text = As<cStaticText>(object.get());
    text->SetShadow(PG50::TColor(1, 0, 0, 1), PG50::TVec2(1, 1));
    EXPECT_TRUE(text->HasShadow());
    text->SetShadow(PG50::TColor(0, 1, 0, 1), PG50::TVec2(0, 0));
    EXPECT_FALSE(text->HasShadow());
    EXPECT_EQ(text->GetShadowColor(), PG50::TColor(1, 0, 0, 1));  // the last one kept
    EXPECT_EQ(text->GetShadowOffset(), PG50::TVec2(1, 1));
}

TEST_F(StaticText, CentredTextMovesByTheScaledBoxAndTheShadowComesFirst) {
    auto object = Load(
        "<object type='text'><transform><position x='300' y='100'/><scale x='0.5' y='0.5'/></transform>"
        "<text text='hello' width='200' height='40' halign='center'/>"
        "<shadow x='4' y='6' a='255' r='255'/><color r='0' g='0' b='255' a='255'/></object>");
    object->LoadResources();
    cStaticText* text = As<cStaticText>(object.get());
    dev->Clear();
    object->Draw();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    // The text goes (200 - 0.5 x 200) / 2 = 50 to the left, and the framework
    // shrinks it about its box's centre: the drawn box starts at the object's
    // screen position again. The shadow at the offset x 0.5.
    EXPECT_FLOAT_EQ(draws[1].vertices[0].pos.x, 250.0f + 50.0f);
    EXPECT_FLOAT_EQ(draws[1].vertices[0].pos.y, 100.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].pos.x, 252.0f + 50.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].pos.y, 103.0f);
    EXPECT_EQ(draws[0].vertices[0].color, PG50::TColor32(255, 0, 0, 255));
    EXPECT_EQ(draws[1].vertices[0].color, PG50::TColor32(0, 0, 255, 255));
    EXPECT_EQ(text->GetTextGraphic()->GetColor(), PG50::TColor(0, 0, 1, 1));

    // At scale 1 under a screen matrix that doubles: the offset is 0, the
    // screen matrix is applied once, and it is back in place afterwards.
    object->SetScale(PG50::TVec2(0.5f, 0.5f));
    text->SetShadow(PG50::TColor(), PG50::TVec2());
    const PG50::TMat4 screen = PG50::TMat4::FromMat3(PG50::TMat3::Scale(2.0f, 2.0f));
    PG50::TRenderer::GetInstance()->SetWorldMatrix(screen);
    object->Draw();
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].pos.x, 600.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].pos.y, 200.0f);
    EXPECT_EQ(PG50::TRenderer::GetInstance()->GetWorldMatrix(), screen);

    // Nothing at opacity 0; an empty text draws no text.
    PG50::TRenderer::GetInstance()->SetWorldMatrix(PG50::TMat4());
    object->SetOpacity(0.0f);
    object->Draw();
    EXPECT_TRUE(Draws().empty());
    object->SetOpacity(1.0f);
    cStaticText::SetText("", object.get(), false);
    object->Draw();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(StaticText, DrawsItsGraphicsUnderTheTextAndItsChildrenOver) {
    Picture("p/back.png", 8, 8);
    auto object = Load(
        "<object type='text'><graphics source='p/back.png'/><text text='hello' width='100' height='20'/>"
        "<object name='child'><graphics source='p/back.png'/></object></object>");
    object->LoadResources();
    dev->Clear();
    object->Draw();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    // Graphic, text (its box is 100 wide), child.
    EXPECT_FLOAT_EQ(draws[1].vertices[1].pos.x - draws[1].vertices[0].pos.x, 100.0f);
    EXPECT_FLOAT_EQ(draws[2].vertices[1].pos.x - draws[2].vertices[0].pos.x, 8.0f);
}

}  // namespace
}  // namespace hoe_test
