// Localised texts by id, from "assets/strings.xml": root "strings", children
// "string" with attributes "id" and "text".
#pragma once

#include <string>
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
    bool Has(const std::string& id) const { return m_strings.count(id) != 0; }
    size_t Size() const { return m_strings.size(); }

private:
    std::unordered_map<std::string, std::string> m_strings;
};

}  // namespace PG50
