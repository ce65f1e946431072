// cTutorial: the tutorial's hint messages. A message is a window with a text
// and an action text that points an arrow at a target object, darkens the
// screen around it (the highlight) and waits for the player to click the
// target; the next update then tells the scripts ("OnTutorialMessageClose" on
// the target). Messages that arrive while one is shown wait in a queue. A
// message may name further targets (AddTarget): each gets a hole of its own
// in a darkening texture and an arrow of its own, and the window can move
// into the free screen area nearest to all of them.
//
// One process-wide manager (GetTutorial). The game controller hands it the
// window ("tutorial_message", taken out of the GUI tree) at configuration
// time and keeps deleting it itself: it lets go of the window first
// (Shutdown). From then on the manager alone updates and draws the window.
//
// Everything the manager needs of the game goes through the script host
// (pointer, modal stack, locations) and, for targets in the inventory bar,
// the inventory it is given. Coordinates are game pixels; SW and SH are the
// game resolution in use; the screen offset is the horizontal letterbox
// margin in game pixels.
//
// The code is split by concern: tutorial.cpp (the message, the queue,
// placement, clicks, drawing), tutorial_targets.cpp (the extra targets: the
// holes, the free area, their arrows) and tutorial_save.cpp (the record).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "pg50/texture.h"

class cGraphics;
class cInventory;
class cObject;
class cSaveArchive;
class cQuadStrip;

// One target added to a message.
struct stTutorialTarget {
    std::string name;
    // Added to the arrow's computed position and rotation (degrees).
    PG50::TVec2 arrowOffset{0.0f, 0.0f};
    float arrowAngle = 0.0f;
};

// One message; a value copied into and out of the queue.
class cTutorialMessage {
public:
    // String-table ids of the window's "text" and "action_text".
    std::string text;
    std::string actionText;
    std::string target;
    bool highlighted = false;
    bool clickAnywhere = false;
    // The window's top-left; (-1, -1) places it automatically.
    PG50::TVec2 position{-1.0f, -1.0f};
    PG50::TVec2 arrowOffset{0.0f, 0.0f};
    float arrowAngle = 0.0f;
    std::vector<stTutorialTarget> extraTargets;

    // Only when both coordinates are exactly -1.
    bool IsAutomatic() const { return position.x == -1.0f && position.y == -1.0f; }

    // The keys under the prefix (P + "_text" ...); defaults are left out
    // where the record allows it.
    void Save(cSaveArchive& record, const std::string& prefix) const;
    // A missing key keeps its field. Extra targets stop at the record's size
    // and skip those without a name. False (nothing read) when the record has
    // no P + "_text": no message was saved there.
    bool Load(const cSaveArchive& record, const std::string& prefix);
};

class cTutorial {
public:
    // The arrow graphic points along +x at rotation 0.
    static constexpr int32_t kHighlightTextureWidth = 512;
    static constexpr int32_t kHighlightTextureHeight = 256;

    cTutorial();
    // Drops the highlight texture's record from the image reloader.
    ~cTutorial();
    cTutorial(const cTutorial&) = delete;
    cTutorial& operator=(const cTutorial&) = delete;

    // --- Configuration ---

    // Takes the window (not owned): "OnStart" on its subtree, its placement
    // reset, its size, the "highlight" and "arrow" graphics, then hidden at
    // once. Null leaves the manager inert.
    void Init(cObject* window);
    // The game file's "tutorial_highlight_opacity" and
    // "tutorial_update_pos_on_target_add".
    void SetHighlightOpacity(float opacity) { m_maxHighlightOpacity = opacity; }
    void SetReplaceOnTargetAdd(bool on) { m_replaceOnTargetAdd = on; }
    // The inventory whose held items "inv_" names point at; null for none.
    void SetInventory(cInventory* inventory) { m_inventory = inventory; }
    // The controller goes: the window, the inventory and the highlight
    // texture are let go of, and the messages forgotten.
    void Shutdown();
    // A destroyed object is no longer the window.
    void ForgetObject(const cObject* object);

    // --- What the scripts ask ---

    // Displays the message now, or queues it while one is shown or the window
    // is still visible or moving. Nothing without a window.
    void ShowMessage(const std::string& text, const std::string& actionText, const std::string& target,
                     bool highlighted, bool clickAnywhere, const PG50::TVec2& position,
                     const PG50::TVec2& arrowOffset, float arrowAngle);
    // To the last waiting message, else to the current one (its hole, and the
    // window re-placed when asked) (tutorial_targets.cpp).
    void AddTarget(const std::string& name, const PG50::TVec2& arrowOffset, float arrowAngle);
    // Hides the window (unless the pointer is on it), lets go of the
    // highlight texture and drops the oldest waiting message. The close is
    // reported by the next Update.
    void Hide();
    // Shows the current message again after a move or a load, when its
    // target is there.
    void RestoreCurrent();
    // The game reset: every waiting message goes.
    void ClearQueue() { m_queue.clear(); }

