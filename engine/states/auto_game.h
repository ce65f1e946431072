// cAutoGame: the automatic play. One step plays one move for the player: it
// ends a cutscene, completes a minigame, uses the object on the pointer,
// picks an object in a hidden-object scene, or acts on what the hint would
// point at (clicks it, uses the right item on it, or closes the top window).
// The match-three bridge spends the player's banked picks through Step; the
// controller's frame takes a step every 1.1 s while the switch is on (the
// test control PG50_AUTOPLAY=1 turns it on for a run).
//
// In test mode every step that gets past its time check writes
// "Autoplay: <screen> step <n> <object or none> <true|false>".
#pragma once

#include <string>

#include "game/autoplay_driver.h"

class cGameController;
class cGameState;
class cObject;

class cAutoGame : public cAutoplayDriver {
public:
    // Its own clock, for a caller that drives it by frames: while enabled,
    // a step (5.0) once 1.1 s have added up. The controller's frame does not
    // call it; it keeps its own timer.
    virtual void Update(float dt);

    // One move, unless less than 0.5 s passed since the last one (elapsed).
    // True when it acted on an object in a way that counts as a pick.
    bool Step(float elapsed);

    // Look-ahead from the target: the item of the first "AddToInventory"
    // (which 0) or the object of the first "SetObjectOnCursor" (which 1) of
    // its click; the object that uses it is looked for in the tree of the
    // target's parent (or the target's own), then in the open window, then
    // in the current location. Found: item name = that text, target = the
    // user, true. Otherwise nothing changes.
    bool FollowItem(int which);

    void SetEnabled(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }
    float GetAccumulated() const { return m_accumulated; }
    cObject* GetTarget() const { return m_target; }
    void SetTarget(cObject* target) { m_target = target; }
    cObject* GetClickedObject() const { return m_clickedObject; }
    const std::string& GetItemName() const { return m_itemName; }
    void SetItemName(const std::string& name) { m_itemName = name; }

    // cAutoplayDriver.
    bool IsAutoplayOn() const override { return m_enabled; }
    bool StepAutoplay(float sinceLastAct) override { return Step(sinceLastAct); }
    void ForgetObject(const cObject* object) override;

    // No longer the controller's driver.
    virtual ~cAutoGame();

private:
    // The steps after the time check; `label` names the step that answered.
    bool Play(cGameController& controller, cGameState* state, const char*& label, std::string& acted);
    bool PlayHiddenObjectScene(cGameController& controller, cGameState* state, const char*& label,
                               std::string& acted);
    bool PlayOtherScreen(cGameController& controller, const char*& label, std::string& acted);
    // The flag of the item raised around the use, then lowered again (kept
    // only for the item the pointer really carries).
    void UseWithFlag(cGameController& controller, const std::string& flag, cObject* target);

    bool m_enabled = false;
    float m_accumulated = 0.0f;
    cObject* m_target = nullptr;
    // What the hint pointed at when the step began; forgotten, as the target
    // is, when the step's actions take it away.
    cObject* m_hintObject = nullptr;
    cObject* m_clickedObject = nullptr;
    std::string m_itemName;
};

// The instance of the process; it installs itself as the controller's
// autoplay driver when first asked for.
cAutoGame& GetAutoGame();
