// The run's end, made sure of from outside the game's thread. Internal to the
// platform layer.
//
// Once the run has to end (SIGTERM or SIGINT came, or the X server is gone),
// the game's thread ends it after its frame, through the shut-down callback.
// That thread can be held for good where it cannot notice: inside Xlib, on a
// lock or in a loop of a connection whose server died, or on a box whose copy
// never returns. A thread of the watch's own then ends the process when the
// run has not moved on in time: it waits (briefly) for the saves already on
// their way to the disk and ends with _exit, never through exit() and the
// static destructors of a game still in the middle of a frame.
#pragma once

namespace PG50::detail {

// Seconds the game's thread has, once the end is due, to reach the shut-down
// callback, counted from the end's cause or the thread's last frame after it,
// whichever is later.
inline constexpr int kEndReachSeconds = 5;
// Seconds for the shut-down callback and the clean-up after it.
inline constexpr int kEndShutDownSeconds = 10;
// Seconds the saves already on their way get, at most, at a forced end.
inline constexpr int kEndSavesSeconds = 5;

// From the window's opening to the end of the run: watches the end signals
// (chained before the handlers in place, SDL's) and, given the X server's
// socket (-1 for none), its hang-up, which marks the display lost.
void StartEndWatch(int displayConnection);
// The run is over: no end is due any more and the signals go back to the
// handlers from before.
void StopEndWatch();

// The end is due for a cause noticed elsewhere (Xlib told of a lost display).
void NoteEndDue();
// The game's thread still runs: each frame says so.
void NoteFrame();
// The shut-down callback starts; the run then ends with the code. Each call
// counts the shut-down's time afresh.
void NoteShutDown(int code);

// SIGTERM or SIGINT came during this run: no box may hold the end then.
bool IsEndSignalled();

// Ends the process at once from any thread: the reason on stderr, the saves
// already on their way waited for (kEndSavesSeconds at most), then _exit.
[[noreturn]] void EndProcessNow(int code, const char* why);

}  // namespace PG50::detail
