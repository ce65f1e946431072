// The window stack: drawing and updating bottom to top, events top down with
// the focused window first, and windows that leave the stack from callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pg50/debug.h"
#include "pg50/window_manager.h"

using namespace PG50;

namespace {

std::string g_log;

class LogWindow : public TWindow {
public:
    LogWindow(const char* name, bool takes = false) : TWindow(name), m_takes(takes) {}
    ~LogWindow() override { g_log += "~" + GetName(); }
    void Update(float) override {
        g_log += "u" + GetName();
        if (onUpdate) onUpdate();
    }
    void Draw() override { g_log += "d" + GetName(); }
    bool OnEvent(const TEvent&) override {
        g_log += "e" + GetName();
        return m_takes;
    }
    std::function<void()> onUpdate;

private:
    bool m_takes;
};

TEST(WindowManager, StackOrderAndFocus) {
    TWindowManager wm;
    auto* a = new LogWindow("A", true);
    auto* b = new LogWindow("B");
    auto* c = new LogWindow("C");
    wm.PushWindow(a);
    wm.PushWindow(b);
    wm.PushWindow(c);
    g_log.clear();
    wm.Update(0.1f);
    wm.DrawStack();
    EXPECT_EQ(g_log, "uAuBuCdAdBdC");

    TEvent click;
    click.type = TEvent::kMouseDown;
    g_log.clear();
    EXPECT_TRUE(wm.HandleEvent(click));
    EXPECT_EQ(g_log, "eCeBeA");

    wm.SetFocus(b);
    TEvent key;
    key.type = TEvent::kKeyDown;
    g_log.clear();
    EXPECT_TRUE(wm.HandleEvent(key));
    EXPECT_EQ(g_log, "eBeCeA");  // the focused window first, then from the top
    g_log.clear();
    wm.HandleEvent(click);
    EXPECT_EQ(g_log, "eCeBeA");  // the pointer's events ignore the focus

    LogWindow stranger("S");
    wm.SetFocus(&stranger);
    EXPECT_EQ(wm.GetFocus(), nullptr);
    wm.SetFocus(b);
    g_log.clear();
    EXPECT_TRUE(wm.PopWindow("B"));
    EXPECT_EQ(g_log, "~B");
    EXPECT_EQ(wm.GetFocus(), nullptr);
    EXPECT_FALSE(wm.PopWindow("B"));
    g_log.clear();
    wm.Clear();
    EXPECT_EQ(g_log, "~A~C");
    EXPECT_EQ(wm.GetWindowCount(), 0u);
}

TEST(WindowManager, WindowsMayLeaveTheStackFromTheirCallbacks) {
    TWindowManager wm;
    auto* a = new LogWindow("A");
    auto* b = new LogWindow("B");
    wm.PushWindow(a);
    wm.PushWindow(b);
    wm.PushWindow(new LogWindow("C"));
    b->onUpdate = [&] {
        wm.PopWindow("B");
        wm.PopWindow("C");
    };
    g_log.clear();
    wm.Update(0.0f);
    // B finishes its update before it is deleted; C never updates.
    EXPECT_EQ(g_log, "uAuB~B~C");
    EXPECT_EQ(wm.FindWindow("A"), a);
    EXPECT_EQ(wm.FindWindow("B"), nullptr);
    g_log.clear();
}

}  // namespace

