// The goals list: the player's current goals on the GUI panel "goals", the
// newest in the first entry of its "container". Each change tells the panel
// ("OnSuccess" for an added goal, "OnRestored" while goals remain after a
// removal, "OnFail" once the list is empty) so its scripts can animate it.
// One instance for the process; it outlives controllers, so the panel is
// dropped when its object is destroyed (ForgetObject). Saved as "game_goals".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cObject;
class cSaveArchive;

class cGoalsList {
public:
    // RefreshPanel's event for "tell the panel nothing".
    static constexpr int32_t kNoEvent = 43;

    static cGoalsList& GetInstance();
    // Tests start from a fresh list.
    static void ResetInstance();

    // The GUI's "goals"; null for none.
    void SetPanel(cObject* panel) { m_panel = panel; }
    cObject* GetPanel() const { return m_panel; }
    const std::vector<std::string>& GetGoals() const { return m_goals; }

    // Appends a goal not in the list yet (an empty id is never added); with
    // notify the panel shows it and gets "OnSuccess".
    void Add(const std::string& goal, bool notify);
    // Every entry of the goal goes (none is fine); the panel is refreshed
    // with "OnRestored", or "OnFail" when the list is empty.
    void Remove(const std::string& goal);
    // Empties the list; the panel gets "OnFail".
    void Clear();
    // Shows the newest goals in the container's entries, newest first; the
    // entries past the goals keep their look. Then fires the event on the
    // panel unless it is kNoEvent. Nothing without a panel.
    void RefreshPanel(int32_t event);

    // "%d" -> goal, oldest first.
    void Save(cSaveArchive& record) const;
    // Adds the record's goals without notifying (the list is not emptied
    // first), then refreshes the panel once.
    void Load(const cSaveArchive& record);

    void ForgetObject(cObject* object);

private:
    static std::unique_ptr<cGoalsList>& Slot();

    cObject* m_panel = nullptr;
    std::vector<std::string> m_goals;
};
