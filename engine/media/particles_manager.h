// cParticlesManager: the particle device. The application creates it at
// start-up without a library; the loading screen starts the library later
// (Init), and the application deletes the device at shut-down.
//
// Only construction and destruction exist so far; construction writes
// "cParticlesManager: not built yet" once.
#pragma once

class cParticlesManager {
public:
    cParticlesManager();
    ~cParticlesManager();
    cParticlesManager(const cParticlesManager&) = delete;
    cParticlesManager& operator=(const cParticlesManager&) = delete;
};
