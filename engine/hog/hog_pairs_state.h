// cHogPairsState: the pairs hidden-object scene. The hidden objects come in
// sets sharing a pickable group; the player clicks the objects of one set one
// after the other, each click filling the next place of a strip of
// silhouettes. A full strip is judged: one whole set of exactly that size is
// taken (the objects fly away, the silhouettes slide together and vanish);
// anything else fails and every selected object hears "OnFail". A set whose
// key holds "unique" closes the scene: it can be taken once every pair is
// found, and flies into the final slot.
//
// Nothing of the scene is saved: the sets are rebuilt from the objects'
// picked marks at every entry, counting only the sets still to find.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "hog/ho_common.h"

class cAnimator;
class cObject;

class cHogPairsState : public cGameState {
public:
    // One clicked object: its set and its place in the set.
    struct stSelected {
        int32_t group = 0;
        int32_t object = 0;
    };
    // Input stays locked this long past the fade while a judged strip shows.
    static constexpr float kPairWait = 0.3f;
    // The slide's third key lies this far past the lock: only a mark that the
    // animation is ours, ended by the panel refresh.
    static constexpr float kSlideMark = 400.0f;

    // Registers ExitGame, GetItemFromInventory, ScrollInventoryLeft,
    // ScrollInventoryRight, PickObject and ShowHint.
    cHogPairsState();
    ~cHogPairsState() override;

    int GetId() const override { return GAME_STATE_HOG_PAIRS; }
    const char* GetName() const override { return "hog_pairs"; }
    // Pauses the music when the scene asks for silence.
    void PreInit() override;
    void OnEnter() override;
    void OnLeave() override;
    void Draw() override;
    void Update(float dt) override;
    // Only the test run's report: the objects' own handlers do the picking.
    void OnClick(int button, cObject* target) override;
    // Writes an empty record and finishes the pending strip (below).
    void Save(cSaveArchive& archive) override;
    void Reset() override;
    bool CanSave() const override;

    // --- The named callbacks ---

    static bool CmdPickObject(int eventKind, cObject* target);
    // False when the hint went to an object of a set (the scene keeps its
    // without-hint awards), else the play screen's hint's answer.
    static bool CmdShowHint(int eventKind, cObject* target);

    // --- Sets, the selection and the panel ---

    void AddToGroup(cObject* object);
    // None when no set has exactly that key.
    stHoGroup* FindGroup(const std::string& key);
    // The first set whose key holds "unique".
    stHoGroup* FindUniqueGroup();
    void PickObject(cObject* object);
    // -2 while the strip is not full (or the full strip cannot be a set),
    // -1 for a mixed strip, else the set's index.
    int32_t CheckSelection() const;
    // Without events: a match is taken and counted at once and the input
    // locks for the pair timer. With events: the second step after the timer.
    void ResolvePair(int32_t result, bool withEvents);
    void RefreshPairsPanel();
    void FlyPairObject(cObject* object);
    void UpdatePairAnimators(float dt);
    void DrawPairAnimators();
    void ClearPairAnimators();
    bool AreAnimatorsFinished() const;

    // --- The final slot ---

    bool CanTakeUnique();
    void ShowFinalSlot();
    void MoveToFinalSlot(cObject* object);

    // --- The match-three button ---

    void ShowMatchThreeButton();
    static std::vector<stMatchThreeScene>& GetMatchThreeScenes();

    // --- What tests read ---

    const std::vector<stHoGroup>& GetGroups() const { return m_groups; }
    const std::vector<stSelected>& GetSelection() const { return m_selection; }
    const std::vector<std::unique_ptr<cAnimator>>& GetAnimators() const { return m_animators; }
    const std::vector<std::string>& GetUsedHintRoots() const { return m_usedHint; }
    cObject* GetPairsPanel() const { return m_pairsPanel; }
    cObject* GetFinalPanel() const { return m_finalPanel; }
    cObject* GetInfoText() const { return m_infoText; }
    cObject* GetSilhouettes() const { return m_silhouettes; }
    int32_t GetPairsDone() const { return m_pairsDone; }
    int32_t GetPairsTotal() const { return m_pairsTotal; }
    bool IsComplete() const { return m_complete; }
    float GetPairTimer() const { return m_pairTimer; }
    const std::string& GetPickEffect() const { return m_pickEffect; }
    const std::string& GetPairObjectEffect() const { return m_pairObjectEffect; }
    bool IsMusicStopped() const { return m_stopPlayingMusic; }

protected:
    void OnControllerGoing(const cGameController* controller) override;

private:
    void BindPanels();
    // Sets still to find make the pairs; found sets and lone objects drop out.
    void SortOutGroups();
    cObject* SelectedObject(const stSelected& entry) const;
    // The container's picture of a selected object.
    cGraphics* FindPicture(const stSelected& entry) const;
    void SlideSilhouettes();
    void ShowInfoInsteadOfStrip(float fade);
    // Saving and leaving: a strip judged a match is finished as a match, a
    // mixed one as a failure (both with their events); one never judged is
    // given back without events, its objects clickable again. Any lock of
    // the judgement ends.
    void FinishPendingStrip();
    void LockInput();
    void UpdatePanels(bool uniqueReady, bool flightsDone);
    void Complete(bool flightsDone);
    void ForgetScene();
    cObject* FinalSlot() const;

    cObject* m_pairsPanel = nullptr;
    cObject* m_infoText = nullptr;
    cObject* m_silhouettes = nullptr;
    cObject* m_finalPanel = nullptr;
    cObject* m_inventoryPanel = nullptr;
    cObject* m_container = nullptr;
    std::vector<stHoGroup> m_groups;
    std::vector<stSelected> m_selection;
    int32_t m_pairsDone = 0;
    int32_t m_pairsTotal = 0;
    bool m_complete = false;
    bool m_finalSlotPending = true;
    std::string m_pickEffect;
    std::string m_pairObjectEffect;
    std::vector<std::unique_ptr<cAnimator>> m_animators;
    float m_pairTimer = 0.0f;
    // The text id on display in the info line.
    std::string m_infoId;
    std::vector<std::string> m_usedHint;
    bool m_settingsRead = false;
    // Set in a test run: on leaving, the flags go to the debug output as the
    // play screen writes them.
    bool m_report = false;
    // "stop_playing_music": kept from one entry to the next.
    bool m_stopPlayingMusic = false;
};

// Made empty before the first scene opens; freed at exit.
void InitPairsMatchThreeScenes();
