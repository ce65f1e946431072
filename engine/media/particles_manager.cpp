#include "media/particles_manager.h"

#include "pg50/debug.h"

cParticlesManager::cParticlesManager() {
    static bool said = false;
    if (!said) PG50::pfWriteDbg("cParticlesManager: not built yet");
    said = true;
}

cParticlesManager::~cParticlesManager() = default;
