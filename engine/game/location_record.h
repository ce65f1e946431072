// cLocationRecord: one location of the location list, held by the game
// controller for the whole run. Its object tree is built on first need and
// deleted only by a game reset or a location reload.
#pragma once

#include <cstdint>
#include <string>

class cObject;

class cLocationRecord {
public:
    // The key in the controller's map, and the name of the root object.
    std::string id;
    // "OnStart" has reached the root (saved as "started").
    bool started = false;
    // The state that plays the location now: the listed one, or the puzzle
    // the location became while it was left for one.
    int32_t stateType = 24;
    // The "source" up to and including its last separator; empty without one.
    std::string folder;
    std::string source;
    // Owned; null until the tree is built.
    cObject* root = nullptr;
    // The cheat hotkey's number; -1 without one.
    int32_t hotkey = -1;
    // Loaded from the collector's-edition location list.
    bool collectorsEdition = false;
    // The tree changed since the last save.
    bool changed = false;
    // The tree differs from its freshly loaded state (a game reset rebuilds it).
    bool touched = false;
    // "is_zoom": a close-up.
    bool zoom = false;
    // Locked on the map.
    bool locked = false;
    // The state named by "game_state"; never changes.
    int32_t listedStateType = 24;
    // The loading walk could not build the tree from its file; the walks
    // after it pass the location over.
    bool buildFailed = false;
};
