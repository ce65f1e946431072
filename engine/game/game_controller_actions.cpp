// cGameController: the action executor. The run loop, the resolution of each
// record's target, the deferred queue and its replay, the named-callback call,
// and the kinds that steer the game as a whole: screens, scripts, flags,
// variables, messages, events, saving, input and the pointer's item.
#include <algorithm>
#include <array>

#include "core/app_services.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "game/minigame_host.h"
#include "game/state_services.h"
#include "pg50/platform.h"
#include "scene/object.h"
#include "script/action_params.h"
#include "script/event.h"

namespace {

// Which source file's dispatch handles a kind.
enum class eKindGroup : uint8_t { Game, Object, Service, Diary };

// Built at compile time: the first loop gives every slot to Game, then the three lists move kinds
// to the other handlers. A kind left out of the lists therefore reaches RunGameAction, where an
// unhandled one does nothing. If a number stood in two lists, the later list would win. An entry
// at or above kActionKindCount breaks the constant evaluation and so the build.
constexpr std::array<eKindGroup, kActionKindCount> kKindGroups = [] {
    std::array<eKindGroup, kActionKindCount> groups{};
    for (auto& group : groups) group = eKindGroup::Game;
    for (int32_t kind : {0, 1, 4, 5, 6, 11, 13, 14, 15, 16, 17, 19, 20, 36, 37, 46, 47, 48, 49, 50, 51, 70, 74, 75,
                         82, 83, 86, 88, 89, 91, 92, 96}) {
        groups[size_t(kind)] = eKindGroup::Object;
    }
    for (int32_t kind : {8, 9, 10, 18, 21, 22, 23, 24, 25, 32, 33, 34, 35, 38, 53, 54, 56, 57, 58, 59, 60, 61, 62, 63,
                         64, 68, 69, 72, 73, 77, 78, 79, 80, 81, 84, 87, 94, 97}) {
        groups[size_t(kind)] = eKindGroup::Service;
    }
    for (int32_t kind : {28, 29, 30, 31, 52, 76, 85, 95, 98, 99}) groups[size_t(kind)] = eKindGroup::Diary;
    return groups;
}();

// RunAction queues these kinds when their record's flag is set and carries them out when the queue
// is replayed.
bool IsDeferredKind(int32_t kind) {
    return kind == ActionKind::MoveObjectOnTop || kind == ActionKind::MoveModalOnTop ||
           kind == ActionKind::MoveObjectOnBottom || kind == ActionKind::MoveModalOnBottom;
}

// Kinds that run without a target when their path resolves to nothing.
bool AllowsNoTarget(int32_t kind) {
    // Handlers get a null target for these two, so a kind added here needs a case that copes with
    // null. RunObjectAction returns at once without a target.
    return kind == ActionKind::SetObjectOnCursor || kind == ActionKind::SyncCursorObjectWithTarget;
}

// CallFunction asks this to tell a callback that may still appear with the next screen from one
// that is simply unknown.
bool IsSwitchPending() {
    return GetAppPendingState() != GAME_STATE_NONE;
}

}  // namespace

// --- The run loop ---

bool cGameController::ExecuteActions(const std::vector<cActionRecord*>& actions, cObject* sender, int32_t event) {
    // Handlers may change the list they run from; the count is taken once and
    // every position is checked against the list as it is now.
    const size_t count = actions.size();
    // With 3 records, a handler that appends 2 more still gets only 3 run in this pass; one that
    // cuts the list to 1 while the first record runs ends the loop at i = 1. Positions are not
    // adjusted, so removing an earlier record makes the loop pass over the one that slides into
    // its place.
    for (size_t i = 0; i < count && i < actions.size(); ++i) {
        cActionRecord* record = actions[i];
        if (!record) continue;
        // The sender is also passed as the owner, which ties a queued entry to the object whose
        // record it points to. The null last argument tells RunAction to resolve the target from
        // the record.
        switch (RunAction(*record, sender, event, sender, nullptr)) {
            case eActionFlow::Next: break;
            case eActionFlow::StopFalse: return false;
            case eActionFlow::StopTrue: return true;
        }
    }
    // Reaching the end counts as success, also for an empty list. False comes only from StopFalse:
    // a Break record, a kind out of range, or a CallFunction that failed for good.
    return true;
}

