// cHogState: the word-list hidden-object scene. A location of game state
// "hog" hides pickable objects; a list panel names what is still to be found.
// Objects sharing a pickable group form one entry ("coin_03"); each entry
// takes a text slot of the panel, and entries beyond the slots wait. A found
// object flies to its slot, the slot is struck through, and when entries wait
// the struck slot then takes the last of them. A group whose key holds
// "unique_" is the scene's special last object: it stays off the list and
// may show in the last slot once the scene asks for it ("ShowOnlyUnique").
// Tools are carried on the pointer and count once used on their target.
//
// The settings come from "root/hog" of the game file at every entry, each
// value first from its "loc_<location id>" element. Nothing of the scene is
// saved: the objects keep their own picked marks, and the list is rebuilt
// from them at every entry.
//
// Split by concern: hog_state.cpp (settings, entering, the frame, drawing,
// completion, the hint, saving and leaving) and hog_state_list.cpp (groups,
// the list and its slots, picking, flights and strokes).
#pragma once

#include <map>
#include <memory>
#include <set>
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

class cHogState : public cGameState, public cAutoPickScene {
public:
    // One strike-through over a text slot; it waits while time is negative
    // and reveals left to right while time runs up to the stroke duration.
    struct stStroke {
        PG50::TTextureRef texture;
        float time = 0.0f;
        cObject* slot = nullptr;
        // Whole pixels of the texture shown.
        int32_t visibleWidth = 0;
    };
    // A slot text's colour and drop shadow in one state.
    struct stTextStyle {
        PG50::TColor color{0.0f, 0.0f, 0.0f, 0.0f};
        PG50::TColor shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
        PG50::TVec2 shadowOffset;
    };
    // Seconds a drawn stroke stays before a waiting entry takes its slot.
    static constexpr float kRefillPause = 0.4f;

    // Registers ExitGame, GetItemFromInventory, ScrollInventoryLeft,
    // ScrollInventoryRight, PickObject, ShowOnlyUnique and ShowHint.
    cHogState();
    ~cHogState() override;

    int GetId() const override { return GAME_STATE_HOG; }
    const char* GetName() const override { return "hog"; }
    // Pauses the music when the scene asks for silence.
    void PreInit() override;
    void OnEnter() override;
    void OnLeave() override;
    void Draw() override;
    void Update(float dt) override;
    void OnClick(int button, cObject* target) override;
    // Writes nothing; the carried tool goes home first.
    void Save(cSaveArchive& archive) override;
    void Reset() override;
    bool CanSave() const override;

    // The automatic play's pick: over the groups in order, the first object
    // that can be found now and has a hint priority.
    cObject* FindAutoPick() override;

    // Collects the tools of a tree, parents first.
    virtual void AddTool(cObject* object);

    // --- The named callbacks ---

    // The sender is found; the list shows in place of the inventory.
    static bool CmdPickObject(int eventKind, cObject* target);
    static bool CmdShowOnlyUnique(int eventKind, cObject* target);
    // False when the hint went to an object of the list (the scene keeps its
    // without-hint awards), else the play screen's hint's answer.
    static bool CmdShowHint(int eventKind, cObject* target);

    // --- Groups, the list and picking (hog_state_list.cpp) ---

    void AddToGroup(cObject* object);
    // None when no group has exactly that key.
    stHoGroup* FindGroup(const std::string& key);
    // The first group whose key holds "unique_".
    stHoGroup* FindUniqueGroup();
    stHoGroup* GetListEntry(size_t index) const { return index < m_list.size() ? m_list[index] : nullptr; }
    // rebuild: the list anew from the groups, dropping found entries from
    // the front until it fits. A slot: that slot, once found, takes the last
    // waiting entry.
    void BuildList(bool rebuild, cObject* slot);
    void RefreshSlot(size_t index, bool setText);
    // Every slot, then "ho_objects_cnt" (shown while objects left outnumber the
    // slots that name the list).
    void UpdateCounter(bool setText);
    void PickObject(cObject* object);
    bool TakeToolOnCursor(cObject* tool) { return m_tools.Take(tool); }
    void UpdateHeldItem(float dt);

    bool FlyToSlot(cObject* slot, cObject* object);
    void UpdateFlights(float dt);
    void DrawFlights();
    void ClearFlights();

    void StartStroke(cObject* slot, bool immediate, float delay);
    void UpdateStrokes(float dt);
    // Removes the slot's first stroke.
    void EraseStroke(cObject* slot);
    // The list panel's draw callback: the strokes, then the flights.
    static void OnListPanelDraw(cObject* panel);
    void DrawStrokes(float alpha);

