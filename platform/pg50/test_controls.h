// Controls a test hands the run loop through the environment: a fixed-step
// clock, a frame limit, a screenshot of the last frame, and a script of input
// events. Internal to the platform layer; docs/DECISIONS.md lists the
// variables and the script's commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace PG50::detail {

struct stInputCommand {
    enum EKind { kMove, kButtonDown, kButtonUp, kWheel, kKeyDown, kKeyUp, kText, kFocus, kClose, kQuit, kRefresh };
    uint32_t frame = 0;
    EKind kind = kMove;
    int32_t x = 0;
    int32_t y = 0;
    int32_t value = 0;  // SDL button, wheel notches or focus (1 gained, 0 lost)
    int32_t key = 0;    // SDL_Keycode
    uint16_t mod = 0;   // SDL_Keymod
    std::string text;
};

struct stTestControls {
    uint32_t fixedStepMs = 0;           // 0: the real clock
    uint32_t frameLimit = 0;            // 0: no limit
    std::string screenshot;             // empty: none
    bool frameReport = false;           // each frame's work time and resident memory to the debug output
    bool paced = false;                 // with a fixed step, frames still last the loop's least frame time
    std::string exitAfterLine;          // empty: none; else the run ends once a debug line holding it was written
    uint32_t exitDelayMs = 0;           // ... and this much platform time has passed since that frame
    std::vector<stInputCommand> input;  // ordered by frame, script order within a frame
};

// Reads PG50_FIXED_STEP_MS, PG50_FRAME_LIMIT, PG50_SCREENSHOT, PG50_FRAME_REPORT,
// PG50_PACED, PG50_EXIT_AFTER_LINE, PG50_EXIT_DELAY_MS, PG50_INPUT_FILE and
// PG50_INPUT. Bad values are ignored with a debug line.
stTestControls ReadTestControls();

// The debug output watches for one text: from the call on, a line that
// holds it (once) marks it seen. An empty text watches nothing.
void WatchDebugText(const std::string& text);
bool IsWatchedDebugTextSeen();

// Commands separated by newlines or ';'. Blank lines and lines starting with
// '#' are skipped; a line that does not parse is skipped with a debug line.
std::vector<stInputCommand> ParseInputScript(const std::string& text);

// Runs the commands of one frame, from *next on: input goes to SDL's event
// queue as if it came from the window, so it takes the same path as real
// input; "refresh" tells the texture-refresh listeners at once.
void RunInputCommands(const std::vector<stInputCommand>& input, size_t* next, uint32_t frame, SDL_Window* window);

}  // namespace PG50::detail
