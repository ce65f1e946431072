#include "media/sound_manager.h"

#include "pg50/debug.h"

namespace {

void NotBuiltYet(bool& said, const char* name) {
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

}  // namespace

cSoundManager::cSoundManager() {
    static bool said = false;
    NotBuiltYet(said, "cSoundManager");
}

cSoundManager::~cSoundManager() = default;

void cSoundManager::LoadSoundTable(const std::string& fileName) {
    static bool said = false;
    NotBuiltYet(said, "cSoundManager::LoadSoundTable");
}

void cSoundManager::SetGroupVolume(float volume, const std::string& group) {
    static bool said = false;
    NotBuiltYet(said, "cSoundManager::SetGroupVolume");
}

void cSoundManager::SetActive(bool deactivated, bool immediate, bool force) {
    static bool said = false;
    NotBuiltYet(said, "cSoundManager::SetActive");
}

bool cSoundManager::IsDeactivated() const {
    static bool said = false;
    NotBuiltYet(said, "cSoundManager::IsDeactivated");
    return false;
}

void cSoundManager::Update(float dt) {
    static bool said = false;
    NotBuiltYet(said, "cSoundManager::Update");
}

void cSoundManager::UpdateEngine() {
    static bool said = false;
    NotBuiltYet(said, "cSoundManager::UpdateEngine");
}
