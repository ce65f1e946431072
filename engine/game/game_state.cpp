#include "game/game_state.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "game/state_services.h"

namespace {

// Every state alive, in the table or not (a minigame held by its host, a
// test's own screen). Never destroyed, so a controller may still go during
// the process's exit.
std::vector<cGameState*>& LiveStates() {
    static auto* states = new std::vector<cGameState*>;
    return *states;
}

}  // namespace

cGameState::cGameState() {
    // The common callbacks of every screen register here, before the derived
    // constructor adds or overrides its own.
    for (const stCommonCallback& entry : GetCommonCallbacks()) RegisterStaticCallback(entry.name, entry.function);
    LiveStates().push_back(this);
}

void cGameState::OnEnter() {
    m_active = true;
    m_controller = GetAppGameController();
}

void cGameState::OnLeave() {
    m_active = false;
}

void cGameState::Reset() {
    m_active = false;
    m_entered = false;
    m_pauseCount = 0;
}

bool cGameState::CallStaticCallback(const std::string& name, int eventKind, cObject* target, const char* argumentText) {
    auto it = m_staticCallbacks.find(name);
    if (it == m_staticCallbacks.end()) return false;
    // Take the entry before calling: a callback may replace this state's maps.
    StaticCallback function = it->second;
    if (argumentText) m_callbackArgument = argumentText;
    if (function) function(eventKind, target);
    m_callbackArgument.clear();
    return true;
}

bool cGameState::CallBoundCallback(const std::string& name, int eventKind, cObject* target, const char* argumentText) {
    auto it = m_boundCallbacks.find(name);
    if (it == m_boundCallbacks.end()) return false;
    cLocalCallback* callback = it->second;
    if (argumentText) m_callbackArgument = argumentText;
    if (callback) callback->Invoke(eventKind, target);
    m_callbackArgument.clear();
    return true;
}

cGameState::~cGameState() {
    std::vector<cGameState*>& live = LiveStates();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The owned bound callbacks go with m_ownedCallbacks; mirrored entries
    // belong to their source state.
    m_boundCallbacks.clear();
    m_staticCallbacks.clear();
}

void cGameState::ForgetController(const cGameController* controller) {
    if (!controller) return;
    // A copy: a state's hook must not be able to disturb the walk.
    const std::vector<cGameState*> live = LiveStates();
    for (cGameState* state : live) state->OnControllerGoing(controller);
}

void cGameState::OnControllerGoing(const cGameController* controller) {
    if (m_controller == controller) m_controller = nullptr;
}

void cGameState::PauseGame(cGameState* state, bool pause) {
    if (!state) return;
    // No lower bound, but the count must not overflow.
    int& count = state->m_pauseCount;
    if (pause) {
        if (count < INT_MAX) ++count;
    } else if (count > INT_MIN) {
        --count;
    }
    SetLocationVoiceOverPaused(state->m_controller, pause);
}

void cGameState::RegisterStaticCallback(const std::string& name, StaticCallback function) {
    m_staticCallbacks[name] = function;
}

void cGameState::RegisterBoundCallback(const std::string& name, std::unique_ptr<cLocalCallback> callback) {
    cLocalCallback*& entry = m_boundCallbacks[name];
    // Registration happens in constructors, before anyone could have copied
    // the map, so a replaced object of our own can go at once.
    for (auto it = m_ownedCallbacks.begin(); entry && it != m_ownedCallbacks.end(); ++it) {
        if (it->get() == entry) {
            m_ownedCallbacks.erase(it);
            break;
        }
    }
    entry = callback.get();
    if (callback) m_ownedCallbacks.push_back(std::move(callback));
}

void cGameState::MirrorCallbacks(const cGameState& source) {
    if (&source == this) return;
    m_staticCallbacks = source.m_staticCallbacks;
    m_boundCallbacks = source.m_boundCallbacks;
}

void cGameState::ClearCallbacks() {
    m_staticCallbacks.clear();
    m_boundCallbacks.clear();
}
