/*
 * Runs a puzzle screen from entry to completion. OnEnter reads the settings and finds the skip
 * widgets, the start command puts the puzzle in play, Update recharges the skip while it is in
 * play, and CompleteMinigame ends it once. Script commands are static and look up the current
 * minigame when they are called, so they also serve derived puzzles. m_started and m_complete
 * steer nearly all of it: the timer runs only between the two, and ShowMinigameGUI reads both. The
 * Ex class adds a level that is loaded after the base entry and forgotten after the base reset.
 */
#include "minigames/minigame_state.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "aids/goals_list.h"
#include "aids/hint.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/handler_queries.h"
#include "game/overlay_screens.h"
#include "game/state_services.h"
#include "hog/match_three_state.h"
#include "objects/cooldown.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/play_state.h"

namespace {

constexpr int32_t kEngineCall = EventKind::None;
// SetWindowHintPriority gives the higher value when the puzzle starts and the lower one when it
// completes.
constexpr int32_t kStartedHintPriority = 120;
constexpr int32_t kCompleteHintPriority = 100;

bool NameHasSkip(const cObject* object) {
    // The match is case-sensitive and may fall anywhere in the name, so "minigame_skip" and
    // "skip_button" both count. A null object does not.
    return object && object->GetName().find("skip") != std::string::npos;
}

// The award counters live on the achievements screen.
void RaiseMinigameAward(const std::string& award) {
    // With no awards overlay found, the raise is simply dropped.
    if (cAwardsOverlay* awards = FindAwardsOverlay()) awards->IncAwardValue(award, 1, true);
}

// The hint's fade and only-current-frame switches, which the recharge frames
// share with the hint button's stages.
bool GetHintFrameSettings(cGameController* controller, bool& fade, bool& onlyCurrentFrame) {
    const cHint& hint = controller->GetHint();
    fade = hint.IsFadeOn();
    onlyCurrentFrame = hint.IsOnlyCurrentFrame();
    return true;
}

// The flag is up only while FireEvent runs, so just the handlers that run inside that call can
// test it. A null object still gets the flag raised and lowered, with no event between.
void Pulse(cGameController* controller, cObject* object, const std::string& flag, int32_t eventKind) {
    if (!controller) return;
    controller->SetFlag(flag, true);
    if (object) object->FireEvent(eventKind, false);
    controller->SetFlag(flag, false);
}

void SetGraphicVisible(cObject* object, size_t index, bool visible, float fade) {
    // The range check lets two frame objects with different numbers of graphics share one loop
    // index: the shorter one ignores the indices it lacks.
    if (!object || index >= object->GetGraphics().size()) return;
    if (cGraphics* graphic = object->GetGraphics()[index]) graphic->SetVisible(visible, fade);
}

}  // namespace

// "1, 2,,3" with a comma gives 1, 2, 0, 3: blanks go first, and the empty piece between two
// delimiters still counts as a number.
std::vector<int32_t> ParseNumberList(const std::string& text, char delimiter) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c != ' ') compact.push_back(c);
    }
    std::vector<int32_t> numbers;
    size_t start = 0;
    while (start < compact.size()) {
        size_t end = compact.find(delimiter, start);
        if (end == std::string::npos) end = compact.size();
        const std::string piece = compact.substr(start, end - start);
        errno = 0;
        // strtoll stops at the first character that is no digit, so "12x" reads as 12. A value too
        // long even for 64 bits comes back as the 64-bit limit, and the clamp then brings it to
        // the 32-bit one.
        const long long value = std::strtoll(piece.c_str(), nullptr, 10);
        numbers.push_back(int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX)));
        // When no delimiter is left, end is the text's size, so start passes it and the loop
        // stops. After a trailing delimiter start equals the size, which stops it as well.
        start = end + 1;
    }
    return numbers;
}

// --- Construction ---

