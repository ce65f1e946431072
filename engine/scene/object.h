// cObject: the node of the scene graph. Every screen, location, panel, widget
// and item is a tree of objects read from an `object` element: a placement
// (cTransformation), drawable graphics, owned children, one event-handler
// slot per event kind, an interaction area, visibility with fades, two
// timers, sounds, and the pointer test that reports the object under the
// pointer. The widget kinds derive from it and override its virtual
// operations.
//
// Life cycle: created by the factory (object_factory.h), linked into its
// parent, read by LoadFromXml, given its resources by LoadResources (then
// OnLoaded), advanced by Update (or UpdateInBackground) and drawn by Draw every
// frame while it is part of the running scene, stripped by UnloadResources,
// and destroyed with its parent.
//
// Everything the object needs of the game controller (modal stack, pointed
// object, input, asset folder, lookups, cursor) goes through cScriptHost.
//
// Walks over the tree (update, draw, events) may run handlers that hide,
// reorder, remove or delete objects. Such a walk never reaches a freed or
// out-of-range entry: code that deletes objects while a handler may be
// running uses DestroyObject, which waits until the outermost walk has ended.
//
// The code is split by concern: object.cpp (life, tree, searches, geometry,
// copying), object_load.cpp (the element, templates, index placement,
// resources), object_update.cpp (update, fades, timers, visibility, pointer),
// object_draw.cpp (drawing, clipping, mask sequences), object_events.cpp
// (events and handlers), object_sounds.cpp (the object's sounds) and
// object_save.cpp (the saved state).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/sound_owner.h"
#include "pg50/math.h"
#include "pg50/texture.h"
#include "pg50/xml.h"
#include "scene/indexed.h"
#include "scene/transformation.h"
#include "script/event.h"

class cGraphics;
class cXmlDocument;
class cActionRecord;
class cActionList;
class cTransformController;
class cPartAnimation;
class cVoiceOverPlayer;
class cPlayingSound;

// The class codes of the object factory (object_factory.h). A kind sets its
// own code in its constructor.
enum EObjectClass : int32_t {
    kClassObject = 0,
    kClassButton = 1,
    kClassStaticText = 2,
    kClassFrame = 3,
    kClassMessage = 4,
    kClassCooldown = 5,
    kClassEditbox = 6,
    kClassSlider = 7,
    kClassCalendar = 8,
    kClassSpinner = 9,
    kClassDragged = 10,
    kClassCloth = 11,
    kClassRoute = 12,
    kClassSkip = 13,
    kClassAlphaMask = 14,
    kClassDistortion = 15,
    kClassSurface = 16,
    kClassPager = 17,
};

class cObject : public cTransformation, public cIndexed, public cSoundOwner {
public:
    // Called at the end of Draw, and near the end of Update with the step.
    // Either may clear itself while it runs.
    using DrawCallback = void (*)(cObject* object);
    using UpdateCallback = void (*)(cObject* object, float dt);

    // A sound waiting for its delay.
    struct stDelayedSound {
        float delay = 0.0f;
        std::string name;
    };

    cObject();
    // Leaves the render-target pool and the modal stack, lets go of its
    // graphics, sounds and handlers, deletes its children and makes the
    // controller forget it. Unlinks itself from a parent that still holds it.
    ~cObject() override;
    cObject(const cObject&) = delete;
    cObject& operator=(const cObject&) = delete;

    // --- Virtual operations, in slot order ---

