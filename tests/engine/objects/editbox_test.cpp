// The edit box: its settings reach the text entry, the modal window it opens
// and reuses, the only_alpha_chars cleaning, drawing, the end of the box and
// of the window stack, and typing through the run loop.
#include "objects/editbox.h"
#include "engine/objects/widget_test_util.h"
#include "pg50/framework.h"
#include "pg50/modal_window.h"
#include "pg50/text_edit.h"

namespace hoe_test {
namespace {

using GUI::cEditbox;

// Wraps a text in the event that the window manager passes to the entry with the focus. The tests
// hand it straight to HandleEvent, without a run loop, so the text has arrived when the call
// returns and GetText can be read at once. What waits for a frame, such as the only_alpha_chars
// cleaning, still needs an Update after it. The last test sends its keys through the framework
// instead.
PG50::TEvent Typed(const char* text) {
    PG50::TEvent event;
    event.type = PG50::TEvent::kTextInput;
    event.text = text;
    return event;
}

class Editbox : public WidgetTest {
protected:
    // One window stack serves all boxes, so GetWindowCount and FindWindow see the windows of every
    // box a test has shown.
    PG50::TWindowManager& Windows() { return *PG50::TWindowManager::GetInstance(); }
    std::unique_ptr<cObject> Box(const std::string& edit = "", const std::string& name = "player") {
        // The box starts hidden and so has no window yet: SetVisible(true) opens it, under the
        // object's name. Typing before that would not reach the entry.
        return Load("<object type='editbox' name='" + name +
                    "' visible='false'><text font='sans' width='200' height='30' size='16' halign='center'/>"
                    "<color r='255' g='0' b='0' a='255'/>" +
                    edit + "</object>");
    }
};

TEST_F(Editbox, SettingsReachTheEntry) {
    auto object = Box("<edit only_alpha_chars='true' ignore_chars='#!' max_length='12'/>");
    cEditbox* box = As<cEditbox>(object.get());
    PG50::TTextEdit* entry = box->GetEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->IsUTF8Mode());
    EXPECT_TRUE(box->IsOnlyAlphaChars());
    EXPECT_EQ(entry->GetMaxLength(), 12);
    ASSERT_NE(entry->GetTextGraphic(), nullptr);
    EXPECT_EQ(entry->GetTextGraphic()->GetWidth(), 200);
    // The value that halign='center' in Box comes out as.
    EXPECT_EQ(entry->GetTextGraphic()->GetFlags(), 1);
    EXPECT_EQ(entry->GetTextGraphic()->GetSize(), 16);
    EXPECT_EQ(PG50::TColor32(entry->GetTextGraphic()->GetColor()), PG50::TColor32(255, 0, 0, 255));
    object->SetVisible(true, 0.0f, false);
    // No Update follows, so ignore_chars must drop '#' and '!' while the text is typed, unlike
    // only_alpha_chars.
    Windows().HandleEvent(Typed("a#b!c"));
    EXPECT_EQ(box->GetText(), "abc");

    // Without "max_length" the entry keeps its own limit.
    auto plain = Box("<edit ignore_chars=''/>");
    EXPECT_EQ(As<cEditbox>(plain.get())->GetEntry()->GetMaxLength(), PG50::TTextEdit::kDefaultMaxLength);
    EXPECT_FALSE(As<cEditbox>(plain.get())->IsOnlyAlphaChars());
}

TEST_F(Editbox, ShowingClearsTheTextAndReusesTheWindow) {
    auto object = Box();
    cEditbox* box = As<cEditbox>(object.get());
    EXPECT_EQ(box->GetWindow(), nullptr);
    // Text set before the first showing, so that the empty text further down proves that showing
    // clears it.
    box->SetText("kept");
    object->SetVisible(true, 0.0f, false);
    PG50::TModalWindow* window = box->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetName(), "player");
    EXPECT_EQ(Windows().FindWindow("player"), window);
    EXPECT_EQ(Windows().GetFocus(), box->GetEntry());
    EXPECT_EQ(box->GetText(), "");
    Windows().HandleEvent(Typed("Ada"));
    EXPECT_EQ(box->GetText(), "Ada");