cMinigameState::cMinigameState(const char* name) : m_name(name ? name : "minigame") {
    // A derived constructor runs after this one, so names it registers again, as the stones puzzle
    // does with "ResetMinigame", come second.
    RegisterStaticCallback("ExitGame", CmdExitGame);
    RegisterStaticCallback("GetItemFromInventory", CmdGetItemFromInventory);
    RegisterStaticCallback("ScrollInventoryLeft", CmdScrollInventoryLeft);
    RegisterStaticCallback("ScrollInventoryRight", CmdScrollInventoryRight);
    RegisterStaticCallback("StartMinigame", CmdStartMinigame);
    RegisterStaticCallback("EndMinigame", CmdEndMinigame);
    RegisterStaticCallback("ResetMinigame", CmdResetMinigame);
    RegisterStaticCallback("CompleteMinigame", CmdCompleteMinigame);
    RegisterStaticCallback("ShowHelp", CmdShowHelp);
    RegisterStaticCallback("ShowHint", CmdShowHint);
    RegisterStaticCallback("ShowMinigameGUI", [](int, cObject*) {
        if (cMinigameState* minigame = GetCurrentMinigame()) minigame->ShowMinigameGUI(true);
        return true;
    });
    RegisterStaticCallback("HideMinigameGUI", [](int, cObject*) {
        if (cMinigameState* minigame = GetCurrentMinigame()) minigame->ShowMinigameGUI(false);
        return true;
    });
}

cMinigameState* NewMinigameState() {
    // Plain new with no pointer kept here: whoever receives the state has to delete it.
    return new cMinigameState("minigame");
}

// --- Entering and leaving ---

void cMinigameState::OnEnter() {
    if (m_active) return;
    m_active = true;
    m_controller = GetAppGameController();
    // These defaults stand when the settings element is absent.
    std::string skipName = "minigame_skip";
    std::string additionalName;
    // m_entered is read here but not set, so cMinigameStateEx::OnEnter can still tell a first
    // entry after this method returns. Setting it here would keep derived levels from loading.
    if (!m_entered && m_controller) {
        const cXmlDocument* file = m_controller->GetGameFile();
        if (file && file->IsLoaded()) {
            ReadSettings(GetSettingsElement(), skipName, additionalName);
            m_skipTime = m_controller->GetMinigameSkipTime("root/" + m_name);
            m_hasMatchThreeLevel = cMatchThreeState::HasLevel(m_name);
        }
    }
    FindSkipButtons(skipName, additionalName);
    // A puzzle that was already in play, for example one loaded as started, gets its panel back
    // here without another start command, and its timer is not emptied.
    if (m_started && m_showGui) ShowMinigameGUI(true);
}

void cMinigameState::ReadSettings(const PG50::TiXmlElement* element, std::string& skipName,
                                  std::string& additionalName) {
    // Without an element the members keep the values they hold.
    if (!element) return;
    XmlGetString(element, "skip_button_name", skipName);
    XmlGetString(element, "additional_skip_name", additionalName);
    XmlGetBool(element, m_awardsEnabled, "awards_enabled");
    XmlGetBool(element, m_showGui, "show_mg_gui");
    XmlGetBool(element, m_showReset, "show_mg_reset");
    XmlGetBool(element, m_showPanel, "show_mg_panel");
    XmlGetBool(element, m_showSkip, "show_mg_skip");
    XmlGetBool(element, m_pickObjectsByBbox, "pick_objects_by_bbox");
    XmlGetBool(element, m_savingEnabled, "saving_enabled");
    XmlGetBool(element, m_ignoreMkiZoom, "ignore_mki_zoom");
}

void cMinigameState::FindSkipButtons(const std::string& skipName, const std::string& additionalName) {
    cGameController* controller = m_controller;
    if (!controller) return;
    // The search runs only while no button is held. The location is tried before the GUI, so a
    // location can bring its own skip button; the recharge frames are looked for only when the
    // button comes from the GUI.
    if (!m_skipButton) {
        cObject* root = controller->GetCurrentLocationRoot();
        cObject* found = root ? root->FindChild(skipName, true) : nullptr;
        if (!found) {
            cObject* gui = controller->GetGuiRoot();
            found = gui ? gui->FindChild(skipName, true) : nullptr;
            if (found) {
                if (cObject* parent = found->GetParent()) {
                    // The frame objects are the first two children of the button's parent. If the
                    // button itself is one of them, that slot stays null: with the button as child
                    // 1, only child 0 is lit as the timer fills.
                    cObject* a = parent->GetChildAt(0);
                    cObject* b = parent->GetChildAt(1);
                    m_skipFramesA = a != found ? a : nullptr;
                    m_skipFramesB = b != found ? b : nullptr;
                }
            } else {
                PG50::pfWriteDbg("Skip button is missing in %s minigame state", m_name.c_str());
            }
        }
        // An object of the right name that is no cooldown leaves m_skipButton null, so the next
        // entry searches again.
        if (auto* cooldown = dynamic_cast<GUI::cCooldown*>(found)) {
            m_skipButton = cooldown;
            ComputeSkipRecharges();
        }
    }
    if (!m_additionalSkip) {
        // The additional skip is looked for under the controller's top object, not in the GUI
        // tree.
        cObject* top = controller->GetTopObject();
        m_additionalSkip = dynamic_cast<GUI::cCooldown*>(top ? top->FindChild(additionalName, true) : nullptr);
    }
}

