// cGlintsManager: collects the glint graphics of each location and restarts
// one of them every few seconds.
//
// For now it keeps the pending list the graphics loader fills and the
// default-glint switch the object loader reads; the per-location lists, the
// period and the mode come with the glints issue.
// It holds plain pointers: a graphic removes itself when it is destroyed.
#pragma once

#include <vector>

class cGraphics;

class cGlintsManager {
public:
    // The graphics loader enters every glint graphic here.
    void AddPending(cGraphics* graphics);
    // Forgets every occurrence of the graphic; its destructor calls this.
    void RemoveGraphics(cGraphics* graphics);

    const std::vector<cGraphics*>& GetPending() const { return m_pending; }

    // While on, objects whose click handler gives an item get the default
    // glint; the controller switches it off while it loads a location of a
    // hidden-object scene.
    bool IsDefaultGlintOn() const { return m_defaultGlintOn; }
    void SetDefaultGlintOn(bool on) { m_defaultGlintOn = on; }

private:
    std::vector<cGraphics*> m_pending;
    bool m_defaultGlintOn = true;
};

// The process-wide manager, built before the program starts.
cGlintsManager& GetGlintsManager();