    // The local matrix times the parent's world matrix, cached. A stale
    // cache first invalidates the transforms of the whole subtree.
    virtual const PG50::TMat3& GetWorldMatrix();
    const PG50::TMat3& GetMatrix() override { return GetWorldMatrix(); }
    // Reads an `object` element into this object (object_load.cpp). Kinds
    // call the base first, then read their own attributes and elements.
    virtual void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element);
    // Reads the `settings` child of an object element.
    virtual void LoadSettings(cXmlDocument* document, const PG50::TiXmlElement* element);
    // Draws graphics, children and the draw callback (object_draw.cpp).
    virtual void Draw();
    // One frame of the running scene (object_update.cpp).
    virtual void Update(float dt);
    // Unloads graphics and children; when not loaded, only lets go of the
    // texts rendered ahead of a showing (RenderPendingTexts with hidden).
    virtual void UnloadResources();
    // Runs the handler of the event kind, then (recursive) every child's,
    // in list order (object_events.cpp).
    virtual void FireEvent(int32_t kind, bool recursive);
    // The cached bounding rectangle; computed with the given flag when the
    // cache is stale, and kept whatever the flag of later calls.
    virtual const PG50::TRect& GetBoundingRect(bool includeChildren = true);
    // Copies placement, name, visibility, enabling, the loaded flag, cursor,
    // area, a copy of every graphic and child, and shares the handlers.
    virtual void CopyFrom(const cObject& source);
    // Hook at the end of LoadResources: glint graphics at (0, 0) move to the
    // centre of the bounding rectangle without children.
    virtual void OnLoaded();
    // The object's saved state (object_save.cpp): a record under its name in
    // the given record holding its placement, flags, timers, run-time
    // controller, part animation, graphics, playing sounds (only while the
    // sound manager keeps sounds in saves) and the records of its children
    // whose saving is enabled. The prefix is not used: an object's keys are
    // plain. Loading sets fields directly (no fades, events or resources);
    // restored sound names wait in the pending sounds.
    void SaveState(cSaveArchive& record, const std::string& prefix) override;
    void LoadState(cSaveArchive& record, const std::string& prefix) override;

    // --- Tree ---

    // Unlinks the child from a former parent and appends it (or puts it
    // first). The matrix becomes stale.
    void AddChild(cObject* child, bool append = true);
    // Links the child before the sibling (at the end when the sibling is not
    // a child); false when either is null.
    bool InsertChildBefore(cObject* child, cObject* sibling);
    // Unlinks a child of this object; it is not deleted.
    void RemoveChild(cObject* child);
    // The same for graphics and their owner link; the bounds become stale.
    void AddGraphics(cGraphics* graphics, bool append = true);
    void RemoveGraphics(cGraphics* graphics);
    // To the end of the list (drawn last) or to the front.
    void MoveChildToTop(cObject* child);
    void MoveChildToBottom(cObject* child);
    void ReverseChildren();
    void ReverseGraphics();

    cObject* GetChildAt(int32_t index) const;
    cGraphics* GetGraphicsAt(int32_t index) const;
    // The caller guarantees the range.
    cObject* ChildAt(size_t index) const { return m_children[index]; }
    const std::vector<cObject*>& GetChildren() const { return m_children; }
    const std::vector<cGraphics*>& GetGraphics() const { return m_graphics; }
    cObject* GetParent() const { return m_parent; }

    // The topmost ancestor (itself without a parent).
    cObject* GetRoot();
    // The nearest modal ancestor-or-self, else the root.
    cObject* GetModalAncestor();
    // True when the ancestor lies above this object (not for itself).
    bool IsDescendantOf(const cObject* ancestor) const;
    bool IsVisibleInHierarchy() const;
    // Own opacity times the parent's world alpha.
    float GetWorldAlpha() const;
    // The own controller when it has position keys; else the nearest
    // ancestor's with position keys that does not loop; else the root's.
    cTransformController* FindTransformController();

    // --- Searches ---

    // The first child of exactly that name; with recursive, each child's
    // subtree right after the child (pre-order). Null when none.
    cObject* FindChild(const std::string& name, bool recursive) const;
    // The first descendant, breadth first, of that class code whose name
    // contains the text; not this object itself.
    cObject* FindChildBreadthFirst(const std::string& namePart, int32_t classCode) const;
    // The first graphic of that name; "#n" selects the n-th graphic (null
    // when n is not a decimal number or out of range).
    cGraphics* FindGraphics(const std::string& name) const;
    // The object scripts mean by the name, seen from this object: null for
    // no name; this object for "" or its own name; "$parent",
    // "$used_object", the own subtree, the controller's top object (the
    // location root when this is the top), the own root, the interface
    // objects, then "location:object".
    cObject* ResolveObject(const char* name);
    cObject* ResolveObject(const std::string& name) { return ResolveObject(name.c_str()); }
    // The item of the first "AddToInventory" in the "OnMouseClick" handler's
    // actions, then in each top-level block's actions and else-actions; null
    // when none.
    const std::string* GetClickItemName() const;
    // The list holds an "AddToInventory" or an "IncCollectionValue".
    static bool HasInventoryAction(const cActionList& actions);

    // --- Loading and resources (object_load.cpp) ---

    // Applies the `template` attribute: the template file's root/object is
    // read into this object by the base loader, with the asset folder set to
    // the template's folder. A template already being read is refused.
    void LoadTemplate(cXmlDocument* document, const PG50::TiXmlElement* element);
    void LoadChildObject(cXmlDocument* document, const PG50::TiXmlElement* element);
    void LoadChildGraphics(cXmlDocument* document, const PG50::TiXmlElement* element);
    void LoadEvent(cXmlDocument* document, const PG50::TiXmlElement* element);
    // Moves the children (graphics) with an index of 0 or more into place.
    void PlaceIndexedChildren();
    void PlaceIndexedGraphics();
    // Loads the resources of a visible subtree; nothing when loaded.
    void LoadResources();
    // Renders the text textures of the visible subtree that wait for a
    // render, as its update would; with hidden set, also when this object
    // itself is hidden (its hidden children still render nothing).
    void RenderPendingTexts(bool hidden = false);
    // Appends the picture files LoadResources would load now, the object
    // itself counted as visible when `asShown` (it is about to be shown).
    void CollectPictures(std::vector<std::string>& files, bool asShown = false) const;
    // Appends the picture files of the whole tree not loaded yet, hidden
    // objects' included: what showing any of it may load.
    void CollectUnloadedPictures(std::vector<std::string>& files) const;
    // Adds the game's default glint graphic unless the object has a glint.
    void AddDefaultGlint();
    // Appends an action to the "OnMouseClick" handler (made when missing).
    void AddClickAction(std::unique_ptr<cActionRecord> action);
    // Writes a debug line for every name met twice in the tree; names that
    // begin with "$" are skipped with their subtrees.
    void ReportDuplicateNames();

    // --- Geometry (object.cpp) ---

    // Clears the matrix and bounds caches of the subtree and its graphics.
    void InvalidateTransform();
    // A one-off animation of the placement that is running ends now: its
    // last values are written and "OnTransformEnd" fires, as at its end. A
    // looping, paused or stopped one is left as it is.
    void FinishTransformAnimation();
    // Clears the bounds and transforms of the subtree and computes the
    // rectangle with children again.
    void InvalidateBounds();
    PG50::TRect ComputeBoundingRect(bool includeChildren);
    // The area rectangle; a relative one, when transformed, as the bounds of
    // its corners under the world matrix.
    PG50::TRect GetAreaRect(bool transform);
    const PG50::TRect& GetArea() const { return m_area; }
    void SetArea(const PG50::TRect& area, bool relative) {
        m_area = area;
        m_areaRelative = relative;
    }
    bool IsAreaRelative() const { return m_areaRelative; }
    bool IsBoundsValid() const { return m_boundsValid; }

    // --- Update (object_update.cpp) ---

    // Fades, timers and controllers of a tree that stays loaded outside the
    // running scene; no pointer tests. Nominates the back render target.
    void UpdateInBackground(float dt);
    // A fade starts from the present opacity, so it never jumps. Showing
    // loads, pushes a modal object on the modal stack; hiding removes it.
    // With recursive every child gets the call, changed or not.
    void SetVisible(bool visible, float fadeTime, bool recursive);
    void SetEnabled(bool enabled, bool recursive);
    void SetEnabledTree(bool enabled) { SetEnabled(enabled, true); }
    void UpdateTimers(float dt);
    // Adds one random share of the range to the remaining time and period.
    void AddRandomTimerTime(float range);
    void SetTimer(float remaining, float period, float phase);
    float GetTimerRemaining() const { return m_timerRemaining; }
    float GetTimerPeriod() const { return m_timerPeriod; }
    float GetTimerPhase() const { return m_timerPhase; }
    float GetFadeTime() const { return m_fadeTime; }
    float GetFadeElapsed() const { return m_fadeElapsed; }
    // Ends a running fade where it stands: the opacity is left as it is.
    void FinishFade() { m_fadeElapsed = m_fadeTime; }
    // Reports the object as pointed when the pointer lies in its area.
    void TestAreaUnderPointer();
    // Fires "OnMouseEnter" or "OnMouseLeave" every update while it tracks.
    void TrackMouse();
    bool CanReceiveInput();
    // Stores the cursor name; applied at once when this is the pointed object.
    void SetCursor(const std::string& name);
    const std::string& GetCursor() const { return m_cursor; }
    // Updates the visible text graphics of the visible subtree with step 0.
    void RefreshTextGraphics();
    // Pushes the visible modal descendants on the modal stack.
    void RegisterModalChildren();
    void SetHintPriority(int32_t priority);

    // --- Drawing (object_draw.cpp) ---

    // True when the render-target pool draws (or hides) the object instead.
    bool DrawFromRenderTarget();
    // Renders the first graphic multiplied by every mask object into the
    // mask texture.
    void RenderToTexture();

    // --- Sounds (object_sounds.cpp) ---

    // Stops (play false), delays (multiple and a delay), restarts or starts
    // the named sound as one of the object's sounds.
    void PlaySound(const std::string& name, bool play, bool multiple, float delay, bool restart);
    // Lets go of every sound; empties the delayed and paused lists; deletes
    // the voice-over cutscene.
    void ReleaseSoundRefs();
    // Drops every entry of a record from the sound and paused lists (the
    // record is being destroyed; its count goes with it).
    void RemoveSound(cPlayingSound* record);
    // cSoundOwner: a sound ended ("OnSoundEnd" on the object alone), or its
    // record is gone.
    void OnSoundEnd(cPlayingSound* record) override;
    void OnSoundDestroyed(cPlayingSound* record) override { RemoveSound(record); }
    void PauseSounds(bool paused, bool recursive);
    void PauseVoiceOver();
    void ResumeSounds();
    bool HasPlayingVideo() const;
    // Starts or restarts the part animation of a rig file: the rig already
    // playing that file takes the loop flag and the speed and plays on (from
    // time 0 with restart); another file replaces it with a new rig, bound
    // and updated once with step 0. Always true.
    bool PlayHierarchyAnimation(const std::string& file, bool loop, bool restart, float speed);
    const std::vector<stDelayedSound>& GetDelayedSounds() const { return m_delayedSounds; }
    std::vector<std::string>& GetPendingSounds() { return m_pendingSounds; }
    const std::vector<cPlayingSound*>& GetSounds() const { return m_sounds; }

    // --- Handlers (object_events.cpp) ---

    cEventSlots& GetHandlers() { return m_handlers; }
    const cEventSlots& GetHandlers() const { return m_handlers; }
    // The handler of an event kind, null when none or out of range.
    cEvent* GetHandler(int32_t kind) const;

    // --- Fields ---

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int32_t GetClassCode() const { return m_classCode; }
    // A number the object's owner keeps on it for its own use (the
    // match-three board: a chip's kind, a cell's index); 0 until set. Not
    // saved or copied.
    int32_t GetTag() const { return m_tag; }
    void SetTag(int32_t tag) { m_tag = tag; }
    int32_t GetHintState() const { return m_hintState; }
    void SetHintState(int32_t state) { m_hintState = state; }
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    bool IsLoaded() const { return m_loaded; }
    bool IsIgnoredInBounds() const { return m_ignoreInBounds; }
    bool IsModal() const { return m_modal; }
    void SetModal(bool modal) { m_modal = modal; }
    bool HasModalChild() const { return m_hasModalChild; }
    void SetHasModalChild(bool on) { m_hasModalChild = on; }
    cObject* GetCloseButton() const { return m_closeButton; }
    // The object whose click closes this modal window (a frame hands it its
    // close button).
    void SetCloseButton(cObject* button) { m_closeButton = button; }
    bool IsSavingEnabled() const { return m_savingEnabled; }
    void SetSavingEnabled(bool on) { m_savingEnabled = on; }
    bool IsClipByBounds() const { return m_clipByBounds; }
    void SetClipByBounds(bool on) { m_clipByBounds = on; }
    bool UsesRenderTarget() const { return m_useRenderTarget; }
    // A location root fades through a render target.
    void SetUseRenderTarget(bool on) { m_useRenderTarget = on; }
    cGraphics* GetBackRenderTarget() const { return m_backRenderTarget; }
    bool IsPickable() const { return m_pickable; }
    void SetPickable(bool on) { m_pickable = on; }
    bool IsPicked() const { return m_picked; }
    void SetPicked(bool on) { m_picked = on; }
    bool IsTool() const { return m_tool; }
    const std::string& GetPickableGroup() const { return m_pickableGroup; }
    int32_t GetHintPriority() const { return m_hintPriority; }
    const PG50::TVec2& GetHintOffset() const { return m_hintOffset; }
    // Where the object's element (and its template) puts it. A saved state,
    // a move or an animation leaves it as the file has it, so a board can
    // tell its own layout from where a save left its pieces.
    const PG50::TVec2& GetFilePosition() const { return m_filePosition; }
    // 0 up, 1 down, 2 left, 3 right.
    const std::string& GetHintScroller(int32_t side) const;
    bool TracksPointer() const { return m_tracksPointer; }
    void SetTracksPointer(bool on) { m_tracksPointer = on; }
    // Disabled, it still stops the pointer (a recharging button): it is
    // pointed, and the controller gives it none of the pointer's events.
    bool CoversPointerWhenDisabled() const { return m_coversPointerWhenDisabled; }
    void SetCoversPointerWhenDisabled(bool on) { m_coversPointerWhenDisabled = on; }
    // A tooltip lets the pointer through, with its whole subtree, to what
    // lies under it: it stands over the thing it names and must not take the
    // pointer (and with it the tooltip) away from it.
    void SetPointerTransparent(bool on) { m_pointerTransparent = on; }
    // True when this object or one of its ancestors lets the pointer through.
    bool IsPointerTransparent() const;
    bool IsPointerOver() const { return m_pointerOver; }
    // The controller holds the interface panel open as if the pointer were
    // on it.
    void SetPointerOver(bool over) { m_pointerOver = over; }
    bool HasGearsSound() const { return m_gearsSound; }
    bool IsMaskSequenceActive() const { return m_maskSequenceActive; }
    bool IsMaskRendered() const { return m_maskRendered; }
    const std::vector<std::string>& GetMaskNames() const { return m_maskNames; }
    const std::vector<cObject*>& GetMaskObjects() const { return m_maskObjects; }
    const PG50::TTextureRef& GetMaskTexture() const { return m_maskTexture; }
    cPartAnimation* GetPartAnimation() const { return m_partAnimation; }
    // A rig records itself when bound: the object owns it from then on, and
    // deletes a different rig it held before.
    void TakePartAnimation(cPartAnimation* rig);
    // A rig that unbinds: forgotten (not deleted) when it is the one held.
    void LetGoOfPartAnimation(const cPartAnimation* rig) {
        if (m_partAnimation == rig) m_partAnimation = nullptr;
    }
    cVoiceOverPlayer* GetVoiceOverCutscene() const { return m_voiceOverCutscene; }
    // Takes the player ("PlayVOFromCutscene"); the one held before is deleted
    // (once its own update is over, when a handler it ran calls this).
    void SetVoiceOverCutscene(cVoiceOverPlayer* cutscene);
    void SetDrawCallback(DrawCallback callback) { m_drawCallback = callback; }
    DrawCallback GetDrawCallback() const { return m_drawCallback; }
    void SetUpdateCallback(UpdateCallback callback) { m_updateCallback = callback; }
    UpdateCallback GetUpdateCallback() const { return m_updateCallback; }