    object->SetVisible(false, 0.0f, false);
    EXPECT_FALSE(window->IsVisible());
    Windows().HandleEvent(Typed("x"));  // a hidden window takes nothing
    EXPECT_EQ(box->GetText(), "Ada");
    object->SetVisible(true, 0.0f, false);
    // The same pointer and a count of 1 show that hiding keeps the window, and that showing again
    // neither makes a second one nor stacks the old one twice.
    EXPECT_EQ(box->GetWindow(), window);
    EXPECT_EQ(Windows().GetWindowCount(), 1u);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(box->GetText(), "");

    // Disabled: read-only; enabled again: editable with the focus.
    object->SetEnabled(false, false);
    Windows().HandleEvent(Typed("no"));
    EXPECT_EQ(box->GetText(), "");
    // The focus is taken away by hand, so it can only be back afterwards because enabling the box
    // sets it.
    Windows().SetFocus(nullptr);
    object->SetEnabled(true, false);
    EXPECT_EQ(Windows().GetFocus(), box->GetEntry());
    Windows().HandleEvent(Typed("yes"));
    EXPECT_EQ(box->GetText(), "yes");
}

TEST_F(Editbox, OnlyAlphaCharsCleansTheNextFrameWhileShownAndEnabled) {
    auto object = Box("<edit only_alpha_chars='true'/>");
    object->LoadResources();
    cEditbox* box = As<cEditbox>(object.get());
    object->SetVisible(true, 0.0f, false);
    Windows().HandleEvent(Typed("Zoë-9 x_A"));
    EXPECT_EQ(box->GetText(), "Zoë-9 x_A");  // until the next frame
    object->Update(0.016f);
    // Letters and digits stay, while the hyphen, the space, the underscore and the letter outside
    // ASCII go. That letter is two bytes in UTF-8, and neither may be left behind.
    EXPECT_EQ(box->GetText(), "Zo9xA");

    // The two passes switch off one condition each, so that cleaning is shown to need both.
    for (bool hide : {true, false}) {
        if (hide) {
            object->SetVisible(false, 0.0f, false);
        } else {
            object->SetEnabled(false, false);
        }
        // Set directly, because a hidden or disabled box takes no typed text, and only after
        // hiding or disabling it.
        box->SetText("a b");
        object->Update(0.016f);
        EXPECT_EQ(box->GetText(), "a b") << (hide ? "hidden" : "disabled");
        // Both states are put back, so the second pass starts from a box that is shown and
        // enabled.
        object->SetVisible(true, 0.0f, false);
        object->SetEnabled(true, false);
    }
}

TEST_F(Editbox, DrawsTheEntrysTextLikeAStaticText) {
    auto object = Box("", "player");
    object->SetPosition(PG50::TVec2(100, 50));
    object->SetScale(PG50::TVec2(0.5f, 0.5f));
    object->SetVisible(true, 0.0f, false);
    object->LoadResources();
    // Set after showing, which would have cleared it.
    As<cEditbox>(object.get())->SetText("Ada");
    dev->Clear();
    object->Draw();
    ASSERT_EQ(dev->draws.size(), 1u);
    // Centred in a 200 box at scale 0.5: 50 to the left, shrunk about the
    // box's centre by the framework.
    EXPECT_FLOAT_EQ(dev->draws[0].vertices[0].pos.x, 50.0f + 50.0f);
    EXPECT_FLOAT_EQ(dev->draws[0].vertices[0].pos.y, 50.0f);
    object->SetOpacity(0.0f);
    dev->Clear();
    object->Draw();
    EXPECT_TRUE(dev->draws.empty());
}

