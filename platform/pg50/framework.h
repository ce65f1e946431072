// The framework's entry: pfPGInit prepares it, FrameworkRun opens the game's
// window and drives the game through five callbacks until TPlatform::Exit.
//
// FrameworkRun, in order:
//  1. opens the window (hidden) with an OpenGL context and makes the renderer
//     (TRenderer::GetInstance), in the display mode TPlatform::SetDisplay last
//     asked for (1024 x 768 in a window when it never did);
//  2. calls init with the command line; the window shows once it returns true;
//  3. runs frames until TPlatform::Exit is called. Each frame: queued assets
//     load (TAssetManager::LoadQueued); every pending event goes to event;
//     update runs with the seconds since the previous frame (0 in the first);
//     draw runs. The loop stops right after the callback that called Exit;
//  4. calls shutdown, deletes the window stack's windows, destroys the
//     renderer and the window, and returns the code given to Exit.
// When init answers false without calling Exit, no frame runs, shutdown still
// runs, and the result is 1. All callbacks run on the caller's thread, one at
// a time. Window close arrives as a kQuit event; only Exit ends the run.
//
// The event callback's answer is not used: the game passes events on to
// TWindowManager::HandleEvent itself.
#pragma once

#include <functional>

#include "pg50/event.h"

namespace PG50 {

using TInitCallback = std::function<bool(const char* commandLine)>;
using TEventCallback = std::function<bool(const TEvent& event)>;
using TDrawCallback = std::function<void()>;
using TUpdateCallback = std::function<void(float seconds)>;
using TShutdownCallback = std::function<void()>;

// Prepares the framework: call it first, before any setting. Further calls do
// nothing. False when SDL cannot start at all.
bool pfPGInit();

// instance, previousInstance and showCommand are the process's start-up values
// on systems that have them; they are not used here. commandLine is handed to
// init as it stands (null counts as empty). The last argument is reserved and
// passed as false. Answers -1 without doing anything while a run is going on,
// and 1 when the window or its OpenGL context cannot be made (after the error
// box), without calling any callback.
int FrameworkRun(void* instance, void* previousInstance, const char* commandLine, int showCommand,
                 const TInitCallback& init, const TEventCallback& event, const TDrawCallback& draw,
                 const TUpdateCallback& update, const TShutdownCallback& shutdown, bool reserved);

}  // namespace PG50
