// TWindow: a window of the framework's own window stack (TWindowManager),
// drawn over the game. A window may own child windows (a modal window holds
// its text entry); the base updates and draws its children and takes no
// events itself.
#pragma once

#include <memory>
#include <vector>

#include "pg50/event.h"
#include "pg50/str.h"

namespace PG50 {

class TWindowManager;

class TWindow {
public:
    explicit TWindow(const str& name = str()) : m_name(name) {}
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    const str& GetName() const { return m_name; }

    // Once per frame, before the game's update; dt in seconds. The base
    // updates the children in the order they were added.
    virtual void Update(float dt);
    // Once per frame, before the game draws; only while the window is
    // visible. The base draws the visible children in the order they were added.
    virtual void Draw();
    // A key or text event when the window has the focus, or any event offered
    // by the window manager to its stack. True when the window used it; the
    // windows below then do not see it.
    virtual bool OnEvent(const TEvent& event) { return false; }

    // Takes the child over; it is deleted with this window. Refused (with a
    // debug line) for null, this window or one of its parents, and a window
    // that already has a parent or lies on a window stack.
    bool AddChild(TWindow* child);
    TWindow* GetParent() const { return m_parent; }
    size_t GetChildCount() const { return m_children.size(); }
    // Null past the end.
    TWindow* GetChild(size_t index) const;
    // True for this window and every window below it.
    bool Contains(const TWindow* window) const;

    // A hidden window is not drawn and gets no events; it keeps updating.
    // Windows start visible.
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }
    // Visible, and so are all its parents.
    bool IsShown() const;

    // The manager whose stack holds this window or its topmost parent; null
    // when it lies on none.
    TWindowManager* GetManager() const;
    // This window is that manager's focus.
    bool HasFocus() const;

private:
    friend class TWindowManager;

    str m_name;
    TWindow* m_parent = nullptr;
    std::vector<std::unique_ptr<TWindow>> m_children;
    bool m_visible = true;
    // Kept by the manager for windows on its stack.
    TWindowManager* m_manager = nullptr;
    bool m_modal = false;
    TWindow* m_focusBefore = nullptr;  // compared, never followed: it may be gone
};

}  // namespace PG50