    // --- Per frame ---

    void Update(float dt);
    // The highlight, the window and the extra arrows.
    void Draw();

    // --- Queries ---

    // A message is displayed and its close not yet reported.
    bool IsActive() const { return m_active; }
    // The object is the current message's target or one of its extra
    // targets. With a main target that does not resolve, "no object" is one.
    bool IsTarget(const cObject* object);
    // The object a target name means: the empty name the current message's
    // main target; "inv_<item>" the slot of a held item (the bar scrolls to
    // it), and none while an item of that name is known but not held (not
    // the interface's carrier of the same name); else the name resolved from
    // the top of the modal stack or the current location. Null when none.
    cObject* FindTarget(const std::string& name);
    // The object's area in world pixels, else its bounding rectangle.
    PG50::TRect GetTargetRect(cObject* object);

    // --- Saved game (tutorial_save.cpp) ---

    // "game_tutorial": the shown message and the waiting ones.
    void Save(cSaveArchive& record);
    // Queues the saved messages; the next Update displays the first when its
    // target is there.
    void Load(const cSaveArchive& record);

    // --- State ---

    cObject* GetWindow() const { return m_window; }
    cGraphics* GetHighlightGraphic() const { return m_highlight; }
    cGraphics* GetArrowGraphic() const { return m_arrow; }
    const cTutorialMessage& GetCurrentMessage() const { return m_current; }
    const std::vector<cTutorialMessage>& GetQueue() const { return m_queue; }
    const PG50::TTextureRef& GetHighlightTexture() const { return m_highlightTexture; }
    int32_t GetWindowWidth() const { return m_windowWidth; }
    int32_t GetWindowHeight() const { return m_windowHeight; }
    float GetHighlightOpacity() const { return m_maxHighlightOpacity; }
    bool IsReplaceOnTargetAdd() const { return m_replaceOnTargetAdd; }
    bool IsRestored() const { return m_restored; }

    // --- The extra targets (tutorial_targets.cpp) ---

    // Cuts the highlight graphic's alpha, stretched over the rectangle, into
    // the highlight texture (the smaller alpha wins).
    void CutHighlight(const PG50::TRect& rect);
    // The texture made again with the holes of every target.
    void RebuildHighlight();
    // Moves an automatically placed window into the free area nearest to the
    // targets and aims the main arrow from there.
    void PlaceForTargets();
    // The window-sized rectangle, inside the largest free area, nearest to
    // the targets' centres; empty when no free area is large enough.
    PG50::TRect FindFreeRect();
    void DrawTargetArrows();

private:
    // tutorial.cpp
    void DisplayMessage();
    void PlaceAutomatically(const PG50::TRect& target);
    void PlaceExplicitly(const PG50::TRect& target);
    void ScaleHighlightGraphic(const PG50::TRect& target);
    void DrawDarkening(float alpha);
    // The object the name resolves to from the top object; no "inv_" or empty
    // name rule.
    cObject* ResolveName(const std::string& name);
    void SetWindowText(const char* graphicName, const std::string& id);

    // The game resolution in use ((0, 0) when unknown) and the horizontal
    // letterbox margin in game pixels.
    static PG50::TPoint ScreenSize();
    static float ScreenOffset();

    // tutorial_targets.cpp
    // A 512 x 256 texture of opaque black, dropped by a texture refresh; none
    // when it cannot be made.
    void MakeHighlightTexture();
    // The texture made, the main target's hole cut and the highlight graphic
    // no longer darkening on its own (scale 0).
    void StartHighlightTexture();
    void ReleaseHighlightTexture();
    void DrawHighlightTexture(float alpha);

    cObject* m_window = nullptr;
    cGraphics* m_highlight = nullptr;
    cGraphics* m_arrow = nullptr;
    cInventory* m_inventory = nullptr;
    float m_maxHighlightOpacity = 1.0f;
    PG50::TTextureRef m_highlightTexture;
    bool m_textureRegistered = false;
    int32_t m_arrowWidth = 0;
    int32_t m_arrowHeight = 0;
    int32_t m_windowWidth = 0;
    int32_t m_windowHeight = 0;
    bool m_replaceOnTargetAdd = false;
    bool m_restored = false;
    bool m_active = false;
    // A save has fired the close of the hidden window already; the update
    // that reports it does not fire it again.
    bool m_closeReported = false;
    // The displayed message found its main target: once that target is gone
    // (its location left, its item used) the step is over and the window
    // goes. A message shown without a target keeps waiting for a click.
    bool m_shownWithTarget = false;
    std::vector<cTutorialMessage> m_queue;
    cTutorialMessage m_current;
};

// The process-wide tutorial manager.
cTutorial& GetTutorial();
