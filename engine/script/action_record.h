// Action records: one parsed `action` element of a script, and its parser.
//
// A record names one of 102 kinds (0 to 101; 102 is no action) and carries the
// kind's parameters in typed slots. Which attribute fills which slot, with
// which default, is the table kActionKinds below; the parser reads through it,
// and the executor and the handler queries find a parameter's slot with
// ActionParamSlot (a compile-time lookup). Special slots, filled in code:
//   StartTransform  texts[1] "source" completed as an asset path;
//   ShowMessage     floats[0] "duration": 0 or less becomes 0.25 s per
//                   character of the localised "text";
//   SetVar          object = variable name, texts[0] = operand variable name
//                   (empty for a constant), ints[0] = operator (0 "=", 1 "+=",
//                   2 "-=", 3 "*=", 4 "/=", 5 "%=", 6 "random"), ints[1] =
//                   constant operand; object stays empty unless "expr" holds
//                   exactly three words.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pg50/xml.h"

// Kind numbers, in the fixed order the executor and the handler queries share.
struct ActionKind {
    enum : int32_t {
        ShowObject = 0,
        ShowGraphics,
        RunScript,
        SetGameState,
        StartTransform,
        StopTransform,
        ResumeTransform,
        SetFlag,
        AddToInventory,
        RemoveFromInventory,
        GotoLocation,  // 10
        EnableObject,
        CallFunction,
        StartTimer,
        StopTimer,
        PlayAnim,
        StopAnim,
        ShowText,
        StartCutscene,
        SetOpacity,
        SetColor,  // 20
        PlaySound,
        StopSounds,
        ShowMessage,
        ShowTutorialMessage,
        HideTutorialMessage,
        KeepItemOnCursor,
        SendEvent,
        UnlockDiaryPage,
        NextDiaryPage,
        PrevDiaryPage,  // 30
        ClearDiary,
        PlayMusic,
        StopMusic,
        PlayAmbient,
        StopAmbient,
        EnableGraphics,
        SetCursor,
        PlayMusicList,
        OpenURL,
        AllowInput,  // 40
        ShowItemOnCursor,
        UnloadObject,
        SaveGame,
        PauseGame,
        SendMessage,
        SyncTransform,
        SetTransform,
        SetUVDirection,
        SetHintPriority,
        RestartGraphics,  // 50
        MoveObjectOnTop,
        MoveModalOnTop,
        IncAwardValue,
        AddTutorialTarget,
        Break,
        ShowMap,
        DropAbility,
        AddGoal,
        RemoveGoal,
        ClearGoalsList,  // 60
        IncCollectionValue,
        PauseSoundGroup,
        SetObjectOnCursor,
        UnlockVideo,
        PopGameState,
        ResetGameState,
        CreateMinigame,
        PlayVOFromCutscene,
        PauseSounds,
        SetShadowParams,  // 70
        SetVar,
        PausePlaylist,
        SetMusicVolume,
        SetPickable,
        MoveObjectOnBottom,
        MoveModalOnBottom,
        IncMoneyValue,
        PauseAmbients,
        ShowCursor,
        LockLocationOnMap,  // 80
        EnableSoundEngine,
        StartAnimation,
        StopAnimation,
        RestoreCurrentTutorialMessage,
        UnlockDiaryNarrative,
        SetSliderPosition,
        PauseVOFromCutscene,
        ShowMessagePager,
        SetAirVector,
        SaveFlags,  // 90
        SetRoutePosition,
        SetObjectOnMousePosition,
        ReloadLocation,
        SyncCursorObjectWithTarget,
        TurnDiaryPage,
        SetSavingEnabledObject,
        AddToHOPanel,
        SetObjectTooltip,
        ResetObjectTooltip,
        IncM3LinkValue,  // 100
        CompleteSurvey,
        None = 102,
    };
};
inline constexpr int32_t kActionKindCount = 102;

// "scroll" of GotoLocation.
struct ScrollDirection {
    enum : int32_t { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };
};
// "prop_type" of SetTransform.
struct TransformProperty {
    enum : int32_t { Pivot = 0, Position = 1, Scale = 2, Rotation = 3, Opacity = 4, None = 5 };
};
// Operators of SetVar, shared with cGameController::SetVar.
struct VarOperation {
    enum : int32_t { Set = 0, Add = 1, Subtract = 2, Multiply = 3, Divide = 4, Remainder = 5, Random = 6 };
};

