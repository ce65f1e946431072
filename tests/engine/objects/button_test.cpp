// Buttons: the state machine, the state looks with and without a switch time,
// the pointer area, cloning; the skip object; the factory's widget words.
#include "objects/button.h"
#include "engine/objects/widget_test_util.h"
#include "media/input_manager.h"
#include "objects/editbox.h"
#include "objects/message.h"
#include "objects/skip.h"
#include "objects/static_text.h"

namespace hoe_test {
namespace {

using GUI::cButton;

// The four 40 x 20 pictures are written before a test loads its first button, so the size of a
// look is known where an area is compared with it.
class Button : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        for (const char* name : {"normal", "hover", "pressed", "disabled"})
            Picture(std::string("b/") + name + ".png", 40, 20);
    }
    // A button with the four looks and the attributes given.
    std::unique_ptr<cObject> FourLooks(const std::string& attributes, const std::string& children = "") {
        // The looks stand in the order of the states: graphic 0 is the normal look, 1 hover, 2
        // pressed, 3 disabled. The tests rely on this and index graphics by state. Children come
        // after the graphics.
        return Load("<object type='button' name='ok' " + attributes +
                    "><graphics source='b/normal.png'/><graphics source='b/hover.png'/>"
                    "<graphics source='b/pressed.png'/><graphics source='b/disabled.png'/>" +
                    children + "</object>");
    }
    // One flag per graphic in load order, so a whole set of looks is compared in one expectation.
    static std::vector<bool> Visible(const cObject& object) {
        std::vector<bool> visible;
        for (const cGraphics* g : object.GetGraphics()) visible.push_back(g->IsVisible());
        return visible;
    }
};

TEST_F(Button, EventsMoveTheStateAndReachTheHandlers) {
    auto object = FourLooks("", Handlers({"OnMouseEnter", "OnMouseDown", "OnMouseUp", "OnMouseLeave"}));
    cButton* button = As<cButton>(object.get());
    // hovered and pressed say whether the host names this button as its hovered or pressed object
    // while the event is handled. The steps run in turn on one button, so each starts from the
    // state the one before left.
    struct stStep {
        int32_t event;
        bool hovered;
        bool pressed;
        int32_t state;
    } steps[] = {
        {EventKind::OnMouseEnter, false, false, cButton::kHover},
        {EventKind::OnMouseDown, true, true, cButton::kPressed},
        {EventKind::OnMouseLeave, false, true, cButton::kNormal},
        {EventKind::OnMouseEnter, true, true, cButton::kPressed},  // back while still held
        {EventKind::OnMouseUp, true, false, cButton::kHover},
        {EventKind::OnMouseDown, true, true, cButton::kPressed},
        {EventKind::OnMouseUp, false, false, cButton::kNormal},  // released elsewhere
        {EventKind::OnTimer, false, false, cButton::kNormal},    // other events keep it
    };
    for (const stStep& step : steps) {
        // The host's answers must stand before the event is fired, since the outcome depends on
        // them: OnMouseUp gives kHover with the button hovered and kNormal without, and
        // OnMouseEnter gives kPressed while the button is still held.
        host.hovered = step.hovered ? button : nullptr;
        host.pressed = step.pressed ? button : nullptr;
        button->FireEvent(step.event, false);
        EXPECT_EQ(button->GetState(), step.state) << GetEventName(step.event);
        // The shown state has followed already, with no Update in between.
        EXPECT_EQ(button->GetShownState(), step.state);
        // Without a switch time exactly the state's look shows.
        std::vector<bool> expected(4, false);
        expected[size_t(step.state)] = true;
        EXPECT_EQ(Visible(*button), expected) << GetEventName(step.event);
    }
    // Eight steps were fired, but OnTimer is not among the handlers, so seven runs remain.
    EXPECT_EQ(Events(button).size(), 7u);  // every event with a handler, after the state

    // Disabled: 3 whatever comes, until enabled again.
    button->SetEnabled(false, false);
    EXPECT_EQ(button->GetState(), cButton::kDisabled);
    button->FireEvent(EventKind::OnMouseEnter, false);
    button->FireEvent(EventKind::OnMouseDown, false);
    EXPECT_EQ(button->GetState(), cButton::kDisabled);
    EXPECT_EQ(Visible(*button), (std::vector<bool>{false, false, false, true}));
    // The last step left the host with neither a hovered nor a pressed object, so enabling leads
    // back to kNormal.
    button->SetEnabled(true, false);
    EXPECT_EQ(button->GetState(), cButton::kNormal);
}

