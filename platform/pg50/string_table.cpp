#include "pg50/string_table.h"

#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/xml.h"

namespace PG50 {

bool TStringTable::LoadFromText(const std::string& xml) {
    m_strings.clear();
    TiXmlDocument doc;
    doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) return false;
    const TiXmlElement* root = doc.RootElement();
    if (!root || root->ValueStr() != "strings") return false;
    for (const TiXmlElement* e = root->FirstChildElement("string"); e; e = e->NextSiblingElement("string")) {
        const char* id = e->Attribute("id");
        const char* text = e->Attribute("text");
        if (!id) continue;
        m_strings.emplace(id, text ? text : "");
    }
    return true;
}

bool TStringTable::Load(const char* path) {
    std::string text;
    if (!TFile::ReadAll(path, text)) {
        m_strings.clear();
        return false;
    }
    if (!LoadFromText(text)) {
        pfWriteDbg("String table %s could not be parsed", path);
        return false;
    }
    return true;
}

str TStringTable::GetString(const std::string& id) const {
    const auto it = m_strings.find(id);
    return it == m_strings.end() ? str(kMissing) : str(it->second);
}

}  // namespace PG50
