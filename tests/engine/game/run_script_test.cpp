// The "RunScript" action's body: the text goes to the run's Lua interpreter.
#include <gtest/gtest.h>

#include "game/game_controller.h"
#include "pg50/debug.h"
#include "pg50/window_manager.h"

namespace {

class cScriptController : public cGameController {
public:
    using cGameController::RunScript;
};

TEST(RunScriptAction, TheTextRunsInTheSharedInterpreter) {
    cScriptController controller;
    PG50::TScript* script = PG50::TWindowManager::GetInstance()->GetScript();
    controller.RunScript("from_action = 7");
    EXPECT_TRUE(script->DoLuaString("assert(from_action == 7)"));

    // A broken text is reported and leaves the interpreter working.
    PG50::pfDebugCaptureBegin();
    controller.RunScript("from_action = ");
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("lua: "), std::string::npos) << debug;
    EXPECT_TRUE(script->DoLuaString("assert(from_action == 7)"));
    script->Reset();
}

}  // namespace