TEST_F(Button, TheControllerAnswersItsHoveredAndPressedObjects) {
    ScopedController controller;
    // The objects are set on the controller but read through the script host interface, which is
    // the side the buttons ask.
    cScriptHost& asHost = *controller;
    cObject hovered;
    cObject pressed;
    controller->SetHoveredObject(&hovered);
    controller->SetPressedObject(&pressed);
    EXPECT_EQ(asHost.GetHoveredObject(), &hovered);
    EXPECT_EQ(asHost.GetPressedObject(), &pressed);
    // Both objects are locals declared after the controller and so die before it; it must let go
    // of them first.
    controller->SetHoveredObject(nullptr);
    controller->SetPressedObject(nullptr);
}

TEST_F(Button, ASwitchTimeFadesTheLooksOverTheNormalOne) {
    auto object = FourLooks("state_switch_time='0.3'");
    object->LoadResources();
    cButton* button = As<cButton>(object.get());
    EXPECT_EQ(Visible(*button), (std::vector<bool>{true, false, false, false}));
    button->FireEvent(EventKind::OnMouseEnter, false);
    // The hover look is visible as soon as its fade begins, before any Update, and the normal look
    // stays on beneath it.
    EXPECT_EQ(Visible(*button), (std::vector<bool>{true, true, false, false}));
    // Half the switch time has passed, so the hover look is half way in: 0.15 / 0.3 = 0.5.
    object->Update(0.15f);
    EXPECT_NEAR(button->GetGraphicsAt(1)->GetOpacity(), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(button->GetGraphicsAt(0)->GetOpacity(), 1.0f);
    // The press comes in mid-fade, with the hover look at 0.5. One full switch time later that
    // look is back at 0 and the pressed one has reached 1.
    button->FireEvent(EventKind::OnMouseDown, false);
    object->Update(0.3f);
    EXPECT_FLOAT_EQ(button->GetGraphicsAt(1)->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(button->GetGraphicsAt(2)->GetOpacity(), 1.0f);
    EXPECT_TRUE(button->GetGraphicsAt(0)->IsVisible());
    // check_by_bbox on: the normal look's pointer test is not touched.
    EXPECT_FALSE(button->GetGraphicsAt(0)->IsEnabled());

    // With check_by_bbox off the normal look takes the pointer in state 0 only.
    auto free = FourLooks("state_switch_time='0.3' check_by_bbox='false'");
    free->LoadResources();
    cButton* loose = As<cButton>(free.get());
    EXPECT_TRUE(loose->GetGraphicsAt(0)->IsEnabled());
    loose->FireEvent(EventKind::OnMouseEnter, false);
    EXPECT_FALSE(loose->GetGraphicsAt(0)->IsEnabled());
    loose->FireEvent(EventKind::OnMouseLeave, false);
    EXPECT_TRUE(loose->GetGraphicsAt(0)->IsEnabled());
}

TEST_F(Button, LoadedDisabledAndShortAndExtendedSets) {
    // The disabled look must be right straight after loading, with no event and no Update. With a
    // switch time the normal look shows as well, because the others fade over it.
    auto off = FourLooks("enabled='false'");
    EXPECT_EQ(As<cButton>(off.get())->GetState(), cButton::kDisabled);
    EXPECT_EQ(Visible(*off), (std::vector<bool>{false, false, false, true}));
    auto offFading = FourLooks("enabled='false' state_switch_time='0.2'");
    EXPECT_EQ(Visible(*offFading), (std::vector<bool>{true, false, false, true}));

    // Two looks: switched, the missing pressed look ignored.
    auto two = Load("<object type='button'><graphics source='b/normal.png'/><graphics source='b/hover.png'/></object>");
    two->FireEvent(EventKind::OnMouseEnter, false);
    EXPECT_EQ(Visible(*two), (std::vector<bool>{false, true}));
    two->FireEvent(EventKind::OnMouseDown, false);
    // The pressed state asks for graphic 2, which this button lacks. The hover look is still
    // switched off, so nothing shows at all.
    EXPECT_EQ(Visible(*two), (std::vector<bool>{false, false}));

    // The second set follows the first.
    std::string looks;
    // The same picture serves for all eight looks, as only their visibility is compared.
    for (int i = 0; i < 8; ++i) looks += "<graphics source='b/normal.png'/>";
    auto extended = Load("<object type='button' extended_graphics='true'>" + looks + "</object>");
    extended->FireEvent(EventKind::OnMouseEnter, false);
    // Hover is graphic 1 of the first four and 1 + 4 = 5 in the second set; both show together.
    EXPECT_EQ(Visible(*extended), (std::vector<bool>{false, true, false, false, false, true, false, false}));
}

TEST_F(Button, AnEmptyAreaTakesTheFirstLookAndMovesWithTheButton) {
    auto object = FourLooks("", "<transform><position x='100' y='200'/></transform>");
    object->LoadResources();
    // The area has the size of the first look and is kept in the button's own coordinates: the
    // position (100, 200) does not appear in it.
    EXPECT_EQ(object->GetArea(), PG50::TRect(0, 0, 40, 20));
    // With the area taking the pointer, the looks give up their own pointer test.
    for (const cGraphics* g : object->GetGraphics()) EXPECT_FALSE(g->IsEnabled());
    host.hasPointer = true;
    // Relative to the button this is (130 - 100, 215 - 200) = (30, 15), inside 40 x 20.
    host.pointer = PG50::TPoint(130, 215);
    // The button reports itself to the host during Update; a step of no length is enough.
    object->Update(0.0f);
    EXPECT_EQ(host.pointedObject, object.get());
    // Cleared so that the next check cannot pass or fail on the answer of the Update before.
    host.pointedObject = nullptr;
    host.pointer = PG50::TPoint(30, 15);  // where the area would lie unmoved
    object->Update(0.0f);
    EXPECT_EQ(host.pointedObject, nullptr);

    // An area of its own stays, and the looks keep their pointer test; so
    // without check_by_bbox.
    for (const char* xml : {"<area x='0' y='0' w='10' h='10'/>", ""}) {
        // The empty string stands for the second case: no area element, but check_by_bbox off. The
        // first case has its own area and leaves the attribute at its default.
        auto own = FourLooks(*xml ? "" : "check_by_bbox='false'", xml);
        own->LoadResources();
        // In the second case no area is taken from the looks; it stays a default rectangle.
        EXPECT_EQ(own->GetArea(), *xml ? PG50::TRect(0, 0, 10, 10) : PG50::TRect());
        for (const cGraphics* g : own->GetGraphics()) EXPECT_TRUE(g->IsEnabled());
    }
}

TEST_F(Button, ClonesKeepTheSwitchTimeTheSecondSetAndTheClip) {
    auto object =
        FourLooks("state_switch_time='0.4' extended_graphics='true' check_by_bbox='false' clip_by_bbox='true'");
    // The target is a fresh button made from the class code, so whatever differs from a default
    // below must have come through CopyFrom.
    std::unique_ptr<cObject> copy(CreateObjectByClassCode(kClassButton));
    copy->CopyFrom(*object);
    cButton* clone = As<cButton>(copy.get());
    EXPECT_FLOAT_EQ(clone->GetStateSwitchTime(), 0.4f);
    EXPECT_TRUE(clone->HasExtendedGraphics());
    EXPECT_TRUE(clone->IsClipByBounds());
    EXPECT_TRUE(clone->IsCheckByBounds());  // not copied: the kind's own default
    EXPECT_EQ(clone->GetGraphics().size(), 4u);
    // From a plain object only the object's part is copied.
    cObject plain;
    // The source has the clip set, yet the button stays without it: the clip travels with the
    // button's part of the copy, which a plain object does not have.
    plain.SetClipByBounds(true);
    cButton other;
    other.CopyFrom(plain);
    EXPECT_FALSE(other.IsClipByBounds());
}

TEST_F(Button, TheFactoryWordsAndCodesGiveTheWidgets) {
    struct stKind {
        const char* word;
        int32_t code;
        // A lambda without captures converts to a plain function pointer, so each row carries its
        // own dynamic_cast. The class code alone would not prove that the right type was made.
        bool (*is)(cObject*);
    } kinds[] = {
        {"button", kClassButton, [](cObject* o) { return dynamic_cast<GUI::cButton*>(o) != nullptr; }},
        {"text", kClassStaticText, [](cObject* o) { return dynamic_cast<GUI::cStaticText*>(o) != nullptr; }},
        {"frame", kClassFrame, [](cObject* o) { return dynamic_cast<GUI::cFrame*>(o) != nullptr; }},
        {"message", kClassMessage, [](cObject* o) { return dynamic_cast<GUI::cMessage*>(o) != nullptr; }},
        {"editbox", kClassEditbox, [](cObject* o) { return dynamic_cast<GUI::cEditbox*>(o) != nullptr; }},
        {"skip", kClassSkip, [](cObject* o) { return dynamic_cast<GUI::cSkip*>(o) != nullptr; }},
    };
    for (const stKind& kind : kinds) {
        std::unique_ptr<cObject> byWord(CreateObjectByType(kind.word));
        std::unique_ptr<cObject> byCode(CreateObjectByClassCode(kind.code));
        EXPECT_EQ(byWord->GetClassCode(), kind.code) << kind.word;
        EXPECT_EQ(byCode->GetClassCode(), kind.code) << kind.word;
        EXPECT_TRUE(kind.is(byWord.get())) << kind.word;
        EXPECT_TRUE(kind.is(byCode.get())) << kind.word;
    }
}

// The skip object reads the primary button from the input manager.
class Skip : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The manager goes in before any skip object is updated, since the primary button's state
        // is read from it.
        app->SetCursorManager(std::make_unique<cLoggingCursorManager>(log));
    }
    // Returned by reference, so a test sets the primary button by plain assignment.
    int32_t& Primary() { return app->GetCursorManager()->buttonStates[0]; }

    // Declared before app and so destroyed after it: the cursor manager that app holds was given
    // this log.
    CallLog log;
    cScopedApplication app;
};

