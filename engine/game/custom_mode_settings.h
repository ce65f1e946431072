// cCustomModeSettings: the gameplay settings of the difficulty modes (which
// aids are on, and their times). Three records exist: the game controller's
// live one, a process-wide default record and a process-wide edit record that
// the custom-difficulty dialog changes.
#pragma once

#include <array>

class cCustomModeSettings {
public:
    static constexpr int kSwitchCount = 8;
    static constexpr int kTimeCount = 4;

    // Save keys of the switches and times, in field order.
    static constexpr std::array<const char*, kSwitchCount> kSwitchKeys = {
        "custom_mode_tutorial_on",        "custom_mode_map_objectives_on", "custom_mode_plus_indicator_on",
        "custom_mode_context_cursors_on", "custom_mode_hop_penalty_on",    "custom_mode_hint_on",
        "custom_mode_glitters_on",        "custom_mode_skip_on",
    };
    static constexpr std::array<const char*, kTimeCount> kTimeKeys = {
        "custom_mode_skip_recharge_time",
        "custom_mode_hint_recharge_time",
        "custom_mode_hop_penalty_time",
        "custom_mode_glitters_time",
    };

    bool tutorialOn = true;
    bool mapObjectivesOn = true;
    bool plusIndicatorOn = true;
    bool contextCursorsOn = true;
    bool penaltyOn = true;
    bool hintOn = true;
    bool glittersOn = true;
    bool skipOn = true;
    float skipRechargeTime = 60.0f;  // seconds
    float hintRechargeTime = 60.0f;
    float penaltyTime = 0.5f;
    float glittersTime = 5.0f;

    // Copies the default record into the record.
    static void Reset(cCustomModeSettings& record);
    // Fills the record field by field, switches and times in field order.
    static void Set(cCustomModeSettings& record, const std::array<bool, kSwitchCount>& switches,
                    const std::array<float, kTimeCount>& times);

    std::array<bool, kSwitchCount> GetSwitches() const;
    std::array<float, kTimeCount> GetTimes() const;

    // The process-wide default record (all switches on; 60, 60, 0.5 and 5
    // seconds until the game file is read).
    static cCustomModeSettings& GetDefaultRecord();
    // The process-wide record the custom-difficulty dialog edits.
    static cCustomModeSettings& GetEditRecord();
};
