// The hint in a configured game: an interface with the hint's cooldown
// button, two restore anims of five stage pictures, the panel, the inventory
// bar, a pager slot and the teleport window; a hint_fx file with its "target"
// ring and its "tool"; a making-items file with a group for the item maker.
// Receivers count the signals they get in variables named
// "<receiver>_<signal without $>".
#pragma once

#include <initializer_list>
#include <string>

#include "aids/hint.h"
#include "engine/game/frame_fixture.h"

class cGraphics;
class cInventory;

namespace hoe_test {

// An "OnMessage" handler that adds 1 to "<receiver>_<signal>" for each
// signal raised.
std::string HintCounters(const std::string& receiver, std::initializer_list<const char*> signals);
// A handler that adds 1 to the variable whenever the event runs.
std::string CountEvent(const char* event, const std::string& variable);

class HintTest : public FrameTest {
protected:
    HintTest();
    ~HintTest() override;

    // Writes the game file, its "hint" element holding the attributes given
    // after the fixture's own, configures a new controller and enters the
    // room of the objects ("room_attributes" on its root).
    void Configure(const std::string& roomObjects = std::string(), const std::string& hintAttributes = std::string(),
                   const std::string& roomAttributes = std::string());
    // Several locations at once: the list's entries ("<location .../>") and
    // the files already written; every tree is built and the first id is
    // entered.
    void ConfigureLocations(const std::string& entries, const std::string& first,
                            const std::string& hintAttributes = std::string());

    cHint& Hint() { return controller->GetHint(); }
    cInventory& Bar();
    cObject* Gui(const std::string& name) { return controller->FindGuiObject(name); }
    int32_t Count(const std::string& variable) { return controller->GetVar(variable); }
    // The current screen becomes the state of that id.
    void EnterScreen(int32_t id);
};

}  // namespace hoe_test
