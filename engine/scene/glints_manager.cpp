#include "scene/glints_manager.h"

#include <algorithm>

#include "scene/graphics.h"
#include "scene/object.h"
#include "script/script_host.h"

namespace {

// A glint may start when it shows, has finished its last run, and sits on an
// object the player can see and use (or on none).
bool CanStart(cGraphics* graphics, cScriptHost& host) {
    if (!graphics->IsVisible() || graphics->IsPlaying()) return false;
    cObject* owner = graphics->GetOwner();
    return !owner || (host.GetObjectWorldAlpha(owner) > 0.0f && host.IsObjectEnabled(owner));
}

}  // namespace

void cGlintsManager::AddPending(cGraphics* graphics) {
    if (graphics) m_pending.push_back(graphics);
}

void cGlintsManager::BuildLocationLists() {
    std::vector<cGraphics*> pending;
    pending.swap(m_pending);
    for (cGraphics* graphics : pending) {
        cObject* owner = graphics->GetOwner();
        if (!owner) continue;
        m_lists[owner->GetModalAncestor()].push_back(graphics);
    }
}

void cGlintsManager::Update(float dt) {
    m_timer += dt;
    if (!(m_timer > m_period)) return;

    cScriptHost& host = GetScriptHost();
    const std::vector<cObject*>& stack = host.GetModalStack();
    const cObject* key = stack.empty() ? host.GetCurrentLocationRoot() : stack.back();
    auto found = m_lists.find(key);
    if (found == m_lists.end() || found->second.empty()) {
        m_timer = 0.0f;
        return;
    }
    const std::vector<cGraphics*>& list = found->second;
    const int32_t last = int32_t(list.size()) - 1;
    int32_t restarted = -1;
    for (int32_t i = m_currentIndex + 1; i <= last; ++i) {
        if (!CanStart(list[size_t(i)], host)) continue;
        restarted = i;
        break;
    }
    if (restarted >= 0) {
        m_currentIndex = restarted;
        m_timer = 0.0f;
        list[size_t(restarted)]->Restart();
    }
    // Nothing eligible keeps the timer, so the next update tries again from
    // the top instead of waiting another period.
    if (restarted < 0 || m_currentIndex == last) m_currentIndex = -1;
}

void cGlintsManager::SetMode(bool on) {
    m_mode = on;
    auto found = m_lists.find(GetScriptHost().GetCurrentLocationRoot());
    if (found == m_lists.end()) return;
    const std::vector<cGraphics*> list = found->second;
    for (cGraphics* graphics : list) graphics->SetVisible(on, 0.0f);
}

void cGlintsManager::RemoveGraphics(cGraphics* graphics) {
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), graphics), m_pending.end());
    for (auto it = m_lists.begin(); it != m_lists.end();) {
        std::vector<cGraphics*>& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), graphics), list.end());
        // An emptied list goes with its key: keys of destroyed roots must not
        // hand their list to a new object at the same address.
        it = list.empty() ? m_lists.erase(it) : std::next(it);
    }
}

const std::vector<cGraphics*>* cGlintsManager::GetList(const cObject* key) const {
    auto found = m_lists.find(key);
    return found == m_lists.end() ? nullptr : &found->second;
}

void cGlintsManager::Reset() {
    *this = cGlintsManager();
}

cGlintsManager& GetGlintsManager() {
    static cGlintsManager manager;
    return manager;
}
