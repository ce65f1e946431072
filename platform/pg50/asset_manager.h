// TAssetManager: shares assets by name and loads queued assets.
//
// Names are compared byte for byte (a sound registers under its whole
// description string, options included). The manager keeps an asset for as long
// as anyone holds it, or for the whole run when it was added as persistent.
#pragma once

#include <deque>
#include <map>
#include <string>

#include <boost/weak_ptr.hpp>

#include "pg50/asset.h"
#include "pg50/str.h"

namespace PG50 {

class TAssetManager {
public:
    // The process-wide manager.
    static TAssetManager* GetInstance();

    // The asset registered under the name, or null.
    TAssetRef GetAsset(const str& name);
    // Registers the asset under the name, replacing any earlier one; with
    // persistent the manager holds it itself until Clear. False (nothing
    // registered) for an empty name or a null asset.
    bool AddAsset(const str& name, const TAssetRef& asset, bool persistent);
    // Forgets the name; the asset lives on while anyone else holds it.
    void RemoveAsset(const str& name);

    // Queues an asset for LoadQueued; an asset queued already only moves to
    // the front when urgent.
    void QueueToLoad(const TAssetRef& asset, bool urgent);
    // Loads every queued asset that is still held by someone and still
    // loading; the run loop calls this at the start of each frame.
    void LoadQueued();
    size_t GetQueuedCount() const { return m_queue.size(); }

    // Forgets every name and the queue (shut-down, tests).
    void Clear();

private:
    struct stEntry {
        boost::weak_ptr<TAsset> weak;
        TAssetRef strong;  // set for persistent assets
    };

    std::map<std::string, stEntry> m_assets;
    std::deque<boost::weak_ptr<TAsset>> m_queue;
};

}  // namespace PG50