// Text parameters hold at most this many bytes; a longer raw value counts as
// missing.
inline constexpr size_t kActionTextLimit = 510;

class cActionRecord {
public:
    static constexpr int kTextSlots = 5;
    static constexpr int kIntSlots = 2;
    static constexpr int kFloatSlots = 6;
    static constexpr int kBoolSlots = 4;

    int32_t kind = ActionKind::None;
    // "object": the target path, resolved against the sender when run. Some
    // kinds keep another value here (ResetGameState, CreateMinigame, SetVar).
    std::string object;
    bool deffered = true;
    std::array<std::string, kTextSlots> texts;
    std::array<int32_t, kIntSlots> ints{};
    std::array<float, kFloatSlots> floats{};
    std::array<bool, kBoolSlots> flags{};
};

// An owning, ordered list of records. Items() is the non-owning view the
// executor and the handler queries take, so owned and collected lists share
// one type.
class cActionList {
public:
    cActionList() = default;
    ~cActionList();
    cActionList(const cActionList&) = delete;
    cActionList& operator=(const cActionList&) = delete;

    void Append(std::unique_ptr<cActionRecord> record);
    // Moves every record of the other list to the end of this one.
    void AppendAll(cActionList& other);
    // Appends a copy of every record of the other list.
    void AppendCopies(const cActionList& other);
    const std::vector<cActionRecord*>& Items() const { return m_items; }
    size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    cActionRecord* operator[](size_t i) const { return m_items[i]; }

private:
    std::vector<cActionRecord*> m_items;
};

// --- The kind table ---

enum class eActionSlot : uint8_t {
    Text,
    Int,
    Float,
    Bool,
    Object,  // stored in the object field, cleared when missing
};

enum class eActionConvert : uint8_t {
    None,
    ScrollDirection,    // text to ScrollDirection
    TransformProperty,  // text to TransformProperty
    ColorMultiply,      // 0..255 times 1/255 (the float constant 0.003921569)
    ColorDivide,        // 0..255 divided by 255
};

// Where a number's default comes from: the table, or the controller's value
// when the action is parsed (its initial value when there is no controller).
enum class eActionDefault : uint8_t {
    Table,
    DefaultFadeTime,     // "default_fade_time", initially 0
    LocationFadeTime,    // "default_location_fade_time", initially 0.3
    LocationAppearTime,  // "default_location_appear_time", initially 0.3
};

struct stActionParam {
    const char* attribute = "";
    eActionSlot slot = eActionSlot::Text;
    uint8_t index = 0;
    float def = 0.0f;  // integers and switches too (switch: non-zero is true)
    eActionConvert convert = eActionConvert::None;
    eActionDefault source = eActionDefault::Table;
};

inline constexpr int kMaxActionParams = 10;

struct stActionKindInfo {
    const char* type = "";
    bool targeted = false;  // "object" names the target of the action
    std::array<stActionParam, kMaxActionParams> params{};
    int paramCount = 0;
};

namespace action_table {

constexpr stActionParam Text(const char* a, uint8_t i) {
    return {a, eActionSlot::Text, i, 0.0f, eActionConvert::None, eActionDefault::Table};
}
constexpr stActionParam Int(const char* a, uint8_t i, int32_t def) {
    return {a, eActionSlot::Int, i, float(def), eActionConvert::None, eActionDefault::Table};
}
constexpr stActionParam Float(const char* a, uint8_t i, float def, eActionDefault source = eActionDefault::Table) {
    return {a, eActionSlot::Float, i, def, eActionConvert::None, source};
}
constexpr stActionParam Bool(const char* a, uint8_t i, bool def) {
    return {a, eActionSlot::Bool, i, def ? 1.0f : 0.0f, eActionConvert::None, eActionDefault::Table};
}
constexpr stActionParam Object(const char* a) {
    return {a, eActionSlot::Object, 0, 0.0f, eActionConvert::None, eActionDefault::Table};
}
constexpr stActionParam Converted(const char* a, eActionSlot slot, uint8_t i, float def, eActionConvert convert) {
    return {a, slot, i, def, convert, eActionDefault::Table};
}

constexpr stActionKindInfo Kind(const char* type, bool targeted, std::initializer_list<stActionParam> params = {}) {
    stActionKindInfo info;
    info.type = type;
    info.targeted = targeted;
    for (const stActionParam& p : params) info.params[info.paramCount++] = p;
    return info;
}

constexpr bool T = true;   // "object" names the target
constexpr bool N = false;  // the kind ignores "object"
using D = eActionDefault;
using S = eActionSlot;
using C = eActionConvert;

}  // namespace action_table

