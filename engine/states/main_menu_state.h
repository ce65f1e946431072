// cMainMenuState: the screen of the location "main_menu", the first location
// after loading. Its screen is that location's tree, scripted in data; the
// state adds a parallax that moves configured layers against the pointer, the
// player-profile dialogs over the profile store (create, select, delete, name
// checks), the Play buttons, and an award for lingering in the menu.
//
// Objects it binds below the location's root (recursive search by name):
// "new_player_dlg", "player_name" (an edit box), "profiles_dlg",
// "profiles_slots" (its static-text children are the slots, each with a
// graphic "selection"), "profiles_open" (its graphics "player_name" show the
// current profile), and in the profiles dialog "delete_btn" and "new_btn".
//
// Flags it leaves set: "$invalid_preferences", "$new_player_dlg",
// "$player_exist", "$invalid_player_name", "$dublicate_player_name"; flags it
// pulses (set, "OnMessage", cleared): "$slot_selected", "$create_new_player".
#pragma once

#include <string>
#include <vector>

#include "game/game_state.h"

class cGameController;
class cObject;
namespace GUI {
class cEditbox;
}

class cMainMenuState : public cGameState {
public:
    // One layer of the parallax, from a "layer" element of the game file's
    // "root/main_menu": the object's position, scale and rotation follow the
    // pointer's distance from the centre by these factors.
    struct stMenuLayer {
        float x = 0.0f;
        float y = 0.0f;
        float start_pos_x = 0.0f;
        float start_pos_y = 0.0f;
        float s_x = 0.0f;
        float s_y = 0.0f;
        float rotation = 0.0f;
        float start_rotation = 0.0f;
        cObject* object = nullptr;
    };

    // Seconds in the menu that earn one step of "award_fascinated1".
    static constexpr float kAwardPeriod = 300.0f;
    static constexpr const char* kAwardName = "award_fascinated1";

    // Registers Play, PlayCE, ExitGame, SaveProfiles, OpenProfilesDialog,
    // ClickOnProfileSlot, ProfileNew, ProfileSelect, ProfileDelete,
    // ValidatePlayerName and the six extras commands.
    cMainMenuState();

    int GetId() const override { return GAME_STATE_MAIN_MENU; }
    const char* GetName() const override { return "main_menu"; }
    // Binds the menu objects and, once per game file, reads the layers.
    void OnEnter() override;
    // Saves the profile's flags and the store; leaves the history.
    void OnLeave() override;
    // Binds the menu objects and marks the state entered, so the name checks
    // of Update work from the first frame.
    void LoadSettings() override;
    // The location and its transition, and of the interface only what the
    // menu brings up (InterfaceShown); not the game's overlays.
    void Draw() override;
    // The parallax, what the menu shows of the interface, the location and
    // the controller's frame, the typed name's checks, the award time.
    void Update(float dt) override;
    // In test mode each click is written to the debug output, as the play
    // screen does, so a test driving real input knows it was taken.
    void OnClick(int button, cObject* target) override;
    void Reset() override;
    bool CanSave() const override { return false; }

    // --- The commands behind the named callbacks ---

    // Continues the profile's game (collector's-edition part when ce). With
    // no profile current it opens the new-player dialog instead, and the game
    // starts once the dialog has closed with a profile made.
    void Play(bool ce);
    void OpenProfilesDialog();
    void ClickOnProfileSlot(cObject* slot);
    // Creates a profile named by the edit box. Refuses, with the name checks'
    // flags raised and the dialog left open, an empty name or one a profile
    // has already (letter case aside); false then.
    bool ProfileNew();
    void ProfileSelect();
    void ProfileDelete();
    // The current profile's game read back from its save: reset, its saved
    // data, and with a valid store its flags.
    void ReadGameBack(cGameController& controller);
    // Whether the edit box's text is free: not empty and no profile's name,
    // letter case aside. Sets "$dublicate_player_name" and
    // "$invalid_player_name" and fires "OnMessage" on the new-player dialog's
    // subtree.
    bool ValidatePlayerName();

    // --- What the tests read ---

    float GetMenuTime() const { return m_menuTime; }
    void SetMenuTime(float seconds) { m_menuTime = seconds; }
    cObject* GetLayerContainer() const { return m_layerContainer; }
    const std::vector<stMenuLayer>& GetLayers() const { return m_layers; }
    cObject* GetSelectedSlot() const { return m_selectedSlot; }
    const std::vector<cObject*>& GetSlots() const { return m_slots; }
    GUI::cEditbox* GetNameBox() const { return m_nameBox; }
    cObject* GetNewPlayerDialog() const { return m_newPlayerDialog; }
    cObject* GetProfilesDialog() const { return m_profilesDialog; }

protected:
    // The menu objects live in the controller's trees: they go with it.
    void OnControllerGoing(const cGameController* controller) override;

private:
    // The controller taken at entry, else the application's (settings load
    // before the first entry).
    cGameController* Controller() const;
    cObject* LocationRoot() const;
    void BindMenuObjects();
    void ForgetMenuObjects();
    void ReadLayers();
    void UpdateLayers();
    // What the menu shows of the interface, which it neither draws nor
    // updates as a whole: the interface's windows opened over the menu (the
    // extras' videos), which unseen would still take every click, and the
    // message of the award won by lingering here.
    std::vector<cObject*> InterfaceShown() const;
    void UpdateInterfaceShown(float dt);
    void CheckTypedName();
    // Play, asked for before there was a player, once the dialog it opened
    // has closed with one.
    void PlayOnceNamed();
    void RefreshSlots();
    void ShowCurrentProfileName();
    // "OnEnabled"/"OnDisabled" on change; nothing without the button.
    void EnableProfilesButton(const char* name, bool enabled);
    std::string TypedName();

    float m_menuTime = 0.0f;
    cObject* m_layerContainer = nullptr;
    std::vector<stMenuLayer> m_layers;
    cObject* m_selectedSlot = nullptr;
    std::vector<cObject*> m_slots;
    GUI::cEditbox* m_nameBox = nullptr;
    cObject* m_newPlayerDialog = nullptr;
    // Set while the name check's message runs, so a dialog that checks the
    // name from its own "OnMessage" does not send it again without end.
    bool m_checkingName = false;
    cObject* m_profilesDialog = nullptr;
    std::string m_lastValidatedName;
    // Play opened the new-player dialog (PlayCE when ce). Kept through the
    // reset a new profile brings: the dialog's script is still running then.
    bool m_playAsked = false;
    bool m_playAskedCe = false;
    // A test run's start location (PG50::TPlatform::GetTestStartLocation):
    // the menu continues the saved game there once, as soon as no move is
    // pending.
    std::string m_testStart;
    bool m_testStarted = false;
};
