// The match-three screen's tests: the real controller and state table, the
// screen in its slot (with the dirt layers hidden-object play earned set by
// the test), a game file with four chip kinds and an item, and a board
// location entered as the game enters it. Chips ask to be deleted as soon as
// they are sent off (unless a test says otherwise), so a board settles
// within a few frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/app_doubles.h"
#include "engine/game/controller_fixture.h"
#include "core/save_archive.h"
#include "hog/match_three_state.h"
#include "support/test_util.h"

namespace hoe_test {

class cBridgedMatchThree : public cMatchThreeState {
public:
    int atBuild = 0;
    int sinceVisit = 0;
    // The scenes whose match-three entry was marked, by state id.
    std::vector<int> marked;
    void MarkAsTheScreenDoes(int sceneStateId) { cMatchThreeState::MarkSceneEntryDone(sceneStateId); }

protected:
    void MarkSceneEntryDone(int sceneStateId) override { marked.push_back(sceneStateId); }
    int LayersSweptAtBuild() override { return atBuild; }
    int LayersSweptSinceVisit() override {
        const int layers = sinceVisit;
        sinceVisit = 0;
        return layers;
    }
};

// What was written into an archive, as a loader reads it back.
std::unique_ptr<cSaveArchive> Reread(cSaveArchive& written);

// Pixels of a form image for the kind digits '0'..'5'.
uint32_t FormPixel(char kind);
// Writes a form image, one pixel per cell, from rows of kind digits.
void WriteForm(const std::string& path, const std::vector<std::string>& rows);

class MatchThreeTest : public testing::Test {
protected:
    // The game file's "root/matchthree" attributes and extra children, and
    // the board location's object element children. Every member has a
    // default of its own, so a test names only what it changes.
    struct stSetup {
        std::string settings = "chip_fall_time='0.04' chip_swap_time='0.04'";
        std::string levels{};
        std::string extra{};
        std::string boardObjects{};
        // Without, the game file has no "chip" (nor "item") element.
        bool chips = true;
        // Without, it has no "frozen_cell" and "dirty_cell" templates.
        bool templates = true;
        // Children of the interface's root object; without, the game has no
        // interface.
        std::string gui{};
        // Extra attributes of the chip elements, by kind.
        std::vector<std::string> chipAttributes{};
        // Extra children of every chip and item element.
        std::string chipChildren{};
        // What a chip and an item do when sent off.
        std::string chipSentOff = "<action type='DeleteChip'/>";
        // Extra "location" elements of the list.
        std::string locations{};
    };
    MatchThreeTest();
    ~MatchThreeTest() override;

    // Writes the game file and the locations, reads the settings and enters
    // the board's location ("board", game state "matchthree").
    void Start(const stSetup& setup);
    // The level element of a board "board" whose form has these rows; its
    // type is 1 unless the attributes say otherwise.
    std::string Level(const std::vector<std::string>& form, const std::string& attributes = std::string());
    // Builds the board of the location "board" anew (entering has built it
    // once already).
    void Build() {
        screen->SetEntered(false);
        screen->BuildBoard("board");
        screen->SetEntered(true);
    }
    // Builds it as a visit from the same place does: the board built stays.
    void Visit() { screen->BuildBoard("board"); }
    // Replaces every chip with one of the kind digit (a letter 'a'.. for an
    // item), as if the fill had drawn them.
    void Lay(const std::vector<std::string>& rows);
    // The chip kinds row by row, '.' for none ('#' for a void cell).
    std::string Chips() const;
    std::string Kinds() const;
    cObject* Chip(int x, int y) const { return screen->GetChipAt(y, x); }
    cObject* Cell(int x, int y) const;
    void Frame(float dt = 0.02f) { app->Update(dt); }
    // Frames until the board rests with nothing due; false at the limit.
    bool Settle(int limit = 300);
    // The "$" flags raised while each OnMessage ran, as "<object> <flag>".
    std::vector<std::string> TakeSignals();

    TempWorkDir dir;
    cScopedApplication app;
    cTestController* controller = nullptr;
    cLoggingCursorManager* input = nullptr;
    CallLog inputLog;
    cBridgedMatchThree* screen = nullptr;
    std::vector<std::string> signals;
};

}  // namespace hoe_test
