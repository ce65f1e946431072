#include "app/application.h"

#include <fmt/printf.h>

#include <cstdarg>
#include <cstdio>

#include "core/options.h"
#include "desktop/desktop.h"
#include "game/game_controller.h"
#include "media/input_manager.h"
#include "media/music_player.h"
#include "media/particles_manager.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "pg50/prefs_db.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "scene/atlas_registry.h"
#include "script/event.h"

namespace {

cApplication g_processApplication;

// The formatted error text holds at most this many bytes with its terminator.
constexpr size_t kErrorTextSize = 512;
// The error box of a second copy of the game on the same data folder.
constexpr const char* kAlreadyRunningId = "game_already_running";
constexpr const char* kAlreadyRunningText = "The game is already running.";
// The error box of a data folder the game cannot write; "%s" takes the reason.
constexpr const char* kCannotSaveId = "game_cannot_save";
constexpr const char* kCannotSaveText =
    "The game cannot save your progress: %s. You can play on, but what you do may be lost when the game ends.";
// The same, first met by the last save as the game ends: nothing to play on.
constexpr const char* kCannotSaveAtEndId = "game_cannot_save_at_end";
constexpr const char* kCannotSaveAtEndText =
    "The game cannot save your progress as it ends: %s. What you did since it last saved is not kept.";
// The error box of saved games set aside at start-up; "%s" takes where they
// are kept.
constexpr const char* kSavesDamagedId = "game_saves_damaged";
constexpr const char* kSavesDamagedText =
    "Your saved games could not be read, as the file that holds them is damaged. The game starts without them; "
    "the damaged file is kept as %s.";
// The same for saved games of another version of the game, which it sets aside.
constexpr const char* kSavesOtherVersionId = "game_saves_other_version";
constexpr const char* kSavesOtherVersionText =
    "Your saved games were made by another version of the game and cannot be used by this one. The game starts "
    "without them; their file is kept as %s.";

// The string table's text of that id with the argument put in, or the text
// built in where the table lacks it. The argument is what the player can act
// on: a text that leaves it out still shows it.
std::string TextWith(const char* id, const char* builtIn, const std::string& argument) {
    const PG50::TStringTable* strings = PG50::TPlatform::GetStringTable();
    const std::string format = strings->Has(id) ? std::string(strings->GetString(id)) : builtIn;
    std::string text;
    try {
        text = fmt::sprintf(format, argument);
    } catch (const fmt::format_error&) {
        text = format;
    }
    if (text.find(argument) == std::string::npos) text += " (" + argument + ")";
    return text;
}

}  // namespace

cApplication* g_Application = &g_processApplication;

cApplication::cApplication() {
    m_stateHistory.reserve(kGameStateCount);
}

cApplication::~cApplication() {
    if (GetGameController() && ::GetGameController() == GetGameController()) ::SetGameController(nullptr);
    if (m_atlasRegistry && ::GetAtlasRegistry() == m_atlasRegistry.get()) ::SetAtlasRegistry(nullptr);
}

void cApplication::SetGameController(std::unique_ptr<cGameController> controller) {
    if (m_gameController && ::GetGameController() == m_gameController.get()) ::SetGameController(nullptr);
    m_gameController = std::move(controller);
    if (m_gameController) ::SetGameController(m_gameController.get());
}

void cApplication::SetCursorManager(std::unique_ptr<cInputManager> manager) {
    m_cursorManager = std::move(manager);
}

void cApplication::SetSoundManager(std::unique_ptr<cSoundManager> manager) {
    m_soundManager = std::move(manager);
}

void cApplication::SetMusicPlayer(std::unique_ptr<cMusicPlayer> player) {
    m_musicPlayer = std::move(player);
}

void cApplication::SetSecondMusicPlayer(std::unique_ptr<cMusicPlayer> player) {
    m_secondMusicPlayer = std::move(player);
}

void cApplication::SetParticlesManager(std::unique_ptr<cParticlesManager> manager) {
    m_particlesManager = std::move(manager);
}

