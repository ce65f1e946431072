// cGameController: what the frame, the clicks and the overlays call of the
// player aids (abilities, goals, diaries, autoplay, video collector, awards).
#include "aids/diary.h"
#include "aids/goals_list.h"
#include "aids/video_collector.h"
#include "game/autoplay_driver.h"
#include "game/game_controller.h"
#include "pg50/debug.h"
#include "scene/object.h"

// --- Abilities ---

bool cGameController::IsAbility(cGraphics* item) {
    return m_abilities.ContainsObject(item);
}

// --- Goals, diaries, autoplay, video collector, awards ---

cObject* cGameController::GetGoalsPanel() {
    return cGoalsList::GetInstance().GetPanel();
}

bool cGameController::IsDiaryOrVideoPageVisible() {
    return IsAnyDiaryVisible() || cVideoCollector::GetInstance().IsShown();
}

bool cGameController::IsAutoplayOn() {
    const cAutoplayDriver* driver = GetAutoplayDriver();
    return driver && driver->IsAutoplayOn();
}

void cGameController::StepAutoplay(float argument) {
    if (cAutoplayDriver* driver = GetAutoplayDriver()) driver->StepAutoplay(argument);
}

bool cGameController::UnlockVideoInCollector(const std::string& name) {
    return cVideoCollector::GetInstance().Unlock(name);
}

void cGameController::IncreaseAward(const std::string& award, int32_t amount) {
    IncAwardValue(award, amount, true);
}
