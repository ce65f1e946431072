/*
 * Keeps a tree of windows in which parents own their children: updates and draws run down it,
 * while questions of visibility, manager and focus climb the parent links.
 */
#include "pg50/window.h"

#include "pg50/debug.h"
#include "pg50/window_manager.h"

namespace PG50 {

TWindow::~TWindow() = default;

void TWindow::Update(float dt) {
    // By index: a child may add children while it updates.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->Update(dt);
}

void TWindow::Draw() {
    // Skipping a hidden child skips its whole subtree, whatever the flags below it say.
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->IsVisible()) m_children[i]->Draw();
}

bool TWindow::AddChild(TWindow* child) {
    // Contains is true for the window itself and for its parents, so no loop can form that would
    // keep the parent walks from ending.
    if (!child || child->Contains(this) || child->m_parent || child->m_manager) {
        pfWriteDbg("TWindow::AddChild: window \"%s\" refused as a child of \"%s\"",
                   child ? child->GetName().c_str() : "(null)", m_name.c_str());
        return false;
    }
    child->m_parent = this;
    m_children.emplace_back(child);
    return true;
}

TWindow* TWindow::GetChild(size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

bool TWindow::Contains(const TWindow* window) const {
    for (const TWindow* w = window; w; w = w->m_parent)
        if (w == this) return true;
    return false;
}

bool TWindow::IsShown() const {
    for (const TWindow* w = this; w; w = w->m_parent)
        if (!w->m_visible) return false;
    return true;
}

TWindowManager* TWindow::GetManager() const {
    const TWindow* root = this;
    while (root->m_parent) root = root->m_parent;
    // Read from the root alone, as AddChild refuses a window that already has a manager.
    return root->m_manager;
}

bool TWindow::HasFocus() const {
    const TWindowManager* manager = GetManager();
    return manager && manager->GetFocus() == this;
}

}  // namespace PG50
