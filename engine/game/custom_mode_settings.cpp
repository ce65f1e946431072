/*
 * Moves the mode settings between named fields and plain arrays, and holds the two shared records.
 * Values are matched by position alone, so Set, GetSwitches and GetTimes must keep the order of
 * kSwitchKeys and kTimeKeys. A new setting needs its place in each of them.
 */
#include "game/custom_mode_settings.h"

void cCustomModeSettings::Reset(cCustomModeSettings& record) {
    record = GetDefaultRecord();
}

void cCustomModeSettings::Set(cCustomModeSettings& record, const std::array<bool, kSwitchCount>& switches,
                              const std::array<float, kTimeCount>& times) {
    record.tutorialOn = switches[0];
    record.mapObjectivesOn = switches[1];
    record.plusIndicatorOn = switches[2];
    record.contextCursorsOn = switches[3];
    record.penaltyOn = switches[4];
    record.hintOn = switches[5];
    record.glittersOn = switches[6];
    record.skipOn = switches[7];
    record.skipRechargeTime = times[0];
    record.hintRechargeTime = times[1];
    record.penaltyTime = times[2];
    record.glittersTime = times[3];
}

std::array<bool, cCustomModeSettings::kSwitchCount> cCustomModeSettings::GetSwitches() const {
    return {tutorialOn, mapObjectivesOn, plusIndicatorOn, contextCursorsOn, penaltyOn, hintOn, glittersOn, skipOn};
}

std::array<float, cCustomModeSettings::kTimeCount> cCustomModeSettings::GetTimes() const {
    return {skipRechargeTime, hintRechargeTime, penaltyTime, glittersTime};
}

cCustomModeSettings& cCustomModeSettings::GetDefaultRecord() {
    // Made on the first call and handed out by reference, so a change made through it shows up in
    // later Resets.
    static cCustomModeSettings record;
    return record;
}

cCustomModeSettings& cCustomModeSettings::GetEditRecord() {
    static cCustomModeSettings record;
    return record;
}
