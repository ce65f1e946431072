/*
 * Opens an overlay over the current state, leads back to it, and gives the overlay screens shared
 * helpers for loading, showing and measuring objects. Open stores the opener's id in
 * m_returnStateId and makes the overlay pending; ReturnToOpener makes the opener pending and
 * clears the id, so a second return does nothing. Deactivate belongs to the leaving side, after
 * the pending state has been chosen.
 */
#include "states/overlay_state.h"

#include "core/app_services.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "script/event.h"

void cOverlayState::CloseOverlay() {
    ReturnToOpener();
}

bool cOverlayState::Open(bool saveFirst) {
    cGameState* current = GetAppCurrentState();
    if (current == this) return false;
    m_returnStateId = current ? current->GetId() : GAME_STATE_NONE;
    SetAppPendingState(GetId());
    // CanSave is asked of the state being covered, not of the overlay; when it refuses, the
    // overlay still opens and the result is still true.
    if (saveFirst && current && current->CanSave()) {
        if (cGameController* controller = Controller()) controller->SaveGame();
    }
    return true;
}

cGameState* cOverlayState::GetReturnState() const {
    return IsGameStateId(m_returnStateId) ? g_GameStates[m_returnStateId] : nullptr;
}

void cOverlayState::ReturnToOpener() {
    if (m_returnStateId == GAME_STATE_NONE) return;
    SetAppPendingState(m_returnStateId);
    m_returnStateId = GAME_STATE_NONE;
}

cGameController* cOverlayState::Controller() const {
    return m_controller ? m_controller : GetAppGameController();
}

const PG50::TiXmlElement* cOverlayState::FindSettings() const {
    const cGameController* controller = Controller();
    const cXmlDocument* game = controller ? controller->GetGameFile() : nullptr;
    if (!game || !game->IsLoaded()) return nullptr;
    const PG50::TiXmlNode* node = XmlFindNode(game->GetDocument(), std::string("root/") + GetName());
    return node ? node->ToElement() : nullptr;
}

void cOverlayState::Deactivate() {
    m_active = false;
    // Going back never lands on the overlay.
    RemoveFromStateHistory(GetId());
}

// --- Helpers ---

cObject* LoadScreenFile(cGameController& controller, const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    // The last slash of either kind stays on the folder: "gui/shop/a.xml" gives "gui/shop/", while
    // a bare "a.xml" gives an empty folder.
    controller.SetAssetFolder(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    cObject* screen = LoadObjectFile(path);
    // Cleared before the null check, so a failed load does not leave this folder set for later
    // loads.
    controller.SetAssetFolder(std::string());
    if (!screen) return nullptr;
    screen->LoadResources();
    screen->FireEvent(EventKind::OnStart, true);
    return screen;
}

bool IsHiddenAndStill(const cObject& object) {
    // All three must hold: a hidden object at opacity 0.3 is still fading, and one that has a
    // controller is not yet at rest.
    return !object.IsVisible() && !(object.GetOpacity() > 0.0f) && !object.GetController();
}

void ShowAtOnce(cObject* object, bool visible) {
    if (object && object->IsVisible() != visible) object->SetVisible(visible, 0.0f, false);
}

cObject* FindInGuiRoot(cGameController* controller, const std::string& name) {
    cObject* gui = controller ? controller->GetGuiRoot() : nullptr;
    return gui ? gui->FindChild(name, true) : nullptr;
}

PG50::TRect BoundsOf(cObject& object) {
    const PG50::TRect& bounds = object.GetBoundingRect();
    // Nothing united: the rectangle is still inside out.
    if (bounds.right < bounds.left || bounds.bottom < bounds.top) return PG50::TRect();
    return bounds;
}

PG50::TRect PointedArea(cObject& object) {
    const PG50::TRect area = object.GetAreaRect(true);
    // Only an area empty in both directions falls back to the bounds; one 0 wide and 40 high is
    // returned as it is.
    if (area.Width() == 0 && area.Height() == 0) return BoundsOf(object);
    return area;
}

PG50::TVec2 GameScreenSize() {
    if (const PG50::TDisplayMode* game = GetAppGameResolution()) return {float(game->width), float(game->height)};
    return {1024.0f, 768.0f};
}

std::string NumberText(int32_t value) {
    return std::to_string(value);
}

std::string CountText(int32_t done, int32_t total) {
    return std::to_string(done) + " / " + std::to_string(total);
}
