// TAsset: the base of everything the framework loads by name (textures, and
// the engine's own assets such as sounds). Assets are always held through a
// boost::shared_ptr; TAssetManager shares them by name.
//
// Life of an asset: it starts in kLoading; Load does the work and sets
// kLoaded or kFailed. LoadNow loads at once; QueueToLoad leaves the loading to
// the run loop, which loads queued assets at the start of the next frame.
// Release and Restore give up and take back what an asset keeps on the
// device; the base keeps nothing there.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

namespace PG50 {

// Identifies an asset class for IsKindOf: each class has one static instance,
// compared by address.
struct TAssetClass {
    const char* name;
};

class TAsset : public boost::enable_shared_from_this<TAsset> {
public:
    // Load states.
    enum EState { kLoading = 0, kLoaded = 1, kFailed = 2 };

    static inline const TAssetClass kClass{"TAsset"};

    TAsset() = default;
    virtual ~TAsset() = default;
    TAsset(const TAsset&) = delete;
    TAsset& operator=(const TAsset&) = delete;

    virtual const char* GetClassName() const { return kClass.name; }
    // True for the class's own tag and the tags of its bases. A derived class
    // answers `&c == &kClass || Base::IsKindOf(c)`.
    virtual bool IsKindOf(const TAssetClass& c) const { return &c == &kClass; }

    // Does the loading and sets the state; true when loaded. The base has
    // nothing to load.
    virtual bool Load();
    // Gives up the asset's device resources; the base has none.
    virtual void Release() {}
    // Takes them back after a Release; true when the asset is usable.
    virtual bool Restore() { return IsLoaded(); }

    int GetState() const { return m_state; }
    bool IsLoaded() const { return m_state == kLoaded; }

    // Loads now unless the asset has finished loading already (either way).
    // Afterwards the state is never kLoading: a Load that leaves it there
    // counts as failed. True when the asset is loaded.
    bool LoadNow();
    // Asks the asset manager to load it at the start of the next frame; urgent
    // puts it at the front of the queue. An asset that is not held by a
    // shared pointer cannot wait in the queue and loads at once.
    void QueueToLoad(bool urgent);

protected:
    void SetState(EState state) { m_state = state; }

private:
    EState m_state = kLoading;
};

typedef boost::shared_ptr<TAsset> TAssetRef;

}  // namespace PG50
