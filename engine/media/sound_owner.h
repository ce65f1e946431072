// cSoundOwner: what a playing-sound record tells the object that owns it.
//
// The owner is the holder that PlaySound answered: it holds one count of the
// record and names itself with cPlayingSound::SetOwner. It gives the count
// back with Release, or loses it, together with its pointer, when the record
// tells it that it is gone. Scene objects are owners; the music player and
// ambient sets hold records without owning them.
#pragma once

class cPlayingSound;

class cSoundOwner {
public:
    // The record has finished playing ("OnSoundEnd", event 34, fired on the
    // owner alone). Told once, from the first sound-manager update that finds
    // the record finished; the manager removes the record in its next update
    // unless the owner starts it again or releases it meanwhile.
    virtual void OnSoundEnd(cPlayingSound* record) = 0;
    // The record is being destroyed: drop every pointer to it, without
    // calling Release (the owner's count goes with it) and without touching
    // the sound manager.
    virtual void OnSoundDestroyed(cPlayingSound* record) = 0;

protected:
    ~cSoundOwner() = default;
};
