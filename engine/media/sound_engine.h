// The one sound-library system of the process. It is created on first need
// (a sound asset, the sound manager's engine update, or the application's
// update and draw callbacks) and lives to the end of the process.
#pragma once

#include "fmod/fmod.h"

// Creates the system when it does not exist yet: writes the library's version
// to the debug output, chooses the no-sound output when no audio driver is
// found, and opens 32 channels.
void InitSoundEngine();

// The system, null until InitSoundEngine has run.
FMOD::System* GetSoundSystem();

// Releases the system and forgets it. The engine never calls this; tests do,
// once every sound asset is gone, so the next test starts afresh.
void ReleaseSoundEngine();
