/*
 * Fills typed action records from script elements and keeps them in lists that own them.
 * ParseAction looks up the "type" text, reads the matching table row into the slots, then lets
 * code steps for SetVar, StartTransform and ShowMessage adjust what the table cannot express.
 * Those steps come last because they overwrite or build on slots filled before them. Controller
 * defaults and localised text are read at parse time, so a later change there does not reach
 * records already parsed.
 */
#include "script/action_record.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "core/geometry.h"
#include "core/xml_document.h"
#include "pg50/platform.h"
#include "pg50/str.h"
#include "pg50/string_table.h"
#include "script/controller_services.h"
#include "script/script_host.h"

using PG50::TiXmlElement;

namespace {

// The function name of an action of unknown type is cut to this many bytes.
constexpr size_t kFunctionNameLimit = 511;

constexpr float kByteToUnit = 0.003921569f;

// Built on first use; the "type" lookup runs once per parsed action.
const std::unordered_map<std::string_view, int32_t>& KindsByType() {
    static const std::unordered_map<std::string_view, int32_t> table = [] {
        std::unordered_map<std::string_view, int32_t> map;
        for (int32_t kind = 0; kind < kActionKindCount; ++kind) {
            map.emplace(kActionKinds[size_t(kind)].type, kind);  // the first of equal names wins
        }
        return map;
    }();
    return table;
}

int32_t ToScrollDirection(const std::string& text) {
    if (text == "left") return ScrollDirection::Left;
    if (text == "right") return ScrollDirection::Right;
    if (text == "up") return ScrollDirection::Up;
    if (text == "down") return ScrollDirection::Down;
    return ScrollDirection::None;
}

// The index in kNames is the result, so the names must stay in the order of the TransformProperty
// values: "rotation" gives 3. Other text, including an empty one, gives None.
int32_t ToTransformProperty(const std::string& text) {
    static constexpr const char* kNames[] = {"pivot", "position", "scale", "rotation", "opacity"};
    for (int32_t i = 0; i < 5; ++i) {
        if (text == kNames[i]) return i;
    }
    return TransformProperty::None;
}

// The position of a word is its VarOperation value, so both orders must match: "-=" gives 2. An
// unknown operator counts as "=".
int32_t ToVarOperation(const std::string& word) {
    static constexpr const char* kWords[] = {"=", "+=", "-=", "*=", "/=", "%=", "random"};
    for (int32_t i = 0; i < 7; ++i) {
        if (word == kWords[i]) return i;
    }
    return VarOperation::Set;
}

// With a controller source the table value is ignored, even when no controller exists; tableValue
// is returned for eActionDefault::Table alone.
float ControllerDefault(eActionDefault source, float tableValue) {
    const cControllerServices* controller = GetControllerServices();
    switch (source) {
        case eActionDefault::DefaultFadeTime:
            return controller ? controller->GetDefaultFadeTime() : cControllerServices::kInitialDefaultFadeTime;
        case eActionDefault::LocationFadeTime:
            return controller ? controller->GetDefaultLocationFadeTime() : cControllerServices::kInitialLocationFadeTime;
        case eActionDefault::LocationAppearTime:
            return controller ? controller->GetDefaultLocationAppearTime()
                              : cControllerServices::kInitialLocationAppearTime;
        case eActionDefault::Table:
            break;
    }
    return tableValue;
}

// Numbers and switches start from their default, which is stored if the read leaves the local
// alone. Text and object slots start from an empty local, so an old value in the record does not
// survive.
void ReadParam(const TiXmlElement* element, const stActionParam& param, cActionRecord& record) {
    const size_t i = param.index;
    switch (param.slot) {
        case eActionSlot::Text: {
            std::string value;
            XmlGetCString(element, param.attribute, value);
            record.texts[i] = std::move(value);
            break;
        }
        case eActionSlot::Object: {
            std::string value;
            XmlGetCString(element, param.attribute, value);
            record.object = std::move(value);
            break;
        }
        case eActionSlot::Int: {
            if (param.convert == eActionConvert::ScrollDirection ||
                param.convert == eActionConvert::TransformProperty) {
                std::string word;
                XmlGetCString(element, param.attribute, word);
                record.ints[i] = param.convert == eActionConvert::ScrollDirection ? ToScrollDirection(word)
                                                                                  : ToTransformProperty(word);
                break;
            }
            int value = int(param.def);
            XmlGetInt(element, param.attribute, value);
            record.ints[i] = value;
            break;
        }
        case eActionSlot::Float: {
            float value = ControllerDefault(param.source, param.def);
            XmlGetFloat(element, param.attribute, value);
            // Scaling comes after the read, so the default is scaled too: 255 for "r" of SetColor
            // becomes about 1.0, and an attribute of 128 about 0.502.
            if (param.convert == eActionConvert::ColorMultiply) value *= kByteToUnit;
            if (param.convert == eActionConvert::ColorDivide) value /= 255.0f;
            record.floats[i] = value;
            break;
        }
        case eActionSlot::Bool: {
            bool value = param.def != 0.0f;
            XmlGetBool(element, value, param.attribute);
            record.flags[i] = value;
            break;
        }
    }
}

// For "score += 5" the result is object "score", ints[0] 1 and ints[1] 5; for "score = bonus"
// texts[0] is "bonus" and ints[1] stays 0.
void ParseSetVar(const TiXmlElement* element, cActionRecord& record) {
    // Nothing runs unless the expression is complete, so a stray "object"
    // attribute must not stand in for the variable name.
    record.object.clear();
    record.texts[0].clear();
    record.ints[0] = VarOperation::Set;
    record.ints[1] = 0;
    std::string expr;
    if (!XmlGetCString(element, "expr", expr)) return;
    std::vector<std::string> words;
    SplitString(expr, " ", words, true);
    if (words.size() != 3) return;
    record.object = words[0];
    record.ints[0] = ToVarOperation(words[1]);
    if (IsNumber(words[2])) {
        record.ints[1] = ParseLeadingDecimal(words[2]);
    } else {
        record.texts[0] = words[2];
    }
}

void CompleteParse(cActionRecord& record) {
    switch (record.kind) {
        case ActionKind::StartTransform: {
            std::string& source = record.texts[1];
            if (source.empty()) break;
            source = GetScriptHost().CompleteAssetPath(source);
            GetScriptHost().PreloadControllerFile(source);
            break;
        }
        case ActionKind::ShowMessage: {
            // A positive duration from the script is kept. Otherwise a text whose length_u() is 40
            // gets 10 s; without a string table the length of kMissing is used instead.
            if (record.floats[0] > 0.0f) break;
            const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
            const PG50::str text = table ? table->GetString(record.texts[0]) : PG50::str(PG50::TStringTable::kMissing);
            record.floats[0] = 0.25f * float(text.length_u());
            break;
        }
        default:
            break;
    }
}

}  // namespace

