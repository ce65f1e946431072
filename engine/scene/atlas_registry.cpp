/*
 * Answers which atlas texture and rectangle hold a picture, reading a folder's atlas file only
 * when a lookup in that folder misses. Find searches the entries gathered so far, then sets the
 * folder as the prefix LoadFile puts before ids and sources, and searches what was added. Entries
 * from all folders share one list, so full paths keep them apart.
 */
#include "scene/atlas_registry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/xml_document.h"

namespace {

// x + w from a file may overflow 32 bits; such a rectangle is cut at the limit.
int32_t AddClamped(int32_t a, int32_t b) {
    // Added in 64 bits because signed 32-bit overflow is undefined; 2147483647 + 1 stays
    // 2147483647.
    const int64_t sum = int64_t(a) + int64_t(b);
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The first match wins when an id occurs twice, and a miss leaves source and rect untouched.
bool FindIn(const std::vector<stAtlasEntry>& entries, size_t first, const std::string& path, std::string& source,
            PG50::TRect& rect) {
    for (size_t i = first; i < entries.size(); ++i) {
        if (entries[i].id != path) continue;
        source = entries[i].source;
        rect = entries[i].rect;
        return true;
    }
    return false;
}

}  // namespace

cAtlasRegistry::cAtlasRegistry() {
    m_loadedFolders.reserve(4);
}

bool cAtlasRegistry::Find(const std::string& path, std::string& source, PG50::TRect& rect) {
    if (FindIn(m_entries, 0, path, source, rect)) return true;
    const size_t separator = path.find_last_of("\\/");
    // The separator stays on the folder, so "gui/key" gives "gui/", and a bare name gives an empty
    // folder. Folders are compared as text, so "gui/" and "gui\" count as two.
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    if (std::find(m_loadedFolders.begin(), m_loadedFolders.end(), folder) != m_loadedFolders.end()) return false;

    bool found = false;
    m_folder = folder;
    // Older entries have already failed to match, so only those appended from here on are
    // searched.
    const size_t first = m_entries.size();
    if (LoadFile(folder + "atlas.xml")) {
        m_loadedFolders.push_back(folder);
        found = FindIn(m_entries, first, path, source, rect);
    }
    m_folder.clear();
    return found;
}

bool cAtlasRegistry::LoadFile(const std::string& file) {
    cXmlDocument document(file);
    if (!document.IsLoaded()) return false;
    const PG50::TiXmlNode* root = XmlFindNode(document.GetDocument(), "root");
    if (!root) return false;
    for (const PG50::TiXmlElement* e = root->FirstChildElement("graphics"); e; e = e->NextSiblingElement("graphics")) {
        stAtlasEntry entry;
        XmlGetString(e, "id", entry.id);
        XmlGetString(e, "source", entry.source);
        int x = 0, y = 0, w = 0, h = 0;
        XmlGetInt(e, "x", x);
        XmlGetInt(e, "y", y);
        XmlGetInt(e, "w", w);
        XmlGetInt(e, "h", h);
        // The id must become a full path here, since Find compares it with the whole path asked
        // for.
        entry.id.insert(0, m_folder);
        entry.source.insert(0, m_folder);
        entry.rect = PG50::TRect(x, y, AddClamped(x, w), AddClamped(y, h));
        m_entries.push_back(std::move(entry));
    }
    return true;
}

void cAtlasRegistry::Clear() {
    m_entries.clear();
    m_loadedFolders.clear();
}

namespace {
cAtlasRegistry* g_atlasRegistry = nullptr;
}  // namespace

cAtlasRegistry* GetAtlasRegistry() {
    return g_atlasRegistry;
}

// Only swaps the pointer; the registry set before is not deleted.
void SetAtlasRegistry(cAtlasRegistry* registry) {
    g_atlasRegistry = registry;
}
