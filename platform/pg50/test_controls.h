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
    enum EKind {
        kMove,
        kButtonDown,
        kButtonUp,
        kWheel,
        kKeyDown,
        kKeyUp,
        kText,
        kFocus,
        kClose,
        kQuit,
        kRefresh,
        kWait
    };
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
    std::string inputPipe;              // empty: none; else the live script's pipe (cLiveInput)
};

// Reads PG50_FIXED_STEP_MS, PG50_FRAME_LIMIT, PG50_SCREENSHOT, PG50_FRAME_REPORT,
// PG50_PACED, PG50_EXIT_AFTER_LINE, PG50_EXIT_DELAY_MS, PG50_INPUT_FILE,
// PG50_INPUT and PG50_INPUT_PIPE. Bad values are ignored with a debug line.
stTestControls ReadTestControls();

// The debug output watches for one text: from the call on, a line that
// holds it (once) marks it seen. An empty text watches nothing.
void WatchDebugText(const std::string& text);
bool IsWatchedDebugTextSeen();

// Commands separated by newlines or ';'. Blank lines and lines starting with
// '#' are skipped; a line that does not parse is skipped with a debug line.
std::vector<stInputCommand> ParseInputScript(const std::string& text);

// With PG50_PICTURE_REPORT=1, writes "Picture <path>" to the debug output for
// a picture file decoded for a texture or a particle effect, so a benchmark
// can decode the same files beside the run.
void ReportPictureDecoded(const std::string& path);

// Runs the commands of one frame, from *next on: input goes to SDL's event
// queue as if it came from the window, so it takes the same path as real
// input; "refresh" tells the texture-refresh listeners at once.
void RunInputCommands(const std::vector<stInputCommand>& input, size_t* next, uint32_t frame, SDL_Window* window);

// Input in lock-step with a test that reads the run's output as it comes: the
// run stops at a frame, says "Input: waiting at frame N" and reads the next
// batch of commands from the pipe (a FIFO), frames counted from that one, up
// to a "FRAME wait" line, the frame at which it stops again. The pipe's end
// (its writer gone) lets the run go on by itself.
class cLiveInput {
public:
    // Opens the pipe (waiting for a writer); an empty path is no live input.
    explicit cLiveInput(const std::string& path);
    ~cLiveInput();
    cLiveInput(const cLiveInput&) = delete;
    cLiveInput& operator=(const cLiveInput&) = delete;

    // At the start of a frame: at the frame waited for, the next batch joins
    // the input still to run, from *next on, in frame order.
    void Take(std::vector<stInputCommand>& input, size_t next, uint32_t frame);

private:
    // The next line of the pipe; false at its end.
    bool ReadLine(std::string& line);

    int m_fd = -1;
    uint32_t m_waitFrame = 0;
    std::string m_pending;
};

}  // namespace PG50::detail
