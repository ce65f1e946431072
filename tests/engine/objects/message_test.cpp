// Messages: showing a text in both forms, the click that skips, the end of a
// text, the strip's slide, and the signals to "guide_wrapper".
#include <algorithm>

#include "engine/objects/widget_test_util.h"
#include "media/input_manager.h"
#include "objects/message.h"
#include "objects/static_text.h"
#include "pg50/text_graphic.h"

namespace hoe_test {
namespace {

using GUI::cMessage;

// Runs messages against a scene host double, a string table with one entry and a cursor manager
// whose button states the tests write directly. A test loads a message, calls Show, then moves
// time on with Update or SetElapsed and looks at the box, the text or the recorded draws. Whether
// the guide has been told of a shown message is state shared by all messages, so TearDown checks
// that no test leaves it set.
class MessageWidget : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        app->SetCursorManager(std::make_unique<cLoggingCursorManager>(log));
        // Only 'found' has an entry. Any other id passed to Show, such as "not_an_id", appears as
        // its own text.
        PG50::TPlatform::GetStringTable()->LoadFromText("<strings><string id='found' text='You found it'/></strings>");
        Picture("p/box.png", 100, 30);
    }
    void TearDown() override {
        // Objects held by the test body are already destroyed at this point, so a show must have
        // been answered by the message's end or its destruction.
        EXPECT_FALSE(cMessage::IsGuideToldShown()) << "every show was answered by a hide";
        WidgetTest::TearDown();
    }
    // Gives the live array and not a copy, so a write is what the message sees at its next Update.
    std::array<int32_t, 5>& Buttons() { return app->GetCursorManager()->buttonStates; }

    // A content-form message: a hidden box with a static text "text".
    std::unique_ptr<cObject> ContentMessage(const std::string& attributes) {
        // The attributes are pasted into the opening tag, so a test can set times without
        // repeating the rest of the XML.
        auto object =
            Load("<object type='message' " + attributes +
                 "><object name='box' visible='false'><graphics source='p/box.png'/>"
                 "<object type='text' name='text'><text width='100' height='30'/></object></object></object>");
        object->LoadResources();
        object->Update(0.01f);  // a message lives a while before its first text
        return object;
    }

    // The log is declared before the application because the cursor manager is built on it;
    // members are destroyed in reverse order, so the application goes first.
    CallLog log;
    cScopedApplication app;
};

