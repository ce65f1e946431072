/*
 * Logs the calls an application makes on its screens, managers and controller as lines of text.
 * The logging doubles append to a CallLog held by reference, so one list shared among them keeps
 * the calls in order and must stay alive as long as they do. cScopedApplication supplies the
 * application under test: it swaps g_Application, and its AddState fills the g_GameStates slots
 * that the application then drives.
 */
#include "engine/app/app_doubles.h"

#include <cstdio>

namespace hoe_test {

namespace {

// All values travel as double, so integers and flags convert on the way in and are printed with
// %.0f. Text beyond 95 characters is cut off by snprintf.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

cLoggingState::cLoggingState(int id, std::string name, CallLog& log, stAnswers answers)
    : m_id(id), m_name(std::move(name)), m_log(log), m_answers(answers) {}

void cLoggingState::OnEnter() {
    m_log.push_back("enter " + m_name + (IsEntered() ? " (already entered)" : ""));
    cGameState::OnEnter();
}

void cLoggingState::OnLeave() {
    m_log.push_back("leave " + m_name);
    cGameState::OnLeave();
}

void cLoggingState::Update(float dt) {
    updates.push_back(dt);
    m_log.push_back("update " + m_name);
}

void cLoggingState::Draw() {
    m_log.push_back("draw " + m_name);
}

void cLoggingState::CloseOverlay() {
    m_log.push_back("close " + m_name);
    g_Application->SetPendingState(m_answers.closeTo);
}

void cLoggingCursorManager::Update(float dt) {
    m_log.push_back("cursor update");
}

void cLoggingCursorManager::SetCursorAlpha(float alpha) {
    m_log.push_back(Format("cursor alpha %.2f", alpha));
}

void cLoggingCursorManager::SetCursorVisible(bool visible) {
    m_log.push_back(visible ? "cursor shown" : "cursor hidden");
}

void cLoggingCursorManager::HandleEvent(const PG50::TEvent& event) {
    m_log.push_back(Format("input event %.0f", event.type));
}

void cLoggingSoundManager::SetGroupVolume(float volume, const std::string& group) {
    m_log.push_back(group + Format(" %.2f", volume));
}

void cLoggingSoundManager::SetActive(bool deactivate, bool immediate, bool force) {
    m_log.push_back(Format("sound active %.0f %.0f %.0f", deactivate, immediate, force));
    deactivated = deactivate;
}

void cLoggingSoundManager::Update(float dt) {
    m_log.push_back("sound update");
}

bool cLoggingController::AdvanceLocationFade(float dt) {
    // A step of 0 only asks whether a move is waiting; any other step asks whether it is due, so
    // each question has its own answer and log line.
    m_log.push_back(dt == 0.0f ? "move pending?" : "move due?");
    return dt == 0.0f ? movePending : moveDue;
}

bool cLoggingController::SaveGame() {
    m_log.push_back("save game");
    return true;
}

cScopedApplication::cScopedApplication() : m_app(std::make_unique<cApplication>()), m_previous(g_Application) {
    DestroyAllGameStates();
    g_Application = m_app.get();
}

cScopedApplication::~cScopedApplication() {
    DestroyAllGameStates();
    g_Application = m_previous;
}

cLoggingState& cScopedApplication::AddState(int id, const std::string& name, CallLog& log, stStateAnswers answers) {
    auto* state = new cLoggingState(id, name, log, answers);
    // The slot owns its screen: adding a second one at the same id frees the first, and a
    // reference to that one is then dead.
    delete g_GameStates[id];
    g_GameStates[id] = state;
    return *state;
}

}  // namespace hoe_test
