// cMatchThreeState: the goal icons of "game_goals", the removal effects on
// "fx_layer", the flights of counted chips to their icons, the way back to
// the location the board was opened from, and the board report of test runs.
#include <algorithm>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "aids/inventory.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "hog/match_three_state.h"
#include "pg50/debug.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

using PG50::TiXmlElement;

namespace {

// The command callbacks have no object of their own and find the screen through the state table.
// The result is null when the entry is empty or of another class, so each caller tests it.
cMatchThreeState* Screen() {
    return dynamic_cast<cMatchThreeState*>(g_GameStates[GAME_STATE_MATCH_THREE]);
}

// Halving in float keeps the middle of an odd size exact: from 0 to 65 it is 32.5.
PG50::TVec2 Centre(const PG50::TRect& rect) {
    return {float(rect.left) + float(rect.right - rect.left) * 0.5f,
            float(rect.top) + float(rect.bottom - rect.top) * 0.5f};
}

void SetCount(cObject* icon, const char* text) {
    if (cGraphics* count = icon->FindGraphics("count")) count->SetText(text, false, false);
}

void ShowGraphic(cObject* object, const char* name, bool show) {
    if (cGraphics* graphics = object->FindGraphics(name)) graphics->SetVisible(show, 0.0f);
}

// Type 2 counts no chips: the area shows its own "goal" graphic instead.
void ShowGoalGraphicAlone(cObject* goals) {
    ShowGraphic(goals, "goal", true);
    for (cObject* icon : goals->GetChildren()) icon->SetVisible(false, 0.0f, false);
}

}  // namespace

// --- Goals ---

void cMatchThreeState::InitGoals() {
    // Icon i belongs to goal i and to kind i, the same numbering m_goalCounters uses. Icons
    // without a positive goal are hidden and take no room in the row. Types other than 1 and 2
    // leave the area as it is.
    if (!m_gameGoals || !m_level) return;
    const std::vector<cObject*>& icons = m_gameGoals->GetChildren();
    if (m_level->type == 2) {
        ShowGoalGraphicAlone(m_gameGoals);
        return;
    }
    if (m_level->type != 1) return;

    const std::vector<int>& goals = m_level->goals;
    std::vector<cObject*> shown;
    std::vector<int> widths;
    int totalWidth = 0;
    for (size_t i = 0; i < icons.size(); ++i) {
        const int goal = i < goals.size() ? goals[i] : 0;
        icons[i]->SetVisible(goal > 0, 0.0f, false);
        if (goal <= 0) continue;
        char text[32];
        std::snprintf(text, sizeof text, "0/%d", goal);
        SetCount(icons[i], text);
        shown.push_back(icons[i]);
        // Read after the count text is set, so a width that depends on the text is measured with
        // it.
        widths.push_back(icons[i]->GetBoundingRect(false).Width());
        totalWidth += widths.back();
    }
    // Left to right, the row centred in the area.
    float x = float(m_gameGoals->GetAreaRect(true).Width() - totalWidth) / 2.0f;
    // Widths measured before any icon moves: a moved icon's cached bounds
    // would be out of date.
    for (size_t i = 0; i < shown.size(); ++i) {
        shown[i]->SetPosition({x, 0.0f});
        shown[i]->InvalidateBounds();
        x += float(widths[i]);
    }
}

// Rewrites the texts only; the row keeps the layout InitGoals gave it, so it has to run after
// InitGoals.
void cMatchThreeState::UpdateGoals() {
    if (!m_gameGoals || !m_level) return;
    const std::vector<cObject*>& icons = m_gameGoals->GetChildren();
    if (m_level->type == 2) {
        ShowGoalGraphicAlone(m_gameGoals);
        return;
    }
    if (m_level->type != 1) return;
    ShowGraphic(m_gameGoals, "goal", false);
    const std::vector<int>& goals = m_level->goals;
    for (size_t i = 0; i < icons.size() && i < goals.size(); ++i) {
        if (goals[i] <= 0) continue;
        const int counter = i < m_goalCounters.size() ? m_goalCounters[i] : 0;
        char text[32];
        // The shown count stops at the goal while the counter itself may run on: 12 collected of
        // 10 reads "10/10".
        std::snprintf(text, sizeof text, "%d/%d", std::min(counter, goals[i]), goals[i]);
        SetCount(icons[i], text);
    }
}

