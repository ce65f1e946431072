// Conditions and conditional blocks: the `if` and `elif` elements of a
// handler, with their condition text, actions, nested blocks and `else`.
//
// A condition is a flat list of terms joined left to right without
// precedence ("a or b and c" is "(a or b) and c"); parentheses make groups.
// Malformed text is never rejected: unknown words become flag names and
// unbalanced parentheses stay inside the words.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pg50/xml.h"
#include "script/action_record.h"

class cObject;
class cXmlDocument;

struct ConditionTermType {
    enum : int32_t {
        Flag = 0,  // a flag test, or a bracket group when the name is "$BRACKETS"
        Visible = 1,
        Enabled = 2,
        Inventory = 3,
        Equal = 4,
        Greater = 5,
        GreaterEqual = 6,
        Less = 7,
        LessEqual = 8,
    };
};

struct ConditionConnector {
    enum : int32_t { None = 0, And = 1, Or = 2 };
};

struct stConditionTerm {
    int32_t type = ConditionTermType::Flag;
    int32_t connector = ConditionConnector::None;
    int32_t number = 0;  // constant right side of a comparison
    bool negated = false;
    std::string name;  // the left side
    std::string text;  // the right side when it is not a number
    std::vector<stConditionTerm> group;

    // The term's truth, before negation.
    bool Evaluate(cObject* sender) const;
    // The left side as a number: the variable of that name, else the name's
    // own value when it is an integer, else 0.
    int32_t GetValue() const;
};

class cConditionalBlock {
public:
    cConditionalBlock() = default;
    ~cConditionalBlock();
    cConditionalBlock(const cConditionalBlock&) = delete;
    cConditionalBlock& operator=(const cConditionalBlock&) = delete;

    // "condition", then the "action", "if" and "elif" children, then the
    // actions of the first "else" child.
    bool Load(cXmlDocument* document, const PG50::TiXmlElement* element);
    // Replaces the terms with those of the text.
    void ParseCondition(const std::string& text);
    // Left to right over every term; no terms is false.
    bool EvaluateCondition(cObject* sender) const;

    // A deep copy: conditions, actions, nested and elif blocks, else actions.
    std::unique_ptr<cConditionalBlock> Clone() const;

    // Runs the branch the conditions choose; false stops the enclosing
    // handler.
    bool Run(cObject* sender, int32_t event);
    // The actions the block would run now, without running anything. The
    // list stays valid until the next collection on the same block.
    const std::vector<cActionRecord*>& CollectActions(cObject* sender);

    const std::vector<stConditionTerm>& GetTerms() const { return m_terms; }
    const cActionList& GetActions() const { return m_actions; }
    const cActionList& GetElseActions() const { return m_elseActions; }
    const std::vector<std::unique_ptr<cConditionalBlock>>& GetNestedBlocks() const { return m_nested; }
    const std::vector<std::unique_ptr<cConditionalBlock>>& GetElifBlocks() const { return m_elifs; }

private:
    std::vector<stConditionTerm> m_terms;
    cActionList m_actions;
    cActionList m_elseActions;
    std::vector<std::unique_ptr<cConditionalBlock>> m_nested;
    std::vector<std::unique_ptr<cConditionalBlock>> m_elifs;
    std::vector<cActionRecord*> m_collected;
};

// Not empty, begins with a digit, '+' or '-', and a base-10 conversion
// consumes all of it ("-5" yes, "+" no, "5a" no).
bool IsIntegerText(std::string_view text);
// Evaluates a term list left to right (an empty list is false).
bool EvaluateConditionTerms(const std::vector<stConditionTerm>& terms, cObject* sender);
// Parses a condition text into terms.
std::vector<stConditionTerm> ParseConditionTerms(const std::string& text);
