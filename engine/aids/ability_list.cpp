/*
 * Keeps a list of named tools, each with an available flag, and carries those flags over to the
 * panel objects of the same names. Load adds entries, all unavailable; EnableByName and Reset
 * change flags and then pass the panel to Apply, which does the enabling and disabling. Loading
 * alone leaves the panel as it was until one of these runs.
 */
#include "aids/ability_list.h"

#include "core/xml_document.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/script_host.h"

void cAbilityList::Load(const std::string& fileName) {
    cXmlDocument document(fileName);
    const TiXmlNode* abilities = XmlFindNode(document.GetDocument(), "root/abilities");
    if (!abilities) {
        PG50::pfWriteDbg("Abilities: %s lists no abilities", fileName.c_str());
        return;
    }
    const PG50::TStringTable* strings = PG50::TPlatform::GetStringTable();
    for (const TiXmlElement* e = abilities->FirstChildElement("item"); e; e = e->NextSiblingElement("item")) {
        const char* name = e->Attribute("name");
        // An item without a name is dropped, since a null pointer cannot become the entry's
        // string.
        if (!name) continue;
        if (!strings || !strings->Has(name)) {
            PG50::pfWriteDbg("Abilities: strings.xml doesn't contain tooltip text for item %s", name);
        }
        m_entries.push_back(stEntry{name, false});
    }
}

// True for a listed name whether or not it is available yet.
bool cAbilityList::Contains(const std::string& name) const {
    for (const stEntry& entry : m_entries) {
        if (entry.name == name) return true;
    }
    return false;
}

bool cAbilityList::ContainsObject(const cGraphics* graphics) const {
    return Contains(graphics ? graphics->GetName() : std::string());
}

void cAbilityList::Apply(cObject* panel) const {
    if (!panel) return;
    for (const stEntry& entry : m_entries) {
        cObject* object = panel->FindChild(entry.name, true);
        // Names with no object in the panel are passed over.
        if (object && object->IsEnabled() != entry.available) object->SetEnabled(entry.available, false);
    }
}

void cAbilityList::EnableByName(const std::string& name, cObject* panel) {
    for (stEntry& entry : m_entries) {
        if (entry.name != name) continue;
        entry.available = true;
        // With a null panel the flag is still kept, and a later Apply shows it.
        Apply(panel);
        return;
    }
}

void cAbilityList::Reset(cObject* panel) {
    for (stEntry& entry : m_entries) entry.available = false;
    Apply(panel);
}

void LoadAbilities(cAbilityList& list, const std::string& fileName) {
    list.Load(fileName);
}

cGraphics* GetFirstGraphicsInGui(cObject* object, bool own) {
    if (!object) return nullptr;
    if (own) return object->GetGraphicsAt(0);
    cObject* gui = GetScriptHost().GetGuiRoot();
    // Matched by name alone, so the graphic may belong to another object than the one given.
    cObject* named = gui ? gui->FindChild(object->GetName(), true) : nullptr;
    return named ? named->GetGraphicsAt(0) : nullptr;
}
