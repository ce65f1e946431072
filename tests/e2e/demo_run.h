// What the end-to-end tests of the demo share: pictures read back from the
// engine's screenshots, the input script's clicks, demo profiles made in the
// test's own process, and the fixture that runs the engine headless.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "e2e/engine_run.h"
#include "support/test_util.h"

namespace hoe_e2e {

// The pixel at (x, y) as 0xAARRGGBB; 0 when the picture does not load.
uint32_t PixelAt(const std::string& path, int x, int y);

// How many pixels of the shot's rectangle (x0, y0)..(x1, y1), ends
// excluded, are of the kind; the picture is read once.
int CountPixels(const std::string& shot, int x0, int y0, int x1, int y1, bool (*kind)(int r, int g, int b));

// The largest difference of one colour channel between two pixels.
int ChannelDifference(uint32_t a, uint32_t b);

// Whether every part occurs in the text, each after the one before.
testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts);

// Whether the shot shows the demo's picture (under demo/assets/graphics/) at
// the picture's opaque pixel (x, y), the picture's corner put at (left, top).
testing::AssertionResult ShowsPicture(const std::string& shot, const std::string& picture, int x, int y, int left,
                                      int top);

// The picture a location's root draws as its background, from its file.
std::string BackgroundOf(const std::string& location);

// The share of the pixels along row y, from x0 to x1, where the shot shows
// something else than the background picture; 0 when either does not load.
double CoveredShare(const std::string& shot, const std::string& background, int y, int x0, int x1);

// The share of the shot's row 68, from x 180 to 840, where the interface's
// message strip shows its light top edge: near 1 while a message is up.
double MessageStripShare(const std::string& shot);

// The hint's ring tints what it sits on: its middle is a translucent cyan.
testing::AssertionResult Ringed(const std::string& path, int x, int y);

// A click at (x, y): the move at the frame, the press and the release after it.
std::string ClickAt(int frame, int x, int y);

// The way to the extras' videos by clicks on a start in the hall: the
// tutorial's first words skipped, a new game walks through the hall and into
// the garden (each unlocks its clip), goes back to the main menu by the
// in-game menu and opens the extras and their videos; done by frame 300.
std::string ToTheExtrasVideos();

// The cells of the clip of the hall's painting played over the videos page,
// half as large again, from (426, 220): 4 x 3 cells of 48 pixels, each the
// clip's dark ground or its bright square; the bright ones are answered.
std::vector<int> LitClipCells(const std::string& shot);

// A click on the middle of a scene object's area, read from its location's
// own file (its position, pivot and area), the first of that name: "frame move;
// down; up" at frames f, f+1, f+2. Empty when the object or its placement is
// missing.
std::string ClickLocationObject(const std::string& location, int frame, const std::string& name);

// The demo's profile database, made in this process as the engine names it
// ("user:" of the publisher and the demo's project), holding one profile.
void MakeDemoProfile();

// A demo profile whose saved game holds the flags, set.
void MakeDemoProfileWithFlags(const std::vector<std::string>& flags);

// The saved record's int and bool members; -1 for one missing or of another kind.
int RecordInt(const rapidjson::Value& record, const char* key);

// The saved flags the demo's ending waits for: the terms of the condition
// that brings out the music box, the one list its template keeps.
std::vector<std::string> EndingFlags();

// The chains' areas (1 .. 10) are 110 across, five to a row from (212, 240),
// 120 and 140 apart: a drag presses on the first area of the path and moves
// through the rest from the frame on, each step waiting for the slide, and
// lets go on the last; the frame after it is left in `frame`.
std::string DragChain(int& frame, const std::vector<int>& path);

// The middle of the fifteen's cell: three to a row from (280, 140), 154 by
// 156.
std::pair<int, int> FifteenCell(int cell);

// The dusty mirror's sponge rubbed to and fro across the dust from the frame
// on, one move a frame; the frame after the last move is left in `frame`.
std::string RubTheMirror(int& frame);

class EngineRun : public testing::Test {
protected:
    std::map<std::string, std::string> Headless(int frames) const {
        return {{"SDL_VIDEODRIVER", "offscreen"},
                {"PG50_FRAME_LIMIT", std::to_string(frames)},
                {"PG50_FIXED_STEP_MS", "16"},
                {"PG50_SCREENSHOT", shot}};
    }
    // A test start in the location, in test mode, on a demo profile of its
    // own in the work folder's "folder" (made here).
    std::map<std::string, std::string> OnOwnProfile(const std::string& folder, const std::string& location,
                                                    int frames) const;
    void ExpectClean(const stRun& run) const;
    // The clip of the hall's painting, opened by the input, in runs to frames
    // 330 and 346, whose output holds the lines in order: the bright cell of
    // each run's last picture, one each, into `lit`.
    void CellsLitByTheClip(const std::string& input, const std::vector<std::string>& lines, std::vector<int>& lit);

    const std::string work = hoe_test::MakeTempDir("hoe-e2e-");
    const std::string shot = work + "/shot.png";
    const std::string tree = work + "/game";
};

}  // namespace hoe_e2e
