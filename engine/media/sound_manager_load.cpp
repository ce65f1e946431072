// The sound manager's files: the sound tables and the ambient sets.
#include <cmath>

#include "core/xml_document.h"
#include "media/ambient_set.h"
#include "media/sound_manager.h"

using PG50::TiXmlNode;

namespace {

// Carries the manager's private table through the reader's untyped user pointer.
struct stTableLoad {
    std::map<std::string, cSoundDescription, std::less<>>* table;
};

bool ReadSoundEntry(cXmlDocument*, TiXmlNode* node, void* user) {
    auto& table = *static_cast<stTableLoad*>(user)->table;
    std::string id;
    // The first definition of an id wins, so "sounds/sounds.xml" overrides
    // "music/music.xml".
    if (!XmlGetString(node, "id", id) || table.count(id) != 0) return true;
    // Starts from the defaults of the type, such as volume 1, no fades and no loop.
    cSoundDescription description;
    XmlGetString(node, "source", description.source);
    XmlGetString(node, "group", description.group);
    XmlGetBool(node, description.loop, "loop");
    XmlGetFloat(node, "play_fade", description.playFade);
    XmlGetFloat(node, "kill_fade", description.killFade);
    XmlGetFloat(node, "pan", description.pan);
    XmlGetFloat(node, "pitch", description.pitch);
    XmlGetFloat(node, "volume", description.volume);
    // A fade that is negative or no number would never run out; a volume that
    // is no number cannot be given to a channel.
    if (!(description.playFade > 0.0f) || !std::isfinite(description.playFade)) description.playFade = 0.0f;
    // The negated comparison also catches a value that is no number, since comparing it with 0 is
    // false; infinity passes that test and is caught by isfinite. So -1 becomes 0 and 0.5 stays.
    if (!(description.killFade > 0.0f) || !std::isfinite(description.killFade)) description.killFade = 0.0f;
    // Only a value that is not finite is replaced; 2.0 is kept as read.
    if (!std::isfinite(description.volume)) description.volume = 1.0f;
    table.emplace(std::move(id), std::move(description));
    return true;
}

// Here the user pointer is the set itself. Entries are not filtered or compared, so a repeated id
// is handed to AddEntry again.
bool ReadAmbientEntry(cXmlDocument*, TiXmlNode* node, void* user) {
    std::string id;
    float minTime = 0.0f;
    float maxTime = 0.0f;
    int weight = 0;
    XmlGetString(node, "id", id);
    XmlGetFloat(node, "min_time", minTime);
    XmlGetFloat(node, "max_time", maxTime);
    XmlGetInt(node, "weight", weight);
    static_cast<cAmbientSet*>(user)->AddEntry(id, minTime, maxTime, weight);
    return true;
}

}  // namespace

// May be called for several files that share one table; the order of the calls decides which
// definition of an id is kept.
void cSoundManager::LoadSoundTable(const std::string& fileName) {
    cXmlDocument document(fileName);
    const TiXmlNode* root = XmlFindNode(document.GetDocument(), "root");
    if (!document.IsLoaded() || !root) return;
    stTableLoad load{&m_table};
    XmlForEachChild(root, &document, "sound", ReadSoundEntry, &load);
}

// The pointer stays good when further tables are loaded, since adding to a std::map does not move
// its entries.
const cSoundDescription* cSoundManager::FindDescription(const std::string& id) const {
    const auto it = m_table.find(id);
    return it == m_table.end() ? nullptr : &it->second;
}

void cSoundManager::LoadAmbientSet(const std::string& fileName, const std::string& setName) {
    cXmlDocument document(fileName);
    const TiXmlNode* root = XmlFindNode(document.GetDocument(), "root");
    if (!document.IsLoaded() || !root) return;
    // Filled before it joins m_ambientSets. A second set of the same name is still appended and
    // updated, but FindAmbientSet goes on answering the first.
    auto set = std::make_unique<cAmbientSet>(*this, setName);
    XmlForEachChild(root, &document, "sound", ReadAmbientEntry, set.get());
    m_ambientSets.push_back(std::move(set));
}
