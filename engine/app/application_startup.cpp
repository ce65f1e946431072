// The process entry, start-up, the command line and shut-down.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_settings.h"
#include "app/application.h"
#include "core/options.h"
#include "core/xml_document.h"
#include "desktop/desktop.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "media/input_manager_impl.h"
#include "media/music_player.h"
#include "media/particles_manager.h"
#include "media/sound_manager.h"
#include "objects/frame.h"
#include "objects/mesh_kinds.h"
#include "objects/widget_kinds.h"
#include "pg50/debug.h"
#include "pg50/framework.h"
#include "pg50/prefs_db.h"
#include "pg50/random.h"
#include "pg50/string_table.h"
#include "scene/atlas_registry.h"
#include "scene/brightness_controller.h"
#include "scene/controller_library.h"
#include "media/image_reloader.h"
#include "scene/object.h"
#include "scene/render_target_pool.h"
#include "script/event.h"
#include "states/auto_game.h"

namespace {

constexpr const char* kDefaultProjectName = "Quillmoor_Survey";
constexpr const char* kDefaultVersion = "0.01";
constexpr const char* kPublisherName = "Tarnwick";
// A start refused because another copy of the game holds the data folder.
constexpr int kExitAnotherCopyRuns = 1;
// Configuration files are small; anything larger is not one.
constexpr long kLargestConfigFile = 16L << 20;

enum class FileRead { kMissing, kRead, kTooLarge };

// Reads a file of the folder the game runs in, as the C run time opens it
// (no asset-folder lookup).
FileRead ReadLocalFile(const char* path, std::string& text) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return FileRead::kMissing;
    FileRead result = FileRead::kRead;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || size > kLargestConfigFile || std::fseek(file, 0, SEEK_SET) != 0) {
        result = FileRead::kTooLarge;
    } else {
        text.assign(size_t(size), '\0');
        text.resize(std::fread(text.data(), 1, text.size(), file));
    }
    std::fclose(file);
    if (result == FileRead::kTooLarge) PG50::pfWriteDbg("%s cannot be read: not a configuration file", path);
    return result;
}

// The element's text as a decimal integer (0 without text) is above 0.
void ReadSwitch(const PG50::TiXmlNode* parent, const char* name, bool& flag) {
    const PG50::TiXmlElement* element = parent->FirstChildElement(name);
    if (!element) return;
    const char* text = element->GetText();
    flag = text && std::strtol(text, nullptr, 10) > 0;
}

}  // namespace

// ---- The process entry ----

int GameMain(void* instance, void* previousInstance, const char* commandLine, int showCommand) {
    PG50::pfPGInit();
    cApplication& app = *g_Application;
    std::string projectName = kDefaultProjectName;
    app.GetConfig().gameVersion = kDefaultVersion;

    std::string text;
    if (ReadLocalFile("assets/config.xml", text) == FileRead::kRead) {
        const cXmlDocument document(cXmlDocument::FromMemory{}, text, "assets/config.xml");
        if (document.IsLoaded()) {
            if (const PG50::TiXmlNode* project = XmlFindNode(document.GetDocument(), "root/project")) {
                XmlGetString(project, "name", projectName);
                XmlGetString(project, "version", app.GetConfig().gameVersion);
            }
            app.GetConfig().Read(document);
        }
    }

    PG50::TPlatform::SetConfig(PG50::TPlatform::kPublisherName, kPublisherName);
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, projectName);
    // Each copy of the game writes its whole list of players: a second copy
    // on the same data folder would lose the first one's new players (or its
    // own). It says so and ends before its window opens, having read and
    // written nothing there.
    if (!app.ClaimDataFolder()) return kExitAnotherCopyRuns;
    return PG50::FrameworkRun(instance, previousInstance, commandLine, showCommand, OnAppInit, OnAppEvent, OnAppDraw,
                              OnAppUpdate, OnAppShutdown, false);
}

bool OnAppInit(const char* commandLine) {
    return g_Application->OnInit(commandLine);
}

void OnAppShutdown() {
    g_Application->OnShutdown();
}

bool cApplication::OnInit(const char* commandLine) {
    m_savedScreenSaver = PG50::desktop::IsScreenSaverActive();
    PG50::desktop::SetScreenSaverActive(false);

    PG50::TPlatform::SetConfig(PG50::TPlatform::kEncryptionKey, app_settings::kEncryptionKey);
    PG50::TPlatform::SetConfig(PG50::TPlatform::kInstallKey, kPublisherName);
    PG50::TPlatform::SetConfig(PG50::TPlatform::kAlwaysAllowWindowed, "1");
    PG50::TPlatform::SetConfig(PG50::TPlatform::kVsyncWindowedMode, "1");
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, m_config.gameVersion);
    return Initialize(commandLine);
}

