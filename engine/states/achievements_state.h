// cAchievementsState: the achievements screen (id 5) and the owner of every
// award counter of the game.
//
// An award is a named counter with a target, read from the game file's
// "achievements" element; scenes, minigames, the menu, the controller and the
// scripts add to it (IncAwardValue). An award that reaches its target is
// complete for good and is announced by the interface's "award_message";
// announcements that come while the message shows wait in a queue, and
// "HideAwardMessage" shows the next.
//
// The screen opens over the current state ("ShowAchievements"), marks the
// unlocked awards and goes back to its opener once its object is hidden. Its
// object is read from a file of its own ("object", owned and drawn here) or
// is an object of the interface ("gui_child", updated and drawn with the
// interface while the state below keeps running).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/overlay_screens.h"
#include "states/overlay_state.h"

class cAchievementsState : public cOverlayState, public cAwardsOverlay {
public:
    struct stAward {
        std::string name;
        int32_t count = 0;
        int32_t target = 0;
    };

    // Registers "ShowAwardTooltip", "HideAwardTooltip" (plain) and
    // "SendPreInitToPrevState" (bound).
    cAchievementsState();
    // Deletes the screen when it was read from its own file.
    ~cAchievementsState() override;

    int GetId() const override { return GAME_STATE_ACHIEVEMENTS; }
    const char* GetName() const override { return "achievements"; }
    void OnEnter() override;
    void OnLeave() override;
    void LoadSettings() override;
    void Draw() override;
    void Update(float dt) override;
    // One integer per award, its count under its name.
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    void Reset() override;
    bool CanSave() const override { return false; }

    // cAwardsOverlay
    void IncAwardValue(const std::string& award, int32_t amount, bool showMessage) override;
    void ShowAchievements() override;
    void HideAwardMessage() override;

    // The first award of exactly that name; none when there is none.
    stAward* FindAward(const std::string& name);
    // Shows the message for the award, or queues it while the message shows
    // or moves; nothing without "award_message".
    void ShowAwardMessage(const stAward& award);
    // Shows the unlocked marks of every award below root: the award object's
    // graphic "unlocked" and its descendant "unlocked", for a count above 0
    // that reached the target.
    void RefreshUnlocked(cObject* root);

    // "ShowAwardTooltip": the tooltip over the calling award object.
    void ShowAwardTooltip(cObject* caller);
    // "HideAwardTooltip": the tooltip hides at once.
    void HideAwardTooltip();

    const std::vector<stAward>& GetAwards() const { return m_awards; }
    // Indexes into GetAwards(), oldest first.
    const std::vector<size_t>& GetMessageQueue() const { return m_messageQueue; }
    cObject* GetScreen() const { return m_screen; }
    cObject* GetTooltip() const { return m_tooltip; }
    bool OwnsScreen() const { return m_ownsScreen; }

protected:
    void OnControllerGoing(const cGameController* controller) override;

private:
    bool CmdSendPreInitToPrevState(int eventKind, cObject* target);
    // Deletes an owned screen; an interface object is only forgotten.
    void DropScreen();

    cObject* m_screen = nullptr;
    // The controller the screen was loaded with (whose interface holds it).
    const cGameController* m_screenController = nullptr;
    cObject* m_tooltip = nullptr;
    bool m_ownsScreen = true;
    std::vector<stAward> m_awards;
    std::vector<size_t> m_messageQueue;
};
