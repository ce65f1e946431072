// TWindowManager: the framework's window stack. The game calls Update, DrawStack
// and HandleEvent from its callbacks; windows are drawn bottom to top and
// offered events top to bottom, the window with the focus first.
#pragma once

#include <memory>
#include <vector>

#include "pg50/event.h"
#include "pg50/str.h"
#include "pg50/window.h"

namespace PG50 {

class TWindowManager {
public:
    // The process-wide manager.
    static TWindowManager* GetInstance();

    // Puts the window on top of the stack and takes it over; null is ignored.
    void PushWindow(TWindow* window);
    // Takes the topmost window of that name off the stack and deletes it once
    // the current update, draw or event has finished with it. False when no
    // window has the name.
    bool PopWindow(const str& name);
    // The topmost window of that name, or null.
    TWindow* FindWindow(const str& name) const;
    size_t GetWindowCount() const { return m_stack.size(); }

    // The window that gets key and text events first; null for none. A window
    // that leaves the stack loses the focus.
    void SetFocus(TWindow* window);
    TWindow* GetFocus() const { return m_focus; }

    void Update(float dt);
    void DrawStack();
    // Offers the event to the focused window, then to the others from the
    // top down, until one uses it; true when one did.
    bool HandleEvent(const TEvent& event);

    // Deletes every window (the end of the run, tests).
    void Clear();

private:
    bool OnStack(const TWindow* window) const;
    void DeletePopped();

    std::vector<std::unique_ptr<TWindow>> m_stack;  // bottom first
    std::vector<std::unique_ptr<TWindow>> m_popped;
    TWindow* m_focus = nullptr;
    int m_busy = 0;  // nesting of Update, DrawStack and HandleEvent
};

}  // namespace PG50
