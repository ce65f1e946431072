// cScriptHost: the one narrow interface through which the script language
// (event handlers, action parsing, conditions, flags and difficulty modes),
// the scene objects and the graphics reach the rest of the game: the
// controller's own world (locations, modal stack, pointer and cursor, input,
// the action executor, the asset folder) and its neighbours (the screens, the
// player aids, glints, the controller library, the application's display).
//
// cGameController implements it and installs itself. While no controller
// exists, the built-in host answers: each operation of the controller's world
// writes "<name>: there is no game controller" once and gives the failure
// value noted below. Unit tests may install a double with SetScriptHost.
//
// The scene-object queries (ResolveObject ... GetObjectArea), the glints and
// the controller-library operations have bodies in the scene layer
// (scene/script_host_scene.cpp) that ask the objects and managers themselves,
// and the display, pointer, cursor and screen operations bodies here that ask
// the application; a host overrides them only to stand in for those (the
// scene tests' double does).
//
// Object and graphic pointers are opaque here; the host never takes ownership.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pg50/math.h"

class cObject;
class cGraphics;
class cActionRecord;

class cScriptHost {
public:
    // Defined in script/, so the class's virtual table is kept there.
    virtual ~cScriptHost();

    // --- The controller's own world ---

    // Runs a list of parsed actions for a sender (may be null) and an event
    // number; false when the list ended early. Built-in: false.
    virtual bool ExecuteActions(const std::vector<cActionRecord*>& actions, cObject* sender, int32_t event) = 0;
    // The top of the modal stack, else the current location's root; null when
    // neither exists. Built-in: null.
    virtual cObject* GetTopObject() = 0;
    // The current location's root object, null when no location is current.
    virtual cObject* GetCurrentLocationRoot() = 0;
    // The current location's id, empty when none.
    virtual std::string GetCurrentLocationId() = 0;
    // Whether player input is accepted now. Built-in: false.
    virtual bool IsInputAllowed() = 0;
    // The asset path as loaders see it while a location loads or is current
    // (lower case, bare names prefixed with the location's folder). Built-in:
    // the path unchanged.
    virtual std::string CompleteAssetPath(const std::string& path) = 0;

    // --- Scene objects and graphics (answered by the objects themselves) ---

    // The object a path names, seen from the base object (cObject::
    // ResolveObject); null when not found or when the base is null.
    virtual cObject* ResolveObject(cObject* base, const std::string& path);
    // The object's graphic of that name, null when none.
    virtual cGraphics* FindGraphics(cObject* object, const std::string& name);
    virtual bool IsObjectVisible(cObject* object);
    virtual bool IsObjectEnabled(cObject* object);
    virtual bool IsGraphicsVisible(cGraphics* graphics);
    virtual bool IsGraphicsEnabled(cGraphics* graphics);
    // Fires an event on the object, and on its whole subtree when recursive.
    virtual void FireEvent(cObject* object, int32_t event, bool recursive);

    // --- What a graphic asks of its owner object ---

    // The owner's world matrix (its transform combined with its parents').
    virtual PG50::TMat3 GetObjectWorldMatrix(cObject* object);
    // Whether the owner's cached world matrix is current; while it is not, a
    // graphic rebuilds its own world matrix.
    virtual bool IsObjectMatrixValid(cObject* object);
    // The owner's opacity times its parents' world opacity.
    virtual float GetObjectWorldAlpha(cObject* object);
    // The owner's "area" rectangle as loaded (local or world, as the object
    // keeps it); false (area untouched) for no object.
    virtual bool GetObjectArea(cObject* object, PG50::TRect& area);
    // The object's bounding rectangle in world pixels (its graphics and
    // children); false (rect untouched) for no object.
    virtual bool GetObjectBoundingRect(cObject* object, PG50::TRect& rect);

    // --- The pointer, the object under it and the cursor ---

    // Records the object under the pointer for this frame (null clears it).
    virtual void SetPointedObject(cObject* object) = 0;
    // The object under the pointer recorded so far in this frame. Built-in:
    // null.
    virtual cObject* GetPointedObject() = 0;
    // Some object reported the pointer over it in this frame, whether or not
    // it became the pointed object (an open tutorial message lets only its
    // targets be pointed). Built-in: a pointed object was recorded.
    virtual bool IsObjectUnderPointer();
    // The pointer in game pixels; false when unknown. Built-in: the cursor
    // manager's pointer, false before the manager exists.
    virtual bool GetPointerPosition(PG50::TPoint& position);
    // The object carried by the pointer ("$used_object"). Built-in: null.
    virtual cObject* GetCursorObject() = 0;
    // Puts the object on the pointer, or with null takes the carried one off
    // (it goes back home over the snap time, firing "OnDrop" when asked). The
    // new object is disabled while it is carried. A snap time of 0 sticks to
    // the pointer at once; the bounds object's rectangle holds the pointer;
    // the anchor is where a dropped object returns to. The drop settings,
    // bounds and anchor go with the object: an emptied pointer is back to
    // the defaults (no drop on a click, drop on a right click), whatever the
    // call that emptied it passed. Built-in: nothing.
    virtual void SetCursorObject(cObject* object, float snapTime, bool dropOnClick, cObject* bounds, bool fireDrop,
                                 bool dropOnSecondaryClick, cObject* anchor) = 0;
    // Something is carried under the carry cursor: a carry cursor is
    // configured and an inventory item is selected or an object is carried.
    // Built-in: false.
    virtual bool IsCarryingUnderCursor() = 0;
    // The cursor manager shows the named cursor, or its default one. Built-in:
    // the application's cursor manager, nothing before it exists.
    virtual void SetCursor(const std::string& name);
    virtual void SetDefaultCursor();
    // The controller forgets a destroyed object wherever it keeps it: pointed,
    // pressed, hovered (the cursor goes back to the default when the object
    // had one) or carried.
    virtual void ForgetObject(cObject* object) = 0;

