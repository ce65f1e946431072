#include "pg50/window_manager.h"

#include <algorithm>

namespace PG50 {

namespace {

// Counts a walk over the stack; popped windows are deleted after the
// outermost walk, so a window may pop itself (or others) from its callbacks.
struct stBusy {
    explicit stBusy(int& n) : count(n) { ++count; }
    ~stBusy() { --count; }
    int& count;
};

}  // namespace

TWindowManager* TWindowManager::GetInstance() {
    static TWindowManager manager;
    return &manager;
}

void TWindowManager::PushWindow(TWindow* window) {
    if (!window || OnStack(window)) return;
    m_stack.emplace_back(window);
}

bool TWindowManager::PopWindow(const str& name) {
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if ((*it)->GetName() != name) continue;
        if (m_focus == it->get()) m_focus = nullptr;
        m_popped.push_back(std::move(*it));
        m_stack.erase(std::next(it).base());
        if (m_busy == 0) DeletePopped();
        return true;
    }
    return false;
}

TWindow* TWindowManager::FindWindow(const str& name) const {
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if ((*it)->GetName() == name) return it->get();
    return nullptr;
}

void TWindowManager::SetFocus(TWindow* window) {
    m_focus = OnStack(window) ? window : nullptr;
}

void TWindowManager::Update(float dt) {
    {
        stBusy busy(m_busy);
        std::vector<TWindow*> walk;
        for (auto& w : m_stack) walk.push_back(w.get());
        for (TWindow* w : walk)
            if (OnStack(w)) w->Update(dt);
    }
    if (m_busy == 0) DeletePopped();
}

void TWindowManager::DrawStack() {
    {
        stBusy busy(m_busy);
        std::vector<TWindow*> walk;
        for (auto& w : m_stack) walk.push_back(w.get());
        for (TWindow* w : walk)
            if (OnStack(w)) w->Draw();
    }
    if (m_busy == 0) DeletePopped();
}

bool TWindowManager::HandleEvent(const TEvent& event) {
    bool used = false;
    {
        stBusy busy(m_busy);
        std::vector<TWindow*> walk;
        const bool keyboard =
            event.type == TEvent::kKeyDown || event.type == TEvent::kKeyUp || event.type == TEvent::kTextInput;
        TWindow* first = keyboard ? m_focus : nullptr;
        if (first) walk.push_back(first);
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
            if (it->get() != first) walk.push_back(it->get());
        for (TWindow* w : walk)
            if (OnStack(w) && w->OnEvent(event)) {
                used = true;
                break;
            }
    }
    if (m_busy == 0) DeletePopped();
    return used;
}

void TWindowManager::Clear() {
    m_focus = nullptr;
    for (auto& w : m_stack) m_popped.push_back(std::move(w));
    m_stack.clear();
    if (m_busy == 0) DeletePopped();
}

bool TWindowManager::OnStack(const TWindow* window) const {
    return window && std::any_of(m_stack.begin(), m_stack.end(), [window](const auto& w) { return w.get() == window; });
}

void TWindowManager::DeletePopped() {
    // A window's destructor may pop others; they join the list and go too.
    while (!m_popped.empty()) {
        std::vector<std::unique_ptr<TWindow>> doomed;
        doomed.swap(m_popped);
    }
}

}  // namespace PG50
