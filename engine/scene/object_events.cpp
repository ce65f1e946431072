// cObject: events, handlers and the cursor an event shows.
#include "scene/object.h"
#include "script/script_host.h"

// The object's own handler runs before its children get the event, and looping sounds are switched
// last, after the whole subtree has handled it.
void cObject::FireEvent(int32_t kind, bool recursive) {
    cObjectWalkGuard walk;
    ApplyEventCursor(kind);
    if (kind >= 0 && kind < kEventCount) {
        // Our own reference: the handler may empty or refill the slot.
        const std::shared_ptr<cEvent> handler = m_handlers[size_t(kind)];
        if (handler) handler->Run(this);
    }
    if (recursive) {
        // Going by index and reading the size again each pass keeps the loop valid when a handler
        // adds children.
        for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->FireEvent(kind, true);
    }
    if (kind == EventKind::OnEnterLocation) {
        RestartLoopingSounds(false);
    } else if (kind == EventKind::OnLeaveLocation) {
        RestartLoopingSounds(true);
    }
}

void cObject::ApplyEventCursor(int32_t kind) {
    if (m_cursor.empty()) return;
    if (kind != EventKind::OnMouseEnter && kind != EventKind::OnMouseLeave) return;
    cScriptHost& host = GetScriptHost();
    if (host.IsCarryingUnderCursor()) return;
    if (kind == EventKind::OnMouseEnter) {
        // Entering a hidden or disabled object leaves the cursor alone, but leaving resets it
        // without that test, so hiding a hovered object does not strand its cursor.
        if (m_visible && m_enabled && ContextCursorsShown()) host.SetCursor(m_cursor);
    } else {
        host.SetDefaultCursor();
    }
}

cEvent* cObject::GetHandler(int32_t kind) const {
    if (kind < 0 || kind >= kEventCount) return nullptr;
    return m_handlers[size_t(kind)].get();
}
