// TWindowManager: the framework's window stack. The game calls Update, DrawStack
// and HandleEvent from its callbacks; windows are drawn bottom to top and
// offered events top to bottom, the window with the focus first. A visible
// modal window (PushModal) is the last window offered an event: the windows
// below it see none.
#pragma once

#include <memory>
#include <vector>

#include "pg50/event.h"
#include "pg50/modal_window.h"
#include "pg50/script.h"
#include "pg50/str.h"
#include "pg50/window.h"

namespace PG50 {

class TWindowManager {
public:
    TWindowManager() = default;
    ~TWindowManager();
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    // The process-wide manager.
    static TWindowManager* GetInstance();

    // Puts the window on top of the stack and takes it over. Null, a window
    // already on a stack and a child of another window are refused.
    void PushWindow(TWindow* window);
    // As PushWindow, as a modal window; the focus moves to its default focus
    // and comes back to the window that had it when this one leaves.
    void PushModal(TModalWindow* window);
    // Takes the topmost window of that name off the stack and deletes it, with
    // its children, once the current update, draw or event has finished with
    // it. False when no window has the name.
    bool PopWindow(const str& name);
    // As PopWindow, for windows pushed with PushModal only.
    bool PopModal(const str& name);
    // The topmost window of that name on the stack, or null.
    TWindow* FindWindow(const str& name) const;
    // Whether the window lies on the stack. Compared by address only, so it
    // is safe to ask about a window that may have been popped and deleted.
    bool HasWindow(const TWindow* window) const { return OnStack(window); }
    size_t GetWindowCount() const { return m_stack.size(); }

    // The window that gets key and text events first: a window on the stack
    // or a child of one; null (or any other window) for none. It gets them
    // only while it is shown and no visible modal window lies above it. A
    // window that leaves the stack takes the focus with it.
    void SetFocus(TWindow* window);
    TWindow* GetFocus() const { return m_focus; }

    // Every window, hidden ones too.
    void Update(float dt);
    // The visible windows.
    void DrawStack();
    // Offers the event to the focused window, then to the visible windows
    // from the top down to the topmost visible modal one, until one uses it;
    // true when one did.
    bool HandleEvent(const TEvent& event);

    // Deletes every window (the end of the run, tests).
    void Clear();

    // The Lua interpreter of the run, made on first use; never null.
    TScript* GetScript();

private:
    bool Push(TWindow* window, bool modal);
    bool Pop(const str& name, bool modalOnly);
    bool OnStack(const TWindow* window) const;
    // Searches the trees by address only, so a window that is gone is safe to ask about.
    bool Holds(const TWindow* window) const;
    void DeletePopped();

    std::vector<std::unique_ptr<TWindow>> m_stack;  // bottom first
    std::vector<std::unique_ptr<TWindow>> m_popped;
    TWindow* m_focus = nullptr;  // null or a window on the stack or below one
    int m_busy = 0;              // nesting of Update, DrawStack and HandleEvent
    std::unique_ptr<TScript> m_script;
};

}  // namespace PG50
