// The minigame screens' tests: a screen test whose game file carries the
// minigames' settings and whose interface has the minigame panel (hint,
// help, reset, and the skip cooldown after two frame holders of four
// frames each) and the goals list's panel. The hint's button counts the
// hints asked for in "hints" (the boards hold no target, so each fails). The first location's root counts what its minigame events
// see: "completes", "skipped" (with "$minigame_skipped" up), "named" (with
// the name flag up), "resets".
#pragma once

#include <string>

#include "game/game_state_table.h"
#include "objects/cooldown.h"
#include "scene/object.h"
#include "engine/states/screen_fixture.h"

namespace hoe_test {

class MinigameTest : public ScreenTest {
protected:
    // settings: elements under the game file's root besides the controller.
    explicit MinigameTest(const std::string& settings);

    // The root's counting events for a minigame of that name, plus the
    // location's own children.
    static std::string CountingRoot(const std::string& rootName, const std::string& minigame,
                                    const std::string& children);
    cObject* Gui(const std::string& name) const;
    int Var(const char* name) const { return controller->GetVar(name); }
    int CurrentId() const { return app->GetCurrentState() ? app->GetCurrentState()->GetId() : GAME_STATE_NONE; }
};

}  // namespace hoe_test