void cMinigameState::OnLeave() {
    if (!m_active) return;
    // The panel goes down before the base OnLeave, while m_active is still set, because
    // ShowMinigameGUI touches the goals panel only for an active state.
    ShowMinigameGUI(false);
    if (m_controller) Pulse(m_controller, m_controller->GetGuiRoot(), "$match3_btn_hide", EventKind::OnMessage);
    cGameState::OnLeave();
}

void cMinigameState::OnControllerGoing(const cGameController* controller) {
    // These widgets belong to the going controller's object trees, so the pointers must not
    // outlive it. Nulled, they make FindSkipButtons search again at the next entry.
    if (controller == m_controller) {
        m_skipButton = nullptr;
        m_additionalSkip = nullptr;
        m_skipFramesA = nullptr;
        m_skipFramesB = nullptr;
    }
    cGameState::OnControllerGoing(controller);
}

// --- Frame ---

void cMinigameState::Draw() {
    cPlayState::DrawPlayScreen(m_controller);
}

void cMinigameState::OnClick(int button, cObject* target) {
    if (PG50::TPlatform::IsTestMode() || !PG50::TPlatform::GetTestStartLocation().empty()) {
        WritePlayReportClick(button, target);
    }
}

void cMinigameState::Update(float dt) {
    cGameController* controller = m_controller;
    if (!controller) return;
    // While paused the scene and the controller still get their time, but the skip timer stands
    // still and the location is not updated.
    if (m_pauseCount > 0) {
        controller->UpdateScene(dt);
        controller->Update(dt);
        return;
    }
    if (m_started && !m_complete) {
        // Where the skip does not recharge, the timer is held at zero. Otherwise it is capped at
        // the skip time: at 59.9 of 60 seconds, a step of 0.2 gives 60, so the fraction cannot
        // pass 1. The inner max keeps a negative skip time from becoming the cap.
        m_skipTimer = m_skipRecharges ? m_skipTimer + dt : 0.0f;
        m_skipTimer = std::min(m_skipTimer, std::max(m_skipTime, 0.0f));
        bool fade = false;
        bool onlyCurrentFrame = false;
        if (m_skipFramesA && GetHintFrameSettings(controller, fade, onlyCurrentFrame)) {
            UpdateRechargeFrames(fade, onlyCurrentFrame);
        }
        const float fraction = SkipFraction();
        if (m_skipButton) m_skipButton->SetTarget(fraction);
        if (m_additionalSkip) m_additionalSkip->SetTarget(fraction);
    }
    controller->UpdateScene(dt);
    // Nothing reads the switch; it is kept for the levels that set it.
    controller->SetPickByBoundingBox(m_pickObjectsByBbox || !m_started);
    // The switch is up only around UpdateLocation, so code reached from there can tell it runs
    // inside the location's update.
    controller->SetInLocationUpdate(true);
    controller->UpdateLocation(dt);
    controller->SetInLocationUpdate(false);
    controller->SetPickByBoundingBox(false);
    controller->Update(dt);
}

float cMinigameState::SkipFraction() const {
    // No skip time: full while the skip recharges, empty when the mode stops it.
    if (!(m_skipTime > 0.0f)) return m_skipRecharges ? 1.0f : 0.0f;
    // The test above has ruled out a skip time of zero or less, so the division is sound. 30
    // seconds of 120 give 0.25.
    return m_skipTimer / m_skipTime;
}

