#include "media/particles_manager.h"

#include "core/not_built_yet.h"
#include "media/particle_effect.h"
#include "pg50/debug.h"

cParticlesManager::cParticlesManager() {
    static bool said = false;
    NotBuiltYet(said, "cParticlesManager");
}

cParticlesManager::~cParticlesManager() = default;

bool cParticlesManager::Init() {
    static bool said = false;
    NotBuiltYet(said, "cParticlesManager::Init");
    return false;
}

cParticleEffect* cParticlesManager::CreateEffect(const std::string&) {
    static bool said = false;
    NotBuiltYet(said, "cParticlesManager::CreateEffect");
    return nullptr;
}

cParticleEffect::~cParticleEffect() = default;

void cParticleEffect::Update(float, float, float, bool) {
    static bool said = false;
    NotBuiltYet(said, "cParticleEffect::Update");
}

void cParticleEffect::Render() {
    static bool said = false;
    NotBuiltYet(said, "cParticleEffect::Render");
}

void cParticleEffect::Restart() {
    static bool said = false;
    NotBuiltYet(said, "cParticleEffect::Restart");
}

void cParticleEffect::SetMask(const stParticleMask*) {
    static bool said = false;
    NotBuiltYet(said, "cParticleEffect::SetMask");
}