// --- Effects ---

void cMatchThreeState::SpawnChipFx(cObject* cell) {
    // A board played out as it is left shows nothing of it.
    cObject* chip = m_fxLayer && !m_settling ? GetCellChip(cell) : nullptr;
    // The effect is chosen by the name of the chip still lying in the cell, so this has to be
    // called before the chip is taken away.
    if (!chip) return;
    auto found = m_chipEffects.find(chip->GetName());
    if (found == m_chipEffects.end() || !found->second) return;
    cObject* effect = LoadObject(found->second.get());
    effect->LoadResources();
    effect->FireEvent(EventKind::OnStart, false);
    effect->SetPosition(cell->GetPosition());
    m_fxLayer->AddChild(effect, true);
}

// Starts a flight from the cell to the icon of the given kind. A kind whose icon is hidden has no
// goal to fly to and is passed over, as is any kind beyond the icons.
void cMatchThreeState::FlyToGoal(cObject* cell, int kind) {
    if (!m_gameGoals || !cell || kind < 0 || m_settling) return;
    const std::vector<cObject*>& icons = m_gameGoals->GetChildren();
    if (size_t(kind) >= icons.size() || !icons[size_t(kind)]->IsVisible()) return;
    cObject* icon = icons[size_t(kind)];

    cAnimator* flight = nullptr;
    for (const auto& effect : m_flyEffects) {
        // A finished flight of the same kind already has the right file loaded, so it is reset and
        // used again. The list grows only when flights of one kind overlap.
        if (effect->IsFinished() && effect->GetTag() == kind) {
            flight = effect.get();
            flight->Reset();
            break;
        }
    }
    if (!flight) {
        const int chips = ChipElementCount();
        // Kinds past the chips index the item elements: with 6 chips, kind 7 reads item element 1.
        // A kind beyond both has no element, so the file name stays empty and no flight starts.
        const TiXmlElement* element = kind < chips ? m_chipElements[size_t(kind)]
                                      : kind - chips < ItemElementCount() ? m_itemElements[size_t(kind - chips)]
                                                                          : nullptr;
        std::string file;
        if (element) XmlGetString(element, "drop_fx_filename", file);
        if (file.empty()) return;
        // The list holds pointers, so `flight` stays valid when later additions make the vector
        // move its storage.
        m_flyEffects.push_back(std::make_unique<cAnimator>());
        flight = m_flyEffects.back().get();
        flight->Load(file);
        flight->SetTag(kind);
    }
    const PG50::TVec2 target = Centre(icon->GetBoundingRect(false));
    // The first and last points come from the cell and the icon as they lie now; the two between
    // are fixed except for the height of the second, which is the icon's.
    flight->AddPositionPoint(Centre(cell->GetBoundingRect(false)));
    flight->AddPositionPoint({1024.0f, 0.0f});
    flight->AddPositionPoint({-100.0f, target.y});
    flight->AddPositionPoint(target);
}

// Flights advance first, then the effects that asked for removal since the last step are
// destroyed.
void cMatchThreeState::StepEffects(float dt) {
    for (const auto& flight : m_flyEffects) {
        if (!flight->IsFinished()) flight->Update(dt);
    }
    FlushEffects();
}

void cMatchThreeState::FlushEffects() {
    std::vector<cObject*> list;
    // The list is emptied by the swap before anything is destroyed, so a removal asked for
    // meanwhile goes into the fresh list and waits for the next flush.
    list.swap(m_fxDeleteList);
    for (cObject* effect : list) {
        // Only destroyed while still on the layer: a board built anew has
        // destroyed the layer's children already.
        if (!m_fxLayer) break;
        const std::vector<cObject*>& children = m_fxLayer->GetChildren();
        if (std::find(children.begin(), children.end(), effect) == children.end()) continue;
        m_fxLayer->RemoveChild(effect);
        DestroyObject(effect);
    }
}

