// Flags, integer variables and the engine's signal flags.
#include "game/game_controller.h"
#include "pg50/random.h"
#include "script/action_record.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// GetFlag answers these two names from the script host and does not look them up in the flag map.
constexpr std::string_view kWidescreenFlag = "$widescreen";
constexpr std::string_view kFullscreenFlag = "$fullscreen";
constexpr const char* kRandomFlags[] = {"$random_flag_00", "$random_flag_01", "$random_flag_02", "$random_flag_03"};

// Keeps the low 32 bits, so a sum that leaves the range wraps around: 2147483647 + 1, computed in
// 64 bits, becomes -2147483648.
int32_t Wrap(int64_t value) {
    return int32_t(uint32_t(uint64_t(value)));
}

// The value a missing variable is created with; false when the operation
// creates nothing.
bool InitialValue(int32_t value, int32_t operation, int32_t& out) {
    switch (operation) {
        case VarOperation::Set:
        case VarOperation::Add:
            out = value;
            return true;
        case VarOperation::Subtract:
            // Treats the missing variable as 0, so subtracting 5 creates it with -5. Negating in
            // 64 bits keeps INT32_MIN from overflowing; it wraps back to itself.
            out = Wrap(-int64_t(value));
            return true;
        case VarOperation::Random:
            // A range of 0 or less has no random number below it.
            if (value <= 0) return false;
            out = int32_t(PG50::TRandom::Rand32() % uint32_t(value));
            return true;
        default:
            // Multiplying, dividing or taking a remainder starts from 0, and the result stays 0
            // whatever the operand.
            out = 0;
            return true;
    }
}

void ApplyOperation(int32_t& variable, int32_t value, int32_t operation) {
    switch (operation) {
        case VarOperation::Set:
            variable = value;
            break;
        case VarOperation::Add:
            variable = Wrap(int64_t(variable) + value);
            break;
        case VarOperation::Subtract:
            variable = Wrap(int64_t(variable) - value);
            break;
        case VarOperation::Multiply:
            variable = Wrap(int64_t(variable) * value);
            break;
        case VarOperation::Divide:
            // Operands of 0 or less leave the variable unchanged. This rules out division by zero
            // and also INT32_MIN / -1, whose result does not fit.
            if (value > 0) variable /= value;
            break;
        case VarOperation::Remainder:
            // The remainder keeps the variable's sign: -7 with 3 gives -1, not 2.
            if (value > 0) variable %= value;
            break;
        case VarOperation::Random:
            // The result runs from 0 to value - 1; a value of 3 gives 0, 1 or 2.
            if (value > 0) variable = int32_t(PG50::TRandom::Rand32() % uint32_t(value));
            break;
        default:
            break;
    }
}

}  // namespace

bool cGameController::GetFlag(std::string_view name) const {
    if (name == kWidescreenFlag) return GetScriptHost().IsWidescreen();
    if (name == kFullscreenFlag) return GetScriptHost().GetFullscreenOption();
    const FlagMap& flags = ActiveFlags();
    const auto it = flags.find(name);
    // A flag that was never set reads as false.
    return it != flags.end() && it->second;
}

void cGameController::SetFlag(std::string_view name, bool value) {
    if (name.empty()) return;
    FlagMap& flags = ActiveFlags();
    const auto it = flags.find(name);
    if (it != flags.end()) {
        it->second = value;
    } else {
        flags.emplace(std::string(name), value);
    }
}

int32_t cGameController::GetVar(std::string_view name) const {
    int32_t value = 0;
    return FindVar(name, value) ? value : 0;
}

// Tells a missing variable from one that holds 0, which GetVar cannot. On false the caller's value
// is left as it was.
bool cGameController::FindVar(std::string_view name, int32_t& value) const {
    const VarMap& vars = ActiveVars();
    const auto it = vars.find(name);
    if (it == vars.end()) return false;
    value = it->second;
    return true;
}

void cGameController::SetVar(std::string_view name, int32_t value, int32_t operation) {
    if (name.empty()) return;
    VarMap& vars = ActiveVars();
    const auto it = vars.find(name);
    if (it != vars.end()) {
        ApplyOperation(it->second, value, operation);
        return;
    }
    int32_t initial = 0;
    // A random draw with a range of 0 or less creates no entry, so FindVar goes on reporting the
    // variable as missing.
    if (InitialValue(value, operation, initial)) vars.emplace(std::string(name), initial);
}

// Names starting with '$' keep their values. The others stay in the map as false instead of being
// erased, and m_flags is walked directly, not through ActiveFlags().
void cGameController::ResetGameFlags() {
    for (auto& [name, value] : m_flags) {
        if (name.empty() || name[0] != '$') value = false;
    }
}

void cGameController::ResetGameVars() {
    for (auto& [name, value] : m_vars) {
        if (name.empty() || name[0] != '$') value = 0;
    }
}

// The flag is true only while FireEvent runs, so a handler has to test it during the call.
// Afterwards it is false even if it was true before.
void cGameController::SendMessageWithFlag(cObject* object, std::string_view flag, bool recursive) {
    if (!object) return;
    SetFlag(flag, true);
    GetScriptHost().FireEvent(object, EventKind::OnMessage, recursive);
    SetFlag(flag, false);
}

void cGameController::UpdateRandomFlags() {
    const int32_t r = PG50::TRandom::RandRange(0, 3);
    // One draw decides all four flags, so no two of them are ever true together.
    for (int32_t i = 0; i < 4; ++i) SetFlag(kRandomFlags[i], r == i);
}