    // --- The match-three button ---

    void ShowMatchThreeButton();
    // The match-three screen opens from this scene.
    void MarkMatchThreeDone();
    static std::vector<stMatchThreeScene>& GetMatchThreeScenes();

    // --- What tests read ---

    const std::vector<stHoGroup>& GetGroups() const { return m_groups; }
    const std::vector<stHoGroup*>& GetList() const { return m_list; }
    const std::vector<cObject*>& GetTextSlots() const { return m_slots; }
    const std::vector<stStroke>& GetStrokes() const { return m_strokes; }
    const std::vector<cObject*>& GetTools() const { return m_toolObjects; }
    const cHeldTools& GetHeldTools() const { return m_tools; }
    const std::vector<std::unique_ptr<cAnimator>>& GetFlights() const { return m_flights; }
    const std::vector<std::string>& GetUsedHintRoots() const { return m_usedHint; }
    cObject* GetListPanel() const { return m_listPanel; }
    cObject* GetInventoryPanel() const { return m_inventoryPanel; }
    int32_t GetFound() const { return m_found; }
    int32_t GetTotal() const { return m_total; }
    bool IsComplete() const { return m_complete; }
    bool IsShowOnlyUnique() const { return m_showOnlyUnique; }
    bool UsesUniqueTextPlace() const { return m_useUniqueTextPlace; }
    float GetStrokeDuration() const { return m_strokeDuration; }
    size_t GetStrokeTextureCount() const { return m_strokeTextures.size(); }
    const std::string& GetPickEffect() const { return m_pickEffect; }
    bool IsEffectFly() const { return m_effectFly; }
    const stTextStyle& GetVisibleStyle() const { return m_visibleStyle; }
    const stTextStyle& GetInvisibleStyle() const { return m_invisibleStyle; }
    const stTextStyle& GetPickedStyle() const { return m_pickedStyle; }
    const stTextStyle& GetPickedToolStyle() const { return m_pickedToolStyle; }
    bool IsSavingEnabled() const { return m_savingEnabled; }
    bool AreAwardsEnabled() const { return m_awardsEnabled; }
    bool IsMusicStopped() const { return m_stopPlayingMusic; }

protected:
    void OnControllerGoing(const cGameController* controller) override;

private:
    // Entering, step by step.
    void ReadSettings(const PG50::TiXmlNode* hog, const PG50::TiXmlNode* local);
    void BindPanels(const std::string& panelName);
    // The slot a list entry shows in, as the unique mode decides.
    stHoGroup* GetSlotEntry(size_t index) const;
    // The pick steps of one entry.
    void PickInEntry(cObject* object, stHoGroup& entry, cObject* slot);
    void ApplyStyle(cObject* slot, const stTextStyle& style);
    // The panels follow the items flying into the inventory.
    void SwapPanels();
    void CheckOnlyUnique();
    void Complete();
    void ForgetScene();
    void WriteReportFlags();

    cObject* m_listPanel = nullptr;
    cObject* m_inventoryPanel = nullptr;
    std::vector<cObject*> m_slots;
    std::vector<stHoGroup> m_groups;
    std::vector<stHoGroup*> m_list;
    int32_t m_found = 0;
    int32_t m_total = 0;
    bool m_complete = false;
    bool m_showOnlyUnique = false;
    bool m_useUniqueTextPlace = false;
    bool m_savingEnabled = true;
    bool m_awardsEnabled = true;
    stTextStyle m_visibleStyle;
    stTextStyle m_invisibleStyle;
    stTextStyle m_pickedStyle;
    stTextStyle m_pickedToolStyle;
    std::vector<PG50::TTextureRef> m_strokeTextures;
    float m_strokeDuration = 0.0f;
    std::vector<stStroke> m_strokes;
    std::string m_pickEffect;
    bool m_effectFly = true;
    std::vector<std::unique_ptr<cAnimator>> m_flights;
    std::map<const cAnimator*, cGraphics*> m_flightGraphics;
    bool m_settingsRead = false;

    std::vector<cObject*> m_toolObjects;
    cHeldTools m_tools;
    cFastPicking m_fastPicking;
    std::vector<std::string> m_usedHint;
    // Roots whose last unique object was announced ("$only_unique").
    std::set<std::string> m_onlyUniqueSent;
    // Set in a test run: clicks and, on leaving, the flags go to the debug
    // output as the play screen writes them.
    bool m_report = false;
    // "stop_playing_music": kept from one entry to the next.
    bool m_stopPlayingMusic = false;
};

// Made empty before the first scene opens; freed at exit.
void InitHogMatchThreeScenes();