    // --- The modal stack ---

    // Appends the object (no duplicate check); nothing for null.
    virtual void PushModal(cObject* object) = 0;
    // Removes every entry of the object; with resume, the new top resumes its
    // sounds and the removed object pauses its voice-overs.
    virtual void RemoveModal(cObject* object, bool resume) = 0;
    // The stack, bottom first. Built-in: empty.
    virtual const std::vector<cObject*>& GetModalStack() = 0;

    // --- Lookups of the controller's trees ---

    // The interface objects: the GUI root, the in-game menu, the abilities
    // panel and the tutorial window, each itself or its descendant of that
    // name. Built-in: null.
    virtual cObject* FindGuiObject(const std::string& name) = 0;
    // The root of the shared GUI tree. Built-in: null.
    virtual cObject* GetGuiRoot() = 0;
    // The interface panel (the GUI root's "panel" child). Built-in: null.
    virtual cObject* GetInterfacePanel() = 0;
    // The inventory's item-maker container. Built-in: null.
    virtual cObject* GetItemMakerObject() = 0;
    // The root of the loaded location of that id. Built-in: null.
    virtual cObject* GetLocationRoot(const std::string& id) = 0;
    // Marks the location of that id changed and touched.
    virtual void MarkLocationChanged(const std::string& id) = 0;
    // The folder that bare asset names are completed with (ends with a
    // separator, or empty). Built-in: empty.
    virtual std::string GetAssetFolder() = 0;
    virtual void SetAssetFolder(const std::string& folder) = 0;

    // --- The application's display ---

    // The game resolution in use; false (size untouched) when unknown.
    virtual bool GetScreenSize(PG50::TPoint& size);
    // The configuration's widescreen offset: half the difference between the
    // widescreen and the normal modes on a desktop not wider than 4:3.
    // Built-in: (0, 0).
    virtual PG50::TVec2 GetWidescreenOffset();
    // Half the difference between the widescreen and the normal widths, by
    // which render-target pictures are shifted. Built-in: 0.
    virtual float GetWidescreenShift();

    // --- The keyframe controller library ---

    // Loads a controller file into the library now, so its first use does not.
    virtual void PreloadControllerFile(const std::string& path);

    // --- Application, profile and screens ---

    // The built-in flag "$widescreen": the widescreen mode is active and the
    // mode in use (desktop in full screen, else the windowed widescreen mode)
    // is wider than 4:3. Built-in: false.
    virtual bool IsWidescreen();
    // The built-in flag "$fullscreen": the current profile's full-screen
    // option. Built-in: false.
    virtual bool GetFullscreenOption();
    // The current screen's name; false (name untouched) when there is none.
    virtual bool GetCurrentStateName(std::string& name);

    // --- Player aids and glints ---

    // The inventory holds the item whole: present, and splittable or with its
    // count at its maximum minus the pieces used. Built-in: false.
    virtual bool HasWholeInventoryItem(const std::string& name) = 0;
    // The hint's full recharge time in seconds. Built-in: 0.
    virtual float GetHintTime() = 0;
    // The hint's own time setter: a new recharge time with the charge
    // rescaled to keep its fraction.
    virtual void SetHintTime(float seconds) = 0;
    virtual void SetHintEnabled(bool enabled) = 0;
    // The click penalty's click delay in seconds. Built-in: 0.
    virtual float GetClickPenaltyDelay() = 0;
    virtual void SetClickPenaltyDelay(float seconds) = 0;
    // The glints manager's period in seconds, and its mode: shows or hides
    // every glint of the current location at once. The bodies go to the
    // process-wide manager (scene/glints_manager.h); the controller inherits
    // them.
    virtual float GetGlintsPeriod();
    virtual void SetGlintsPeriod(float seconds);
    virtual void SetGlintsMode(bool on);
    // Inventory refreshes after a difficulty change.
    virtual void UpdateInventorySlots() = 0;
    virtual void RebuildInventoryItemViews() = 0;
    // Pulses the item-maker marks of complete item groups.
    virtual void RefreshModifyMarks() = 0;

    // --- What the widgets read of the controller's frame ---

    // The object that last received "OnMouseEnter" and has not been left
    // since, and the object that received "OnMouseDown" and waits for its
    // release. cGameController answers with its own members; here (no
    // controller) none.
    virtual cObject* GetHoveredObject() const;
    virtual cObject* GetPressedObject() const;
    // The inventory item carried on the pointer; here (no controller) none.
    virtual cGraphics* GetSelectedItem() const;
    // A tutorial message is open on screen. The controller answers from its
    // tutorial; without one, none is.
    virtual bool IsTutorialMessageOpen();
};

// The host in use: the one installed, else the built-in host.
cScriptHost& GetScriptHost();
// Installs a host (not owned); null goes back to the built-in host.
void SetScriptHost(cScriptHost* host);
// Whether a host is installed (the built-in host answers otherwise).
bool IsScriptHostInstalled();
