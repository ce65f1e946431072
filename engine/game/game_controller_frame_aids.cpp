// cGameController: what the frame, the clicks and the overlays call of the
// player aids (abilities,
// goals, diaries, autoplay, video collector, awards). Each says
// once that it is not built yet and answers its failure value; their owners
// replace the bodies.
#include "aids/diary.h"
#include "aids/goals_list.h"
#include "aids/video_collector.h"
#include "core/not_built_yet.h"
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
    HOE_NOT_BUILT_YET("cAutoGame switch");
    return false;
}

void cGameController::StepAutoplay(float) {
    HOE_NOT_BUILT_YET("cAutoGame::Step");
}

bool cGameController::UnlockVideoInCollector(const std::string& name) {
    return cVideoCollector::GetInstance().Unlock(name);
}

void cGameController::IncreaseAward(const std::string& award, int32_t amount) {
    IncAwardValue(award, amount, true);
}
