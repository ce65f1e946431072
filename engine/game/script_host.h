// cScriptHost: the one narrow interface through which the script language
// (event handlers, action parsing, conditions, flags and difficulty modes)
// reaches the rest of the game: the controller's own world (locations, modal
// stack, input, the action executor) and its neighbours (scene objects,
// graphics, the screens, the player aids, glints, the controller library).
//
// cGameController implements it once its construction and locations land;
// scene objects and graphics will talk to the controller through the same
// interface. Until an owner lands, the built-in host answers for it: each
// operation writes "<name>: not built yet" once and gives the failure value
// noted below. Unit tests install a double with SetScriptHost.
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
    virtual ~cScriptHost() = default;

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

    // --- Scene objects and graphics ---

    // The object a path names, seen from the base object; null when not found
    // or when the base is null.
    virtual cObject* ResolveObject(cObject* base, const std::string& path) = 0;
    // The object's graphic of that name, null when none.
    virtual cGraphics* FindGraphics(cObject* object, const std::string& name) = 0;
    virtual bool IsObjectVisible(cObject* object) = 0;
    virtual bool IsObjectEnabled(cObject* object) = 0;
    virtual bool IsGraphicsVisible(cGraphics* graphics) = 0;
    virtual bool IsGraphicsEnabled(cGraphics* graphics) = 0;
    // Fires an event on the object, and on its whole subtree when recursive.
    virtual void FireEvent(cObject* object, int32_t event, bool recursive) = 0;

    // --- What a graphic asks of its owner object and the pointer ---

    // The owner's world matrix (its transform combined with its parents').
    // Built-in: the identity.
    virtual PG50::TMat3 GetObjectWorldMatrix(cObject* object) = 0;
    // Whether the owner's cached world matrix is current; while it is not, a
    // graphic rebuilds its own world matrix. Built-in: false.
    virtual bool IsObjectMatrixValid(cObject* object) = 0;
    // The owner's opacity times its parents' world opacity. Built-in: 0.
    virtual float GetObjectWorldAlpha(cObject* object) = 0;
    // The owner's "area" rectangle as loaded (local or world, as the object
    // keeps it); false (area untouched) when it has none. Built-in: false.
    virtual bool GetObjectArea(cObject* object, PG50::TRect& area) = 0;
    // Records the object under the pointer for this frame (null clears it).
    virtual void SetPointedObject(cObject* object) = 0;
    // The pointer in game pixels; false when unknown. Built-in: the cursor
    // manager's pointer, false before the manager exists.
    virtual bool GetPointerPosition(PG50::TPoint& position) = 0;

    // --- The keyframe controller library ---

    // Loads a controller file into the library now, so its first use does not.
    virtual void PreloadControllerFile(const std::string& path) = 0;

    // --- Application, profile and screens ---

    // The built-in flag "$widescreen": the widescreen mode is active and the
    // mode in use (desktop in full screen, else the windowed widescreen mode)
    // is wider than 4:3. Built-in: false.
    virtual bool IsWidescreen() = 0;
    // The built-in flag "$fullscreen": the current profile's full-screen
    // option. Built-in: false.
    virtual bool GetFullscreenOption() = 0;
    // The current screen's name; false (name untouched) when there is none.
    virtual bool GetCurrentStateName(std::string& name) = 0;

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
    // The glints manager's period in seconds. Built-in: 0.
    virtual float GetGlintsPeriod() = 0;
    virtual void SetGlintsPeriod(float seconds) = 0;
    // Shows or hides every glint of the current location at once.
    virtual void SetGlintsMode(bool on) = 0;
    // Inventory refreshes after a difficulty change.
    virtual void UpdateInventorySlots() = 0;
    virtual void RebuildInventoryItemViews() = 0;
    // Pulses the item-maker marks of complete item groups.
    virtual void RefreshModifyMarks() = 0;
};

// The host in use: the one installed, else the built-in host.
cScriptHost& GetScriptHost();
// Installs a host (not owned); null goes back to the built-in host.
void SetScriptHost(cScriptHost* host);
