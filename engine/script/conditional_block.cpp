/*
 * Turns condition texts into lists of terms, evaluates them, and picks the actions of an
 * if/elif/else element to run or to collect. Load parses the condition once and reads actions and
 * child blocks recursively; Run and CollectActions evaluate the stored terms anew at each call.
 * Flags and variables come from the controller, while objects, graphics, inventory, location and
 * state come from the script host, so a result holds only for that moment. Run hands records to
 * the host, whereas CollectActions returns pointers to records the blocks still own.
 */
#include "script/conditional_block.h"

#include "core/geometry.h"
#include "core/xml_document.h"
#include "pg50/debug.h"
#include "script/controller_services.h"
#include "script/script_host.h"

using PG50::TiXmlElement;

namespace {

constexpr std::string_view kBrackets = "$BRACKETS";
constexpr std::string_view kCurrentLocation = "$current_location";
constexpr std::string_view kCurrentState = "$current_state";
constexpr std::string_view kInput = "$input";

// Parentheses nested deeper than this stay inside the words, so hostile text
// cannot exhaust the stack; scripts never come close.
constexpr int kMaxGroupDepth = 32;

// Counting from the left, ")" never outnumbers "(" and the totals are equal.
bool IsBalanced(const std::string& text) {
    size_t open = 0;
    size_t close = 0;
    for (const char c : text) {
        if (c == '(') {
            ++open;
        } else if (c == ')') {
            // Fails at once on an early ")": the text ")a(" has equal totals but no valid nesting.
            if (++close > open) return false;
        }
    }
    return open == close;
}

int32_t ComparisonType(const std::string& word) {
    if (word == "=") return ConditionTermType::Equal;
    if (word == ">") return ConditionTermType::Greater;
    if (word == ">=") return ConditionTermType::GreaterEqual;
    if (word == "<") return ConditionTermType::Less;
    if (word == "<=") return ConditionTermType::LessEqual;
    return -1;
}

int32_t Connector(const std::string& word) {
    if (word == "and") return ConditionConnector::And;
    if (word == "or") return ConditionConnector::Or;
    return ConditionConnector::None;
}

// Fills the term's name and type from one word (step "name" of the parse).
void ReadName(const std::string& word, stConditionTerm& term) {
    // Only the first dot splits the word: "inv.key" gives an Inventory term named "key",
    // "door.visible" a Visible term named "door". Without a dot, or with another suffix, the type
    // stays as it was.
    const size_t dot = word.find('.');
    if (dot == std::string::npos) {
        term.name = word;
        return;
    }
    const std::string left = word.substr(0, dot);
    const std::string right = word.substr(dot + 1);
    if (left == "inv" || left == "inventory") {
        term.type = ConditionTermType::Inventory;
        term.name = right;
        return;
    }
    term.name = left;
    if (right == "visible") {
        term.type = ConditionTermType::Visible;
    } else if (right == "enabled") {
        term.type = ConditionTermType::Enabled;
    }
}

// Works in two passes. Groups are cut out first, so "a and ( b or c )" becomes "a and $BRACKETS"
// plus one group with the terms b and c. The remaining words are then read term by term as
// connector, optional "not", name, and optional comparison with its operand.
std::vector<stConditionTerm> ParseTerms(const std::string& text, int depth) {
    // Each outer parenthesised part becomes a group, numbered in the order of
    // its opening parenthesis, and is replaced by the word "$BRACKETS".
    std::vector<std::vector<stConditionTerm>> groups;
    std::string flat;
    const std::string* source = &text;
    if (text.find('(') != std::string::npos && IsBalanced(text)) {
        if (depth >= kMaxGroupDepth) {
            PG50::pfWriteDbg("Condition nested deeper than %d levels; inner parentheses read as words", kMaxGroupDepth);
        } else {
            flat.reserve(text.size());
            size_t i = 0;
            while (i < text.size()) {
                if (text[i] != '(') {
                    flat += text[i++];
                    continue;
                }
                // level counts the parentheses open since the one at i, and close stops at its
                // partner: in "(a (b))" that is index 6. IsBalanced ensures there is a partner,
                // which the substr length below relies on.
                size_t level = 0;
                size_t close = i;
                for (; close < text.size(); ++close) {
                    if (text[close] == '(') {
                        ++level;
                    } else if (text[close] == ')' && --level == 0) {
                        break;
                    }
                }
                groups.push_back(ParseTerms(text.substr(i + 1, close - i - 1), depth + 1));
                flat += kBrackets;
                i = close + 1;
            }
            source = &flat;
        }
    }

    std::vector<std::string> words;
    SplitString(*source, " ", words, true);

    std::vector<stConditionTerm> terms;
    size_t nextGroup = 0;
    const size_t n = words.size();
    size_t i = 0;
    while (i < n) {
        stConditionTerm term;
        if (!terms.empty()) term.connector = Connector(words[i++]);
        if (i < n && words[i] == "not") {
            term.negated = true;
            ++i;
        }
        // Placeholders and groups pair up by order, so each group is moved out once. ReadName
        // still gives the term the name "$BRACKETS", by which Evaluate recognises it.
        if (i < n && words[i] == kBrackets && nextGroup < groups.size()) term.group = std::move(groups[nextGroup++]);
        // A text that ends after a connector or "not" leaves a term without a
        // name; it is dropped, so "a b" tests the flag a alone.
        if (i >= n) break;
        ReadName(words[i], term);
        const bool dotted = words[i].find('.') != std::string::npos;
        const int32_t comparison = !dotted && i + 1 < n ? ComparisonType(words[i + 1]) : -1;
        if (comparison >= 0) {
            term.type = comparison;
            // Now i is at the operand, and the ++i at the end of the loop steps past it. For
            // "lives >= 3" number becomes 3; for "lives >= max" text becomes "max", which is
            // looked up at evaluation.
            i += 2;
            if (i < n) {
                if (IsIntegerText(words[i])) {
                    term.number = ParseLeadingDecimal(words[i]);
                } else {
                    term.text = words[i];
                }
            }
        }
        terms.push_back(std::move(term));
        ++i;
    }
    return terms;
}

// Takes direct "action" children only, in document order, so those inside a nested "if" stay with
// that block. An element without a "type" still adds a record, of kind None.
void LoadActions(const TiXmlElement* element, cActionList& list) {
    for (const TiXmlElement* child = element->FirstChildElement("action"); child;
         child = child->NextSiblingElement("action")) {
        auto record = std::make_unique<cActionRecord>();
        record->kind = ActionKind::None;
        ParseAction(child, *record);
        list.Append(std::move(record));
    }
}

bool ObjectState(int32_t type, cObject* object) {
    cScriptHost& host = GetScriptHost();
    return type == ConditionTermType::Visible ? host.IsObjectVisible(object) : host.IsObjectEnabled(object);
}

bool GraphicsState(int32_t type, cGraphics* graphics) {
    cScriptHost& host = GetScriptHost();
    return type == ConditionTermType::Visible ? host.IsGraphicsVisible(graphics) : host.IsGraphicsEnabled(graphics);
}

// Whatever cannot be found counts as false, so "not door.visible" is true when no object resolves.
// "$input" gives the same answer for both suffixes and needs no object.
bool EvaluateObjectTerm(const stConditionTerm& term, cObject* sender) {
    cScriptHost& host = GetScriptHost();
    if (term.name == kInput) return host.IsInputAllowed();
    cObject* base = sender ? sender : host.GetTopObject();
    if (!base) return false;
    if (term.name.find('#') == std::string::npos) {
        cObject* object = host.ResolveObject(base, term.name);
        return object && ObjectState(term.type, object);
    }
    // object#graphic: the object is looked up from the current location's
    // root; "#graphic" alone looks on the base object.
    std::vector<std::string> parts;
    SplitString(term.name, "#", parts, true);
    if (parts.empty()) return false;
    if (parts.size() >= 2) {
        if (cObject* root = host.GetCurrentLocationRoot()) {
            // If the name does not resolve, base stays the sender or top object, and the graphic
            // is looked for there.
            if (cObject* found = host.ResolveObject(root, parts.front())) base = found;
        }
    }
    cGraphics* graphics = host.FindGraphics(base, parts.back());
    return graphics && GraphicsState(term.type, graphics);
}

// The keyword may stand on either side, so the other operand is the one compared:
// "$current_location = hall" and "hall = $current_location" both test for "hall".
bool CompareAsText(const stConditionTerm& term, std::string_view keyword, const std::string& current) {
    const std::string& other = term.name == keyword ? term.text : term.name;
    return current == other;
}

}  // namespace

