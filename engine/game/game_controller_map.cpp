// cGameController: the map. One marker per location (the map's descendant
// named like the location id); the controller tells markers about locks and
// visits through signal flags and decides the objective marks when the map
// opens. How a marker looks is scripted in its own handlers.
#include "core/save_archive.h"
#include "game/game_controller.h"
#include "game/handler_queries.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

// The graphic of the objective mark, and the same-named graphics of the
// marker's direct children, shown or hidden without a fade.
void ShowObjectiveMark(cObject* marker, bool objective) {
    if (cGraphics* mark = marker->FindGraphics("hint")) mark->SetVisible(objective, 0.0f);
    for (cObject* child : marker->GetChildren()) {
        if (cGraphics* mark = child->FindGraphics("hint")) mark->SetVisible(objective, 0.0f);
    }
}

}  // namespace

void cGameController::SetLocationLocked(const std::string& id, bool unlocked) {
    cObject* map = FindInGui("map");
    cObject* marker = map ? map->FindChild(id, true) : nullptr;
    if (!marker) return;
    if (cLocationRecord* record = FindLocation(id)) record->locked = !unlocked;
    SendMessageWithFlag(marker, unlocked ? "$unlock_location" : "$lock_location", true);
}

void cGameController::ResetMap() {
    if (cObject* map = FindInGui("map")) SendMessageWithFlag(map, "$reset_map", true);
    if (cObject* button = FindInGui("map_btn")) SendMessageWithFlag(button, "$reset_map", true);
}

void cGameController::ShowMap() {
    cObject* map = FindInGui("map");
    if (!map) return;
    const cLocationRecord* current = m_currentLocation;
    const bool currentHasMarker = current && map->FindChild(current->id, true);
    const bool objectivesShown =
        !IsAdvancedMode() && !IsExpertMode() && !(IsCustomMode() && !m_gameplaySettings.mapObjectivesOn);
    for (auto& entry : m_locations) {
        cLocationRecord& record = entry.second;
        if (!record.started || record.locked) continue;
        // Looked up afresh each time: a marker's handlers may change the map.
        if (!(map = FindInGui("map"))) return;
        cObject* marker = map->FindChild(record.id, true);
        if (!marker || !marker->IsEnabled() || !marker->FindGraphics("hint")) continue;
        const bool objective = objectivesShown && HasObjective(record, map);
        ShowObjectiveMark(marker, objective);
        const bool here = &record == current ||
                          (current && !currentHasMarker && record.root && record.root->FindChild(current->id, true));
        if (here) SetFlag("$you_here", true);
        marker->FireEvent(here ? EventKind::OnFail : EventKind::OnDrop, false);
        if (objective) {
            if (cObject* again = map->FindChild(record.id, true)) again->FireEvent(EventKind::OnSuccess, false);
        }
        SetFlag("$you_here", false);
    }
}

bool cGameController::HasObjective(const cLocationRecord& record, cObject* map) {
    if (!record.root) return false;
    // A hint target counts when it matters (priority above 100) or is no mere
    // exit to another location.
    auto counts = [this](const cObject* best) {
        return best && (best->GetHintPriority() > 100 || !FindLocation(best->GetName()));
    };
    // Roots of locations not being played are hidden: the search starts
    // below the root whatever its visibility.
    std::vector<cObject*> links;
    CollectLocationLinks(record.root, links, true);
    for (const cObject* link : links) {
        cLocationRecord* target = FindLocation(link->GetName());
        if (!target) continue;
        if (IsHiddenObjectStateType(target->listedStateType)) return true;
        if (IsMinigameStateType(target->stateType) && HasHintInLocation(*target)) return true;
        if (!map->FindChild(target->id, true) && target->root && counts(FindHintTargetInTree(target->root))) {
            return true;
        }
    }
    return counts(FindHintTargetInTree(record.root));
}

void cGameController::SaveMapData(cSaveArchive& record) const {
    for (const auto& entry : m_locations) record.PutBool(entry.first, entry.second.locked);
}

void cGameController::LoadMapData(const cSaveArchive& record) {
    for (auto& entry : m_locations) {
        bool locked = false;
        if (!record.GetBool(entry.first, locked)) continue;
        entry.second.locked = locked;
        if (locked) SetLocationLocked(entry.first, false);
    }
}