void cMinigameState::UpdateRechargeFrames(bool fade, bool onlyCurrentFrame) {
    if (!m_skipFramesA) return;
    const int n = int(m_skipFramesA->GetGraphics().size());
    if (n == 0) return;
    // No frame has index n, so with current left at n the last frame is shown at once and none
    // fades in. A full timer ends the same way.
    int current = n;
    // With 10 frames, a skip time of 60 and the timer at 25, 10 * 25 / 60 is 4.17, so frame 4 is
    // current. With fade on it fades over 60 / 10 = 6 seconds, and frame 3 is shown at once.
    // Frames 0 to 2 are hidden with onlyCurrentFrame and otherwise left as they are.
    if (m_skipRecharges && m_skipTime > 0.0f) current = std::clamp(int(float(n) * m_skipTimer / m_skipTime), 0, n);
    const float fadeTime = fade && m_skipTime > 0.0f ? m_skipTime / float(n) : 0.0f;
    for (int i = 0; i < n; ++i) {
        if (i == current) {
            SetGraphicVisible(m_skipFramesA, size_t(i), true, fadeTime);
            SetGraphicVisible(m_skipFramesB, size_t(i), true, fadeTime);
        } else if (i == current - 1) {
            SetGraphicVisible(m_skipFramesA, size_t(i), true, 0.0f);
            SetGraphicVisible(m_skipFramesB, size_t(i), true, 0.0f);
        } else if (onlyCurrentFrame || current == 0) {
            SetGraphicVisible(m_skipFramesA, size_t(i), false, 0.0f);
            SetGraphicVisible(m_skipFramesB, size_t(i), false, 0.0f);
        }
    }
}

// --- Skip time ---

void cMinigameState::ComputeSkipRecharges() {
    cGameController* controller = Controller();
    if (!controller) return;
    const bool custom = controller->IsCustomMode();
    // In custom mode the skipOn setting alone decides, whatever the expert mode says. Outside it,
    // the skip recharges in all modes but expert.
    m_skipRecharges = (custom && controller->GetGameplaySettings().skipOn) || (!controller->IsExpertMode() && !custom);
}

void cMinigameState::RefreshSkipTime() {
    cGameController* controller = Controller();
    if (!controller) return;
    const float time = controller->GetMinigameSkipTime("root/" + m_name);
    // Going from 60 to 30 seconds with the timer at 40 brings the timer to 30, a full skip; going
    // from 30 to 60 with the timer at 20 leaves it at 20, a third.
    if (time != m_skipTime) {
        m_skipTime = time;
        m_skipTimer = std::clamp(m_skipTimer, 0.0f, std::max(time, 0.0f));
    }
    ComputeSkipRecharges();
}

// --- The panel ---

void cMinigameState::ShowMinigameGUI(bool show) {
    cGameController* controller = Controller();
    if (!controller) return;
    const std::string nameFlag = "$" + m_name;
    // The name flag stays up through the whole method, so handlers set off by these changes can
    // test which puzzle is asking.
    controller->SetFlag(nameFlag, true);
    if (cObject* gui = controller->GetGuiRoot()) {
        // Hint and skip are shown in turn: the hint is hidden only while the panel is up and the
        // skip belongs to it. With show_mg_skip off, the hint stays beside the panel.
        if (cObject* hint = gui->FindChild("hint", true)) hint->SetVisible(!show || !m_showSkip, 0.0f, false);
        if (cObject* skip = gui->FindChild("minigame_skip", true)) skip->SetVisible(show && m_showSkip, 0.0f, false);
        if (cObject* help = gui->FindChild("help", true)) {
            // A help button that is already up is hidden at once first, so the call below starts
            // from hidden in both directions.
            if (help->IsVisible()) help->SetVisible(false, 0.0f, false);
            help->SetVisible(show && m_showPanel, controller->GetDefaultFadeTime(), false);
        }
        if (m_additionalSkip) m_additionalSkip->SetVisible(show && m_showSkip, controller->GetDefaultFadeTime(), false);
        if (cObject* reset = gui->FindChild("minigame_reset", true)) {
            reset->SetVisible(show && m_showReset, 0.0f, false);
        }
        // The goals list takes the panel's place while the panel is down. Only
        // the minigame on screen decides: a game reset runs every minigame's
        // Reset, and an empty list's panel hidden there would stay hidden in
        // the play screens, which leave its look to its own scripts.
        const cGoalsList& goals = cGoalsList::GetInstance();
        cObject* goalsPanel = goals.GetPanel();
        if (goalsPanel && m_active) goalsPanel->SetVisible(!show && !goals.GetGoals().empty(), 0.0f, false);
        // The match-three button needs a puzzle in play. Callers therefore set m_started and
        // m_complete before they call this method; otherwise the wrong message goes out.
        if (!m_complete && m_started && show && m_hasMatchThreeLevel) {
            controller->SendMessageWithFlag(gui, "$match3_btn_show", false);
        } else {
            Pulse(controller, gui, "$match3_btn_hide", EventKind::OnMessage);
        }
    }
    controller->SetFlag(nameFlag, false);
}

