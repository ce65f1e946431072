// cGlintsManager: collects the glint graphics of each location and restarts
// one of them every few seconds.
//
// For now it keeps only the pending list the graphics loader fills; the
// per-location lists, the period and the switch come with the glints issue.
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

private:
    std::vector<cGraphics*> m_pending;
};

// The process-wide manager, built before the program starts.
cGlintsManager& GetGlintsManager();