void cMatchThreeState::Draw() {
    DrawPlayScreen(Controller());
    // Drawn after the play screen so that flying chips pass over the board and the goal icons.
    for (const auto& flight : m_flyEffects) {
        if (!flight->IsFinished()) flight->Draw(false);
    }
}

// --- Callbacks ---

bool cMatchThreeState::CmdGetItemFromInventory(int, cObject* target) {
    // Needs no board, so it goes to the game controller directly instead of through Screen().
    cGameController* controller = GetGameController();
    if (!controller) return true;
    controller->SelectItem(controller->GetInventory().FindItemByObject(target), true);
    return true;
}

// Only notes the effect; FlushEffects destroys it later, so an object is not destroyed while its
// own script command may still be running. Objects that are not on the effects layer are ignored,
// and a second request for the same effect adds nothing.
bool cMatchThreeState::CmdDeleteFx(int, cObject* target) {
    cMatchThreeState* screen = Screen();
    if (!screen || !target || !screen->m_fxLayer) return true;
    const std::vector<cObject*>& children = screen->m_fxLayer->GetChildren();
    std::vector<cObject*>& list = screen->m_fxDeleteList;
    if (std::find(children.begin(), children.end(), target) != children.end() &&
        std::find(list.begin(), list.end(), target) == list.end()) {
        list.push_back(target);
    }
    return true;
}

bool cMatchThreeState::CmdGoBack(int, cObject*) {
    cMatchThreeState* screen = Screen();
    cGameController* controller = screen ? screen->Controller() : nullptr;
    if (!controller || !screen->m_level) return true;
    // Returns to the place BuildBoard noted for an auto level, or to the one the level already
    // carried.
    controller->GoToLocation(screen->m_level->fromLocation, controller->GetDefaultLocationFadeTime(),
                             controller->GetDefaultLocationAppearTime(), 0);
    return true;
}

void cMatchThreeState::CloseOverlay() {
    cGameController* controller = Controller();
    if (!controller || !m_level) return;
    CmdGoBack(0, nullptr);
    // Shut-down saves next: the location's own state must be current by then.
    controller->ProcessLocationChange();
}

// --- Test runs ---

void cMatchThreeState::ReportBoard(const char* how) {
    // Writes one line for each row, with "kind:tag" for a cell holding a chip and "kind:-" for one
    // without. The tags come from the chip objects, not from the grid, so the report shows what
    // the scene holds.
    if (!m_level) return;
    std::string text;
    char head[160];
    // `how` stands directly before the size, so a caller's text has to bring its own trailing
    // space.
    std::snprintf(head, sizeof head, "Match-three board %s %s%dx%d:", m_level->name.c_str(), how, m_grid.Width(),
                  m_grid.Height());
    text = head;
    for (int y = 0; y < m_grid.Height(); ++y) {
        text += "\n";
        for (int x = 0; x < m_grid.Width(); ++x) {
            const int index = m_grid.Index(x, y);
            const cObject* chip = m_cells[size_t(index)] ? GetCellChip(m_cells[size_t(index)]) : nullptr;
            char cell[32];
            if (chip) {
                std::snprintf(cell, sizeof cell, "%s%d:%d", x ? " " : "", m_grid.Kind(index), chip->GetTag());
            } else {
                std::snprintf(cell, sizeof cell, "%s%d:-", x ? " " : "", m_grid.Kind(index));
            }
            text += cell;
        }
    }
    // What the board has counted, chips then items.
    text += "\ngoals";
    for (int counter : m_goalCounters) text += fmt::format(" {}", counter);
    // The text goes through "%s" because a level name containing a percent sign would otherwise be
    // read as a format.
    PG50::pfWriteDbg("%s", text.c_str());
}
