#include "game/cutscene.h"

#include "core/not_built_yet.h"
#include "pg50/debug.h"

cCutscene::~cCutscene() = default;

void cCutscene::UpdateSubtitles(float) {
    static bool said = false;
    NotBuiltYet(said, "cCutscene::UpdateSubtitles");
}

void cCutscene::PauseVoiceOver(bool paused) {
    static bool said = false;
    NotBuiltYet(said, "cCutscene::PauseVoiceOver");
}

bool cCutscene::PlayVoiceOver(const std::string&) {
    static bool said = false;
    NotBuiltYet(said, "cCutscene::PlayVoiceOver");
    return false;
}

void DeleteCutscene(cCutscene* cutscene) {
    delete cutscene;
}