// --- Windows ---

cGameController* cMinigameState::Controller() const {
    // The fallback matters for a state that has not been entered: a game reset calls Reset on it,
    // which reaches ShowMinigameGUI.
    return m_controller ? m_controller : GetAppGameController();
}

cObject* cMinigameState::GetPuzzleWindow() const {
    cGameController* controller = Controller();
    return controller ? controller->GetTopObject(m_ignoreMkiZoom) : nullptr;
}

cObject* cMinigameState::GetEventTarget() const {
    cGameController* controller = Controller();
    if (!controller) return nullptr;
    cObject* maker = controller->GetItemMakerObject();
    if (maker && maker->IsVisible()) return maker;
    return controller->GetCurrentLocationRoot();
}

const PG50::TiXmlElement* cMinigameState::GetSettingsElement() const {
    cGameController* controller = Controller();
    const cXmlDocument* file = controller ? controller->GetGameFile() : nullptr;
    if (!file || !file->IsLoaded()) return nullptr;
    PG50::TiXmlNode* node = XmlFindNode(file->GetDocument(), "root/" + m_name);
    // A node that is no element gives null from ToElement, so callers see it as no settings.
    return node ? node->ToElement() : nullptr;
}

void cMinigameState::PulseNameFlag(cObject* object, int32_t eventKind) {
    Pulse(Controller(), object, "$" + m_name, eventKind);
}

void cMinigameState::SetWindowHintPriority(int32_t priority) {
    cGameController* controller = Controller();
    if (!controller) return;
    cObject* root = controller->GetCurrentLocationRoot();
    cObject* top = controller->GetTopObject();
    // When the top object is the location's root, no separate window is open and no object shows
    // one, so there is no priority to change.
    if (!root || !top || top == root) return;
    if (cObject* shower = FindObjectShowingName(root, top->GetName())) shower->SetHintPriority(priority);
    controller->RefreshModifyMarks();
}

// --- Completion ---

void cMinigameState::CompleteMinigame(int eventKind, cObject* target) {
    if (m_complete) return;
    cGameController* controller = Controller();
    // Both flags change before the first event, so a handler that completes the puzzle again
    // returns at the top, and Update stops recharging the skip.
    m_complete = true;
    m_started = false;
    if (m_skipButton) {
        // Disabling fires "OnDisabled" itself.
        m_skipButton->SetEnabled(false, false);
        // Update no longer sets the target once the puzzle is complete, so it is emptied here.
        m_skipButton->SetTarget(0.0f);
    }
    // Only the target's name tells a skip from a win. A puzzle that solves itself passes null and
    // counts as not skipped.
    const bool skipped = NameHasSkip(target);
    // Raised just for the OnComplete pulse and lowered right after it, so handlers of that event
    // can tell a skip from a solution.
    if (controller && skipped) controller->SetFlag("$minigame_skipped", true);
    PulseNameFlag(GetEventTarget(), EventKind::OnComplete);
    if (controller) controller->SetFlag("$minigame_skipped", false);
    ShowMinigameGUI(false);
    if (m_awardsEnabled) {
        // Timer 45 of 60 earns the first family; at 60 of 60 the skip was ready and it does not.
        // With a skip time of zero the test fails too. The loop raises five counters, ending in _1
        // to _5.
        if (m_skipTimer < m_skipTime) {
            for (int i = 1; i <= 5; ++i) RaiseMinigameAward("award_mg_before_skip_" + std::to_string(i));
        }
        if (!skipped) {
            for (int i = 1; i <= 5; ++i) RaiseMinigameAward("award_mg_without_skipping_" + std::to_string(i));
        }
    }
    SetWindowHintPriority(kCompleteHintPriority);
    // This flag has no "$" and is not lowered here, unlike the pulsed "$<name>".
    if (controller) controller->SetFlag(m_name + "_complete", true);
    PG50::pfWriteDbg("Minigame %s complete", m_name.c_str());
}

// --- Commands ---

cMinigameState* cMinigameState::GetCurrentMinigame() {
    return dynamic_cast<cMinigameState*>(GetCurrentPlayableState());
}