// Stricter than IsNumber: "", "+" and "1-2" are refused, so ParseLeadingDecimal reads an accepted
// word to its end.
bool IsIntegerText(std::string_view text) {
    if (text.empty()) return false;
    size_t i = 0;
    if (text[0] == '+' || text[0] == '-') ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// A variable takes precedence over a number of the same spelling. A literal may thus stand on the
// left, as in "3 < lives", and an unknown word counts as 0.
int32_t stConditionTerm::GetValue() const {
    int32_t value = 0;
    if (const cControllerServices* controller = GetControllerServices(); controller && controller->FindVar(name, value)) {
        return value;
    }
    return IsIntegerText(name) ? ParseLeadingDecimal(name) : 0;
}

bool stConditionTerm::Evaluate(cObject* sender) const {
    const cControllerServices* controller = GetControllerServices();
    switch (type) {
        case ConditionTermType::Flag:
            if (name == kBrackets) return EvaluateConditionTerms(group, sender);
            return controller && controller->GetFlag(name);
        case ConditionTermType::Visible:
        case ConditionTermType::Enabled:
            return EvaluateObjectTerm(*this, sender);
        case ConditionTermType::Inventory:
            return GetScriptHost().HasWholeInventoryItem(name);
        default:
            break;
    }
    // Keywords compare as text for "=" alone. This must come before the numeric path, where a name
    // is looked up as a variable.
    if (type == ConditionTermType::Equal) {
        if (name == kCurrentLocation || text == kCurrentLocation) {
            return CompareAsText(*this, kCurrentLocation, GetScriptHost().GetCurrentLocationId());
        }
        if (name == kCurrentState || text == kCurrentState) {
            std::string state;
            if (!GetScriptHost().GetCurrentStateName(state)) return false;
            return CompareAsText(*this, kCurrentState, state);
        }
    }
    const int32_t left = GetValue();
    int32_t right = number;
    if (!text.empty() && text != kCurrentLocation && text != kCurrentState) {
        right = controller ? controller->GetVar(text) : 0;
    }
    switch (type) {
        case ConditionTermType::Equal:
            return left == right;
        case ConditionTermType::Greater:
            return left > right;
        case ConditionTermType::GreaterEqual:
            return left >= right;
        case ConditionTermType::Less:
            return left < right;
        case ConditionTermType::LessEqual:
            return left <= right;
        default:
            return false;
    }
}

// Works strictly from left to right without precedence: "a or b and c" means (a or b) and c, which
// is false when a is true and c is false. An empty list is false, so a block without a condition
// falls through to its elif and else parts.
bool EvaluateConditionTerms(const std::vector<stConditionTerm>& terms, cObject* sender) {
    bool value = false;
    for (const stConditionTerm& term : terms) {
        bool result = term.Evaluate(sender);
        if (term.negated) result = !result;
        switch (term.connector) {
            case ConditionConnector::And:
                value = value && result;
                break;
            case ConditionConnector::Or:
                value = value || result;
                break;
            default:
                value = result;
                break;
        }
    }
    return value;
}

std::vector<stConditionTerm> ParseConditionTerms(const std::string& text) {
    return ParseTerms(text, 0);
}

cConditionalBlock::~cConditionalBlock() = default;

// Records and child blocks are copied in depth, so the copy does not depend on this block's
// lifetime. m_collected is left out because its pointers refer to records owned by the original
// blocks.
std::unique_ptr<cConditionalBlock> cConditionalBlock::Clone() const {
    auto copy = std::make_unique<cConditionalBlock>();
    copy->m_terms = m_terms;
    copy->m_actions.AppendCopies(m_actions);
    copy->m_elseActions.AppendCopies(m_elseActions);
    for (const auto& block : m_nested) copy->m_nested.push_back(block->Clone());
    for (const auto& block : m_elifs) copy->m_elifs.push_back(block->Clone());
    return copy;
}

// Returns false for a null element only. The lists are appended to, so loading a block twice would
// keep the earlier actions and children.
bool cConditionalBlock::Load(cXmlDocument* document, const TiXmlElement* element) {
    if (!element) return false;
    std::string condition;
    if (XmlGetString(element, "condition", condition)) ParseCondition(condition);
    LoadActions(element, m_actions);
    // Nested blocks go into a list of their own, so an action written after an "if" still runs
    // before it.
    for (const TiXmlElement* child = element->FirstChildElement("if"); child; child = child->NextSiblingElement("if")) {
        auto block = std::make_unique<cConditionalBlock>();
        block->Load(document, child);
        m_nested.push_back(std::move(block));
    }
    for (const TiXmlElement* child = element->FirstChildElement("elif"); child;
         child = child->NextSiblingElement("elif")) {
        auto block = std::make_unique<cConditionalBlock>();
        block->Load(document, child);
        m_elifs.push_back(std::move(block));
    }
    if (const TiXmlElement* elseElement = element->FirstChildElement("else")) LoadActions(elseElement, m_elseActions);
    return true;
}

void cConditionalBlock::ParseCondition(const std::string& text) {
    m_terms = ParseTerms(text, 0);
}

bool cConditionalBlock::EvaluateCondition(cObject* sender) const {
    return EvaluateConditionTerms(m_terms, sender);
}

// Runs the first branch whose condition holds, or else actions when none does. A false from the
// host or from a nested block skips whatever is left and is passed up to the caller.
bool cConditionalBlock::Run(cObject* sender, int32_t event) {
    cScriptHost& host = GetScriptHost();
    cConditionalBlock* current = this;
    if (!EvaluateCondition(sender)) {
        current = nullptr;
        for (const auto& elif : m_elifs) {
            if (elif->EvaluateCondition(sender)) {
                current = elif.get();
                break;
            }
            // A false elif with an else of its own ends the chain there.
            if (!elif->m_elseActions.Empty()) return host.ExecuteActions(elif->m_elseActions.Items(), sender, event);
        }
        if (!current) return host.ExecuteActions(m_elseActions.Items(), sender, event);
    }
    if (!host.ExecuteActions(current->m_actions.Items(), sender, event)) return false;
    for (size_t i = 0; i < current->m_nested.size(); ++i) {
        // A nested condition is tested only when its turn comes, after the earlier actions went to
        // the host, so it is judged by the state at that point.
        if (!current->m_nested[i]->Run(sender, event)) return false;
    }
    return true;
}

// Executes nothing; all conditions it tests are judged by the present state. The reference leads
// into this block or the chosen elif, and a later call may overwrite the list behind it. The
// caller must not delete the records.
const std::vector<cActionRecord*>& cConditionalBlock::CollectActions(cObject* sender) {
    cConditionalBlock* current = this;
    if (!EvaluateCondition(sender)) {
        current = nullptr;
        for (const auto& elif : m_elifs) {
            if (elif->EvaluateCondition(sender)) {
                current = elif.get();
                break;
            }
        }
        if (!current) return m_elseActions.Items();
    }
    // Each block collects into its own m_collected, so the recursive calls below do not disturb
    // the list being built. The assignment that follows also discards the result of an earlier
    // call.
    std::vector<cActionRecord*>& collected = current->m_collected;
    collected = current->m_actions.Items();
    for (const auto& nested : current->m_nested) {
        const std::vector<cActionRecord*>& more = nested->CollectActions(sender);
        collected.insert(collected.end(), more.begin(), more.end());
    }
    return collected;
}
