#include "media/sound_engine.h"

#include "pg50/debug.h"

namespace {

FMOD::System* g_soundSystem = nullptr;

constexpr int kChannels = 32;

}  // namespace

void InitSoundEngine() {
    if (g_soundSystem) return;
    FMOD::System* system = nullptr;
    if (FMOD_System_Create(&system) != FMOD_OK || !system) return;
    g_soundSystem = system;

    unsigned int version = 0;
    system->getVersion(&version);
    PG50::pfWriteDbg("Sound Engine Version %#08x", version);

    int drivers = 0;
    system->getNumDrivers(&drivers);
    // Without a driver everything still runs, silently, on the no-sound output.
    // A driver whose device then fails to open is said by the library itself.
    if (drivers == 0) {
        system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        PG50::pfWriteDbg("Sound: no sound device found; the game runs silent");
    }
    system->init(kChannels, FMOD_INIT_NORMAL, nullptr);
}

FMOD::System* GetSoundSystem() {
    return g_soundSystem;
}

void ReleaseSoundEngine() {
    if (!g_soundSystem) return;
    g_soundSystem->release();
    g_soundSystem = nullptr;
}
