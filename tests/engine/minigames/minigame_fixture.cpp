/*
 * Builds the world that the minigame tests run in: a controller configuration with the test's own
 * settings, a GUI file in the test's directory, and location roots whose events raise script
 * variables. Tests then read those variables to see what a puzzle told the scene.
 */
#include "minigame_fixture.h"

namespace hoe_test {

namespace {

std::string Frames(const char* name) {
    std::string frames = std::string("<object name='") + name + "'>";
    for (int i = 0; i < 4; ++i) frames += "<graphics name='f" + std::to_string(i) + "'/>";
    return frames + "</object>";
}

}  // namespace

MinigameTest::MinigameTest(const std::string& settings)
    : ScreenTest("<root><game_controller gui='gui.xml'><hint/></game_controller>" + settings + "</root>") {
    // The hint counts a message only while hint_failed holds, so other messages leave the variable
    // hints alone.
    dir.Write("gui.xml", "<root><object name='gui'><object name='hint'><event type='OnMessage'>"
                         "<if condition='$hint_failed'><action type='SetVar' expr='hints += 1'/></if></event>"
                         "</object><object name='help'/><object name='goals'/>"
                         "<object name='minigame_reset'/><object name='skip_panel'>" +
                             Frames("frames_a") + Frames("frames_b") +
                             "<object type='cooldown' name='minigame_skip'><event type='OnDisabled'>"
                             "<action type='SetVar' expr='skip_disabled += 1'/></event></object>"
                             "</object></object></root>");
    // Comes last because the configuration names gui.xml, which must be written first.
    controller->LoadConfiguration();
}

std::string MinigameTest::CountingRoot(const std::string& rootName, const std::string& minigame,
                                       const std::string& children) {
    // One OnComplete can raise three counters: completes each time, skipped if minigame_skipped is
    // set, and named if the flag called after the minigame is.
    return "<object name='" + rootName +
           "'>"
           "<event type='OnComplete'><action type='SetVar' expr='completes += 1'/>"
           "<if condition='$minigame_skipped'><action type='SetVar' expr='skipped += 1'/></if>"
           "<if condition='$" +
           minigame +
           "'><action type='SetVar' expr='named += 1'/></if></event>"
           "<event type='OnReset'><action type='SetVar' expr='resets += 1'/></event>" +
           children + "</object>";
}

cObject* MinigameTest::Gui(const std::string& name) const {
    return controller->GetGuiRoot()->FindChild(name, true);
}

}  // namespace hoe_test
