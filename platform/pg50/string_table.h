// Localised texts by id, from "assets/strings.xml": root "strings", children
// "string" with attributes "id" and "text".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pg50/str.h"

namespace PG50 {

class TStringTable {
public:
    static constexpr const char* kMissing = "#####";

    // Replaces the table with the file's strings; false (and an empty table)
    // when the file is missing or malformed. The first of two equal ids wins.
    bool Load(const char* path);
    // Parses from memory; same rules as Load.
    bool LoadFromText(const std::string& xml);
    void Clear() { m_strings.clear(); }

    // The text for an id, or "#####" when the table lacks it.
    str GetString(const std::string& id) const;
    // The text for an id with its arguments put in (see SubstituteArguments);
    // "#####" when the table lacks the id.
    str GetString(const std::string& id, std::initializer_list<std::string_view> arguments) const;
    bool Has(const std::string& id) const { return m_strings.count(id) != 0; }
    size_t Size() const { return m_strings.size(); }

    // Each "%s" of the text takes the next argument as it stands and "%%"
    // gives one percent sign; a "%s" past the last argument gives nothing.
    // Every other character, "%" included, is kept: the text is never read
    // as a printf format, so a translation cannot make it read memory.
    static str SubstituteArguments(std::string_view text, std::initializer_list<std::string_view> arguments);

private:
    std::unordered_map<std::string, std::string> m_strings;
};

}  // namespace PG50
