// cGlintsManager: the small sparkles that draw the player's eye. Every glint
// graphic of a location (or of a modal window) is collected into that
// location's list when the location has loaded; every `period` seconds the
// next eligible glint of whatever the player looks at (the modal top, else the
// current location) is restarted, one at a time in list order. The mode shows
// or hides every glint of the current location at once.
//
// One process-wide object (GetGlintsManager). It holds plain pointers: a
// graphic leaves every list when it is destroyed (RemoveGraphics), so no list
// keeps a destroyed graphic. Keys are never dereferenced.
//
// Who calls what:
//   the graphics loader        AddPending (every glint graphic)
//   the graphic's destructor   RemoveGraphics
//   the location loader        SetDefaultGlintOn(false) while it loads a
//                              hidden-object location, on again after;
//                              BuildLocationLists once the tree is loaded
//   the controller's update    Update(dt), only while GetMode() is on and
//                              GetPeriod() is above 0
//   gameplay settings, moves   SetPeriod, SetMode
//   and cutscenes
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class cGraphics;
class cObject;

class cGlintsManager {
public:
    static constexpr float kDefaultPeriod = 5.0f;

    // The graphics loader enters every glint graphic here.
    void AddPending(cGraphics* graphics);
    // Sorts the pending glints into the list of their owner's key (the owner's
    // nearest modal ancestor-or-self, else its root) and empties pending.
    // Glints without owner are dropped.
    void BuildLocationLists();
    // Adds dt to the timer; past the period, restarts the next eligible glint
    // of the modal top (else of the current location's root): visible, not
    // playing, and its owner (when it has one) enabled with world alpha above
    // 0. The caller checks the mode and the period.
    void Update(float dt);
    // The glints switch; shows or hides every glint of the current location's
    // list at once.
    void SetMode(bool on);
    bool GetMode() const { return m_mode; }
    // Forgets every occurrence of the graphic; its destructor calls this.
    void RemoveGraphics(cGraphics* graphics);

    // Seconds between two glints (the game file's "glints_period").
    float GetPeriod() const { return m_period; }
    void SetPeriod(float seconds) { m_period = seconds; }

    // While on, objects whose click handler gives an item get the default
    // glint; the controller switches it off while it loads a location of a
    // hidden-object scene.
    bool IsDefaultGlintOn() const { return m_defaultGlintOn; }
    void SetDefaultGlintOn(bool on) { m_defaultGlintOn = on; }

    const std::vector<cGraphics*>& GetPending() const { return m_pending; }
    // The list of a location root or modal object; null when it has none.
    const std::vector<cGraphics*>* GetList(const cObject* key) const;
    int32_t GetCurrentIndex() const { return m_currentIndex; }
    float GetTimer() const { return m_timer; }

    // Back to the state at start-up: no lists, nothing pending, the default
    // period, both switches on (tests).
    void Reset();

private:
    int32_t m_currentIndex = -1;
    float m_period = kDefaultPeriod;
    float m_timer = 0.0f;
    bool m_mode = true;
    bool m_defaultGlintOn = true;
    std::map<const cObject*, std::vector<cGraphics*>> m_lists;
    std::vector<cGraphics*> m_pending;
};

// The process-wide manager, built before the program starts.
cGlintsManager& GetGlintsManager();