TEST_F(Editbox, TheBoxPopsItsOwnWindowByName) {
    auto first = Box("", "player");
    auto second = Box("", "player");
    auto other = Box("", "other");
    auto never = Box("", "never");  // never shown: it deletes its entry itself
    // The order of showing is the order of the stack: the first \"player\" window at the bottom,
    // \"other\" above it and the second \"player\" on top.
    first->SetVisible(true, 0.0f, false);
    other->SetVisible(true, 0.0f, false);
    second->SetVisible(true, 0.0f, false);
    // Four boxes but three windows, since the one never shown has opened none.
    EXPECT_EQ(Windows().GetWindowCount(), 3u);
    PG50::TModalWindow* secondWindow = As<cEditbox>(second.get())->GetWindow();
    // The first box's window lies under another of its name: that one stays.
    first.reset();
    // A lookup by name finds the upper of the two, so removing whatever bears the name would have
    // taken the second box's window.
    EXPECT_EQ(Windows().FindWindow("player"), secondWindow);
    EXPECT_TRUE(Windows().HasWindow(secondWindow));
    second.reset();
    other.reset();
    never.reset();
    EXPECT_EQ(Windows().FindWindow("other"), nullptr);
    EXPECT_FALSE(Windows().HasWindow(secondWindow));

    // A stack cleared first (the end of the run) takes the entry along.
    auto late = Box();
    late->SetVisible(true, 0.0f, false);
    Windows().Clear();
    cEditbox* box = As<cEditbox>(late.get());
    // Clearing destroys the entry together with its window while the box lives on, so the box must
    // forget its pointer.
    EXPECT_EQ(box->GetEntry(), nullptr);
    EXPECT_EQ(box->GetText(), "");
    // These calls have no expectations of their own: each must merely cope with the missing entry.
    late->SetVisible(false, 0.0f, false);
    late->SetVisible(true, 0.0f, false);
    late->Update(0.1f);
    late->Draw();
}

TEST(EditboxRun, TypedKeysReachTheBoxThroughTheRunLoop) {
    // The platform's state is shared by the whole test program, so it is reset before the run and
    // again after it.
    PG50::TPlatform::ResetForTests();
    TempWorkDir dir;
    cWidgetHost host;
    // This test has no fixture, so it registers the widget kinds itself and takes them out again
    // at its end.
    GUI::RegisterWidgetKinds();
    ScopedEnv step("PG50_FIXED_STEP_MS", "10");
    ScopedEnv limit("PG50_FRAME_LIMIT", "6");
    // Each part starts with the frame it belongs to. The variables are set before FrameworkRun and
    // stay set until the test ends.
    ScopedEnv input("PG50_INPUT", "1 text Ab-c; 2 keydown Backspace; 3 text é9 x");
    std::unique_ptr<cObject> object;
    std::vector<std::string> seen;
    const int code = PG50::FrameworkRun(
        nullptr, nullptr, "", 0,
        [&](const char*) {
            // The box is created in the start callback and destroyed in the last one, so it lives
            // wholly inside the run.
            object = LoadWidget(
                "<object type='editbox' name='player' visible='false'><text width='200' height='30'/>"
                "<edit only_alpha_chars='true'/></object>");
            object->SetVisible(true, 0.0f, false);
            return true;
        },
        [&](const PG50::TEvent& event) {
            if (event.type == PG50::TEvent::kQuit) return false;
            PG50::TWindowManager::GetInstance()->HandleEvent(event);
            return true;
        },
        [&] { object->Draw(); },
        [&](float dt) {
            PG50::TWindowManager::GetInstance()->Update(dt);
            object->Update(dt);
            // Recorded after the box's Update, so each value is the text already cleaned in that
            // frame.
            seen.push_back(As<cEditbox>(object.get())->GetText());
        },
        [&] { object.reset(); }, false);
    EXPECT_EQ(code, 0);
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen[1], "Abc");  // typed and cleaned in one frame
    EXPECT_EQ(seen[2], "Ab");
    // Frame 3 adds four characters to \"Ab\". The accented letter and the space are cleaned away,
    // which leaves \"9x\" behind it.
    EXPECT_EQ(seen.back(), "Ab9x");
    EXPECT_EQ(PG50::TWindowManager::GetInstance()->GetWindowCount(), 0u);
    // The kinds registered above are withdrawn, so that tests run later in the same program don't
    // find them.
    for (const char* word : {"button", "text", "frame", "message", "editbox", "skip"})
        RegisterObjectKind(word, nullptr);
    PG50::TPlatform::ResetForTests();
}

}  // namespace
}  // namespace hoe_test