// Follows a message with appear_time 0.5, disappear_time 1 and duration 3 from its first show to
// its end, then one too short to have a visible phase.
TEST_F(MessageWidget, ContentShowsTheTextWithAFadeAndEnds) {
    auto object = ContentMessage("appear_time='0.5' disappear_time='1'");
    cMessage* message = As<cMessage>(object.get());
    cObject* box = message->GetContent();
    ASSERT_EQ(box, object->FindChild("box", false));
    // With a content box, the message has no text graphic of its own; the strip form below is the
    // opposite case.
    EXPECT_EQ(message->GetTextGraphic(), nullptr);

    message->Show("found", 3.0f);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_FLOAT_EQ(box->GetFadeTime(), 0.5f);
    EXPECT_FLOAT_EQ(message->GetElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(message->GetDuration(), 3.0f);
    auto* text = As<GUI::cStaticText>(box->FindChild("text", false));
    EXPECT_EQ(text->GetTextGraphic()->GetText(), "You found it");
    // Replaced while still on: no new appearing phase.
    object->Update(1.0f);
    message->Show("not_an_id", 3.0f);
    // A message that replaces one still on starts at appear_time, here 0.5, so the box does not
    // fade in again.
    EXPECT_FLOAT_EQ(message->GetElapsed(), 0.5f);
    EXPECT_EQ(text->GetTextGraphic()->GetText(), "not_an_id");

    // The end: duration - disappear_time - 0.2, then a fade of disappear_time.
    object->Update(1.2f);
    // The end is at 3 - 1 - 0.2 = 1.8. The replacement started at 0.5, so this update brings it to
    // 1.7, and the next one to 1.81, just past the end.
    EXPECT_TRUE(box->IsVisible());
    object->Update(0.11f);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_FLOAT_EQ(box->GetFadeTime(), 1.0f);

    // Shorter than its disappearing phase: over at the first update.
    message->Show("found", 1.0f);
    // For a duration of 1 the end is 1 - 1 - 0.2 = -0.2, which has passed before any time runs.
    // Show still makes the box visible, and even an update of zero seconds hides it.
    EXPECT_TRUE(box->IsVisible());
    object->Update(0.0f);
    EXPECT_FALSE(box->IsVisible());
}

// When the content has no static text child, the string goes to the content's graphic named
// "text", with the id looked up in the same way.
TEST_F(MessageWidget, TheTextGoesToTheContentsTextGraphicWithoutAStaticText) {
    auto object = Load(
        "<object type='message'><object name='box'><graphics type='text' name='text' width='100' height='20'/>"
        "</object></object>");
    As<cMessage>(object.get())->Show("found", 2.0f);
    EXPECT_EQ(object->FindChild("box", false)->FindGraphics("text")->GetShownText(), "You found it");
}

TEST_F(MessageWidget, AClickSkipsToTheEndOnlyAfterTwoSeconds) {
    auto object = ContentMessage("disappear_time='1'");
    cMessage* message = As<cMessage>(object.get());
    message->Show("found", 10.0f);
    // A skip does not cut the message off: it moves the elapsed time to the start of the
    // disappearing phase, here 8.8, so the normal ending still runs.
    const float end = 10.0f - 1.0f - 0.2f;
    Buttons()[0] = cInputManager::kPressed;
    object->Update(1.5f);
    // The button is pressed, but 1.5 seconds is too early to skip, so only the time of the update
    // is added.
    EXPECT_FLOAT_EQ(message->GetElapsed(), 1.5f);
    struct stCase {
        int button;
        int32_t state;
        bool inputAllowed;
        bool tutorial;
        // Whether the click is expected to move the message to its end. Each of the first three
        // rows breaks one condition: a held button instead of a new press, input not allowed, and
        // a tutorial message on. The last two show that buttons 3 and 0 both skip.
        bool skips;
    } cases[] = {
        {0, cInputManager::kHeld, true, false, false},   {0, cInputManager::kPressed, false, false, false},
        {0, cInputManager::kPressed, true, true, false}, {3, cInputManager::kPressed, true, false, true},
        {0, cInputManager::kPressed, true, false, true},
    };
    for (const stCase& c : cases) {
        // Puts the time back past the two second limit for every row, since a row that skips
        // leaves it at the end.
        message->SetElapsed(2.5f);
        Buttons().fill(cInputManager::kUp);
        Buttons()[size_t(c.button)] = c.state;
        host.inputAllowed = c.inputAllowed;
        host.tutorialMessage = c.tutorial;
        // With a zero time step, a change in the elapsed time can only come from the skip.
        object->Update(0.0f);
        EXPECT_FLOAT_EQ(message->GetElapsed(), c.skips ? end : 2.5f) << c.button << c.state;
    }
    // No further update was made, so the jump to the end and the hiding of the box happen within
    // the same Update.
    EXPECT_FALSE(message->GetContent()->IsVisible());
}

TEST_F(MessageWidget, BesideThePointerAndLeftOfItNearTheRightEdge) {
    auto object = Load(
        "<object type='message' in_cursor_position='true'><transform><position x='20' y='10'/></transform>"
        "<object name='box' visible='false'><graphics source='p/box.png'/></object></object>");
    object->LoadResources();
    cMessage* message = As<cMessage>(object.get());
    host.hasPointer = true;
    host.pointer = PG50::TPoint(100, 50);
    message->Show("found", 5.0f);
    // The message sits at (20, 10), so the pointer at (100, 50) is (80, 40) in its space, and the
    // box goes 5 to the right of that.
    EXPECT_EQ(message->GetContent()->GetPosition(), PG50::TVec2(85, 40));  // in the message's own space
    host.pointer = PG50::TPoint(1000, 300);
    message->Show("found", 5.0f);
    // To the right, the box would reach 1000 + 5 + 100 = 1105, beyond the screen width of 1024. It
    // is put on the left instead: the local pointer x of 980, less the box width of 100 and the
    // gap of 5.
    EXPECT_EQ(message->GetContent()->GetPosition(), PG50::TVec2(980 - 100 - 5, 290));
}

TEST_F(MessageWidget, TheStripSlidesInAndOut) {
    auto object = Load(
        "<object type='message' appear_time='1' disappear_time='1' font_size='20'>"
        "<back_color r='0' g='0' b='255' a='40'/><font_color r='255' g='255' b='255' a='255'/></object>");
    cMessage* message = As<cMessage>(object.get());
    // Without a content object the message makes its own text graphic and draws the strip itself.
    ASSERT_NE(message->GetTextGraphic(), nullptr);
    EXPECT_EQ(message->GetContent(), nullptr);
    EXPECT_EQ(message->GetTextGraphic()->GetFlags(), PG50::TTextGraphic::kHCenter);
    EXPECT_EQ(message->GetTextBoxHeight(), 768);
    object->LoadResources();
    object->Update(0.01f);
    message->Show("found", 5.0f);
    EXPECT_EQ(message->GetTextGraphic()->GetText(), "You found it");
    const float h = float(message->GetTextGraphic()->GetTextBounds(1.0f).Height() + 2);
    // The strip is the text height plus 2, so this makes sure the text really has a height;
    // otherwise the slide would be checked on an almost empty strip.
    ASSERT_GT(h, 2.0f);

    // The strip's top edge and its colour at each time.
    auto strip = [&](float elapsed, float& top, float& bottom) {
        // The time is set directly and only Draw follows, so the strip's place must depend on the
        // elapsed time alone.
        message->SetElapsed(elapsed);
        dev->Clear();
        object->Draw();
        // No draws at all means that the message is not on; the caller takes false as that answer.
        if (dev->draws.empty()) return false;
        const auto& vertices = dev->draws[0].vertices;
        top = bottom = vertices[0].pos.y;
        for (const auto& v : vertices) {
            top = std::min(top, v.pos.y);
            bottom = std::max(bottom, v.pos.y);
            // The XML gives the colour an alpha of 40, yet the strip is expected to be drawn
            // opaque.
            EXPECT_EQ(v.color, PG50::TColor32(0, 0, 255, 255));
            EXPECT_TRUE(v.pos.x == 0.0f || v.pos.x == 1024.0f);
        }
        return true;
    };
    float top = 0, bottom = 0;
    for (const auto& [elapsed, shown] :
         std::vector<std::pair<float, float>>{{0.5f, 0.5f}, {2.0f, 1.0f}, {4.75f, 0.25f}}) {
        // Halfway through appearing, half of the strip shows and its top is at -0.5 h. At 4.75 of
        // 5 seconds, 0.25 of the disappearing second is left, so the top is at -0.75 h.
        ASSERT_TRUE(strip(elapsed, top, bottom));
        EXPECT_NEAR(top, -(1.0f - shown) * h, 1e-3f) << elapsed;
        EXPECT_NEAR(bottom - top, h, 1e-3f);
        ASSERT_EQ(dev->draws.size(), 2u);  // and the text
        // The first vertex of the text is at y 1 at all three times, while the strip behind it
        // moves.
        EXPECT_FLOAT_EQ(dev->draws[1].vertices[0].pos.y, 1.0f);
    }
    EXPECT_FALSE(strip(5.0f, top, bottom));
}

TEST_F(MessageWidget, TheGuideHearsOneHideForEveryShowAndIsLookedUpEachTime) {
    ScopedController controller;
    std::vector<std::string> heard;
    // Notes who received OnMessage and which of the two flags was set at that moment, so the order
    // of shows and hides can be compared as plain strings.
    host.onExecute = [&](cObject* sender, int32_t event) {
        if (event != EventKind::OnMessage) return;
        std::string flags = sender->GetName();
        if (controller->GetFlag("$messageshow")) flags += " show";
        if (controller->GetFlag("$messagehide")) flags += " hide";
        heard.push_back(flags);
    };
    auto gui = Load("<object name='gui'><object name='panel'/></object>");
    host.guiRoot = gui.get();
    const std::string wrapper =
        "<object name='guide_wrapper'><area x='0' y='0' w='300' h='%'/>" + Handlers({"OnMessage"}) + "</object>";
    // Puts the height in place of the % mark and hands the new wrapper over to the panel.
    auto addWrapper = [&](const std::string& height) {
        std::string xml = wrapper;
        xml.replace(xml.find('%'), 1, height);
        gui->FindChild("panel", false)->AddChild(Load(xml).release());
    };

    auto a = ContentMessage("");
    auto b = ContentMessage("");
    // No wrapper yet: nothing to tell, and nothing remembered.
    As<cMessage>(a.get())->Show("found", 3.0f);
    // A show without a wrapper is not remembered as told, which is why the next Show of the same
    // message is heard although the message is still on.
    EXPECT_TRUE(heard.empty());
    addWrapper("20");
    As<cMessage>(a.get())->Show("found", 3.0f);
    As<cMessage>(b.get())->Show("found", 4.0f);
    for (int i = 0; i < 50; ++i) {
        a->Update(0.1f);
        b->Update(0.1f);
    }
    // Both shows are heard, but the two overlapping messages are answered by a single hide after
    // them.
    EXPECT_EQ(heard, (std::vector<std::string>{"guide_wrapper show", "guide_wrapper show", "guide_wrapper hide"}));
    EXPECT_FALSE(controller->GetFlag("$messageshow"));

    // The interface is built again: the new wrapper is the one told.
    heard.clear();
    As<cMessage>(a.get())->Show("found", 3.0f);
    // Replaces the wrapper between the show and the hide. The message must find the wrapper by
    // name again when it ends, as a pointer kept from the show would now refer to a deleted
    // object.
    delete gui->FindChild("guide_wrapper", true);
    addWrapper("30");
    for (int i = 0; i < 40; ++i) a->Update(0.1f);
    EXPECT_EQ(heard, (std::vector<std::string>{"guide_wrapper show", "guide_wrapper hide"}));

    // A collapsed wrapper hears nothing.
    heard.clear();
    delete gui->FindChild("guide_wrapper", true);
    addWrapper("5");
    // A wrapper of height 5 counts as collapsed, while those of 20 and 30 above were told. The
    // loop runs for 2 seconds, past the whole duration of 1, so a hide without a show would be
    // noticed too.
    As<cMessage>(a.get())->Show("found", 1.0f);
    for (int i = 0; i < 20; ++i) a->Update(0.1f);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace hoe_test
