// cSoundManager: the engine's one sound service: the sound table, the sound
// groups with their volumes, the sounds playing or waiting to start and the
// ambient sets. The application creates it at start-up, updates it once per
// running frame and pauses every sound while the game is in the background.
//
// Only what the application calls is declared so far, and those bodies still
// write "<name>: not built yet" once. They are virtual so the application's
// tests can put a stand-in in the manager's place.
#pragma once

#include <string>

class cSoundManager {
public:
    cSoundManager();
    virtual ~cSoundManager();
    cSoundManager(const cSoundManager&) = delete;
    cSoundManager& operator=(const cSoundManager&) = delete;

    // Reads the "sound" children of "root" of an XML file into the table.
    virtual void LoadSoundTable(const std::string& fileName);
    // Sets a group's volume (0..1) and applies it to its playing sounds.
    virtual void SetGroupVolume(float volume, const std::string& group);
    // Pauses (deactivated true) or resumes every sound; nothing when the
    // flag equals the stored state.
    virtual void SetActive(bool deactivated, bool immediate, bool force);
    // The state last given to SetActive.
    virtual bool IsDeactivated() const;
    // Once per running frame.
    virtual void Update(float dt);

    // Creates the sound library's system when it does not exist yet, then
    // updates it.
    static void UpdateEngine();
};