void cApplication::ShowError(const char* format, ...) {
    char text[kErrorTextSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 1) return;

    // The display in effect, not the stored option: before the first player
    // exists a window is not stored, and the box sent it to full screen.
    const bool fullscreen = PG50::TPlatform::IsFullscreen();
    if (fullscreen) {
        ToggleFullscreen();
        // Nothing draws while the box is up: the window shows the game at
        // its new size, not what full screen left in its corner.
        if (PG50::TRenderer::GetInstance()) Draw();
    }
    PG50::desktop::ShowErrorBox(ErrorCaption(), text);
    if (fullscreen) ToggleFullscreen();
    PG50::pfWriteDbg("%s", text);
}

std::string cApplication::ErrorCaption() const {
    return std::string(PG50::TPlatform::GetStringTable()->GetString(m_config.titleId)) + " Error";
}

bool cApplication::ClaimDataFolder() {
    if (PG50::desktop::LockDataFolder()) return true;
    const PG50::TStringTable* strings = PG50::TPlatform::GetStringTable();
    // Said in words whatever the game's string table holds: "#####" would
    // leave the player guessing why the game does not start.
    const std::string text =
        strings->Has(kAlreadyRunningId) ? std::string(strings->GetString(kAlreadyRunningId)) : kAlreadyRunningText;
    // Before the window opens: no full screen to leave.
    PG50::desktop::ShowErrorBox(ErrorCaption(), text);
    PG50::pfWriteDbg("%s", text.c_str());
    return false;
}

void cApplication::TellCannotSave(const std::string& reason, bool gameEnding) {
    if (m_toldCannotSave) return;
    m_toldCannotSave = true;
    m_savesWhenTold = PG50::TPrefsDB::SavesWritten();
    const std::string text = gameEnding ? TextWith(kCannotSaveAtEndId, kCannotSaveAtEndText, reason)
                                        : TextWith(kCannotSaveId, kCannotSaveText, reason);
    ShowError("%s", text.c_str());
}

void cApplication::TellSavesSetAside() {
    const std::string& kept = m_profileStore.GetSetAsideCopy();
    if (!kept.empty()) ShowError("%s", TextWith(kSavesDamagedId, kSavesDamagedText, kept).c_str());
    const std::string& other = m_profileStore.GetOtherVersionCopy();
    if (!other.empty()) ShowError("%s", TextWith(kSavesOtherVersionId, kSavesOtherVersionText, other).c_str());
}

void cApplication::CheckSaves(bool gameEnding) {
    uint64_t savesBefore = 0;
    const std::string failure = PG50::TPrefsDB::TakeSaveFailure(&savesBefore);
    TellSaveFailure(failure, savesBefore, gameEnding);
    // What the game saved so far is on the disk: a folder taken away from
    // now on fails the saves still to come alone.
    if (PG50::TPrefsDB::TakeSavesSettled()) PG50::pfWriteDbg("Saves written");
}

void cApplication::TellSaveFailure(const std::string& failure, uint64_t savesBefore, bool gameEnding) {
    if (failure.empty()) return;
    // Saves reached the disk again after the box: the player may take it
    // that saving works, so a failure since is a loss not told yet.
    if (savesBefore > m_savesWhenTold) m_toldCannotSave = false;
    TellCannotSave(failure, gameEnding);
}

void cApplication::OpenPublisherUrl() {
    if (m_config.publisherUrl.empty() || !m_publisherLinkPending) return;
    PG50::TPlatform::OpenBrowser(m_config.publisherUrl);
    m_publisherLinkPending = false;
}

void cApplication::RefreshOptionsDialog() {
    // The dialog belongs to the screens; before the first one is current
    // there is nothing to refresh.
    if (!m_currentState) return;
    static const std::string kName = "OpenOptionsDialog";
    // The dialog stays open through a refresh: what it found when it opened
    // is still what Cancel puts back.
    m_refreshingOptionsDialog = true;
    if (!m_currentState->CallStaticCallback(kName, EventKind::OnShow, nullptr, nullptr))
        m_currentState->CallBoundCallback(kName, EventKind::OnShow, nullptr, nullptr);
    m_refreshingOptionsDialog = false;
}

