/*
 * Brings assets from kLoading to kLoaded or kFailed, at once or through a queue, and shares them
 * by name. A queued asset goes to the one TAssetManager, whose LoadQueued later calls LoadNow on
 * it. Map and queue hold weak references, except for persistent entries, so other assets live only
 * as long as someone outside holds them.
 */
#include "pg50/asset.h"

#include "pg50/asset_manager.h"
#include "pg50/debug.h"

namespace PG50 {

bool TAsset::Load() {
    SetState(kLoaded);
    return true;
}

bool TAsset::LoadNow() {
    if (m_state == kLoading) {
        Load();
        // Load's return value is ignored; only the state it set counts.
        if (m_state == kLoading) {
            pfWriteDbg("%s: loading did not finish; the asset counts as failed", GetClassName());
            m_state = kFailed;
        }
    }
    return m_state == kLoaded;
}

void TAsset::QueueToLoad(bool urgent) {
    if (TAssetRef self = weak_from_this().lock()) {
        TAssetManager::GetInstance()->QueueToLoad(self, urgent);
        return;
    }
    LoadNow();
}

TAssetManager* TAssetManager::GetInstance() {
    static TAssetManager manager;
    return &manager;
}

TAssetRef TAssetManager::GetAsset(const str& name) {
    auto it = m_assets.find(name);
    if (it == m_assets.end()) return TAssetRef();
    TAssetRef asset = it->second.weak.lock();
    if (!asset) m_assets.erase(it);
    return asset;
}

bool TAssetManager::AddAsset(const str& name, const TAssetRef& asset, bool persistent) {
    if (name.empty() || !asset) return false;
    // Names of assets nobody holds any more are dropped as the map grows.
    for (auto it = m_assets.begin(); it != m_assets.end();) {
        if (it->second.weak.expired())
            it = m_assets.erase(it);
        else
            ++it;
    }
    stEntry& entry = m_assets[name];
    entry.weak = asset;
    // Adding a name again replaces its entry, and without persistent also drops the strong
    // reference held before.
    entry.strong = persistent ? asset : TAssetRef();
    return true;
}

void TAssetManager::RemoveAsset(const str& name) {
    m_assets.erase(name);
}

void TAssetManager::QueueToLoad(const TAssetRef& asset, bool urgent) {
    if (!asset || asset->GetState() != TAsset::kLoading) return;
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->lock() == asset) {
            if (!urgent) return;
            // An asset waits only once; an urgent request moves it: A, B becomes B, A.
            m_queue.erase(it);
            break;
        }
    }
    if (urgent)
        m_queue.push_front(asset);
    else
        m_queue.push_back(asset);
}

void TAssetManager::LoadQueued() {
    // A Load may queue further assets; those wait for the next frame.
    std::deque<boost::weak_ptr<TAsset>> queue;
    // Looping over m_queue itself would break when a Load queues more, as pushing invalidates a
    // deque's iterators.
    queue.swap(m_queue);
    for (auto& weak : queue)
        if (TAssetRef asset = weak.lock()) asset->LoadNow();
}

void TAssetManager::Clear() {
    m_assets.clear();
    m_queue.clear();
}

}  // namespace PG50