namespace {

TEvent Key(int code) {
    TEvent e;
    e.type = TEvent::kKeyDown;
    e.code = code;
    return e;
}

TEvent Click() {
    TEvent e;
    e.type = TEvent::kMouseDown;
    return e;
}

TEST(WindowManager, ModalWindowKeepsEventsFromTheWindowsBelow) {
    TWindowManager wm;
    auto* below = new LogWindow("B", true);
    wm.PushWindow(below);
    wm.SetFocus(below);
    auto* modal = new TModalWindow("M");
    auto* child = new LogWindow("C");
    auto* other = new LogWindow("O");
    ASSERT_TRUE(modal->AddChild(child));
    ASSERT_TRUE(modal->AddChild(other));
    modal->SetDefaultFocus(child);
    wm.PushModal(modal);
    EXPECT_EQ(wm.GetFocus(), child);

    // Keys reach the focus; nothing passes the modal window, used or not.
    g_log.clear();
    EXPECT_FALSE(wm.HandleEvent(Key('A')));
    EXPECT_FALSE(wm.HandleEvent(Click()));
    EXPECT_EQ(g_log, "eC");
    // A focus below the modal window is not served either.
    wm.SetFocus(below);
    g_log.clear();
    EXPECT_FALSE(wm.HandleEvent(Key('A')));
    EXPECT_EQ(g_log, "");
    // Hidden, the modal window neither draws nor blocks, and its focus is idle.
    wm.SetFocus(other);
    modal->SetVisible(false);
    g_log.clear();
    wm.DrawStack();
    EXPECT_TRUE(wm.HandleEvent(Key('A')));
    EXPECT_EQ(g_log, "dBeB");
    modal->SetVisible(true);
    other->SetVisible(false);
    g_log.clear();
    wm.Update(0.0f);
    wm.DrawStack();
    wm.HandleEvent(Key('A'));
    EXPECT_EQ(g_log, "uBuCuOdBdC");  // hidden children update, skip drawing and keys

    // Popping by name takes the children along and gives the focus back.
    wm.SetFocus(child);
    wm.PushWindow(new LogWindow("M"));
    g_log.clear();
    EXPECT_TRUE(wm.PopModal("M"));  // the modal one, not the plain window above it
    EXPECT_EQ(g_log, "~C~O");
    EXPECT_EQ(wm.GetFocus(), below);
    EXPECT_FALSE(wm.PopModal("M"));
    EXPECT_NE(wm.FindWindow("M"), nullptr);
    g_log.clear();
    wm.Clear();
}

TEST(WindowManager, FocusComesBackOnlyToWindowsStillThere) {
    TWindowManager wm;
    auto* first = new TModalWindow("first");
    auto* entry = new LogWindow("E");
    first->AddChild(entry);
    first->SetDefaultFocus(entry);
    wm.PushModal(first);
    auto* second = new TModalWindow("second");
    wm.PushModal(second);
    EXPECT_EQ(wm.GetFocus(), second);  // no default focus: the window itself
    // The window that held the focus before goes first; its entry must not
    // come back when the second one leaves.
    g_log.clear();
    EXPECT_TRUE(wm.PopModal("first"));
    EXPECT_EQ(g_log, "~E");
    EXPECT_EQ(wm.GetFocus(), second);
    EXPECT_TRUE(wm.PopModal("second"));
    EXPECT_EQ(wm.GetFocus(), nullptr);
}

TEST(WindowManager, ChildrenAndFocusRefuseStrangers) {
    TWindowManager wm;
    auto* a = new TModalWindow("A");
    auto* b = new TWindow("B");
    auto* c = new TWindow("C");
    ASSERT_TRUE(a->AddChild(b));
    ASSERT_TRUE(b->AddChild(c));
    pfDebugCaptureBegin();
    EXPECT_FALSE(c->AddChild(a));  // a parent
    EXPECT_FALSE(c->AddChild(c));
    EXPECT_FALSE(a->AddChild(c));  // has a parent
    EXPECT_FALSE(a->AddChild(nullptr));
    wm.PushModal(a);
    wm.PushWindow(c);  // a child cannot sit on the stack too
    EXPECT_EQ(wm.GetWindowCount(), 1u);
    TWindow loose("L");
    EXPECT_FALSE(loose.AddChild(a));  // on a stack
    a->SetDefaultFocus(&loose);
    EXPECT_EQ(a->GetDefaultFocus(), a);
    EXPECT_NE(pfDebugCaptureText().find("SetDefaultFocus"), std::string::npos);
    pfDebugCaptureEnd();

    wm.SetFocus(c);
    EXPECT_EQ(wm.GetFocus(), c);
    EXPECT_TRUE(c->HasFocus());
    EXPECT_EQ(c->GetManager(), &wm);
    wm.SetFocus(&loose);
    EXPECT_EQ(wm.GetFocus(), nullptr);
    EXPECT_EQ(loose.GetManager(), nullptr);
}

}  // namespace