cActionList::~cActionList() {
    for (cActionRecord* record : m_items) delete record;
}

void cActionList::Append(std::unique_ptr<cActionRecord> record) {
    if (record) m_items.push_back(record.release());
}

void cActionList::AppendAll(cActionList& other) {
    // Without this check the insert would read from the vector it is growing, and the clear would
    // drop the records without deleting them.
    if (&other == this) return;
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    // Drops the pointers, not the records: they now belong to this list and would be deleted twice
    // if they stayed in both.
    other.m_items.clear();
}

// A record holds only values, strings and arrays, so its copy shares nothing with the source and
// each list can delete its own.
void cActionList::AppendCopies(const cActionList& other) {
    for (const cActionRecord* record : other.m_items) m_items.push_back(new cActionRecord(*record));
}

int32_t FindActionKind(std::string_view type) {
    const auto& table = KindsByType();
    const auto it = table.find(type);
    return it == table.end() ? int32_t(ActionKind::None) : it->second;
}

const char* GetActionTypeName(int32_t kind) {
    if (kind < 0 || kind >= kActionKindCount) return "";
    return kActionKinds[size_t(kind)].type;
}

void ParseAction(const TiXmlElement* element, cActionRecord& record) {
    std::string type;
    if (!element || !XmlGetString(element, "type", type)) return;

    std::string object;
    XmlGetCString(element, "object", object);
    // Stored before the table is read, because a kind with an Object parameter (ResetGameState,
    // CreateMinigame) then replaces it with its own attribute.
    record.object = std::move(object);
    record.deffered = true;
    XmlGetBool(element, record.deffered, "deffered");

    int32_t kind = FindActionKind(type);
    if (kind == ActionKind::None) {
        // An unknown type calls the callback of that name on the current screen.
        kind = ActionKind::CallFunction;
        if (type.size() > kFunctionNameLimit) type.resize(kFunctionNameLimit);
        record.kind = kind;
        record.texts[0] = std::move(type);
        const stActionKindInfo& call = kActionKinds[size_t(ActionKind::CallFunction)];
        for (int i = 0; i < call.paramCount; ++i) {
            const stActionParam& param = call.params[size_t(i)];
            // texts[0] already holds the type as function name, so a "function" attribute must not
            // overwrite it. "arguments" and "state" still fill texts[1] and texts[2].
            if (std::string_view(param.attribute) != "function") ReadParam(element, param, record);
        }
        return;
    }

    record.kind = kind;
    const stActionKindInfo& info = kActionKinds[size_t(kind)];
    for (int i = 0; i < info.paramCount; ++i) ReadParam(element, info.params[size_t(i)], record);
    if (kind == ActionKind::SetVar) ParseSetVar(element, record);
    CompleteParse(record);
}

// Signs are accepted at any position, so "1-2" and "+" pass too; ParseLeadingDecimal then reads
// them as 1 and 0.
bool IsNumber(std::string_view text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-')) return false;
    }
    return true;
}

int32_t ParseLeadingDecimal(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // One above INT_MAX, the magnitude of INT_MIN, so "-2147483648" keeps its exact value while
    // "2147483648" ends as INT_MAX.
    constexpr int64_t kLimit = int64_t(INT_MAX) + 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Capping at each digit keeps the product far inside the int64_t range, so no length of
        // text can overflow it.
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    }
    if (negative) return int32_t(-value);
    return int32_t(std::min(value, int64_t(INT_MAX)));
}
