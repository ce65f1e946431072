/*
 * Runs the application frame by frame for tests, with a play screen that forwards each update to
 * the current game controller. Input goes in as synthetic events through the application's own
 * OnEvent, and Frame then updates it and draws the current screen. EnterRoom writes a location
 * file, lists it, enters it and runs one frame. The string helpers at the end build the XML for
 * objects that react to the pointer.
 */
#include "frame_fixture.h"

#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "pg50/event.h"
#include "scene/object.h"

namespace hoe_test {

void cFramePlayState::Update(float dt) {
    // The application's, not the one taken at entry: tests replace it.
    cGameController* controller = GetAppGameController();
    if (!controller) return;
    controller->UpdateScene(dt);
    controller->UpdateLocation(dt);
    controller->Update(dt);
}

void cFramePlayState::Draw() {
    if (cGameController* controller = GetAppGameController()) controller->DrawLocationTransition();
}

// Logs for instance "0 lamp", or "0 nothing" when the click hit no object and the target is null.
void cFramePlayState::OnClick(int button, cObject* target) {
    clicks.push_back(std::to_string(button) + " " + (target ? target->GetName() : std::string("nothing")));
}

FrameTest::FrameTest() {
    // The application takes ownership; the raw pointer stays usable only as long as it keeps this
    // manager.
    auto owned = std::make_unique<cFrameInput>();
    input = owned.get();
    app->SetCursorManager(std::move(owned));
    play = new cFramePlayState();
    delete g_GameStates[GAME_STATE_PLAY];
    g_GameStates[GAME_STATE_PLAY] = play;
}

// The attributes are pasted into the XML unescaped. The file is written first because the
// configuration is loaded from it, after the controller has been installed in the application.
void FrameTest::UseGameFile(const std::string& controllerAttributes) {
    dir.Write("game.xml", "<root><game_controller " + controllerAttributes + "/></root>");
    auto owned = std::make_unique<cTestController>("game.xml");
    controller = owned.get();
    app->SetGameController(std::move(owned));
    controller->LoadConfiguration();
}

void FrameTest::EnterRoom(const std::string& objects) {
    WriteLocation("room", objects, "name='room'");
    LoadList("<location id='room' source='room.xml' game_state='play'/>");
    Enter("room");
    Frame();
}

void FrameTest::Frame(float dt) {
    app->Update(dt);
    // The state is fetched after the update, because the update may have changed the current
    // screen.
    if (cGameState* state = app->GetCurrentState()) state->Draw();
}

// Gives null while no location is entered, as well as for an unknown name.
cObject* FrameTest::Find(const std::string& name) {
    cObject* root = controller->GetCurrentLocationRoot();
    return root ? root->FindChild(name, true) : nullptr;
}

namespace {

PG50::TEvent Event(int32_t type, int32_t code = 0) {
    PG50::TEvent event;
    event.type = type;
    event.code = code;
    return event;
}

}  // namespace

void FrameTest::MoveTo(int x, int y) {
    PG50::TEvent event = Event(PG50::TEvent::kMouseMove);
    event.point = PG50::TPoint(x, y);
    app->OnEvent(event);
}

// Carries no position, so MoveTo has to come first.
void FrameTest::Press() {
    app->OnEvent(Event(PG50::TEvent::kMouseDown));
}

void FrameTest::Release() {
    app->OnEvent(Event(PG50::TEvent::kMouseUp));
}

void FrameTest::PressSecondary() {
    app->OnEvent(Event(PG50::TEvent::kMouseButton, PG50::TEvent::kSecondaryDown));
}

void FrameTest::ReleaseSecondary() {
    app->OnEvent(Event(PG50::TEvent::kMouseButton, PG50::TEvent::kSecondaryUp));
}

void FrameTest::KeyDown(int32_t code) {
    app->OnEvent(Event(PG50::TEvent::kKeyDown, code));
}

void FrameTest::KeyUp(int32_t code) {
    app->OnEvent(Event(PG50::TEvent::kKeyUp, code));
}

// Separate frames let the application handle the move, the press and the release one after
// another.
void FrameTest::ClickAt(int x, int y) {
    MoveTo(x, y);
    Frame();
    Press();
    Frame();
    Release();
    Frames(2);
}

void FrameTest::Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) Frame(dt);
}

// Each handler only sets a flag; its presence is what makes the object react to that event.
std::string Handlers(std::initializer_list<const char*> events) {
    std::string xml;
    for (const char* e : events)
        xml += std::string("<event type='") + e + "'><action type='SetFlag' flag='x'/></event>";
    return xml;
}

std::string PointerHandlers() {
    return Handlers({"OnMouseDown", "OnMouseUp", "OnMouseClick", "OnMouseEnter", "OnMouseLeave", "OnUseItem", "OnDrop",
                     "OnTransformEnd"});
}

// The texts are inserted unescaped, so a single quote in the name would break the XML.
std::string AreaObject(const std::string& name, int x, int y, int w, int h, const std::string& inner,
                       const std::string& attributes) {
    return "<object name='" + name + "' " + attributes + "><area x='" + std::to_string(x) + "' y='" +
           std::to_string(y) + "' w='" + std::to_string(w) + "' h='" + std::to_string(h) + "'/>" + PointerHandlers() +
           inner + "</object>";
}

}  // namespace hoe_test