// Runs one record in four steps: check the kind, find the target, put the action off if it is
// deferred, and hand it to its group's handler. The queuedTarget is set only by the replay and
// replaces the path lookup.
cGameController::eActionFlow cGameController::RunAction(cActionRecord& record, cObject* sender, int32_t event,
                                                        cObject* owner, cObject* queuedTarget) {
    const int32_t kind = record.kind;
    // This must come before the lookups below, since kind indexes both kActionKinds and
    // kKindGroups.
    if (kind == ActionKind::Break || kind < 0 || kind >= kActionKindCount) return eActionFlow::StopFalse;

    cObject* target = queuedTarget;
    if (!target && kActionKinds[size_t(kind)].targeted) {
        // Paths are resolved relative to the sender, so without a sender a targeted kind has no
        // target. Such a record is skipped and the list goes on; it does not count as a failure.
        target = sender ? sender->ResolveObject(record.object) : nullptr;
        if (!target && !AllowsNoTarget(kind)) return eActionFlow::Next;
    }
    const stActionRun run{record, sender, target, event, owner};

    if (IsDeferredKind(kind)) {
        // The flag in the record tells the two passes apart. Set, it is cleared and the action is
        // queued; when the replay brings the same record back, the flag is clear and the action
        // goes through to its handler.
        if (record.deffered) {
            record.deffered = false;
            QueueAction(target, event, &record, owner);
            return eActionFlow::Next;
        }
        // Set again before the action runs, so that the next firing of this record is queued once
        // more.
        record.deffered = true;
    }

    switch (kKindGroups[size_t(kind)]) {
        // Only this group can stop the list; after the other three the next record follows,
        // whatever they did.
        case eKindGroup::Game: return RunGameAction(run);
        case eKindGroup::Object: RunObjectAction(run); break;
        case eKindGroup::Service: RunServiceAction(run); break;
        case eKindGroup::Diary: RunTooltipAndDiaryAction(run); break;
    }
    return eActionFlow::Next;
}

// --- The deferred queue ---

void cGameController::QueueAction(cObject* target, int32_t event, cActionRecord* action, cObject* owner) {
    // A null action marks an emptied slot during the replay, so it must not enter the queue as a
    // real entry. The target is kept in the entry's sender field, and an entry queued without one
    // is passed over at the replay.
    if (!action) return;
    m_queuedActions.push_back({action, target, event, owner});
}

// The m_replaying test keeps a nested call, made from a handler that the replay itself fired, from
// swapping the list that the outer loop is walking.
void cGameController::RunQueuedActions() {
    if (m_queuedActions.empty() || m_replaying) return;
    // Entries queued while these run (a callback still waiting for its screen,
    // a deferred action of a handler fired now) wait for the next replay.
    m_replayingActions.swap(m_queuedActions);
    m_replaying = true;
    // The list does not grow here, because QueueAction appends to m_queuedActions, but
    // ForgetQueuedActions may blank its slots between or during the steps.
    for (size_t i = 0; i < m_replayingActions.size(); ++i) {
        // A copy, so the values handed to RunAction stay as they were even if the slot is blanked
        // while the action runs.
        const stQueuedAction entry = m_replayingActions[i];
        // Emptied when its target or its record's owner was destroyed.
        if (!entry.action || !entry.sender) continue;
        // The target was resolved when the entry was queued, from the sender
        // the path was written for; it is not resolved again from itself.
        RunAction(*entry.action, entry.sender, entry.event, entry.owner, entry.sender);
    }
    // Must be empty before the next replay, or the swap would put finished entries back into
    // m_queuedActions.
    m_replayingActions.clear();
    m_replaying = false;
}