// clang-format off
inline constexpr std::array<stActionKindInfo, kActionKindCount> kActionKinds = [] {
    using namespace action_table;
    return std::array<stActionKindInfo, kActionKindCount>{{
        Kind("ShowObject", T, {Bool("value", 0, true), Float("fade_time", 0, 0.0f, D::DefaultFadeTime), Bool("recurent", 1, false)}),
        Kind("ShowGraphics", T, {Text("graphics", 0), Bool("value", 0, true), Float("fade_time", 0, 0.0f)}),
        Kind("RunScript", N, {Text("script", 0)}),
        Kind("SetGameState", N, {Text("state", 0)}),
        Kind("StartTransform", T, {Text("graphics", 0), Text("source", 1), Text("id", 2), Bool("loop", 0, false), Bool("spline", 1, false),
                                   Float("speed", 0, 1.0f), Bool("reverse", 2, false), Bool("append", 3, false)}),
        Kind("StopTransform", T, {Text("graphics", 0)}),
        Kind("ResumeTransform", T, {Text("graphics", 0)}),
        Kind("SetFlag", N, {Text("flag", 0), Bool("value", 0, true)}),
        Kind("AddToInventory", N, {Text("item", 0), Int("count", 0, 1), Bool("auto_take", 0, true), Text("notify_message", 1),
                                   Bool("show_name", 1, false), Bool("drop_effect", 2, true)}),
        Kind("RemoveFromInventory", N, {Text("item", 0), Bool("keep_instance", 0, true)}),
        Kind("GotoLocation", N, {Text("location", 0), Float("fade_time", 0, 0.3f, D::LocationFadeTime),
                                 Float("appear_time", 1, 0.3f, D::LocationAppearTime), Bool("auto_zoom", 0, false),
                                 Converted("scroll", S::Int, 0, 0.0f, C::ScrollDirection)}),
        Kind("EnableObject", T, {Bool("value", 0, true), Bool("recurent", 1, false)}),
        Kind("CallFunction", T, {Text("function", 0), Text("arguments", 1), Text("state", 2)}),
        Kind("StartTimer", T, {Float("period", 0, 1.0f), Float("duration", 1, FLT_MAX), Float("random", 2, 0.0f)}),
        Kind("StopTimer", T),
        Kind("PlayAnim", T, {Text("graphics", 0), Bool("reverse", 0, false)}),
        Kind("StopAnim", T, {Text("graphics", 0)}),
        Kind("ShowText", T, {Text("graphics", 0), Text("text", 1)}),
        Kind("StartCutscene", N, {Text("filename", 0)}),
        Kind("SetOpacity", T, {Text("graphics", 0), Float("value", 0, 1.0f)}),
        Kind("SetColor", T, {Text("graphics", 0), Converted("r", S::Float, 0, 255.0f, C::ColorMultiply),
                             Converted("g", S::Float, 1, 255.0f, C::ColorMultiply), Converted("b", S::Float, 2, 255.0f, C::ColorMultiply),
                             Converted("a", S::Float, 3, 255.0f, C::ColorMultiply)}),
        Kind("PlaySound", T, {Text("sound_id", 0), Bool("play", 0, true), Bool("multiple", 1, true), Float("delay", 0, 0.0f),
                              Bool("restart", 2, false)}),
        Kind("StopSounds", T),
        Kind("ShowMessage", N, {Text("text", 0), Float("duration", 0, 0.0f), Text("msg_object", 1), Bool("search_in_location", 0, false)}),
        Kind("ShowTutorialMessage", N, {Text("text", 0), Text("action_text", 1), Text("target", 2), Bool("highlighted", 0, true),
                                        Bool("click_anywhere", 1, false), Float("x", 0, -1.0f), Float("y", 1, -1.0f),
                                        Float("arrow_x", 2, 0.0f), Float("arrow_y", 3, 0.0f), Float("arrow_angle", 4, 0.0f)}),
        Kind("HideTutorialMessage", N),
        Kind("KeepItemOnCursor", N),
        Kind("SendEvent", T, {Text("event", 0), Bool("recurent", 0, false)}),
        Kind("UnlockDiaryPage", N, {Text("diary", 0), Text("page", 1), Bool("drop_sender", 0, true)}),
        Kind("NextDiaryPage", N, {Text("diary", 0)}),
        Kind("PrevDiaryPage", N, {Text("diary", 0)}),
        Kind("ClearDiary", N),
        Kind("PlayMusic", N, {Text("music_id", 0), Int("track", 0, 0)}),
        Kind("StopMusic", N),
        Kind("PlayAmbient", N, {Text("ambient_id", 0), Int("track", 0, 0)}),
        Kind("StopAmbient", N),
        Kind("EnableGraphics", T, {Text("graphics", 0), Bool("value", 0, true)}),
        Kind("SetCursor", T, {Text("cursor", 0)}),
        Kind("PlayMusicList", N, {Text("playlist", 0), Bool("immediate", 0, false), Bool("loop", 1, false)}),
        Kind("OpenURL", N, {Text("url", 0)}),
        Kind("AllowInput", N, {Bool("allow", 0, true), Bool("auto_resume", 1, false), Float("disable_time", 0, 20.0f)}),
        Kind("ShowItemOnCursor", N, {Bool("show", 0, true)}),
        Kind("UnloadObject", N),
        Kind("SaveGame", N),
        Kind("PauseGame", N, {Bool("pause", 0, true)}),
        Kind("SendMessage", T, {Text("message", 0), Bool("recurent", 0, true)}),
        Kind("SyncTransform", T),
        Kind("SetTransform", T, {Text("graphics", 0), Converted("prop_type", S::Int, 0, 5.0f, C::TransformProperty),
                                 Float("x", 0, 0.0f), Float("y", 1, 0.0f), Float("time", 2, 0.0f), Bool("append", 0, false),
                                 Bool("spline", 1, false), Bool("reverse", 2, false)}),
        Kind("SetUVDirection", T, {Text("graphics", 0), Float("u", 0, 0.0f), Float("v", 1, 0.0f)}),
        Kind("SetHintPriority", T, {Int("hint_priority", 0, 100)}),
        Kind("RestartGraphics", T, {Text("graphics", 0)}),
        Kind("MoveObjectOnTop", T),
        Kind("MoveModalOnTop", T),
        Kind("IncAwardValue", N, {Text("award", 0), Int("value", 0, 1), Bool("show_message", 0, true)}),
        Kind("AddTutorialTarget", N, {Text("target", 0), Float("arrow_x", 0, 0.0f), Float("arrow_y", 1, 0.0f), Float("arrow_angle", 2, 0.0f)}),
        Kind("Break", N),
        Kind("ShowMap", N),
        Kind("DropAbility", N),
        Kind("AddGoal", N, {Text("goal", 0), Bool("reset", 0, false)}),
        Kind("RemoveGoal", N, {Text("goal", 0), Bool("notify", 0, false)}),
        Kind("ClearGoalsList", N),
        Kind("IncCollectionValue", N, {Text("collection", 0), Int("value", 0, 1), Bool("drop_sender", 0, true), Bool("notify", 1, true)}),
        Kind("PauseSoundGroup", N, {Text("group", 0), Bool("pause", 0, true), Bool("immediate", 1, false)}),
        Kind("SetObjectOnCursor", T, {Float("snap_time", 0, 0.0f), Text("bounding", 0), Text("position", 1), Bool("reset_on_click", 0, false),
                                      Bool("reset_on_right_click", 1, true)}),
        Kind("UnlockVideo", N, {Text("video", 0)}),
        Kind("PopGameState", N),
        Kind("ResetGameState", N, {Object("state")}),
        Kind("CreateMinigame", N, {Text("template", 0), Object("name")}),
        Kind("PlayVOFromCutscene", T, {Text("filename", 0)}),
        Kind("PauseSounds", T, {Bool("pause", 0, true)}),
        Kind("SetShadowParams", T, {Text("graphics", 0), Float("x", 0, 0.0f), Float("y", 1, 0.0f),
                                    Converted("r", S::Float, 2, 0.0f, C::ColorDivide), Converted("g", S::Float, 3, 0.0f, C::ColorDivide),
                                    Converted("b", S::Float, 4, 0.0f, C::ColorDivide), Converted("a", S::Float, 5, 1.0f, C::ColorDivide)}),
        Kind("SetVar", N),  // "expr", parsed in code (see the top of this file)
        Kind("PausePlaylist", N, {Bool("pause", 0, true)}),
        Kind("SetMusicVolume", N, {Float("volume", 0, 1.0f), Float("fade_time", 1, 0.0f), Int("track", 0, -1)}),
        Kind("SetPickable", T, {Bool("value", 0, true)}),
        Kind("MoveObjectOnBottom", T),
        Kind("MoveModalOnBottom", T),
        Kind("IncMoneyValue", N, {Int("value", 0, 1)}),
        Kind("PauseAmbients", N, {Bool("pause", 0, true)}),
        Kind("ShowCursor", N, {Bool("value", 0, true)}),
        Kind("LockLocationOnMap", N, {Text("location", 0), Bool("lock", 0, true)}),
        Kind("EnableSoundEngine", N, {Bool("value", 0, true)}),
        Kind("StartAnimation", T, {Text("name", 0), Bool("loop", 0, false), Bool("restart", 1, true), Float("speed", 0, 1.0f)}),
        Kind("StopAnimation", T),
        Kind("RestoreCurrentTutorialMessage", N),
        Kind("UnlockDiaryNarrative", N, {Text("diary", 0), Text("narrative", 1), Bool("drop_sender", 0, true)}),
        Kind("SetSliderPosition", T, {Float("position", 0, 0.0f)}),
        Kind("PauseVOFromCutscene", T, {Bool("pause", 0, true)}),
        Kind("ShowMessagePager", T, {Text("text", 0), Text("sender", 1)}),
        Kind("SetAirVector", T, {Text("graphics", 0), Float("x", 0, 0.0f), Float("y", 1, 0.0f), Float("z", 2, 0.0f)}),
        Kind("SaveFlags", N),
        Kind("SetRoutePosition", T, {Float("value", 0, 0.0f), Bool("append", 0, false)}),
        Kind("SetObjectOnMousePosition", T),
        Kind("ReloadLocation", N, {Text("location", 0)}),
        Kind("SyncCursorObjectWithTarget", T, {Float("scale", 0, 1.0f)}),
        Kind("TurnDiaryPage", N, {Text("diary", 0), Int("needed_page", 0, 1)}),
        Kind("SetSavingEnabledObject", T, {Bool("saving_enabled", 0, true)}),
        Kind("AddToHOPanel", N, {Text("panel", 0), Text("slot", 1), Text("target_object", 2), Text("target_graphic", 3),
                                 Text("drop_src", 4)}),
        Kind("SetObjectTooltip", N, {Text("object", 0)}),
        Kind("ResetObjectTooltip", N),
        Kind("IncM3LinkValue", N),
        Kind("CompleteSurvey", N),
    }};
}();
// clang-format on

