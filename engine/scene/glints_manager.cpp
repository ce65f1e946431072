#include "scene/glints_manager.h"

#include <algorithm>

void cGlintsManager::AddPending(cGraphics* graphics) {
    if (graphics) m_pending.push_back(graphics);
}

void cGlintsManager::RemoveGraphics(cGraphics* graphics) {
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), graphics), m_pending.end());
}

cGlintsManager& GetGlintsManager() {
    static cGlintsManager manager;
    return manager;
}
