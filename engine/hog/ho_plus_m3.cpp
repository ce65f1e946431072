#include "hog/ho_plus_m3.h"

#include <algorithm>
#include <cmath>

#include "core/save_archive.h"
#include "game/game_controller.h"
#include "game/state_services.h"
#include "pg50/debug.h"
#include "states/auto_game.h"

namespace {

// The driver refuses to act sooner than this after its last act.
constexpr float kPickInterval = 0.5f;

// No level asks for more targets than this; a saved cap or bank beyond it is
// a damaged record.
constexpr int kMaxSavedTargets = 10000;

// trunc(value) held within ±limit, computed before any integer conversion so
// a huge counter or a tiny rate cannot overflow.
int TruncWithin(double value, int limit) {
    limit = std::max(limit, 0);
    if (!std::isfinite(value)) return value > 0 ? limit : value < 0 ? -limit : 0;
    return int(std::clamp(std::trunc(value), -double(limit), double(limit)));
}

void SetInputHeld(bool held) {
    if (cGameController* controller = GetAppGameController()) controller->AllowInput(!held, true, 0.0f);
}

}  // namespace

void cHoPlusM3::Reset() {
    mTargetsDoneForHo = 0.0f;
    mTargetsApplied = 0.0f;
    mTargetsDone = 0.0f;
    mSpare = 0;
}

bool cHoPlusM3::Step(float dt) {
    mPickTimer += dt;
    mTargetsDoneForHo = std::min(mTargetsDoneForHo, float(std::max(mTargetMax, 0)));
    int n = TruncWithin(double(mTargetsDoneForHo), mTargetMax);
    if (n <= 0) return true;
    for (int j = 0; j < n; ++j) {
        SetInputHeld(true);
        const float before = mTargetsDone;
        if (!AutoPick(mPickTimer)) {
            // The driver could have acted and did not: nothing to pick (or
            // no driver). Holding on would lock the player out for good;
            // the bank stays for later.
            if (mPickTimer >= kPickInterval) SetInputHeld(false);
            // The timer does not move within a frame, so asking again
            // would only be refused again.
            return true;
        }
        mPickTimer = 0.0f;
        if (mTargetsDone != before) {
            --n;
            mTargetsDoneForHo -= 1.0f;
        }
    }
    if (n == 0) SetInputHeld(false);
    return true;
}

bool cHoPlusM3::AutoPick(float sinceLastAct) {
    return GetAutoGame().Step(sinceLastAct);
}

void cHoPlusM3::SetLevelRate(int targets, float persentage) {
    mTargetMax = targets;
    mFactor = persentage != 0.0f && std::isfinite(persentage) ? 1.0f / persentage : 0.0f;
}

int cHoPlusM3::LayersSweptAtBuild(int dirtLayers) {
    mTargetsApplied = mTargetsDone;
    if (mFactor == 0.0f) return std::min(1, std::max(dirtLayers, 0));
    return TruncWithin(double(mTargetsDone) / double(mFactor), dirtLayers);
}

int cHoPlusM3::LayersSweptSinceVisit(int dirtLayers) {
    const double d = std::trunc(double(mTargetsDone) - double(mTargetsApplied));
    mTargetsApplied = mTargetsDone;
    if (mFactor == 0.0f) return 0;
    return TruncWithin(d / double(mFactor), dirtLayers);
}

void cHoPlusM3::BankSweptLayers(int layers) {
    const float x = float(layers) * mFactor;
    mTargetsDoneForHo += x;
    mTargetsApplied += x;
}

void cHoPlusM3::Save(cSaveArchive& archive) {
    archive.PutFloat("mTargetsDone_InHoPlusM3", mTargetsDone);
    archive.PutFloat("mTargetsDoneForHo_InHoPlusM3", mTargetsDoneForHo);
    archive.PutFloat("mTargetsApplied_InHoPlusM3", mTargetsApplied);
    archive.PutInt("mTargetMax_InHoPlusM3", mTargetMax);
}

void cHoPlusM3::Load(cSaveArchive& archive) {
    archive.GetFloat("mTargetsDone_InHoPlusM3", mTargetsDone);
    // Older records kept the applied part under the banked picks' key.
    float banked = 0.0f;
    if (archive.GetFloat("mTargetsDoneForHo_InHoPlusM3", banked)) {
        mTargetsApplied = banked;
        // Each whole pick is a step of the driver in a scene: only what a
        // level could bank is kept.
        mTargetsDoneForHo = std::clamp(banked, 0.0f, float(kMaxSavedTargets));
        if (mTargetsDoneForHo != banked) {
            PG50::pfWriteDbg("cHoPlusM3::Load: %g banked picks cut to %g", double(banked), double(mTargetsDoneForHo));
        }
    }
    archive.GetFloat("mTargetsApplied_InHoPlusM3", mTargetsApplied);
    if (archive.GetInt("mTargetMax_InHoPlusM3", mTargetMax) && mTargetMax > kMaxSavedTargets) {
        PG50::pfWriteDbg("cHoPlusM3::Load: the saved cap of %d picks cut to %d", mTargetMax, kMaxSavedTargets);
        mTargetMax = kMaxSavedTargets;
    }
    mTargetMax = std::max(mTargetMax, 0);
}

cHoPlusM3& GetHoPlusM3() {
    static cHoPlusM3 record;
    return record;
}
