// Sounds as framework assets. A TFMODSound is one sound file opened through
// the sound library and shared, by its source string, through the
// framework's asset manager; a TFMODSoundInstance is one play of it.
//
// A source string is a file name under "./assets/", optionally followed by
// "?" and options: "group=N" (a number, stored only) and "inmemory" (stored
// only; the library chooses memory or streaming by the sound's length), e.g.
// "sfx/door?group=2 inmemory". The whole string, options included, is the
// asset's name, so the same file with other options is another asset.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "fmod/fmod.h"
#include "pg50/asset.h"
#include "pg50/str.h"

namespace PG50 {

class TFMODSoundInstance;

class TFMODSound : public TAsset {
public:
    static inline const TAssetClass kClass{"TFMODSound"};

    // The asset registered under the source, else a new one, opened
    // now and registered (then loaded now, or queued to load). Null for an
    // empty source.
    static boost::shared_ptr<TFMODSound> GetSound(const str& source, bool loadNow);

    // Opens the file, trying in order "./assets/" + name with '/' separators,
    // the same + ".ogg", the whole path with '\' separators, the same +
    // ".ogg". Creates the sound system when needed. When none opens, writes
    // "Can't find sound <name>" and holds no sound; the asset is loaded either
    // way.
    TFMODSound(const str& name, int group, bool inMemory);
    ~TFMODSound() override;

    const char* GetClassName() const override { return kClass.name; }
    bool IsKindOf(const TAssetClass& c) const override { return &c == &kClass || TAsset::IsKindOf(c); }
    // The file was opened by the constructor.
    bool Load() override;

    // Starts a play, paused at the start, looping or not; the caller sets the
    // volume and unpauses it. Null when the asset failed or there is no sound
    // system. A missing file still gives an instance, whose channel never
    // plays.
    boost::shared_ptr<TFMODSoundInstance> Play(bool loop);
    // A sound held in memory is decoded at its first play; this decodes it
    // now. Nothing without a sound.
    void Decode();
    // The same, on the sound library's own thread, for a play that is near;
    // the first play takes what it has done.
    void DecodeAhead();

    int GetGroup() const { return m_group; }
    const str& GetName() const { return m_name; }
    bool IsInMemory() const { return m_inMemory; }
    // Null when no file could be opened.
    FMOD::Sound* GetFmodSound() const { return m_sound; }
    FMOD::Channel* GetLastChannel() const { return m_lastChannel; }

private:
    int m_group = 0;
    str m_name;
    bool m_inMemory = false;
    FMOD::Sound* m_sound = nullptr;
    FMOD::Channel* m_lastChannel = nullptr;
};

// One play of a sound. Keeps the asset alive; it does not stop its channel
// when destroyed (the playing-sound record stops it first).
class TFMODSoundInstance : public boost::enable_shared_from_this<TFMODSoundInstance> {
public:
    TFMODSoundInstance(boost::shared_ptr<TFMODSound> sound, FMOD::Channel* channel)
        : m_sound(std::move(sound)), m_channel(channel) {}
    virtual ~TFMODSoundInstance() = default;
    TFMODSoundInstance(const TFMODSoundInstance&) = delete;
    TFMODSoundInstance& operator=(const TFMODSoundInstance&) = delete;

    const boost::shared_ptr<TFMODSound>& GetSound() const { return m_sound; }
    // Never null: the library hands out a channel for every play.
    FMOD::Channel* GetChannel() const { return m_channel; }

private:
    boost::shared_ptr<TFMODSound> m_sound;
    FMOD::Channel* m_channel;
};

}  // namespace PG50
