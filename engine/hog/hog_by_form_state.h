// cHogByFormState: the silhouette-strip hidden-object scene. The objects to
// find are grouped by outline: objects sharing a pickable group (else a name)
// make one form, and the forms line up as silhouettes, or as the form's own
// picture from the location's "container", in a strip of cells drawn over the
// "ho_list" panel. A picked object flies into its form's cell; a form whose
// objects have all arrived leaves the strip and the rest slide forward. The
// scene completes once every form has left. Tools ride the pointer as in the
// word-list scene.
//
// The settings come from "root/hog_by_form" of the game file at every entry
// ("awards_enabled" and "saving_enabled" first from its "loc_<location id>").
// Nothing of the scene is saved: the objects keep their own picked marks and
// the forms are rebuilt from them at every entry.
//
// Split by concern: hog_by_form_state.cpp (entering, picking, the frame,
// completion, the hint, saving and leaving) and hog_by_form_strip.cpp (the
// cells, the counters, the flights and the strip's animation).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "hog/ho_common.h"
#include "pg50/math.h"
#include "pg50/texture.h"
#include "pg50/xml.h"
#include "states/auto_pick_scene.h"

class cAnimator;
class cGraphics;
class cObject;

class cHogByFormState : public cGameState, public cAutoPickScene {
public:
    // One form of the strip: the objects that share an outline.
    struct stPickableObject {
        stPickableObject();
        virtual ~stPickableObject();
        stPickableObject(const stPickableObject&) = delete;
        stPickableObject& operator=(const stPickableObject&) = delete;

        // True for a form without objects.
        bool IsAllPicked() const;
        bool HasEnabledObject() const;
        bool Contains(const cObject* object) const;
        int CountUnpicked() const;

        std::vector<cObject*> objects;
        // The latest flight into the form's cell, and the latest effect on a
        // picked object; none while idle.
        std::unique_ptr<cAnimator> flyAnimator;
        std::unique_ptr<cAnimator> effectAnimator;
        // 0..1: grows once the form is among the shown cells.
        float appearScale = 0.0f;
        // The container's picture of the form; none draws a silhouette of the
        // first object. Owned by the container.
        cGraphics* graphic = nullptr;
        // Centre of the form's cell as last drawn; (0, 0) until first placed.
        PG50::TVec2 position;
        std::string name;
    };

    static constexpr float kDefaultSize = 64.0f;
    // More cells than any strip shows (its counters are numbered with two
    // digits); a larger visible_number counts as this many.
    static constexpr int kMaxVisibleNumber = 100;

    // Registers ExitGame, PickObject and ShowHint.
    cHogByFormState();
    ~cHogByFormState() override;

    int GetId() const override { return GAME_STATE_HOG_BY_FORM; }
    const char* GetName() const override { return "hog_by_form"; }
    void OnEnter() override;
    void OnLeave() override;
    void Draw() override;
    void Update(float dt) override;
    void OnClick(int button, cObject* target) override;
    // Writes nothing; a carried tool goes home first.
    void Save(cSaveArchive& archive) override;
    void Reset() override;
    bool CanSave() const override;

    // --- What a scene of its own may change ---

    // Depth first: each pickable object, not yet picked and no tool, joins
    // its form.
    virtual void AddToForm(cObject* object);
    virtual void AddTool(cObject* object);
    // The strip's drawing: frames, forms and counters.
    virtual void LayoutForms();
    virtual void OnEnterHook() {}
    virtual void OnFormSettings(const PG50::TiXmlNode* form) {}
    // With effect_fly: start, the control point, (-100, end y), end; else
    // only the end.
    virtual void BuildFlightPath(cAnimator* animator, const PG50::TVec2& start, const PG50::TVec2& control,
                                 const PG50::TVec2& end);
    virtual void BindStripDrawCallback();
    virtual bool IsNotTool(cObject* object);
    // Added to a flight's end point in the strip's own coordinates.
    virtual PG50::TVec2 GetStripOffset() { return PG50::TVec2(); }
    virtual void OnUpdateHook(float dt) {}
    virtual void UpdateStrip(float dt);

    // --- Forms and picking ---

    stPickableObject* FindForm(const std::string& name);
    void PickObject(cObject* object);
    void UpdateHeldItem(float dt);
    int CountUnpickedTotal() const;

    // --- The strip (hog_by_form_strip.cpp) ---

    // Cell i's centre in the strip panel's own coordinates.
    PG50::TVec2 CellCentre(int cell) const;
    // How far n shown forms move right to sit centred in the strip.
    float CentringOffset(int shown) const;
    // Among the first visible_number forms, with an object to find and one
    // enabled.
    bool IsShown(size_t position) const;
    // The number of shown forms before the form.
    int GetStripPosition(const stPickableObject* form) const;
    // Among the first visible_number forms, those shown or in flight.
    int CountShownForms() const;
    void RebuildCounterGraphics();
    void FlyToForm(size_t position, cObject* object);
    void PlayObjectEffect(stPickableObject& form, cObject* object);
    void DrawFlights();
    // The strip panel's draw callback.
    static void OnStripDraw(cObject* panel);