// Needed when an object goes away, since entries hold plain pointers to it and to a record that
// belongs to their owner.
void cGameController::ForgetQueuedActions(cObject* object) {
    auto involves = [object](const stQueuedAction& queued) {
        return queued.sender == object || queued.owner == object;
    };
    // This list is not being walked, so its entries can be erased outright.
    std::erase_if(m_queuedActions, involves);
    // Entries of a running replay are blanked in place. Erasing one would shift the rest under the
    // loop's index, and an entry would be passed over.
    for (stQueuedAction& queued : m_replayingActions) {
        if (involves(queued)) queued = stQueuedAction();
    }
}

// --- The kinds that steer the game as a whole ---

cGameController::eActionFlow cGameController::CallFunction(const stActionRun& run) {
    const cActionRecord& record = run.record;
    const std::string& function = ActionText(record, ActionKind::CallFunction, "function");
    if (function.empty()) return eActionFlow::Next;
    const std::string& stateName = ActionText(record, ActionKind::CallFunction, "state");
    // Without a state name the callback is looked for on the current screen; with one, on that
    // state even if it is not showing.
    cGameState* screen = stateName.empty() ? GetAppCurrentState() : FindGameStateByName(stateName.c_str());
    if (!screen) return eActionFlow::StopFalse;
    const char* arguments = ActionText(record, ActionKind::CallFunction, "arguments").c_str();
    // Static callbacks come before bound ones, so a static one hides a bound one of the same name.
    if (screen->CallStaticCallback(function, run.event, run.target, arguments)) return eActionFlow::Next;
    if (screen->CallBoundCallback(function, run.event, run.target, arguments)) return eActionFlow::Next;
    // Neither table took the call. With no switch pending a retry would change nothing, so the
    // list ends with false.
    if (!IsSwitchPending()) return eActionFlow::StopFalse;
    // The screen about to come may know it: tried again at the next replay.
    QueueAction(run.target, run.event, &run.record, run.owner);
    // Ends the list here, so the records after the call do not run ahead of it, yet ExecuteActions
    // reports true. The replay ignores this result, and a call that still finds nothing while a
    // switch is pending is queued again.
    return eActionFlow::StopTrue;
}

