/*
 * Turns XML text into an id-to-text map and answers lookups from it. Load reads a file and
 * LoadFromText takes memory, and both pass through ParseStrings, which refills the table.
 * GetString looks an id up and, given arguments, hands the found text to SubstituteArguments; an
 * unknown id gives kMissing.
 */
#include "pg50/string_table.h"

#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/xml.h"

namespace PG50 {

namespace {

TXmlParse ParseStrings(const std::string& xml, const std::string& name,
                       std::unordered_map<std::string, std::string>& strings) {
    // Cleared before parsing, so that a failed load leaves an empty table and not the previous
    // strings.
    strings.clear();
    TiXmlDocument doc;
    const TXmlParse parsed = ParseXml(doc, xml, name);
    if (parsed != TXmlParse::kParsed) return parsed;
    const TiXmlElement* root = doc.RootElement();
    if (!root || root->ValueStr() != "strings") return TXmlParse::kMalformed;
    for (const TiXmlElement* e = root->FirstChildElement("string"); e; e = e->NextSiblingElement("string")) {
        const char* id = e->Attribute("id");
        const char* text = e->Attribute("text");
        if (!id) continue;
        // An entry without a text attribute is stored as an empty string, so Has finds it and
        // GetString does not answer kMissing.
        strings.emplace(id, text ? text : "");
    }
    return TXmlParse::kParsed;
}

}  // namespace

bool TStringTable::LoadFromText(const std::string& xml) {
    return ParseStrings(xml, "string table text", m_strings) == TXmlParse::kParsed;
}

bool TStringTable::Load(const char* path) {
    std::string text;
    if (!TFile::ReadAll(path, text)) {
        m_strings.clear();
        return false;
    }
    switch (ParseStrings(text, path, m_strings)) {
        case TXmlParse::kParsed:
            return true;
        case TXmlParse::kMalformed:
            pfWriteDbg("String table %s could not be parsed", path);
            return false;
        case TXmlParse::kTooDeep:
            return false;  // already said
    }
    return false;
}

str TStringTable::GetString(const std::string& id) const {
    const auto it = m_strings.find(id);
    return it == m_strings.end() ? str(kMissing) : str(it->second);
}

str TStringTable::GetString(const std::string& id, std::initializer_list<std::string_view> arguments) const {
    const auto it = m_strings.find(id);
    return it == m_strings.end() ? str(kMissing) : SubstituteArguments(it->second, arguments);
}

str TStringTable::SubstituteArguments(std::string_view text, std::initializer_list<std::string_view> arguments) {
    std::string out;
    out.reserve(text.size());
    auto next = arguments.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Arguments are copied out and never scanned again: "%s: 50%% of %s" with "HP" and "%s"
        // gives "HP: 50% of %s". A percent sign that ends the text has no partner and is kept.
        if (c == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (text[i + 1] == 's') {
                if (next != arguments.end()) out += *next++;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return str(out);
}

}  // namespace PG50
