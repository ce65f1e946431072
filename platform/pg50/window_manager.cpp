/*
 * Owns a stack of windows and passes updates, drawing and events over it while callbacks are free
 * to change it. Each walk runs over a copied list of pointers and checks OnStack before calling a
 * window from that list. A window taken off moves to m_popped and stays allocated until m_busy is
 * back to 0, when DeletePopped frees it. The focus is a bare pointer, so Pop and Clear reset it as
 * windows leave.
 */
#include "pg50/window_manager.h"

#include <algorithm>

#include "pg50/debug.h"

namespace PG50 {

namespace {

// Counts a walk over the stack; popped windows are deleted after the
// outermost walk, so a window may pop itself (or others) from its callbacks.
struct stBusy {
    explicit stBusy(int& n) : count(n) { ++count; }
    ~stBusy() { --count; }
    int& count;
};

bool TreeHolds(const TWindow* root, const TWindow* window) {
    if (root == window) return true;
    for (size_t i = 0; i < root->GetChildCount(); ++i)
        if (TreeHolds(root->GetChild(i), window)) return true;
    return false;
}

const TWindow* RootOf(const TWindow* window) {
    while (window->GetParent()) window = window->GetParent();
    return window;
}

bool IsKeyboard(const TEvent& event) {
    return event.type == TEvent::kKeyDown || event.type == TEvent::kKeyUp || event.type == TEvent::kTextInput;
}

}  // namespace

TWindowManager::~TWindowManager() {
    // Members die in reverse order, m_script first, so clearing here lets the windows go while the
    // interpreter still exists.
    Clear();
}

TWindowManager* TWindowManager::GetInstance() {
    static TWindowManager manager;
    return &manager;
}

TScript* TWindowManager::GetScript() {
    if (!m_script) m_script = std::make_unique<TScript>();
    return m_script.get();
}

void TWindowManager::PushWindow(TWindow* window) {
    Push(window, false);
}

void TWindowManager::PushModal(TModalWindow* window) {
    TWindow* before = m_focus;
    if (!Push(window, true)) return;
    window->m_focusBefore = before;
    m_focus = window->GetDefaultFocus();
}

bool TWindowManager::Push(TWindow* window, bool modal) {
    if (!window) return false;
    if (window->m_manager || window->GetParent()) {
        pfWriteDbg("TWindowManager: window \"%s\" is already on a stack or in another window",
                   window->GetName().c_str());
        return false;
    }
    window->m_manager = this;
    window->m_modal = modal;
    m_stack.emplace_back(window);
    return true;
}

bool TWindowManager::PopWindow(const str& name) {
    return Pop(name, false);
}

bool TWindowManager::PopModal(const str& name) {
    return Pop(name, true);
}

bool TWindowManager::Pop(const str& name, bool modalOnly) {
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        TWindow* w = it->get();
        if (w->GetName() != name || (modalOnly && !w->m_modal)) continue;
        const bool hadFocus = w->Contains(m_focus);
        m_popped.push_back(std::move(*it));
        // base() of a reverse iterator points one element further up: for a match at index 1,
        // it.base() is index 2 and std::next(it).base() is index 1.
        m_stack.erase(std::next(it).base());
        w->m_manager = nullptr;
        // Runs after the erase, so a remembered window that has left the stack, or lies inside w,
        // gives null instead of a dangling pointer.
        if (hadFocus) m_focus = Holds(w->m_focusBefore) ? w->m_focusBefore : nullptr;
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
    m_focus = Holds(window) ? window : nullptr;
}

void TWindowManager::Update(float dt) {
    {
        stBusy busy(m_busy);
        std::vector<TWindow*> walk;
        // Windows pushed by a callback wait for the next walk. Popped ones fail OnStack, and being
        // still allocated, their addresses cannot be reused by new windows meanwhile.
        for (auto& w : m_stack) walk.push_back(w.get());
        for (TWindow* w : walk)
            if (OnStack(w)) w->Update(dt);
    }
    // The block above has ended, so the outermost call sees 0 here; a nested one leaves the
    // deleting to it.
    if (m_busy == 0) DeletePopped();
}

void TWindowManager::DrawStack() {
    {
        stBusy busy(m_busy);
        std::vector<TWindow*> walk;
        for (auto& w : m_stack) walk.push_back(w.get());
        for (TWindow* w : walk)
            if (OnStack(w) && w->IsVisible()) w->Draw();
    }
    if (m_busy == 0) DeletePopped();
}

bool TWindowManager::HandleEvent(const TEvent& event) {
    bool used = false;
    {
        stBusy busy(m_busy);
        std::vector<TWindow*> walk;
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
            if (!(*it)->IsVisible()) continue;
            walk.push_back(it->get());
            // Breaks after adding the modal window, which is thus offered events itself: with A,
            // modal M and B from the bottom up, the walk is B, M.
            if ((*it)->m_modal) break;
        }
        TWindow* first = nullptr;
        if (IsKeyboard(event) && m_focus && m_focus->IsShown() &&
            std::find(walk.begin(), walk.end(), RootOf(m_focus)) != walk.end())
            first = m_focus;
        if (first) used = first->OnEvent(event);
        for (TWindow* w : walk) {
            if (used) break;
            // A focused top-level window is not asked twice, but the root of a focused child still
            // gets its turn if the child declines.
            if (w != first && OnStack(w) && w->IsVisible()) used = w->OnEvent(event);
        }
    }
    if (m_busy == 0) DeletePopped();
    return used;
}

void TWindowManager::Clear() {
    m_focus = nullptr;
    for (auto& w : m_stack) {
        w->m_manager = nullptr;
        m_popped.push_back(std::move(w));
    }
    m_stack.clear();
    if (m_busy == 0) DeletePopped();
}

bool TWindowManager::OnStack(const TWindow* window) const {
    return window && std::any_of(m_stack.begin(), m_stack.end(), [window](const auto& w) { return w.get() == window; });
}

bool TWindowManager::Holds(const TWindow* window) const {
    return window &&
           std::any_of(m_stack.begin(), m_stack.end(), [window](const auto& w) { return TreeHolds(w.get(), window); });
}

void TWindowManager::DeletePopped() {
    // A window's destructor may pop others; they join the list and go too.
    while (!m_popped.empty()) {
        std::vector<std::unique_ptr<TWindow>> doomed;
        // Swapping first keeps a destructor's own pops out of the vector being destroyed; they
        // land in m_popped instead.
        doomed.swap(m_popped);
    }
}

}  // namespace PG50