// ---- Start-up ----

bool cApplication::Initialize(const char* commandLine) {
    GUI::RegisterWidgetKinds();
    RegisterInteractiveKinds();
    RegisterMeshKinds();
    if (!m_config.loaded) m_config.LoadFile();

    const cXmlDocument publisher("publisher_settings.xml");
    if (publisher.IsLoaded())
        if (const PG50::TiXmlNode* settings = XmlFindNode(publisher.GetDocument(), "settings"))
            XmlGetString(settings, "url", m_config.publisherUrl);

    const PG50::TRect workArea = PG50::desktop::GetWorkArea();
    const PG50::TPoint desktop = PG50::desktop::GetDesktopSize();
    m_config.desktopWidth = uint32_t(desktop.x);
    m_config.desktopHeight = uint32_t(desktop.y);
    m_taskbarHeight = desktop.y - workArea.bottom + workArea.top;

    m_config.ChooseDisplayModes(*this);

    PG50::TPlatform::SetConfig(PG50::TPlatform::kWindowTitle,
                               PG50::TPlatform::GetStringTable()->GetString(m_config.titleId));

    PG50::TPlatform::AdoptTextureRefreshListener(&GetImageReloader());

    m_profileStore.Load();
    m_profileStore.DeleteUsersOfOtherVersion();

    cOptions options;
    m_profileStore.ReadOptions(options);
    SetDisplayMode(options.fullscreen, options.widescreen, false);

    if (PG50::desktop::GetSoundOutputCount() == 0) {
        ShowError("%s", PG50::TPlatform::GetStringTable()->GetString("sound_card_not_found").c_str());
        m_soundEnabled = false;
    }

    TellSavesSetAside();
    // Said now, not at the first save the player would lose: the game plays
    // on all the same.
    if (std::string reason; !PG50::TPrefsDB::CanSave(reason)) {
        TellCannotSave(reason);
    } else if (const PG50::TPrefsDB* database = m_profileStore.GetDatabase();
               database && !database->GetRefusal().empty()) {
        // Saved games set aside that could not be copied: none is saved over.
        TellCannotSave(database->GetRefusal());
    }

    // "streaming_config.xml" is read later, so the kind always follows the
    // built-in setting here.
    if (m_interface.useHardwareCursor)
        m_cursorManager = std::make_unique<cHardwareCursorManager>();
    else
        m_cursorManager = std::make_unique<cTextureCursorManager>();

    m_soundManager = std::make_unique<cSoundManager>();
    m_soundManager->SetSoundEnabledForRun(m_soundEnabled);
    m_musicPlayer = std::make_unique<cMusicPlayer>();
    m_secondMusicPlayer = std::make_unique<cMusicPlayer>();
    m_particlesManager = std::make_unique<cParticlesManager>();
    m_atlasRegistry = std::make_unique<cAtlasRegistry>();
    ::SetAtlasRegistry(m_atlasRegistry.get());

    ApplyOptions();

    CreateAllGameStates();
    GetAutoGame().SetEnabled(PG50::TPlatform::IsAutoplayRun());

    if (commandLine && *commandLine)
        ProcessCommandLine(commandLine);
    else
        m_pendingState = GAME_STATE_SPLASH_SCREEN;

    SetGameController(std::make_unique<cGameController>(m_config.gameFile, m_config.advancedFile));

    ApplyPendingState();

    PG50::desktop::SaveAccessibilityKeys();
    PG50::TRandom::Seed(PG50::TPlatform::GetTime());
    m_pauseScreen.Load("assets/gui/pause_screen.xml", m_config.pauseScreen);

    if (m_soundManager) {
        m_soundManager->LoadSoundTable("sounds/sounds.xml");
        m_soundManager->LoadSoundTable("music/music.xml");
    }

    m_active = true;
    return true;
}