bool cMinigameState::CmdStartMinigame(int, cObject*) {
    cMinigameState* minigame = GetCurrentMinigame();
    // A complete puzzle cannot be started again until Reset clears m_complete.
    if (!minigame || minigame->m_complete) return true;
    // The order counts: the timer is emptied before RefreshSkipTime reads the current difficulty's
    // time, and m_started is set before the panel goes up, since the match-three button depends on
    // it.
    minigame->m_skipTimer = 0.0f;
    minigame->m_started = true;
    minigame->RefreshSkipTime();
    if (minigame->m_showGui) minigame->ShowMinigameGUI(true);
    minigame->SetWindowHintPriority(kStartedHintPriority);
    return true;
}

bool cMinigameState::CmdEndMinigame(int, cObject*) {
    ReturnToPreviousState();
    // Read after the return, so the state come back to gets the entry. A minigame state that is
    // already active ignores it.
    if (cGameState* current = GetAppCurrentState()) current->OnEnter();
    return true;
}

bool cMinigameState::CmdResetMinigame(int, cObject*) {
    cMinigameState* minigame = GetCurrentMinigame();
    if (!minigame || !minigame->m_started || minigame->m_complete) return true;
    // Only the event goes out: the timer, m_started and the panel stay as they are, and putting
    // the board back is left to its handlers or to the derived puzzle.
    minigame->PulseNameFlag(minigame->GetEventTarget(), EventKind::OnReset);
    return true;
}

bool cMinigameState::CmdCompleteMinigame(int eventKind, cObject* target) {
    if (cMinigameState* minigame = GetCurrentMinigame()) minigame->CompleteMinigame(eventKind, target);
    return true;
}

bool cMinigameState::CmdShowHelp(int, cObject*) {
    cGameState* current = GetAppCurrentState();
    cGameController* controller = GetAppGameController();
    if (!current || !controller) return true;
    // The flag carries the name of the application's current state, not of the current minigame,
    // so help also works outside puzzles.
    Pulse(controller, controller->GetCurrentLocationRoot(), std::string("$") + current->GetName(),
          EventKind::OnHelpRequest);
    return true;
}

bool cMinigameState::CmdShowHint(int eventKind, cObject* target) {
    cMinigameState* minigame = GetCurrentMinigame();
    if (!minigame) return true;
    // The skip button stands in for the hint while the panel is up.
    if (!minigame->m_started || !minigame->m_showSkip || !minigame->m_showGui) {
        cPlayState::CmdShowHint(eventKind, target);
    }
    return true;
}

// --- Saving and resetting ---

void cMinigameState::Save(cSaveArchive& archive) {
    // The skip timer is not stored, so a puzzle continued in a new process recharges from zero.
    archive.PutBool("started", m_started);
    archive.PutBool("complete", m_complete);
}

void cMinigameState::Load(cSaveArchive& archive) {
    archive.GetBool("started", m_started);
    archive.GetBool("complete", m_complete);
}

void cMinigameState::Reset() {
    m_skipTimer = 0.0f;
    m_skipTime = 0.0f;
    m_started = false;
    m_complete = false;
    m_skipButton = nullptr;
    m_additionalSkip = nullptr;
    m_skipFramesA = nullptr;
    m_skipFramesB = nullptr;
    // The flags are cleared and the additional skip dropped before this call, so it sends the
    // match-three hide message and leaves that skip alone; the GUI's own widgets are found by name
    // and still hidden.
    ShowMinigameGUI(false);
    cGameState::Reset();
}

bool cMinigameState::CanSave() const {
    // No history, an empty one or a null last entry leaves the decision to the setting.
    if (const std::vector<cGameState*>* history = GetAppStateHistory(); history && !history->empty()) {
        const cGameState* last = history->back();
        if (last && last->GetId() == GAME_STATE_MG_COLLECTOR) return false;
    }
    return m_savingEnabled;
}

// --- cMinigameStateEx ---

void cMinigameStateEx::OnEnter() {
    // The base repeats this test but cannot tell its caller that it returned early. Without the
    // test here, entering an active state could load the level a second time.
    if (m_active) return;
    cMinigameState::OnEnter();
    // Loading follows the base entry because that sets m_controller, through which the level finds
    // its location.
    if (!m_entered) LoadLevel(GetSettingsElement());
}

void cMinigameStateEx::PreInit() {
    if (!m_entered) PreInitLevel(GetSettingsElement());
}

void cMinigameStateEx::Reset() {
    cMinigameState::Reset();
    // The base goes first, so ResetLevel already sees the started and complete flags cleared.
    ResetLevel();
}
