/*
 * Builds the application the screens' tests run in, takes it to a first location and clears it
 * away again. The constructor sets up the renderer, the widget kinds, the states, the input and
 * the controller, and the destructor undoes the process-wide parts so that the next test does not
 * inherit them. EnterFirst runs real frames until the move is over and then empties the call log,
 * so Take reports only what the test itself caused.
 */
#include "screen_fixture.h"

#include "game/game_state_table.h"
#include "gl/recording_device.h"
#include "objects/frame.h"
#include "objects/widget_kinds.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "pg50/window_manager.h"
#include "scene/graphics.h"
#include "scene/object_factory.h"

namespace hoe_test {

ScreenTest::ScreenTest(const std::string& gameFile) {
    PG50::pfDebugSetQuiet(true);
    PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
    GUI::RegisterWidgetKinds();
    if (!gameFile.empty()) dir.Write("game.xml", gameFile);
    CreateAllGameStates();
    auto cursor = std::make_unique<cLoggingCursorManager>(inputLog);
    input = cursor.get();
    app->SetCursorManager(std::move(cursor));
    auto owned = std::make_unique<cScreenController>(gameFile.empty() ? std::string() : "game.xml");
    controller = owned.get();
    app->SetGameController(std::move(owned));
    app->SetActive(true);
    app->GetProfileStore().Load();
}

// The controller goes before the states, and the renderer only after the windows and the skin
// cache, which were in use while it existed.
ScreenTest::~ScreenTest() {
    app->SetGameController(nullptr);
    DestroyAllGameStates();
    for (const char* word : {"button", "text", "frame", "message", "editbox", "skip"})
        RegisterObjectKind(word, nullptr);
    PG50::TWindowManager::GetInstance()->Clear();
    GUI::cFrame::ClearSkinCache();
    cGraphics::ResetCoverState();
    PG50::TRenderer::DestroyInstance();
    PG50::pfDebugSetQuiet(false);
}

void ScreenTest::EnterFirst(const std::vector<stLocation>& locations) {
    std::string list = "<root>";
    for (const stLocation& location : locations) {
        dir.Write(location.id + ".xml", "<root>" + location.object + "</root>");
        list += "<location id='" + location.id + "' source='" + location.id + ".xml' game_state='" +
                location.gameState + "'/>";
    }
    dir.Write("screen_locations.xml", list + "</root>");
    controller->LoadLocationList("screen_locations.xml", false);
    // Must stand before front(), which is undefined on an empty vector.
    ASSERT_FALSE(locations.empty());
    controller->GoToLocation(locations.front().id, 0.0f, 0.0f, 0);
    // Bounded, so a move that never completes fails the next assertion instead of hanging the
    // test.
    for (int i = 0; i < 10 && controller->GetMoveTarget(); ++i) Frame();
    ASSERT_EQ(controller->GetCurrentLocationId(), locations.front().id);
    controller->calls.clear();
}

std::vector<std::string> ScreenTest::Take() {
    std::vector<std::string> calls;
    calls.swap(controller->calls);
    return calls;
}

}  // namespace hoe_test
