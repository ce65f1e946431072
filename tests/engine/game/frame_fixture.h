// The controller's frame as a play screen runs it: a location, a screen that
// calls UpdateScene, UpdateLocation and Update every frame and logs its click
// hook, and pointer, button and key events that go through the input
// manager's own transitions.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "game/game_state.h"
#include "media/input_manager.h"

class cObject;

namespace hoe_test {

// The input state with the cursor calls logged ("hand", "default"); with
// known names, any other changes nothing and is not logged, as with a cursor
// file that lacks it.
class cFrameInput : public cInputManager {
public:
    void StartAnimation() override {}
    void Update(float) override {}
    void ApplyCursor() override {}
    void ShowSystemCursor(bool) override {}
    bool IsCustomCursorShown() const override { return false; }
    void SetCursorAlpha(float alpha) override { cursorAlpha = alpha; }
    void SetDefaultCursor() override { cursors.push_back("default"); }
    void LoadCursors(const std::string&) override {}
    void SetCursor(const std::string& name) override {
        if (known.empty() || std::find(known.begin(), known.end(), name) != known.end()) cursors.push_back(name);
    }
    void DrawCursor() override {}
    PG50::TPoint& GetAttachPointPosition(PG50::TPoint& point) override { return point = pointer; }

    std::vector<std::string> cursors;
    std::vector<std::string> known;
};

// The play screen: the controller's frame, in the play screens' order, and
// every click hook call as "<button> <object name or nothing>".
class cFramePlayState : public cGameState {
public:
    int GetId() const override { return 0; }
    const char* GetName() const override { return "play"; }
    void Update(float dt) override;
    // Only the location transition, which ends a slide and lets go of its
    // snapshot; the scene itself is not drawn here.
    void Draw() override;
    void OnClick(int button, cObject* target) override;

    std::vector<std::string> clicks;
};

class FrameTest : public ControllerTest {
protected:
    FrameTest();

    // Replaces the controller by one made from a game file whose
    // "game_controller" element has these attributes, configured.
    void UseGameFile(const std::string& controllerAttributes);
    // One location "room" of the object elements, entered: the play screen
    // is current afterwards.
    void EnterRoom(const std::string& objects);
    cObject* Find(const std::string& name);
    // One running frame of the application, then the current screen's draw.
    void Frame(float dt = 0.02f);

    void MoveTo(int x, int y);
    void Press();
    void Release();
    void PressSecondary();
    void ReleaseSecondary();
    void KeyDown(int32_t code);
    void KeyUp(int32_t code);
    // Pointer there, a frame; down, a frame; up, two frames (the release is
    // seen in the frame after the one it arrived in).
    void ClickAt(int x, int y);
    void Frames(int count, float dt = 0.02f);

    cFrameInput* input = nullptr;
    cFramePlayState* play = nullptr;
};

// Handlers that run one action each, so the runs show which events reached
// an object.
std::string Handlers(std::initializer_list<const char*> events);
// Every event of the pointer and the item use.
std::string PointerHandlers();
// An object element with an absolute area and the pointer's handlers.
std::string AreaObject(const std::string& name, int x, int y, int w, int h, const std::string& inner = std::string(),
                       const std::string& attributes = std::string());

}  // namespace hoe_test
