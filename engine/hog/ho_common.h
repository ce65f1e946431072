// What the three hidden-object scenes (the word list, the pairs and the
// silhouette strip) share: a list entry of objects found together, the tool
// carried on the pointer and flown home, the run of quick picks, the awards
// of a finished scene, the misclick penalty's switch, the gallery test and
// the match-three button.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pg50/math.h"

class cGameController;
class cGraphics;
class cObject;

// One entry of a scene's list: the objects that share a pickable group (or
// the one object of that name), in the order the scene tree was walked.
struct stHoGroup {
    std::string key;
    std::vector<cObject*> objects;

    // True for an empty group.
    bool IsAllPicked() const;
    bool Contains(const cObject* object) const { return IndexOf(object) >= 0; }
    // -1 when absent.
    int IndexOf(const cObject* object) const;
    int CountUnpicked() const;
    // None for an empty group.
    cObject* FirstObject() const { return objects.empty() ? nullptr : objects.front(); }
    // Some object is visible and enabled, so the player can find it now.
    bool HasShownObject() const;
};

// The key of the group an object joins: its pickable group, else its name.
const std::string& HoGroupKey(const cObject* object);
// Whether a key names a scene's special last object, kept off the list.
bool IsUniqueHoKey(const std::string& key);

// A tool on the pointer, or one flying back to where it was taken.
struct stHeldItem {
    // Where the tool was taken: the home of a flight back.
    PG50::TVec2 start;
    PG50::TVec2 position;
    // The tool's first graphic, drawn when it has no cursor object.
    cGraphics* graphic = nullptr;
    // "<tool>_on_cursor", the picture that follows the pointer.
    cObject* cursorObject = nullptr;
    // The tool itself, hidden while carried.
    cObject* sceneObject = nullptr;
    // The inventory item the tool's click gives; empty while nothing is held.
    std::string itemName;
    bool arrived = false;
    // 0..1 of the way from start to the pointer.
    float progress = 0.0f;

    bool IsHeld() const { return !itemName.empty(); }
    void Clear() { *this = stHeldItem(); }
};

// The tool a scene carries and the tools flying home. The tool's own click
// handlers put its item into the inventory; this only carries the picture.
class cHeldTools {
public:
    // Takes the tool when one of its click actions gives an inventory item:
    // the tool hides and its cursor object shows. False (nothing changed)
    // for a tool that gives none.
    bool Take(cObject* tool);
    // The carried tool eases onto the pointer in 1/8 s and then follows it;
    // flying tools close in on their homes and land within 5 pixels. Under
    // a window of the interface, where the location stands still and a
    // flight would hang frozen in mid-air, they land at once.
    void Update(float dt, cGameController* controller);
    // The tools flying home land at once: the scene stops for the in-game
    // menu, and a tool let go by the menu's click would hang in mid-air.
    void Land();
    // A click after the scene's own handlers ran. Right: the item goes back
    // and the tool flies home. Left on another object (unless the pointer
    // keeps its item this click): an item still in the inventory was not
    // used, so the tool hears "OnFail" and flies home; a used item means the
    // tool is found: `found` runs with the tool while it is still held, then
    // the cursor object fades out. The held tool is let go either way.
    void OnClick(int button, cObject* target, cGameController* controller,
                 const std::function<void(cObject*)>& found);
    // The tool goes back where it was at once, its item out of the
    // inventory; so do the tools in flight (a saved game never holds one).
    // True when a tool was carried or flying.
    bool PutBack(cGameController* controller);
    // Before the scene draws: the cursor object shows as the pointer's item
    // would. After it: the carried picture, then the flying ones.
    void SyncCursorObject(cGameController* controller);
    void Draw(cGameController* controller);
    // The item on the pointer is the carried tool's: the scene draws the
    // tool there (its cursor object, or its picture), so the controller is
    // not to draw the item's own picture beside it.
    bool DrawsPointerItem(const cGameController* controller) const;
    // Forgets everything without touching the objects (their scene is gone).
    void Forget();

    const stHeldItem& GetHeld() const { return m_held; }
    const std::vector<stHeldItem>& GetFlying() const { return m_flying; }
    bool IsHolding() const { return m_held.IsHeld(); }
    // A tool is carried or on its way home.
    bool IsBusy() const { return m_held.IsHeld() || !m_flying.empty(); }

private:
    // The item leaves the inventory and a copy of the held tool flies home.
    void SendHome(cGameController* controller);
    // The tool shows in its place again and its picture on the pointer
    // leaves, back where it was taken; `fade` is the picture's fade out.
    static void LandItem(const stHeldItem& item, float fade);

    stHeldItem m_held;
    std::vector<stHeldItem> m_flying;
};

// The run of quick picks. A pick less than 100 ms or at least the window
// after the one before ends the run; each other pick lengthens it, and
// lengths 2 to 5 raise "award_ho_fast_picking", "_2", "_3" and "_4". The
// pick that would make it 6 starts over.
class cFastPicking {
public:
    static constexpr uint32_t kUniqueWindowMs = 1000;
    static constexpr uint32_t kListedWindowMs = 2000;

    // A new scene measures its first gap from the clock's zero.
    void Reset() {
        m_lastPick = 0;
        m_count = 0;
    }
    void Pick(uint32_t windowMs, cGameController* controller);
    int GetCount() const { return m_count; }

private:
    uint32_t m_lastPick = 0;
    int m_count = 0;
};

// The name of the controller's current location root; empty without one.
// Scenes remember roots by name: a location loaded again is the same scene.
std::string CurrentHoRootName(cGameController* controller);

// A scene's reset empties the controller's misclick list: the scene's own
// controller, else the application's (a reset may come before entry).
void ClearSceneMisclicks(cGameController* controller);

// The scene was opened from the hidden-object gallery: a replay runs (the
// controller plays on its second pair of flags), or the last screen left,
// past screens shown over the scene, is the gallery. It plays for show,
// without flags, events or awards.
bool IsOpenedFromHoGallery();

// A scene opened from the gallery is finished: back to the gallery. A scene
// the gallery's card sent the player to (a location of its own) is left for
// the gallery's location (the one left last, else the one the replay was
// launched in), whose entry brings back the gallery's screen; a
// scene shown over the gallery's own location is hidden and hands the
// screen back.
void ReturnToHoGallery(cGameController* controller);

// A finished scene's awards, outside the gallery: the five without-hint
// awards unless the hint was used in it, and in advanced or expert mode the
// four without-misclick awards unless the penalty started in it. Once per
// scene and game: the flag "ho_awarded_<root name>" marks a scene whose
// awards were judged.
void RaiseEndOfSceneAwards(cGameController* controller, const std::vector<std::string>& usedHintRoots);

// The misclick penalty runs only in an unfinished scene, and not in custom
// mode with its penalty switched off; turning it off ends a running one.
void SwitchClickPenalty(cGameController* controller, bool complete);

// Forgets the targets counted between the scenes and the match-three board.
void ClearMatchThreeBridge();

// A location whose root is named like a match-three level offers the
// button that plays the level instead.
struct stMatchThreeScene {
    std::string name;
    bool done = false;
};
// Pulses "$match3_btn_show" on the interface when the match-three screen has
// a level of the current root's name, and remembers the scene once.
void ShowMatchThreeButton(cGameController* controller, std::vector<stMatchThreeScene>& scenes);
// Marks every remembered scene of that root name done.
void MarkMatchThreeDone(std::vector<stMatchThreeScene>& scenes, const std::string& rootName);