protected:
    // Kinds set their class code here.
    void SetClassCode(int32_t code) { m_classCode = code; }
    // The object's own drawing (cObject::Draw) with its world matrix made the
    // identity meanwhile, so its graphics and children land in their local
    // coordinates (a kind that renders its subtree into a texture of its
    // own). The subtree's transforms are stale afterwards.
    void DrawInLocalSpace();
    // Kinds with keys of their own write them first into the object's record
    // and read them back from it (a record that is not there is not read).
    virtual void SaveKindKeys(cSaveArchive&) {}
    virtual void LoadKindKeys(cSaveArchive&) {}

private:
    // object_load.cpp
    // The unloaded subtree's texts rendered ahead of a showing go.
    void DropTextsRenderedAhead();

    // object_update.cpp
    // Advances the attached controller; at its end releases it and fires
    // "OnTransformEnd".
    void AdvanceController(float dt);
    void UpdateFade(float dt);
    void SetUpMaskSequence();
    void CreateMaskTexture();
    void RaiseModalChildren();
    void UpdateVoiceOverCutscene(float dt);
    void UpdateDelayedSounds(float dt);
    bool PointerInArea(const PG50::TPoint& pointer);
    // Named cursors are shown unless the custom difficulty switches them off.
    static bool ContextCursorsShown();

    // object_load.cpp
    void ReadAttributes(const PG50::TiXmlElement* element, bool& childrenInversion, bool& graphicsInversion);
    void ReadMaskSequence(const PG50::TiXmlElement* element);

    // object_events.cpp
    void ApplyEventCursor(int32_t kind);

    // object_sounds.cpp
    void LetGoOfSound(cPlayingSound* record, bool immediate);
    // Deletes a voice-over player no longer held, unless its update runs.
    void DeleteVoiceOverPlayer(cVoiceOverPlayer* player);
    void RestartLoopingSounds(bool stop);

    cVoiceOverPlayer* m_voiceOverCutscene = nullptr;
    // The player whose update runs; its handlers may let go of it, and it is
    // deleted only once that update is over.
    cVoiceOverPlayer* m_voiceOverRunning = nullptr;
    PG50::TTextureRef m_maskTexture;
    bool m_maskSequenceActive = false;
    bool m_maskRendered = false;
    std::vector<cObject*> m_maskObjects;
    std::vector<std::string> m_maskNames;
    std::string m_name;
    int32_t m_classCode = kClassObject;
    int32_t m_tag = 0;
    int32_t m_hintState = -1;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_loaded = false;
    bool m_ignoreInBounds = false;
    bool m_modal = false;
    bool m_hasModalChild = false;
    cObject* m_closeButton = nullptr;
    bool m_savingEnabled = true;
    bool m_clipByBounds = false;
    bool m_useRenderTarget = false;
    cGraphics* m_backRenderTarget = nullptr;
    bool m_pickable = false;
    bool m_picked = false;
    bool m_tool = false;
    std::string m_pickableGroup;
    std::string m_cursor;
    int32_t m_hintPriority = 100;
    PG50::TVec2 m_hintOffset{0.0f, 0.0f};
    PG50::TVec2 m_filePosition{0.0f, 0.0f};
    std::string m_hintScrollers[4];
    float m_timerRemaining = 0.0f;
    float m_timerPeriod = 0.0f;
    float m_timerPhase = 0.0f;
    PG50::TRect m_area;
    bool m_areaRelative = false;
    PG50::TMat3 m_worldMatrix;
    float m_fadeTime = 0.0f;
    float m_fadeElapsed = 0.0f;
    bool m_tracksPointer = false;
    bool m_coversPointerWhenDisabled = false;
    bool m_pointerTransparent = false;
    bool m_pointerOver = false;
    cObject* m_parent = nullptr;
    std::vector<cObject*> m_children;
    std::vector<cGraphics*> m_graphics;
    bool m_boundsValid = false;
    PG50::TRect m_boundingRect;
    cPartAnimation* m_partAnimation = nullptr;
    std::vector<cPlayingSound*> m_sounds;
    std::vector<stDelayedSound> m_delayedSounds;
    std::vector<cPlayingSound*> m_pausedSounds;
    std::vector<std::string> m_pendingSounds;
    bool m_gearsSound = true;
    cEventSlots m_handlers;
    DrawCallback m_drawCallback = nullptr;
    UpdateCallback m_updateCallback = nullptr;
};

// Unlinks the object from its parent and deletes it. While a walk over a tree
// is under way (an update, a draw or an event), the deletion waits until the
// outermost walk has ended; the object is already out of its tree.
void DestroyObject(cObject* object);

// Keeps deletions by DestroyObject waiting for the scope's lifetime. Every
// walk over the tree holds one.
class cObjectWalkGuard {
public:
    cObjectWalkGuard();
    ~cObjectWalkGuard();
    cObjectWalkGuard(const cObjectWalkGuard&) = delete;
    cObjectWalkGuard& operator=(const cObjectWalkGuard&) = delete;
};

// Clips drawing to a rectangle of the game, as the renderer's world matrix
// puts it on the screen, within the clip already in force, for the scope's
// lifetime. An empty rectangle, or no renderer, clips nothing more.
class cScopedGameClip {
public:
    explicit cScopedGameClip(const PG50::TRect& area);
    ~cScopedGameClip();
    cScopedGameClip(const cScopedGameClip&) = delete;
    cScopedGameClip& operator=(const cScopedGameClip&) = delete;

private:
    bool m_pushed = false;
};

// Every graphic's pivot becomes the centre of its rectangle (see the list
// form in scene/graphics.h).
void CenterAllGraphicPivots(cObject& object);
