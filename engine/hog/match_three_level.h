// cMatchThreeLevel: one board of the game file ("root/matchthree/scene"):
// where it lives, how it is won, what it exchanges with the hidden-object
// scenes, and the kind of every grid cell, read from a form image whose
// pixels are the cells (one pixel per cell, row by row from the top).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pg50/xml.h"

class cObject;
class cXmlDocument;
class cMatchThreeState;

class cMatchThreeLevel {
public:
    std::string name;
    // Win rule: 1 every goal reached, 2 no ice or dirt left, 3 every item in
    // the bottom row; any other value is never won.
    int type = 0;
    float cellSize = 64.0f;
    // Grid size; the form image's when it loads.
    int width = 8;
    int height = 8;
    // Idle seconds before the hint shows.
    float helpTime = 7.0f;
    // Where "GoBack" returns; "$auto" (exactly) means the location the player
    // came from.
    std::string fromLocation;
    bool isAuto = false;
    // The location holding the board's scene; also the saved keys' prefix.
    std::string levelLocation;
    // Cap of the picks the board banks for the hidden-object scenes, and the
    // exchange rate between dirt layers and hidden-object targets.
    int targets = 1000;
    float persentage = 1.0f;
    // Chip kinds new chips are drawn from (empty: all of them), item indices
    // placed at every fill, and the number of chips of each kind to collect.
    std::vector<int> availableChips;
    std::vector<int> availableItems;
    std::vector<int> goals;
    // One cell kind per grid cell; empty when the form image did not load.
    std::vector<int> kinds;
    std::vector<int> savedCounters;
    // Won as its board was played out on leaving, not yet completed.
    bool winDue = false;
    int dirtTotal = 0;
    int dirtRemaining = 0;
    cObject* frozenCounter = nullptr;

    void SetSavedCounters(const std::vector<int>& counters) { savedCounters = counters; }

    // A board can be built from the level: one kind per cell of its size.
    bool HasKinds() const { return !kinds.empty() && kinds.size() == size_t(width) * size_t(height); }
};

// The cell kind of a form pixel (0xAARRGGBB): red above 240 plain, above 80
// two-layer ice, above 0 one-layer ice; else blue from 200 one-layer dirt,
// from 100 two-layer dirt; else void. Green and alpha are not read.
int ClassifyFormPixel(uint32_t pixel);

// Comma-separated integers, each read as atoi reads it; empty text, no entry.
std::vector<int> ParseMatchThreeList(const std::string& text);

// Reads one "scene" element into a new level and gives it to the screen,
// which keeps the first level of each name. An element without a name is
// skipped. Always true.
bool LoadMatchThreeLevel(cXmlDocument* document, const PG50::TiXmlElement* element, cMatchThreeState& screen);