TEST_F(Skip, OneClickPerPrimaryReleaseAnywhere) {
    auto object = Load("<object type='skip'>" + Handlers({"OnMouseClick"}) + "</object>");
    object->LoadResources();
    host.hasPointer = true;
    host.pointer = PG50::TPoint(900, 700);  // no area, far away: it does not matter
    struct stFrame {
        int32_t primary;
        bool visible;
        bool enabled;
        bool input;
        int clicks;
    } frames[] = {
        {cInputManager::kReleased, true, true, true, 1},  {cInputManager::kPressed, true, true, true, 0},
        {cInputManager::kHeld, true, true, true, 0},      {cInputManager::kUp, true, true, true, 0},
        {cInputManager::kReleased, true, true, false, 0}, {cInputManager::kReleased, false, true, true, 0},
        {cInputManager::kReleased, true, false, true, 0}, {cInputManager::kReleased, true, true, true, 1},
    };
    // Only a release on a visible, enabled object with input allowed clicks. The last row repeats
    // the first, to show that the refused frames leave nothing behind.
    for (const stFrame& frame : frames) {
        Primary() = frame.primary;
        host.inputAllowed = frame.input;
        object->SetVisible(frame.visible, 0.0f, false);
        object->SetEnabled(frame.enabled, false);
        // Cleared after the visibility and enabled calls, so that only what this Update runs is
        // counted.
        host.runs.clear();
        object->Update(0.016f);
        const std::vector<int32_t> events = Events(object.get());
        EXPECT_EQ(int(std::count(events.begin(), events.end(), EventKind::OnMouseClick)), frame.clicks)
            << frame.primary << frame.visible << frame.enabled << frame.input;
    }
}

TEST_F(Skip, AHandlerOfItsUpdateMayDestroyTheSkip) {
    // Released from its unique_ptr because the handler destroys the object; an owner here would
    // delete it a second time.
    cObject* skip = Load("<object type='skip'>" + Handlers({"OnTimerEnd", "OnMouseClick"}) + "</object>").release();
    host.onExecute = [](cObject* sender, int32_t event) {
        if (event == EventKind::OnTimerEnd) DestroyObject(sender);
    };
    // The timer of 0.01 s ends within the single update of 0.016 s, so the timer's end and the
    // click fall in the same Update.
    skip->SetTimer(0.01f, 0.0f, 0.0f);
    Primary() = cInputManager::kReleased;
    skip->Update(0.016f);  // gone once its whole update is over, click included
    // The timer's end and the click both ran, although the first handler had already asked for the
    // destruction.
    EXPECT_EQ(Events(skip).size(), 2u);
    host.onExecute = nullptr;
}

}  // namespace
}  // namespace hoe_test
