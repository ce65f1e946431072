// The process's environment as the game and the libraries in it read it.
#pragma once

namespace PG50 {

// Takes from the environment each XDG base-directory variable that is set but
// not an absolute path (the XDG rules call it invalid), and the entries of
// XDG_DATA_DIRS and XDG_CONFIG_DIRS that are not, with one debug line each.
// The game passes such a value over for its default; the libraries in the
// process (the sound server's client, the GL driver's shader cache,
// fontconfig) read the same variables themselves and would make their folders
// under whichever folder the game was started from. Without it they all fall
// back to the defaults the game uses. pfPGInit calls it before SDL starts;
// call it before any other thread runs.
void DropRelativeXdgPaths();

}  // namespace PG50
