// cParticlesManager: the particle device. The application creates it at
// start-up without a library; the loading screen starts the library later
// (Init), and the application deletes the device at shut-down.
//
// Only construction, destruction, Init and CreateEffect exist so far;
// construction and Init write "not built yet" once, and CreateEffect makes no
// effect.
#pragma once

#include <string>

class cParticleEffect;

class cParticlesManager {
public:
    cParticlesManager();
    ~cParticlesManager();
    cParticlesManager(const cParticlesManager&) = delete;
    cParticlesManager& operator=(const cParticlesManager&) = delete;

    // Creates and starts the particle library; called once by the loading
    // screen before anything is loaded. False when it cannot start. Not built
    // yet: false.
    bool Init();

    // A new effect of the effect file "assets/" + name, owned by the caller;
    // null when the file is missing or cannot be read. Not built yet: null.
    cParticleEffect* CreateEffect(const std::string& name);
};
