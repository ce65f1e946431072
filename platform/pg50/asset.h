// TAsset: the base of everything the framework loads by name (textures first;
// the run-loop layer adds the asset manager and the engine's own assets).
#pragma once

namespace PG50 {

class TAsset {
public:
    // Load states. An asset starts in kLoading until its load has finished.
    enum EState { kLoading = 0, kLoaded = 1, kFailed = 2 };

    virtual ~TAsset() = default;

    int GetState() const { return m_state; }
    bool IsLoaded() const { return m_state == kLoaded; }

    // Finishes loading now. Assets that load synchronously are already done;
    // answers true when the asset ends up loaded.
    virtual bool LoadNow() { return m_state == kLoaded; }

protected:
    void SetState(EState state) { m_state = state; }

private:
    EState m_state = kLoading;
};

}  // namespace PG50
