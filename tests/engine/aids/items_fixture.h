// The inventory bar in a configured game: a making-items file, a slot layout
// file and an interface with the bar, the twins' container, a message and an
// item maker, read by a real controller whose play screen runs the frame.
// Slots and the interface count the signals they receive in variables named
// like the signal without its "$".
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "core/save_archive.h"

#include "aids/inventory.h"
#include "engine/game/frame_fixture.h"

class cGraphics;

namespace hoe_test {

// The record as a reader sees it once it is stored.
std::unique_ptr<cSaveArchive> Stored(cSaveArchive& written);

// An "OnMessage" handler that adds 1 to the variable of each signal's name
// while that signal is raised.
std::string SignalCounters(std::initializer_list<const char*> signals);

class ItemsTest : public FrameTest {
protected:
    ItemsTest();
    ~ItemsTest() override;

    // Writes the game file (its controller attributes, plus the elements
    // given) and configures a new controller from it, then enters a room of
    // the objects.
    void Configure(const std::string& roomObjects = std::string(), const std::string& gameElements = std::string());

    cInventory& Bar() { return controller->GetInventory(); }
    cGraphics* Item(const std::string& name);
    stItemDefinition& Definition(const std::string& name);
    cObject* Gui(const std::string& name) { return controller->FindGuiObject(name); }
    // The slot of the held item's index.
    cObject* Slot(size_t index);
    // The counter text of that slot, "" while it is hidden.
    std::string Counter(size_t index);
    int32_t Count(const char* signal) { return controller->GetVar(signal); }
    // The flights running now.
    size_t Flights() { return controller->GetItemFlights().size(); }
};

}  // namespace hoe_test
