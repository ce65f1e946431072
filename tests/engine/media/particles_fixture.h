// A started particles manager made the application's for the scope, and
// effect files written under the working folder's "assets/".
#pragma once

#include <memory>
#include <string>

#include "app/application.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"
#include "support/test_util.h"

namespace hoe_test {

class ScopedParticles {
public:
    ScopedParticles() {
        auto owned = std::make_unique<cParticlesManager>();
        manager = owned.get();
        manager->Init();
        g_Application->SetParticlesManager(std::move(owned));
    }
    ~ScopedParticles() { g_Application->SetParticlesManager(nullptr); }
    ScopedParticles(const ScopedParticles&) = delete;
    ScopedParticles& operator=(const ScopedParticles&) = delete;

    cParticlesManager* manager = nullptr;
};

// Writes assets/<name> holding the emitter elements.
inline void WriteEffect(const TempWorkDir& dir, const std::string& name, const std::string& emitters) {
    dir.Write("assets/" + name, "<particles>" + emitters + "</particles>");
}

}  // namespace hoe_test
