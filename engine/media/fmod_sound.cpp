/*
 * Turns a source string into a shared sound asset and starts plays of it on FMOD channels.
 * GetSound answers from the asset manager when it can; otherwise the constructor opens the file at
 * once, which leaves Load only the state to set. Play wraps each new channel in an instance that
 * is given a shared pointer to the sound.
 */
#include "media/fmod_sound.h"

#include <algorithm>
#include <string>

#include "media/sound_engine.h"
#include "pg50/asset_manager.h"
#include "pg50/debug.h"

namespace PG50 {

boost::shared_ptr<TFMODSound> TFMODSound::GetSound(const str& source, bool loadNow) {
    if (source.empty()) return nullptr;

    str file = source;
    int group = 0;
    bool inMemory = false;
    const size_t question = source.find('?');
    if (question != std::string::npos) {
        // For "rain?group=2" the file is "rain" and the group is read from "2".
        file = source.substr(0, question);
        const std::string options = source.substr(question + 1);
        const size_t groupAt = options.find("group=");
        if (groupAt != std::string::npos) group = str(options.substr(groupAt + 6)).to_int(0);
        inMemory = options.find("inmemory") != std::string::npos;
    }

    TAssetManager* assets = TAssetManager::GetInstance();
    // The key is the whole source, options included, so one file named with two different option
    // strings gives two assets.
    TAssetRef existing = assets->GetAsset(source);
    if (existing && existing->IsKindOf(kClass)) return boost::static_pointer_cast<TFMODSound>(existing);

    boost::shared_ptr<TFMODSound> sound(new TFMODSound(file, group, inMemory));
    assets->AddAsset(source, sound, false);
    if (loadNow) {
        sound->LoadNow();
    } else {
        sound->QueueToLoad(false);
    }
    return sound;
}

TFMODSound::TFMODSound(const str& name, int group, bool inMemory) : m_group(group), m_name(name), m_inMemory(inMemory) {
    InitSoundEngine();
    FMOD::System* system = GetSoundSystem();

    std::string forward = "./assets/" + name;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    std::string backward = forward;
    std::replace(backward.begin(), backward.end(), '/', '\\');
    // The name may lack its extension and use either slash: "sfx/rain" is tried as
    // "./assets/sfx/rain", then with ".ogg" added, then both again with backslashes.
    const std::string attempts[] = {forward, forward + ".ogg", backward, backward + ".ogg"};

    for (const std::string& path : attempts) {
        if (!system) break;
        FMOD::Sound* sound = nullptr;
        if (system->createSound(path.c_str(), FMOD_DEFAULT, nullptr, &sound) == FMOD_OK && sound) {
            m_sound = sound;
            break;
        }
        if (sound) sound->release();  // a partly created sound goes before the next attempt
    }
    // A file that cannot be opened still ends up as a loaded asset with a null m_sound, which is
    // why the other methods test the pointer.
    if (!m_sound) pfWriteDbg("Can't find sound %s", name.c_str());
    SetState(kLoaded);
}

TFMODSound::~TFMODSound() {
    if (m_sound) m_sound->release();
}

bool TFMODSound::Load() {
    SetState(kLoaded);
    return true;
}

void TFMODSound::Decode() {
    if (m_sound) m_sound->decode();
}

void TFMODSound::DecodeAhead() {
    if (m_sound) m_sound->decodeAhead();
}

boost::shared_ptr<TFMODSoundInstance> TFMODSound::Play(bool loop) {
    // The mode is set on the shared sound, so each play sets it again; otherwise the previous
    // caller's loop choice would carry over.
    if (m_sound) m_sound->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    if (GetState() == kFailed) return nullptr;
    FMOD::System* system = GetSoundSystem();
    // An asset not held by a shared pointer cannot be kept alive by its play.
    const TAssetRef self = weak_from_this().lock();
    if (!system || !self) return nullptr;
    FMOD::Channel* channel = nullptr;
    // The true argument starts the channel paused, so nothing is heard until it is unpaused.
    system->playSound(m_sound, nullptr, true, &channel);
    if (!channel) return nullptr;
    m_lastChannel = channel;
    return boost::shared_ptr<TFMODSoundInstance>(
        new TFMODSoundInstance(boost::static_pointer_cast<TFMODSound>(self), channel));
}

}  // namespace PG50