    // --- Completion, the hint and the match-three button ---

    void CheckCompletion();
    static bool CmdPickObject(int eventKind, cObject* target);
    // True, or the play screen's hint's answer when no form has a target.
    static bool CmdShowHint(int eventKind, cObject* target);
    void ShowMatchThreeButton();
    // The match-three screen opens from this scene.
    void MarkMatchThreeDone();
    static std::vector<stMatchThreeScene>& GetMatchThreeScenes();

    // --- What tests and automatic play read ---

    // Over the forms in order, the first object automatic play may pick: not
    // found, enabled, shown with its ancestors and with a hint priority, its
    // parent missing or shown with its ancestors. None when none; changes
    // nothing.
    cObject* FindAutoPick() override;

    const std::vector<std::unique_ptr<stPickableObject>>& GetForms() const { return m_forms; }
    const std::vector<cObject*>& GetTools() const { return m_toolObjects; }
    const cHeldTools& GetHeldTools() const { return m_tools; }
    const std::vector<std::string>& GetUsedHintRoots() const { return m_usedHint; }
    cObject* GetStripPanel() const { return m_stripPanel; }
    cObject* GetInventoryPanel() const { return m_inventoryPanel; }
    cObject* GetCounterPanel() const { return m_counterPanel; }
    cObject* GetContainer() const { return m_container; }
    const PG50::TTextureRef& GetFrameTexture() const { return m_frameTexture; }
    const PG50::TVec2& GetCounterOffset() const { return m_counterOffset; }
    const std::string& GetPickEffect() const { return m_pickEffect; }
    const std::string& GetObjectEffect() const { return m_objectEffect; }
    const std::string& GetFinalEffect() const { return m_finalEffect; }
    bool IsEffectFly() const { return m_effectFly; }
    float GetSize() const { return m_size; }
    const PG50::TVec2& GetCellOffset() const { return m_cellOffset; }
    int GetVisibleNumber() const { return m_visibleNumber; }
    float GetAppearSpeed() const { return m_appearSpeed; }
    float GetShiftSpeed() const { return m_shiftSpeed; }
    bool IsFillWithColor() const { return m_fillWithColor; }
    bool IsSavingEnabled() const { return m_savingEnabled; }
    bool AreAwardsEnabled() const { return m_awardsEnabled; }
    const cFastPicking& GetFastPicking() const { return m_fastPicking; }

protected:
    void OnControllerGoing(const cGameController* controller) override;

private:
    void ReadSettings(const PG50::TiXmlNode* main, const PG50::TiXmlNode* local);
    void BindPanels();
    // "ho_objects_cnt" shows the number of forms while they outnumber the
    // cells.
    void ShowFormCount(size_t forms);
    void SwapPanels();
    void SwitchPenalty();
    void ForgetForms();
    // The picked object's flight start (the centre of its picture), its
    // picture's size and what flies.
    bool PrepareFlight(cAnimator& animator, cObject* object, PG50::TVec2& start, PG50::TVec2& size);
    // The scale of a w x h picture drawn in a cell: fitted to the cell when
    // larger (always with fit), 1 for a picture without size.
    float CellScale(float w, float h, bool fit) const;
    void DrawForm(stPickableObject& form, size_t position, int cell, float offset, const PG50::TMat3& panel);

    cObject* m_stripPanel = nullptr;
    cObject* m_inventoryPanel = nullptr;
    float m_frameStep = 0.0f;
    cObject* m_counterPanel = nullptr;
    PG50::TVec2 m_counterOffset;
    bool m_savingEnabled = true;
    std::vector<std::unique_ptr<stPickableObject>> m_forms;
    std::vector<cObject*> m_toolObjects;
    cObject* m_container = nullptr;
    std::string m_pickEffect;
    std::string m_objectEffect = "false";
    std::string m_finalEffect;
    bool m_effectFly = true;
    float m_size = kDefaultSize;
    PG50::TVec2 m_cellOffset;
    PG50::TTextureRef m_frameTexture;
    float m_appearSpeed = 1.0f;
    int m_visibleNumber = 0;
    float m_shiftSpeed = 5.0f;
    bool m_fillWithColor = true;
    cHeldTools m_tools;
    cFastPicking m_fastPicking;
    std::vector<std::string> m_usedHint;
    bool m_recount = true;
    bool m_awardsEnabled = true;
    // The forms ran out in this visit: the end runs once.
    bool m_finished = false;
    // Set in a test run: clicks and, on leaving, the flags go to the debug
    // output as the play screen writes them.
    bool m_report = false;
};

// Made empty before the first scene opens; freed at exit.
void InitHogByFormMatchThreeScenes();
