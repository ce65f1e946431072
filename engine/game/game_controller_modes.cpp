// Difficulty modes: the mode flags and the gameplay settings each mode selects.
#include "core/xml_document.h"
#include "game/game_controller.h"

// Each mode is a flag of its own and nothing here stops two from being set together, so the order
// of the tests decides: custom mode overrides the other two wherever this code tests them
// together.
bool cGameController::IsAdvancedMode() const {
    return GetFlag("advanced_mode");
}

bool cGameController::IsExpertMode() const {
    return GetFlag("expert_mode");
}

bool cGameController::IsCustomMode() const {
    return GetFlag("custom_mode");
}

// The player's switch counts in custom mode only; in the other modes the cursors are on whatever
// it holds.
bool cGameController::AreContextCursorsOn() const {
    return !IsCustomMode() || m_gameplaySettings.contextCursorsOn;
}

bool cGameController::IsTutorialEnabled() const {
    return GetFlag("tutorial_enabled");
}

// Same rule as LoadGameplaySettings applies through SetGlintsMode; a change to one must be made in
// both.
bool cGameController::GetModeGlintsSwitch() const {
    if (IsCustomMode()) return m_gameplaySettings.glittersOn;
    return !IsAdvancedMode() && !IsExpertMode();
}

void cGameController::LoadGameplaySettings() {
    cGameController& host = *this;
    if (IsCustomMode()) {
        const cCustomModeSettings& record = m_gameplaySettings;
        host.SetGlintsPeriod(record.glittersTime);
        host.SetHintTime(record.hintRechargeTime);
        host.SetClickPenaltyDelay(record.penaltyTime);
        host.SetGlintsMode(record.glittersOn);
        // The flag is only cleared here: with tutorialOn set it keeps its value, and the request
        // flag below is raised instead.
        if (!record.tutorialOn) SetFlag("tutorial_enabled", false);
        SetFlag("show_tutorial_request", record.tutorialOn);
        host.SetHintEnabled(record.hintOn);
        host.UpdateInventorySlots();
    } else {
        const bool advanced = IsAdvancedMode();
        const bool expert = IsExpertMode();
        // Expert mode without the advanced flag reads the ordinary game file. If the chosen file
        // is not loaded, the three times stay as they are.
        const cXmlDocument* document = advanced ? m_advancedFile.get() : m_gameFile.get();
        const PG50::TiXmlNode* settings =
            document && document->IsLoaded() ? XmlFindNode(document->GetDocument(), "root/game_controller") : nullptr;
        if (settings) {
            // The times in force go in first, so a key the file lacks leaves its time unchanged.
            float glintsPeriod = host.GetGlintsPeriod();
            float hintTime = host.GetHintTime();
            float clickDelay = host.GetClickPenaltyDelay();
            XmlGetFloat(settings, "glints_period", glintsPeriod);
            XmlGetFloat(XmlFindNode(settings, "hint"), "hint_time", hintTime);
            XmlGetFloat(XmlFindNode(settings, "multiclick"), "click_delay", clickDelay);
            host.SetGlintsPeriod(glintsPeriod);
            host.SetHintTime(hintTime);
            host.SetClickPenaltyDelay(clickDelay);
        }
        host.SetGlintsMode(!advanced && !expert);
        if (advanced || expert) SetFlag("tutorial_enabled", false);
        host.SetHintEnabled(!expert);
        SetFlag("show_tutorial_request", false);
    }
    host.RebuildInventoryItemViews();
    host.RefreshModifyMarks();
}

float cGameController::GetMinigameSkipTime(const std::string& settingsPath) const {
    float skipTime = 0.0f;
    const cXmlDocument* document = m_gameFile.get();
    // Unlike LoadGameplaySettings, this falls back to the game file when the advanced one is not
    // loaded.
    if (IsAdvancedMode() && m_advancedFile && m_advancedFile->IsLoaded()) document = m_advancedFile.get();
    if (document && document->IsLoaded()) {
        const PG50::TiXmlNode* settings = XmlFindNode(document->GetDocument(), settingsPath);
        // The minigame's own value comes first, then the default of the same document; with
        // neither the time stays 0.
        if (!XmlGetFloat(settings, "skip_time", skipTime)) {
            XmlGetFloat(XmlFindNode(document->GetDocument(), "root/default_minigame"), "skip_time", skipTime);
        }
    }
    // Custom mode replaces what the files gave: with 45 read above and skipRechargeTime at 30, the
    // result is 30.
    if (IsCustomMode()) skipTime = m_gameplaySettings.skipRechargeTime;
    return skipTime;
}