void cApplication::ProcessCommandLine(const char* commandLine) {
    if (std::strcmp(commandLine, "-streaming") == 0) {
        std::string text;
        if (ReadLocalFile("streaming_config.xml", text) == FileRead::kRead) {
            const cXmlDocument document(cXmlDocument::FromMemory{}, text, "streaming_config.xml");
            if (document.IsLoaded())
                ReadStreamingConfig(document, *this);
            else
                ShowError("Can not found streaming_config.xml");
        }
    }
    m_pendingState = GAME_STATE_SPLASH_SCREEN;
}

void ReadStreamingConfig(const cXmlDocument& document, cApplication& app) {
    cApplication::stInterfaceFlags& flags = app.GetInterfaceFlags();
    const PG50::TiXmlNode* root = document.GetDocument();
    if (const PG50::TiXmlNode* menu = XmlFindNode(root, "root/UserInterfaceConfiguration/OptionsMenuButton")) {
        ReadSwitch(menu, "SoundVolumeEnabled", flags.soundVolumeEnabled);
        ReadSwitch(menu, "MusicVolumeEnabled", flags.musicVolumeEnabled);
        ReadSwitch(menu, "FullScreenEnabled", flags.fullScreenEnabled);
        ReadSwitch(menu, "UseCustomCursorEnabled", flags.useCustomCursorEnabled);
        ReadSwitch(menu, "ExternalLinksEnabled", flags.externalLinksEnabled);
        ReadSwitch(menu, "BrightnessVolumeEnabled", flags.brightnessVolumeEnabled);
    }
    if (const PG50::TiXmlNode* system = XmlFindNode(root, "root/SystemConfiguration")) {
        ReadSwitch(system, "UseHardwareCursor", flags.useHardwareCursor);
        ReadSwitch(system, "DrawDefaultPointer", flags.drawDefaultPointer);
    }
}

// ---- Shut-down ----

void cApplication::OnShutdown() {
    PG50::desktop::SetScreenSaverActive(m_savedScreenSaver);
    // Restored here as well as on the quit event: a run can end without one.
    SetAccessibilityKeys(true);

    m_pauseScreen.Release();
    GetBrightnessController().ReleaseOverlay();

    if (m_gameController) {
        if (cObject* gui = m_gameController->GetGuiRoot()) {
            m_gameController->SetFlag("$game_exiting", true);
            gui->FireEvent(EventKind::OnMessage, false);
            m_gameController->SetFlag("$game_exiting", false);
        }
    }

    if (m_currentState) {
        if (m_currentState->IsOverlay()) {
            m_currentState->CloseOverlay();
            ApplyPendingState();
        }
    }
    if (m_currentState) {
        if (m_currentState->CanSave()) {
            if (m_gameController) m_gameController->SaveGame();
        } else {
            m_profileStore.ResetDatabase(true);
        }
        m_currentState->OnLeave();
    }

    OpenPublisherUrl();

    for (cGameState* state : g_GameStates)
        if (state) state->OnLeave();

    FreeControllerLibrary();

    SetGameController(nullptr);
    m_cursorManager.reset();
    m_musicPlayer.reset();
    m_secondMusicPlayer.reset();
    m_particlesManager.reset();
    if (::GetAtlasRegistry() == m_atlasRegistry.get()) ::SetAtlasRegistry(nullptr);
    m_atlasRegistry.reset();
    m_soundManager.reset();

    // The states go; nothing may point at them any more.
    m_currentState = nullptr;
    m_stateHistory.clear();
    DestroyAllGameStates();

    PG50::TPlatform::OrphanTextureRefreshListener(&GetImageReloader());
    // The cached frame skins hold textures: they go while the renderer is there.
    GUI::cFrame::ClearSkinCache();
    GetRenderTargetPool().Clear();
    // The last save is on the disk before the game ends, and the player
    // hears of it when it could not be.
    PG50::TPrefsDB::WaitForBackgroundSaves();
    // A save that failed in this run may have left the file behind what the
    // game holds (a player made then, and the game ended on a screen that
    // saves nothing of its own): once the folder can be written again it is
    // written now, however the box about it was left.
    uint64_t savesBefore = 0;
    std::string failure = PG50::TPrefsDB::TakeSaveFailure(&savesBefore);
    if (std::string reason; (m_toldCannotSave || !failure.empty()) && m_profileStore.IsValid() &&
                            PG50::TPrefsDB::CanSave(reason)) {
        m_profileStore.Save();
        PG50::TPrefsDB::WaitForBackgroundSaves();
        failure = PG50::TPrefsDB::TakeSaveFailure(&savesBefore);
    }
    TellSaveFailure(failure, savesBefore, true);
}