// Only CallFunction can return something other than Next. The other kinds let the list go on even
// when a missing name or state made them do nothing.
cGameController::eActionFlow cGameController::RunGameAction(const stActionRun& run) {
    cActionRecord& record = run.record;
    switch (record.kind) {
        case ActionKind::CallFunction:
            return CallFunction(run);

        case ActionKind::RunScript: {
            const std::string& script = ActionText(record, ActionKind::RunScript, "script");
            if (!script.empty()) RunScript(script);
            break;
        }
        case ActionKind::SetGameState: {
            const std::string& name = ActionText(record, ActionKind::SetGameState, "state");
            if (name.empty()) break;
            cGameState* state = FindGameStateByName(name.c_str());
            if (!state || !IsGameStateId(state->GetId())) break;
            // PreInit runs at once, before the switch is requested, while the current state is
            // still in place.
            state->PreInit();
            SetAppPendingState(state->GetId());
            break;
        }
        case ActionKind::PopGameState:
            ReturnToPreviousState();
            break;
        case ActionKind::ResetGameState: {
            // The state's name comes from the object field here, not from a "state" parameter as
            // in SetGameState.
            cGameState* state = FindGameStateByName(record.object.c_str());
            // The custom minigame state is only a host, so the reset goes to the minigame selected
            // in it. With none selected, nothing is reset.
            if (state && state->GetId() == GAME_STATE_CUSTOM_MG) {
                cMinigameHost* host = dynamic_cast<cMinigameHost*>(state);
                state = host ? host->GetSelectedMinigame() : nullptr;
            }
            if (state) state->Reset();
            break;
        }
        case ActionKind::CreateMinigame:
            if (!GetStateById(GAME_STATE_CUSTOM_MG)) break;
            // The minigame is selected before the switch is requested, so the choice is already
            // made when the host state comes up.
            SelectCustomMinigame(record.object, ActionText(record, ActionKind::CreateMinigame, "template"));
            SetAppPendingState(GAME_STATE_CUSTOM_MG);
            break;
        case ActionKind::PauseGame:
            cGameState::PauseGame(GetAppCurrentState(), ActionFlag(record, ActionKind::PauseGame, "pause"));
            break;
        case ActionKind::SaveGame:
            SaveGame();
            break;
        case ActionKind::SaveFlags:
            SaveFlags();
            break;
        case ActionKind::ReloadLocation: {
            const std::string& location = ActionText(record, ActionKind::ReloadLocation, "location");
            if (!location.empty()) ReloadLocation(location);
            break;
        }
        case ActionKind::OpenURL: {
            const std::string& url = ActionText(record, ActionKind::OpenURL, "url");
            const stInterfaceFlags* flags = GetAppInterfaceFlags();
            // A missing flags record counts as links switched off.
            if (url.empty() || !flags || !flags->externalLinksEnabled) break;
            PG50::TPlatform::OpenBrowser(PG50::str(url));
            break;
        }
        case ActionKind::CompleteSurvey:
            OpenPublisherUrl();
            break;
        case ActionKind::IncM3LinkValue:
            IncM3LinkValue();
            break;

        case ActionKind::SetFlag: {
            const std::string& flag = ActionText(record, ActionKind::SetFlag, "flag");
            if (!flag.empty()) SetFlag(flag, ActionFlag(record, ActionKind::SetFlag, "value"));
            break;
        }
        case ActionKind::SetVar: {
            // The variable name lives in the object field; the operand is a
            // variable when its name is given, else the constant.
            if (record.object.empty()) break;
            // With texts[0] empty and ints[1] = 5 the operand is 5; with a name in texts[0] it is
            // that variable's present value and ints[1] is ignored. ints[0] goes to SetVar
            // unchanged as its third argument.
            const std::string& operandName = record.texts[0];
            const int32_t operand = operandName.empty() ? record.ints[1] : GetVar(operandName);
            SetVar(record.object, operand, record.ints[0]);
            break;
        }
        case ActionKind::SendMessage:
            SendMessageWithFlag(run.target, ActionText(record, ActionKind::SendMessage, "message"),
                                ActionFlag(record, ActionKind::SendMessage, "recurent"));
            break;
        case ActionKind::SendEvent: {
            // An unknown name gives EventKind::None, and nothing is fired.
            const int32_t event = FindEventByName(ActionText(record, ActionKind::SendEvent, "event"));
            if (event != EventKind::None && run.target) {
                run.target->FireEvent(event, ActionFlag(record, ActionKind::SendEvent, "recurent"));
            }
            break;
        }

        case ActionKind::AllowInput:
            AllowInput(ActionFlag(record, ActionKind::AllowInput, "allow"), true,
                       ActionFloat(record, ActionKind::AllowInput, "disable_time"));
            SetUnlockOnModalClose(ActionFlag(record, ActionKind::AllowInput, "auto_resume"));
            // The hint is cancelled whether input is being allowed or blocked.
            CancelHint();
            break;
        case ActionKind::KeepItemOnCursor:
            // This kind can only set the flag; no case here clears it.
            m_keepItemOnCursor = true;
            break;
        case ActionKind::ShowItemOnCursor:
            m_showItemOnCursor = ActionFlag(record, ActionKind::ShowItemOnCursor, "show");
            break;
        case ActionKind::UnloadObject:
            break;
        default:
            break;
    }
    return eActionFlow::Next;
}
