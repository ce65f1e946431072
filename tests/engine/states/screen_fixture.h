// The screens' tests: the real state table and profile store inside an
// application of the test's own, and a game controller whose frame and saved
// game (built elsewhere) log their calls, so a test reads what a screen asks
// of the controller and in which order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app_doubles.h"
#include "engine/game/controller_fixture.h"
#include "support/test_util.h"

namespace hoe_test {

class cScreenController : public cTestController {
public:
    using cTestController::cTestController;

    // "scene", "location" (with " in" while the in-location flag is up),
    // "update", "draw", "SaveFlags", "LoadFlags", "LoadSavedData",
    // "ContinueGame 0/1", "RaiseAward <name>".
    std::vector<std::string> calls;
    // Set, the frame's four steps run as well as being logged.
    bool realFrame = false;
    // Set, the flags' and the saved data's calls run as well as being logged.
    bool realSavedData = false;
    // The last draw's word on the item on the pointer: drawn there or not.
    bool itemOnPointer = false;

    void UpdateScene(float dt) override {
        calls.push_back("scene");
        if (realFrame) cTestController::UpdateScene(dt);
    }
    void UpdateLocation(float dt) override {
        calls.push_back(IsInLocationUpdate() ? "location in" : "location");
        if (realFrame) cTestController::UpdateLocation(dt);
    }
    void Update(float dt) override {
        calls.push_back("update");
        if (realFrame) cTestController::Update(dt);
    }
    void Draw(bool drawItemOnPointer) override {
        calls.push_back("draw");
        itemOnPointer = drawItemOnPointer;
        if (realFrame) cTestController::Draw(drawItemOnPointer);
    }
    bool SaveFlags() override {
        calls.push_back("SaveFlags");
        return realSavedData ? cTestController::SaveFlags() : true;
    }
    void LoadFlags() override {
        calls.push_back("LoadFlags");
        if (realSavedData) cTestController::LoadFlags();
    }
    void LoadSavedData() override {
        calls.push_back("LoadSavedData");
        if (realSavedData) cTestController::LoadSavedData();
    }
    void ContinueGame(bool ce) override { calls.push_back(ce ? "ContinueGame 1" : "ContinueGame 0"); }
    void RaiseAward(const std::string& award) override {
        calls.push_back("RaiseAward " + award);
        if (realFrame) cTestController::RaiseAward(award);
    }
};

class ScreenTest : public testing::Test {
protected:
    // gameFile: the text of "game.xml" (none when empty).
    explicit ScreenTest(const std::string& gameFile = std::string());
    ~ScreenTest() override;

    // Writes "<id>.xml" holding the object element and a location list with
    // these ids and game states, reads it and completes a move to the first.
    struct stLocation {
        std::string id;
        std::string gameState;
        std::string object;
    };
    void EnterFirst(const std::vector<stLocation>& locations);
    void Frame(float dt = 0.02f) { app->Update(dt); }
    // The calls logged since the last Take.
    std::vector<std::string> Take();

    TempWorkDir dir;
    cScopedApplication app;
    cScreenController* controller = nullptr;
    cLoggingCursorManager* input = nullptr;
    CallLog inputLog;
};

}  // namespace hoe_test
