// The text entry in a modal window: typed UTF-8, its limits and filters, the
// editing keys, the caret in the shown text, and the entry drawn headless.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "pg50/text_edit.h"
#include "pg50/window_manager.h"

using namespace PG50;

namespace {

TEvent Typed(const char* text) {
    TEvent e;
    e.type = TEvent::kTextInput;
    e.text = text;
    return e;
}

TEvent Key(int code) {
    TEvent e;
    e.type = TEvent::kKeyDown;
    e.code = code;
    return e;
}

// The edit box's way: UTF-8 mode in the constructor, the text graphic, then a
// modal window holding the entry as its default focus, and the focus.
struct stEntryFixture {
    explicit stEntryFixture(bool utf8 = true, int width = 300) {
        entry = new TTextEdit();
        entry->SetUTF8Mode(utf8);
        entry->Create("", width, 40, 0, "Arial", 20, TColor(1, 1, 1, 1));
        window = new TModalWindow("player_name");
        window->AddChild(entry);
        window->SetDefaultFocus(entry);
        wm.PushModal(window);
        entry->SetText("");
        wm.SetFocus(entry);
    }
    // The text the graphic shows once the stack has drawn.
    str Shown() {
        wm.DrawStack();
        return entry->GetTextGraphic()->GetText();
    }
    TWindowManager wm;
    TTextEdit* entry = nullptr;
    TModalWindow* window = nullptr;
};

TEST(TextEdit, TypingFiltersLimitsAndEditingKeys) {
    struct stCase {
        const char* name;
        std::function<void(TTextEdit&)> setup;
        std::vector<TEvent> input;
        const char* text;
        const char* shown;
    };
    const auto none = [](TTextEdit&) {};
    const stCase cases[] = {
        {"accents", none, {Typed("Grüße, "), Typed("é"), Typed("日本")}, "Grüße, é日本", "Grüße, é日本|"},
        {"max length counts characters",
         [](TTextEdit& e) { e.SetMaxLength(5); },
         {Typed("éé"), Typed("ééé€€")},
         "ééééé",
         "ééééé|"},
        {"zero length takes nothing", [](TTextEdit& e) { e.SetMaxLength(0); }, {Typed("a")}, "", "|"},
        {"ignored characters",
         [](TTextEdit& e) { e.SetIgnoreChars("-é "); },
         {Typed("a-b é c"), Typed("-")},
         "abc",
         "abc|"},
        {"backspace takes a whole code point",
         none,
         {Typed("aé€😀"), Key(TEvent::kBackspace), Key(TEvent::kBackspace)},
         "aé",
         "aé|"},
        {"backspace and delete at the ends",
         none,
         {Key(TEvent::kBackspace), Typed("x"), Key(TEvent::kDelete)},
         "x",
         "x|"},
        {"caret keys",
         none,
         {Typed("ad"), Key(TEvent::kLeft), Typed("bc"), Key(TEvent::kHome), Key(TEvent::kDelete), Key(TEvent::kRight),
          Key(TEvent::kEnd), Key(TEvent::kRight), Key(TEvent::kLeft), Key(TEvent::kLeft)},
         "bcd",
         "b|cd"},
        {"caret insert at max keeps the text",
         [](TTextEdit& e) { e.SetMaxLength(3); },
         {Typed("abc"), Key(TEvent::kHome), Typed("x")},
         "abc",
         "|abc"},
        {"controls and malformed bytes are dropped",
         none,
         {Typed("a\tb\x01"
                "c\xC3(\xE0\x80\x80"
                "d\xED\xA0\x80\x7F\xC2\x85")},
         "abc(d",
         "abc(d|"},
        {"single-byte mode takes printable ASCII",
         [](TTextEdit& e) { e.SetUTF8Mode(false); },
         {Typed("aé€b~")},
         "ab~",
         "ab~|"},
        {"read-only", [](TTextEdit& e) { e.SetEditable(false); }, {Typed("a"), Key(TEvent::kBackspace)}, "", ""},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        stEntryFixture f;
        c.setup(*f.entry);
        for (const TEvent& e : c.input) f.wm.HandleEvent(e);
        EXPECT_EQ(f.entry->GetText(), c.text);
        EXPECT_EQ(f.Shown(), c.shown);
    }
}

TEST(TextEdit, SetTextMaxLengthEditableAndKeysLeftToOthers) {
    stEntryFixture f;
    f.entry->SetMaxLength(4);
    f.entry->SetText("Zoë\nJane");  // a newline is no character of a one-line entry
    EXPECT_EQ(f.entry->GetText(), "ZoëJ");
    f.entry->SetIgnoreChars("J");
    f.entry->SetText("Jo");  // what is set keeps ignored characters
    EXPECT_EQ(f.entry->GetText(), "Jo");
    f.entry->SetText("abcd");
    f.entry->SetMaxLength(2);
    EXPECT_EQ(f.entry->GetText(), "ab");
    EXPECT_EQ(f.Shown(), "ab|");
    pfDebugCaptureBegin();
    f.entry->SetMaxLength(-1);
    EXPECT_EQ(f.entry->GetMaxLength(), 2);
    EXPECT_NE(pfDebugCaptureText().find("SetMaxLength"), std::string::npos);
    pfDebugCaptureEnd();

    // Enter and Escape belong to the game; the entry does not use them.
    EXPECT_FALSE(f.wm.HandleEvent(Key(TEvent::kEnter)));
    EXPECT_FALSE(f.wm.HandleEvent(Key(TEvent::kEscape)));
    EXPECT_TRUE(f.wm.HandleEvent(Key(TEvent::kBackspace)));
    EXPECT_EQ(f.entry->GetText(), "a");

    f.entry->SetEditable(false);
    EXPECT_FALSE(f.wm.HandleEvent(Typed("z")));
    EXPECT_EQ(f.Shown(), "a");
    f.entry->SetEditable(true);
    EXPECT_EQ(f.Shown(), "a|");
    f.wm.SetFocus(f.window);  // without the focus: no caret, no typing
    EXPECT_EQ(f.Shown(), "a");
    f.wm.HandleEvent(Typed("z"));
    EXPECT_EQ(f.entry->GetText(), "a");

    // The text set before the graphic exists, and a text given to Create.
    TTextEdit early;
    early.SetUTF8Mode(true);
    early.SetText("pré");
    early.Create("", 100, 20, 0, "Arial", 12, TColor());
    EXPECT_EQ(early.GetTextGraphic()->GetText(), "pré");
    early.Create("ça", 100, 20, 0, "Arial", 12, TColor());
    EXPECT_EQ(early.GetText(), "ça");
}

TEST(TextEdit, HiddenWindowTakesNoTypingAndPoppingDeletesTheEntry) {
    stEntryFixture f;
    f.wm.HandleEvent(Typed("Ann"));
    f.window->SetVisible(false);  // the edit box hidden
    f.wm.HandleEvent(Typed("x"));
    EXPECT_EQ(f.entry->GetText(), "Ann");
    // Shown again: the same window and entry, cleared, with the focus.
    f.window->SetVisible(true);
    f.entry->SetText("");
    f.wm.SetFocus(f.entry);
    f.wm.HandleEvent(Typed("Bo"));
    EXPECT_EQ(f.entry->GetText(), "Bo");
    EXPECT_EQ(f.wm.FindWindow("player_name"), f.window);
    EXPECT_TRUE(f.wm.PopModal("player_name"));  // the entry goes with it (the leak check sees to that)
    EXPECT_EQ(f.wm.GetFocus(), nullptr);
}

// Rightmost column with a lit pixel, -1 for none.
int RightmostLit(const std::vector<uint32_t>& pixels, int w, int h) {
    for (int x = w - 1; x >= 0; --x)
        for (int y = 0; y < h; ++y)
            if (((pixels[size_t(y) * w + x] >> 16) & 0xFF) > 128) return x;
    return -1;
}

TEST(TextEdit, HeadlessDrawShowsTheCaretAfterTheText) {
    constexpr int kW = 200, kH = 60;
    auto context = gl::TGLContext::CreateOffscreen(kW, kH);
    ASSERT_TRUE(context) << "no GL context on this video driver";
    TRenderer* r = TRenderer::CreateInstance(gl::TGLDevice::Create(std::move(context)));
    int rightmost[2] = {-1, -1};
    {
        stEntryFixture f(true, kW);
        f.wm.HandleEvent(Typed("Émile"));
        for (int focused = 0; focused < 2; ++focused) {
            f.wm.SetFocus(focused ? f.entry : nullptr);
            ASSERT_TRUE(r->BeginDraw());
            r->Begin2d();
            r->FillRect(TRect(0, 0, kW, kH), TColor(0, 0, 0, 1));
            f.wm.DrawStack();  // the stack draws nothing itself; the owner draws the graphic
            f.entry->GetTextGraphic()->Draw(TVec2(0, 10), 20, 1.0f, 1.0f, 0, 0);
            r->End2d();
            r->EndDraw(true);
            std::vector<uint32_t> pixels;
            int w = 0, h = 0;
            ASSERT_TRUE(r->ReadScreen(pixels, w, h));
            rightmost[focused] = RightmostLit(pixels, w, h);
        }
    }
    EXPECT_GT(rightmost[0], 20);                // the text is there
    EXPECT_GT(rightmost[1], rightmost[0] + 2);  // and the caret after it
    TRenderer::DestroyInstance();
}

}  // namespace
