// cOverlayState: what the achievements, collections and shop screens share.
// Each opens over the state that is current (its opener), draws that state
// under its own screen object, and goes back to exactly that state once a
// script has hidden the screen object and its fade is over. At shut-down an
// open overlay hands back to its opener (CloseOverlay), so the game is saved
// from there.
#pragma once

#include <string>

#include "game/game_state.h"
#include "pg50/math.h"
#include "pg50/xml.h"

class cGameController;
class cObject;

class cOverlayState : public cGameState {
public:
    bool IsOverlay() const override { return true; }
    // The opener becomes pending.
    void CloseOverlay() override;

    // GAME_STATE_NONE while closed.
    int GetReturnStateId() const { return m_returnStateId; }

protected:
    // The opening steps: nothing (false) when this state is current already;
    // otherwise the current state's id is remembered as the return state, this
    // state becomes pending and, when saveFirst is set and the current state
    // may save, the game is saved now.
    bool Open(bool saveFirst);
    // The table's entry of the return state; none while closed.
    cGameState* GetReturnState() const;
    // Makes the return state pending and forgets it; nothing while closed.
    void ReturnToOpener();
    // The game controller: the one taken at the last entry, else the
    // application's.
    cGameController* Controller() const;
    // The settings element "root/<name>" of the game file; none without a
    // controller, a game file or the element.
    const PG50::TiXmlElement* FindSettings() const;
    // Removes the state from the history and clears the active mark.
    void Deactivate();

    int m_returnStateId = GAME_STATE_NONE;
};

// --- What the three screens do alike to their objects ---

// The object tree of a screen's own file, loaded with the controller's asset
// folder set to the file's folder, with its resources and "OnStart" sent
// through the whole tree; none when the file gives no object.
cObject* LoadScreenFile(cGameController& controller, const std::string& path);
// The object is hidden, faded out and not moving: a script closed the screen.
bool IsHiddenAndStill(const cObject& object);
// Shows or hides the object at once, when it is not so already (not recursive).
void ShowAtOnce(cObject* object, bool visible);
// The first descendant of that name below the controller's GUI root.
cObject* FindInGuiRoot(cGameController* controller, const std::string& name);
// The object's bounding rectangle; an empty one at (0, 0) for an object with
// nothing to bound (all of it hidden).
PG50::TRect BoundsOf(cObject& object);
// The area the player points at on an object: its "area" rectangle (in world
// space when relative), or its bounds when the area is empty.
PG50::TRect PointedArea(cObject& object);
// The game's size in game pixels (1024 x 768 without an application).
PG50::TVec2 GameScreenSize();
// The text a widget or text graphic shows for a number.
std::string NumberText(int32_t value);
// "<a> / <b>".
std::string CountText(int32_t done, int32_t total);
