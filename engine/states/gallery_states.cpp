/*
 * Keeps the gallery buttons in step with the controller's flags and builds a scene when one of
 * them is clicked. Both launch callbacks end in Launch, which reads the button's XML element and
 * hangs the new scene under the templates object, where its events are fired. The next entry
 * clears that scene away. The templates and scene pointers refer into object trees that can
 * disappear with a reset or with the controller, and are then only forgotten, not destroyed.
 */
#include "states/gallery_states.h"

#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/play_state.h"

// --- The gallery's life ---

void cGalleryState::OnEnter() {
    // OnLeave clears m_active, so a repeated entry without a leave neither refreshes the buttons
    // nor drops a scene.
    if (m_active) return;
    cGameState::OnEnter();
    RefreshButtons();
    // A scene still moving (leaving the screen) stays until the next entry.
    if (m_templates && m_replayScene && !m_replayScene->IsControllerRunning()) DropReplayScene();
    // A replayed minigame starts fresh next time.
    const std::vector<cGameState*>* history = GetAppStateHistory();
    if (history && !history->empty()) {
        cGameState* last = history->back();
        if (last && last->GetId() >= kFirstMinigameStateId && last->GetId() < kGameStateCount) last->Reset();
    }
}

void cGalleryState::RefreshButtons() {
    cGameController* controller = m_controller;
    if (!controller) return;
    const std::vector<cObject*>& modal = controller->GetModalStack();
    // With a modal window open, the buttons are searched for from the topmost one, otherwise from
    // the location's root.
    cObject* from = modal.empty() ? controller->GetCurrentLocationRoot() : modal.back();
    cObject* holder = from ? from->ResolveObject(m_buttonsName) : nullptr;
    if (!holder) return;
    for (size_t i = 0; i < holder->GetChildren().size(); ++i) {
        cObject* button = holder->ChildAt(i);
        const bool unlocked = controller->GetFlag(button->GetName());
        // SetEnabled is called only on a real change, so buttons already in the right state are
        // left alone.
        if (button->IsEnabled() != unlocked) button->SetEnabled(unlocked, false);
    }
}

void cGalleryState::DropReplayScene() {
    cObject* scene = m_replayScene;
    // The field is cleared first, so nothing run during the destruction can reach the dying scene
    // through it.
    m_replayScene = nullptr;
    if (!scene) return;
    if (m_templates) m_templates->RemoveChild(scene);
    DestroyObject(scene);
}

void cGalleryState::Draw() {
    if (!m_controller) return;
    DrawCurrentLocation(m_controller);
    m_controller->DrawLocationTransition();
}

void cGalleryState::Update(float dt) {
    if (!m_controller) return;
    // A pause holds back only the location; the controller's own frame runs on.
    if (m_pauseCount <= 0) m_controller->UpdateLocation(dt);
    m_controller->Update(dt);
}

void cGalleryState::Reset() {
    cGameState::Reset();
    m_templates = nullptr;
    m_replayScene = nullptr;
}

void cGalleryState::OnControllerGoing(const cGameController* controller) {
    if (m_controller && m_controller == controller) {
        m_templates = nullptr;
        m_replayScene = nullptr;
    }
    cGameState::OnControllerGoing(controller);
}

// --- Replays ---

void cGalleryState::Launch(cObject* button, bool start, bool attachWithoutElement) {
    if (!button) return;
    cXmlDocument file(m_file);
    if (!file.IsLoaded()) {
        PG50::pfWriteDbg("%s: the gallery file %s cannot be read", GetName(), m_file);
        return;
    }
    // A button named "lake" reads "root/lake". Without such an element the scene stays an empty
    // object.
    const PG50::TiXmlNode* element = XmlFindNode(file.GetDocument(), "root/" + button->GetName());
    auto* scene = new cObject();
    if (element && element->ToElement()) {
        scene->LoadFromXml(&file, element->ToElement());
        scene->LoadResources();
    }
    // A replay is never written into a saved game.
    scene->SetSavingEnabled(false);
    // An earlier scene that never got a place would be lost otherwise.
    if (m_replayScene && !m_replayScene->GetParent()) DestroyObject(m_replayScene);
    // Cleared before the templates object is emptied, because the earlier scene may be one of the
    // children destroyed there.
    m_replayScene = nullptr;

    cObject* templates = button->ResolveObject("templates");
    if (templates) {
        while (!templates->GetChildren().empty()) DestroyObject(templates->ChildAt(0));
    }
    m_templates = templates;
    m_replayScene = scene;
    // Without an element, a minigame launch stops here and the empty scene stays parentless until
    // a later Launch destroys it. A hidden-object launch goes on and attaches it.
    if (!element && !attachWithoutElement) return;
    if (!templates) {
        PG50::pfWriteDbg("%s: the button %s has no \"templates\" object", GetName(), button->GetName().c_str());
        return;
    }
    if (scene->GetParent() != templates) templates->AddChild(scene);
    // The scene is attached first, so its handlers already run inside the location's tree.
    // OnRestored comes before OnStart.
    scene->FireEvent(EventKind::OnRestored, false);
    if (start) scene->FireEvent(EventKind::OnStart, true);
}

// --- The two galleries ---

cHOCollector::cHOCollector() : cGalleryState("hocollector_buttons", "gui/ho_screen.xml") {
    RegisterBoundCallback("LaunchHO", &cHOCollector::LaunchHO);
}

void cHOCollector::OnEnter() {
    cGameController* controller = m_controller ? m_controller : GetAppGameController();
    // Must come before the base call, since RefreshButtons reads the unlocking flags from the
    // selected pair.
    if (controller) controller->SetUseSecondPair(false);
    cGalleryState::OnEnter();
}

bool cHOCollector::LaunchHO(int, cObject* button) {
    if (m_controller) {
        // The second pair is selected and emptied before Launch, so the events fired there find it
        // ready.
        m_controller->SetUseSecondPair(true);
        m_controller->ClearSecondPair();
        m_launchLocation = m_controller->GetCurrentLocationId();
    }
    m_replayLaunched = true;
    Launch(button, true, true);
    return true;
}

cMGCollector::cMGCollector() : cGalleryState("mgcollector_buttons", "gui/minigame_screen.xml") {
    RegisterBoundCallback("LaunchMinigame", &cMGCollector::LaunchMinigame);
}

bool cMGCollector::LaunchMinigame(int, cObject* button) {
    // OnStart is not fired for a minigame; its scene gets only OnRestored, and the flag pair is
    // not switched.
    Launch(button, false, false);
    return true;
}

cGameState* NewHOCollector() {
    return new cHOCollector();
}

cGameState* NewMGCollector() {
    return new cMGCollector();
}