// The slot of a kind's parameter (its index within the slot type), or -1 when
// the kind has no such attribute. Usable at compile time:
//   constexpr int kValue = ActionParamSlot(ActionKind::ShowObject, "value");
constexpr int ActionParamSlot(int32_t kind, std::string_view attribute) {
    if (kind < 0 || kind >= kActionKindCount) return -1;
    const stActionKindInfo& info = kActionKinds[size_t(kind)];
    for (int i = 0; i < info.paramCount; ++i) {
        if (attribute == info.params[size_t(i)].attribute) return info.params[size_t(i)].index;
    }
    return -1;
}

// The kind of a "type" text (byte for byte), or ActionKind::None.
int32_t FindActionKind(std::string_view type);
// The "type" text of a kind; empty for 102 and out-of-range numbers.
const char* GetActionTypeName(int32_t kind);

// Fills a record from one `action` element. The caller owns the record and
// has set its kind to ActionKind::None. Defaults that come from the game
// controller are read from the current controller, or its initial values when
// there is none.
void ParseAction(const PG50::TiXmlElement* element, cActionRecord& record);

// True when every character is a decimal digit, '+' or '-' (also for "").
bool IsNumber(std::string_view text);
// An optional sign and the decimal digits after it; reading stops at the
// first other character. Values beyond 32 bits are clamped.
int32_t ParseLeadingDecimal(std::string_view text);
