// The options dialog ("options_dlg"): volumes change live and are stored when
// the dialog closes; brightness, display, widescreen and cursor choices are
// stored in the current profile at once; cancelling restores what was in
// effect when the dialog opened.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "core/app_services.h"
#include "core/options.h"
#include "core/profile_store.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/state_services.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/common_callbacks.h"

namespace CommonCallbacks {
namespace {

constexpr const char* kDialog = "options_dlg";

bool s_dialogOpen = false;

stInterfaceFlags InterfaceFlags() {
    const stInterfaceFlags* flags = GetAppInterfaceFlags();
    return flags ? *flags : stInterfaceFlags();
}

cObject* Find(cObject* dialog, const char* name) {
    return dialog ? dialog->FindChild(name, true) : nullptr;
}

// The target's value when it is a slider, kept to 0..100: a slider may map
// onto any range, the options and volumes may not leave theirs.
bool SliderValue(cObject* target, int32_t& value) {
    cGameController* controller = GetAppGameController();
    if (!controller || !target || !controller->GetSliderValue(target, value)) return false;
    value = std::clamp(value, 0, 100);
    return true;
}

// A volume as a slider position. Rounded: a volume stored as 29 reads back as
// 0.29f, whose product truncates to 28 and would move the slider.
int32_t VolumePosition(float volume) {
    return int32_t(std::lround(volume * 100.0f));
}

// Enabled and visibility of a dialog element; a missing one is skipped.
void ShowElement(cObject* dialog, const char* name, bool visible, bool enabled) {
    cObject* element = Find(dialog, name);
    if (!element) return;
    element->SetVisible(visible, 0.0f, false);
    element->SetEnabled(enabled, false);
}

void EnableElement(cObject* dialog, const char* name, bool enabled) {
    if (cObject* element = Find(dialog, name)) element->SetEnabled(enabled, false);
}

void EnableWidescreenButtons(bool possible) {
    cObject* dialog = FindOptionsDialog();
    const bool enabled = possible && InterfaceFlags().fullScreenEnabled;
    EnableElement(dialog, "widescreen_on_btn", enabled);
    EnableElement(dialog, "widescreen_off_btn", enabled);
}

bool WidescreenActive() {
    const cDisplayConfig* config = GetAppDisplayConfig();
    return config && config->widescreenActive;
}

void SetVolume(cObject* target, std::initializer_list<const char*> groups) {
    int32_t value = 0;
    if (!SliderValue(target, value)) return;
    cSoundManager* sound = GetAppSoundManager();
    if (!sound) return;
    for (const char* group : groups) sound->SetGroupVolume(float(value) / 100.0f, group);
}

void SetCustomCursors(bool on) {
    if (cInputManager* cursor = GetAppCursorManager()) {
        cursor->customCursors = on;
        cursor->SetDefaultCursor();
    }
    if (cProfileStore* store = GetAppProfileStore()) store->SetCustomCursors(on);
}

void SetWidescreen(bool on) {
    if (cProfileStore* store = GetAppProfileStore()) store->SetWidescreenMode(on);
    SetAppDisplayMode(PG50::TPlatform::IsFullscreen(), on, true);
}

void FillSliders(cObject* dialog, const cOptions& options, const stInterfaceFlags& flags) {
    cGameController* controller = GetAppGameController();
    const cSoundManager* sound = GetAppSoundManager();
    struct stSlider {
        const char* name;
        const char* group;
        int32_t fallback;
        bool enabled;
    };
    // Without a sound manager the stored volumes stand in for the groups'.
    const stSlider sliders[] = {
        {"sound_vol", "sound", options.sfxVolume, flags.soundVolumeEnabled},
        {"music_vol", "music", options.musicVolume, flags.musicVolumeEnabled},
        {"vo_vol", "vo", options.voVolume, flags.soundVolumeEnabled},
        {"brightness_vol", nullptr, options.brightness, flags.brightnessVolumeEnabled},
    };
    for (const stSlider& entry : sliders) {
        cObject* slider = Find(dialog, entry.name);
        int32_t ignored = 0;
        if (!slider || !controller->GetSliderValue(slider, ignored)) continue;
        const int32_t position =
            entry.group && sound ? VolumePosition(sound->GetGroupVolume(entry.group)) : entry.fallback;
        controller->SetSliderValue(slider, position, true);
        slider->SetEnabled(entry.enabled, false);
    }
}

// The options in effect. A profile's are its own record; before the first
// profile exists (or without a database) the choices are not stored, and the
// display, the pointer and the volumes in use stand for them.
cOptions OptionsInEffect(const cProfileStore* store) {
    cOptions options;
    if (store) store->ReadOptions(options);
    if (store && store->HasCurrentProfile()) return options;
    GetCurrentDisplayState(options.fullscreen, options.widescreen);
    if (const cInputManager* cursor = GetAppCursorManager()) options.customCursors = cursor->customCursors;
    if (const cSoundManager* sound = GetAppSoundManager()) {
        options.sfxVolume = VolumePosition(sound->GetGroupVolume("sound"));
        options.musicVolume = VolumePosition(sound->GetGroupVolume("music"));
        options.voVolume = VolumePosition(sound->GetGroupVolume("vo"));
    }
    return options;
}

// What Cancel is to put back. A refresh of the open dialog after a full-screen
// toggle keeps what the dialog found, but for the display mode: the key is a
// choice of its own, made outside the dialog, and Cancel does not undo it.
void RememberOptions(cProfileStore& store, const cOptions& inEffect) {
    cOptions remembered;
    if (IsAppRefreshingOptionsDialog() && s_dialogOpen && store.GetRememberedOptions(remembered)) {
        remembered.fullscreen = inEffect.fullscreen;
        store.RememberOptions(remembered);
        return;
    }
    store.RememberOptions(inEffect);
}

}  // namespace

cObject* FindOptionsDialog() {
    cGameController* controller = GetAppGameController();
    if (!controller) return nullptr;
    const cGameState* current = GetAppCurrentState();
    const bool inMainMenu = current && current->GetId() == GAME_STATE_MAIN_MENU;
    cObject* const places[] = {inMainMenu ? nullptr : controller->GetInGameMenu(),
                               controller->GetCurrentLocationRoot(), controller->GetGuiRoot()};
    for (cObject* place : places) {
        if (cObject* dialog = Find(place, kDialog)) return dialog;
    }
    return nullptr;
}

bool IsOptionsDialogOpen() {
    return s_dialogOpen;
}

bool OpenOptionsDialog(int, cObject* target) {
    cObject* dialog = target ? target : FindOptionsDialog();
    if (!dialog || !dialog->IsVisible() || !GetAppGameController()) return true;
    cProfileStore* store = GetAppProfileStore();
    // Before the first profile exists the defaults would label the buttons
    // with the mode already in effect: they show what is in effect.
    const cOptions options = OptionsInEffect(store);
    const stInterfaceFlags flags = InterfaceFlags();

    FillSliders(dialog, options, flags);
    // Right after a full-screen toggle only the sliders follow; the buttons
    // get their turn when the next draw has shown the new mode.
    if (!IsAppOptionsRefreshRequested()) {
        const bool possible = options.fullscreen ? IsDisplayWidescreen() : IsWindowWidescreen();
        const bool wide = possible && flags.fullScreenEnabled;
        ShowElement(dialog, "fullscreen_btn", options.fullscreen, flags.fullScreenEnabled);
        ShowElement(dialog, "window_btn", !options.fullscreen, flags.fullScreenEnabled);
        ShowElement(dialog, "widescreen_on_btn", !options.widescreen, wide);
        ShowElement(dialog, "widescreen_off_btn", options.widescreen, wide);
        ShowElement(dialog, "cursors_on_btn", !options.customCursors, flags.useCustomCursorEnabled);
        ShowElement(dialog, "cursors_off_btn", options.customCursors, flags.useCustomCursorEnabled);
    }

    if (store) RememberOptions(*store, options);
    s_dialogOpen = true;
    return true;
}

bool CloseOptionsDialog(int, cObject*) {
    cObject* dialog = FindOptionsDialog();
    if (!dialog || !s_dialogOpen) return true;
    cProfileStore* store = GetAppProfileStore();
    if (store) {
        int32_t value = 0;
        if (SliderValue(Find(dialog, "sound_vol"), value)) store->SetSfxVolume(value);
        if (SliderValue(Find(dialog, "music_vol"), value)) store->SetMusicVolume(value);
        if (SliderValue(Find(dialog, "vo_vol"), value)) store->SetVoiceVolume(value);
        store->Save();
    }
    s_dialogOpen = false;
    return true;
}

bool CancelOptionsChanges(int, cObject*) {
    cProfileStore* store = GetAppProfileStore();
    cOptions options;
    // Only what was in effect for this profile (or for no profile yet) when
    // the dialog opened may come back: never defaults, nor another profile's
    // options. With no profile the write stores nothing; the rest is undone.
    if (!store || !store->GetRememberedOptions(options)) {
        PG50::pfWriteDbg("CancelOptionsChanges: no options remembered for the current profile; nothing restored");
        return true;
    }
    store->WriteOptions(options);

    if (cInputManager* cursor = GetAppCursorManager(); cursor && cursor->customCursors != options.customCursors) {
        cursor->customCursors = options.customCursors;
        cursor->SetDefaultCursor();
    }
    if (PG50::TPlatform::IsFullscreen() != options.fullscreen || WidescreenActive() != options.widescreen)
        SetAppDisplayMode(options.fullscreen, options.widescreen, true);
    if (cSoundManager* sound = GetAppSoundManager()) {
        const float sfx = float(options.sfxVolume) * 0.01f;
        sound->SetGroupVolume(sfx, "ambient");
        sound->SetGroupVolume(sfx, "sound");
        sound->SetGroupVolume(float(options.musicVolume) * 0.01f, "music");
        sound->SetGroupVolume(float(options.voVolume) * 0.01f, "vo");
    }
    return true;
}

bool OptionsCustomCursorsOff(int, cObject*) {
    SetCustomCursors(false);
    return true;
}

bool OptionsCustomCursorsOn(int, cObject*) {
    SetCustomCursors(true);
    return true;
}

bool OptionsWindow(int, cObject*) {
    if (cProfileStore* store = GetAppProfileStore()) store->SetFullscreenMode(true);
    SetAppDisplayMode(true, WidescreenActive(), true);
    EnableWidescreenButtons(IsDisplayWidescreen());
    return true;
}

bool OptionsFullscreen(int, cObject* target) {
    if (!DoAppWindowsFitDesktop()) {
        if (target) target->FireEvent(EventKind::OnFail, false);
        return true;
    }
    if (cProfileStore* store = GetAppProfileStore()) store->SetFullscreenMode(false);
    SetAppDisplayMode(false, WidescreenActive(), true);
    EnableWidescreenButtons(IsWindowWidescreen());
    return true;
}

bool OptionsSoundVolume(int, cObject* target) {
    SetVolume(target, {"ambient", "sound"});
    return true;
}

bool OptionsMusicVolume(int, cObject* target) {
    SetVolume(target, {"music"});
    return true;
}

bool OptionsVOVolume(int, cObject* target) {
    SetVolume(target, {"vo"});
    return true;
}

bool OptionsBrightnessVolume(int, cObject* target) {
    int32_t value = 0;
    if (!SliderValue(target, value)) return true;
    // The overlay reads the store's brightness every frame; before the first
    // profile the store keeps it for the run.
    if (cProfileStore* store = GetAppProfileStore()) store->SetBrightness(value);
    return true;
}

bool OptionsWidescreenOff(int, cObject*) {
    SetWidescreen(false);
    return true;
}

bool OptionsWidescreenOn(int, cObject* target) {
    SetWidescreen(true);
    cGameController* controller = GetAppGameController();
    if (controller && target && !PG50::TPlatform::IsFullscreen() && IsWideWindowSameAsNormal())
        controller->SendMessageWithFlag(target, "$wide_window_disabled", false);
    return true;
}

void ResetDialogState() {
    s_dialogOpen = false;
    GetDifficultyDialogSwitches() = stDifficultyDialogSwitches();
}

}  // namespace CommonCallbacks
