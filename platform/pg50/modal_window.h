// TModalWindow: a window that, pushed with TWindowManager::PushModal, keeps
// every event from the windows below it while it is visible, and hands the
// keyboard to its default focus.
#pragma once

#include "pg50/window.h"

namespace PG50 {

class TModalWindow : public TWindow {
public:
    explicit TModalWindow(const str& name = str()) : TWindow(name) {}

    // The window that gets the focus when this one is pushed: this window or
    // one below it (add the child first); null for this window itself. Any
    // other window is refused with a debug line and changes nothing.
    void SetDefaultFocus(TWindow* window);
    TWindow* GetDefaultFocus() { return m_defaultFocus ? m_defaultFocus : this; }

private:
    TWindow* m_defaultFocus = nullptr;  // always this window or one below it
};

}  // namespace PG50
