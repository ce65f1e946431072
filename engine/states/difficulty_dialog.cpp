// The custom difficulty dialog: it edits the process-wide edit record
// (cCustomModeSettings::GetEditRecord) and copies it to and from the game
// controller's live record, which Save also keeps in the profile. Scripts set
// the "custom_mode" flag and call "ChangeDifficulty" themselves.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/custom_mode_settings.h"
#include "game/game_controller.h"
#include "game/state_services.h"
#include "objects/static_text.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/common_callbacks.h"

namespace CommonCallbacks {
namespace {

// The callbacks and both copy functions reach the edit record through here, so an edit made by one
// slider is what the next refresh or save reads.
cCustomModeSettings& Edited() {
    return cCustomModeSettings::GetEditRecord();
}

// False means there is no controller, no target or no readable slider value. The slider callbacks
// then leave the record and the label as they were and still return true.
bool SliderValue(cObject* target, int32_t& value) {
    cGameController* controller = GetAppGameController();
    return controller && target && controller->GetSliderValue(target, value);
}

// Times are stored as floats; reading one back as a slider position rounds,
// so that 3.05 s of glint ((3.05 - 1) x 20 = 40.99...) reopens at 41, not 40.
int32_t Position(float value) {
    // The clamp keeps the rounded result inside int32_t, whose upper limit is 2147483647.
    const float clamped = std::clamp(value, -1.0e9f, 1.0e9f);
    return int32_t(std::lround(clamped));
}

std::string LookUp(const std::string& id) {
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    // Without a table, or when the table has no entry, the id itself comes back, so a label shows
    // its id instead of going blank.
    if (!table) return id;
    const std::string text = table->GetString(id);
    return text == PG50::TStringTable::kMissing ? id : text;
}

// The label's text with every "VALUE" replaced by the seconds' integer part.
std::string LabelWithValue(const char* labelId, float seconds) {
    std::string text = LookUp(labelId);
    // Truncating before Position stops it from rounding up: 3.95 s shows as 3, not 4.
    const std::string value = std::to_string(Position(std::trunc(seconds)));
    // The search goes on behind the inserted digits, so each placeholder is replaced once and the
    // loop moves forward.
    for (size_t at = text.find("VALUE"); at != std::string::npos; at = text.find("VALUE", at + value.size()))
        text.replace(at, 5, value);
    return text;
}

// Returns a string table id, not the shown text; SetFirstText looks it up. Position 32 is small,
// 33 and 65 are medium and 66 is large. A value outside 0..65 on either side also counts as large.
std::string PenaltyLabel(int32_t value) {
    const char* size = value >= 0 && value <= 32 ? "small" : value >= 33 && value <= 65 ? "medium" : "large";
    return std::string("penalty_label_") + size;
}

// The text through the string table (a text that is no id shows as it is):
// a text widget's own text, which needs no graphic, else the text of the
// object's first graphic.
void SetFirstText(cObject* object, const std::string& text) {
    if (!object) return;
    if (object->GetClassCode() == kClassStaticText) {
        GUI::cStaticText::SetText(PG50::str(text), object, true);
    } else if (!object->GetGraphics().empty() && object->GetGraphics().front()) {
        object->GetGraphics().front()->SetText(PG50::str(text), true, true);
    }
}

// The slider callbacks' texts sit in the current location's tree.
void SetLocationText(const char* name, const std::string& text) {
    // A missing controller, root or named object ends quietly, since SetFirstText ignores null.
    // The record has already been changed by then, so only the label is skipped.
    cGameController* controller = GetAppGameController();
    cObject* root = controller ? controller->GetCurrentLocationRoot() : nullptr;
    if (root) SetFirstText(root->ResolveObject(name), text);
}

// Positions 0..99 mean 1..100 seconds; 100 stays 100.
int32_t RechargeSeconds(int32_t value) {
    // Positions 99 and 100 both give 100 s, and position 0 gives 1 s, so a recharge time set by
    // slider is at least one second.
    return value < 100 ? value + 1 : value;
}

// The position that reads back as the seconds: one below them, so a slider
// let go where it was opened keeps the record's time.
int32_t RechargePosition(float seconds) {
    // For example 30 s gives position 29, which RechargeSeconds turns back into 30. A time of 0 s
    // gives -1, which the slider helper in UpdateDifficultySettings raises to 0.
    return Position(seconds) - 1;
}

// The field and the value are template arguments, so each table row gets its own plain function
// with the common callback signature and no state of its own.
template <bool cCustomModeSettings::*Field, bool On>
bool SetRecordSwitch(int, cObject*) {
    Edited().*Field = On;
    return true;
}

// Same scheme for the switches that live outside the edit record. SaveDifficultySettings and
// RevertDifficultySettings copy only the record, so they do not touch these.
template <bool stDifficultyDialogSwitches::*Field, bool On>
bool SetDialogSwitch(int, cObject*) {
    GetDifficultyDialogSwitches().*Field = On;
    return true;
}

using R = cCustomModeSettings;
using D = stDifficultyDialogSwitches;

// The strings are the names the callbacks are offered under, so renaming one also means changing
// whatever calls it by that name. Each switch has an On and an Off row that must point at the same
// field.
const stCommonCallback kSwitchCallbacks[] = {
    {"ShowTutorialOn", SetRecordSwitch<&R::tutorialOn, true>},
    {"ShowTutorialOff", SetRecordSwitch<&R::tutorialOn, false>},
    {"ShowMapObjectivesOn", SetRecordSwitch<&R::mapObjectivesOn, true>},
    {"ShowMapObjectivesOff", SetRecordSwitch<&R::mapObjectivesOn, false>},
    {"ShowInterestAreasOn", SetDialogSwitch<&D::interestAreas, true>},
    {"ShowInterestAreasOff", SetDialogSwitch<&D::interestAreas, false>},
    {"ShowPlusIndicatorOn", SetRecordSwitch<&R::plusIndicatorOn, true>},
    {"ShowPlusIndicatorOff", SetRecordSwitch<&R::plusIndicatorOn, false>},
    {"ShowSparklesHopOn", SetDialogSwitch<&D::sparklesHop, true>},
    {"ShowSparklesHopOff", SetDialogSwitch<&D::sparklesHop, false>},
    {"ShowContextualCursorsOn", SetRecordSwitch<&R::contextCursorsOn, true>},
    {"ShowContextualCursorsOff", SetRecordSwitch<&R::contextCursorsOn, false>},
    {"ShowHelpMessagesOn", SetDialogSwitch<&D::helpMessages, true>},
    {"ShowHelpMessagesOff", SetDialogSwitch<&D::helpMessages, false>},
    {"HopPenaltyOn", SetRecordSwitch<&R::penaltyOn, true>},
    {"HopPenaltyOff", SetRecordSwitch<&R::penaltyOn, false>},
    {"HintOn", SetRecordSwitch<&R::hintOn, true>},
    {"HintOff", SetRecordSwitch<&R::hintOn, false>},
    {"GlittersOn", SetRecordSwitch<&R::glittersOn, true>},
    {"GlittersOff", SetRecordSwitch<&R::glittersOn, false>},
    {"SkipOn", SetRecordSwitch<&R::skipOn, true>},
    {"SkipOff", SetRecordSwitch<&R::skipOn, false>},
};

}  // namespace

// The span looks at a constant array with static storage, so it stays valid for the whole run and
// the caller owns nothing.
std::span<const stCommonCallback> GetDifficultySwitchCallbacks() {
    return kSwitchCallbacks;
}

// Created on the first call and shared from then on. The reference lets SetDialogSwitch write to
// the same object that UpdateDifficultySettings reads.
stDifficultyDialogSwitches& GetDifficultyDialogSwitches() {
    static stDifficultyDialogSwitches switches;
    return switches;
}

bool SkipTimeRechargeChange(int, cObject* target) {
    int32_t value = 0;
    if (!SliderValue(target, value)) return true;
    // The conversion comes before both uses, so the record and the label agree: position 29 stores
    // 30 s and the label says 30.
    value = RechargeSeconds(value);
    Edited().skipRechargeTime = float(value);
    SetLocationText("text_skip_recharge", LabelWithValue("skip_recharge_label", float(value)));
    return true;
}

bool HintTimeRechargeChange(int, cObject* target) {
    int32_t value = 0;
    if (!SliderValue(target, value)) return true;
    value = RechargeSeconds(value);
    Edited().hintRechargeTime = float(value);
    SetLocationText("text_hint_recharge", LabelWithValue("hint_recharge_label", float(value)));
    return true;
}

bool GlintTimeChange(int, cObject* target) {
    int32_t value = 0;
    if (!SliderValue(target, value)) return true;
    // Positions 0..100 cover 1 to 6 seconds in steps of 0.05. Position 41 stores 3.05 s and the
    // label shows 3. UpdateDifficultySettings holds the inverse formula, so the two must change
    // together.
    Edited().glittersTime = float(value) / 20.0f + 1.0f;
    SetLocationText("text_glint", LabelWithValue("glitter_label", Edited().glittersTime));
    return true;
}

bool HopsPenaltyTimeChange(int, cObject* target) {
    int32_t value = 0;
    if (!SliderValue(target, value)) return true;
    // Stored as a fraction of the slider, position 50 as 0.5, while the label is chosen from the
    // whole position, here the medium one.
    Edited().penaltyTime = float(value) / 100.0f;
    SetLocationText("text_hop_penalty", PenaltyLabel(value));
    return true;
}

// Shows the edit record, not the live one, so edits not yet saved stay visible. To show the live
// values, RevertDifficultySettings has to run first.
bool UpdateDifficultySettings(int, cObject* target) {
    cGameController* controller = GetAppGameController();
    if (!target || !controller) return true;
    const cCustomModeSettings& record = Edited();
    // Checks and sliders are searched for below this object, but the texts below the target
    // itself, so the texts are refreshed even when it is not found.
    cObject* ui = target->FindChild("inteface_elements", true);
    if (ui) {
        const std::pair<const char*, bool> checks[] = {
            {"$objectives_check", record.mapObjectivesOn}, {"$tutor_check", record.tutorialOn},
            {"$areas_check", GetDifficultyDialogSwitches().interestAreas},
            {"$plus_check", record.plusIndicatorOn},       {"$cursors_check", record.contextCursorsOn},
            {"$penalty_check", record.penaltyOn},          {"$enable_hint_check", record.hintOn},
            {"$glints_check", record.glittersOn},          {"$enable_skip_check", record.skipOn},
        };
        // The message is the check's name plus its state, for example "$tutor_check_true".
        for (const auto& [name, on] : checks)
            controller->SendMessageWithFlag(ui, std::string(name) + (on ? "_true" : "_false"), false);
    }

    // The clamp covers times the slider cannot express: a glint time of 8 s gives position 140, so
    // the handle stands at 100 while the label still says 8.
    auto slider = [&](const char* name, int32_t position) {
        if (cObject* object = ui ? ui->FindChild(name, true) : nullptr)
            controller->SetSliderValue(object, std::clamp(position, 0, 100), true);
    };
    auto text = [&](const char* name, const std::string& value) { SetFirstText(target->FindChild(name, true), value); };

    slider("hint_time", RechargePosition(record.hintRechargeTime));
    text("text_hint_recharge", LabelWithValue("hint_recharge_label", record.hintRechargeTime));
    slider("glint_time", Position((record.glittersTime - 1.0f) * 20.0f));
    text("text_glint", LabelWithValue("glitter_label", record.glittersTime));
    // Rounded once and used for both widgets, so 0.33 gives 33 and the medium label even if the
    // float product falls just short of 33.
    const int32_t penalty = Position(record.penaltyTime * 100.0f);
    slider("hop_time", penalty);
    text("text_hop_penalty", PenaltyLabel(penalty));
    slider("skip_time", RechargePosition(record.skipRechargeTime));
    text("text_skip_recharge", LabelWithValue("skip_recharge_label", record.skipRechargeTime));
    return true;
}

bool SaveDifficultySettings(int, cObject*) {
    cGameController* controller = GetAppGameController();
    if (!controller) return true;
    const cCustomModeSettings& edited = Edited();
    // Switches and times are copied into the controller's own record, so this must come before
    // SaveGameplaySettings, which would otherwise keep the old values.
    cCustomModeSettings::Set(controller->GetGameplaySettings(), edited.GetSwitches(), edited.GetTimes());
    // Kept in the profile at once: the player may leave before the game is
    // next saved.
    controller->SaveGameplaySettings();
    return true;
}

bool RevertDifficultySettings(int, cObject*) {
    cGameController* controller = GetAppGameController();
    if (!controller) return true;
    const cCustomModeSettings& live = controller->GetGameplaySettings();
    // Only the edit record changes here; the widgets keep their old look until
    // UpdateDifficultySettings runs.
    cCustomModeSettings::Set(Edited(), live.GetSwitches(), live.GetTimes());
    return true;
}

}  // namespace CommonCallbacks
