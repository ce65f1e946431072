/*
 * Plays a list of sound records one after another. Load turns file entries into records that wait
 * unstarted, Start begins the first, and repeated calls to Advance notice when the current one has
 * finished and start the next. m_index names the current track, and the destructor gives back the
 * count held on each record.
 */
#include "media/playlist.h"

#include "core/xml_document.h"
#include "media/playing_sound.h"
#include "media/sound_manager.h"

using PG50::TiXmlNode;

namespace {

bool ReadTrack(cXmlDocument*, TiXmlNode* node, void* user) {
    auto* self = static_cast<std::pair<cSoundManager*, std::vector<cPlayingSound*>*>*>(user);
    if (!node->ToElement()) return true;
    std::string id;
    if (!XmlGetString(node, "sound_id", id) || id.empty()) return true;
    // Not queued, so the next Update does not start it. Null is left out because the loops over
    // m_tracks call through the pointers unchecked.
    if (cPlayingSound* record = self->first->PlaySound(id, false)) self->second->push_back(record);
    return true;
}

}  // namespace

cPlaylist::cPlaylist(cSoundManager* manager) : m_manager(manager) {}

cPlaylist::~cPlaylist() {
    for (cPlayingSound* track : m_tracks) track->Release();
    m_tracks.clear();
    m_paused = false;
    m_stopAfterTrack = false;
    m_loop = false;
}

void cPlaylist::Load(const std::string& file) {
    m_file = file;
    m_index = 0;
    if (!m_manager) return;
    cXmlDocument document(file);
    if (!document.IsLoaded()) return;
    std::pair<cSoundManager*, std::vector<cPlayingSound*>*> target{m_manager, &m_tracks};
    XmlForEachSibling(&document, "root/sound", ReadTrack, &target);
}

void cPlaylist::Start() {
    m_index = 0;
    if (!m_tracks.empty()) m_tracks.front()->Start();
}

bool cPlaylist::Advance() {
    if (m_tracks.empty()) return true;
    if (!m_tracks[size_t(m_index)]->IsFinished()) return true;
    if (m_stopAfterTrack) return false;
    // With three tracks and m_index 2, next is 3: without loop m_index stays 2 and the answer is
    // false, with loop track 0 starts again.
    int32_t next = m_index + 1;
    if (size_t(next) >= m_tracks.size()) {
        if (!m_loop) return false;
        next = 0;
    }
    m_index = next;
    m_tracks[size_t(m_index)]->Start();
    return true;
}

void cPlaylist::SetPaused(bool paused) {
    if (paused == m_paused) return;
    for (cPlayingSound* track : m_tracks) track->SetPaused(paused, false, false);
    m_paused = paused;
}

void cPlaylist::SetVolume(float volume, float duration) {
    for (cPlayingSound* track : m_tracks) track->SetVolume(volume, duration);
}
