// The window stack: drawing and updating bottom to top, events top down with
// the focused window first, and windows that leave the stack from callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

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
