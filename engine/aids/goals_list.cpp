/*
 * Keeps the current goals as unique ids, oldest first, and mirrors the newest ones onto a GUI
 * panel. Changes are made to the list first and then go through RefreshPanel, which rewrites the
 * entries and fires at most one event. The panel pointer is borrowed and may turn null in the
 * middle of a refresh.
 */
#include "aids/goals_list.h"

#include <algorithm>

#include "core/save_archive.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

std::unique_ptr<cGoalsList>& cGoalsList::Slot() {
    static std::unique_ptr<cGoalsList> instance;
    return instance;
}

cGoalsList& cGoalsList::GetInstance() {
    std::unique_ptr<cGoalsList>& instance = Slot();
    // Also makes a new list after ResetInstance, so a reference taken before the reset must not be
    // kept.
    if (!instance) instance = std::make_unique<cGoalsList>();
    return *instance;
}

void cGoalsList::ResetInstance() {
    Slot().reset();
}

void cGoalsList::Add(const std::string& goal, bool notify) {
    if (goal.empty() || std::find(m_goals.begin(), m_goals.end(), goal) != m_goals.end()) return;
    m_goals.push_back(goal);
    if (notify) RefreshPanel(EventKind::OnSuccess);
}

void cGoalsList::Remove(const std::string& goal) {
    std::erase(m_goals, goal);
    RefreshPanel(m_goals.empty() ? EventKind::OnFail : EventKind::OnRestored);
}

void cGoalsList::Clear() {
    m_goals.clear();
    RefreshPanel(EventKind::OnFail);
}

void cGoalsList::RefreshPanel(int32_t event) {
    if (!m_panel) return;
    cObject* panel = m_panel;
    if (cObject* container = panel->FindChild("container", true)) {
        // A copy: the entries' handlers may change the container.
        const std::vector<cObject*> entries = container->GetChildren();
        const size_t shown = std::min(m_goals.size(), entries.size());
        for (size_t k = 0; k < shown; ++k) {
            if (entries[k]->IsVisible()) entries[k]->SetVisible(false, 0.0f, false);
        }
        // The size is tested again because handlers run by the hiding above may have removed
        // goals.
        for (size_t k = 0; k < shown && k < m_goals.size(); ++k) {
            // With goals A, B, C and two entries, entry 0 gets index 2 (C) and entry 1 gets index
            // 1 (B).
            entries[k]->SetVisible(true, 0.0f, false);
            if (cGraphics* text = entries[k]->FindGraphics("text"))
                text->SetText(PG50::str(m_goals[m_goals.size() - 1 - k]), true, true);
        }
    }
    // The panel may have gone with a handler above.
    if (event != kNoEvent && m_panel == panel) panel->FireEvent(event, false);
}

void cGoalsList::Save(cSaveArchive& record) const {
    for (size_t i = 0; i < m_goals.size(); ++i) record.PutString(std::to_string(i), m_goals[i]);
}

void cGoalsList::Load(const cSaveArchive& record) {
    const int count = record.GetMemberCount();
    for (int i = 0; i < count; ++i) {
        std::string goal;
        // Added silently so that the panel is refreshed once, after the loop. Add drops goals
        // already listed.
        if (record.GetString(std::to_string(i), goal)) Add(goal, false);
    }
    RefreshPanel(m_goals.empty() ? EventKind::OnFail : EventKind::OnRestored);
}

void cGoalsList::ForgetObject(cObject* object) {
    if (object && m_panel == object) m_panel = nullptr;
}
