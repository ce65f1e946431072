// The SDL side of desktop cursors. Internal to the platform layer.
#pragma once

#include <cstddef>

#include "desktop/cursor.h"

namespace PG50::desktop {

// The SDL cursor of one frame, made on first use; null where the video driver
// makes no cursors (one debug line says so) or the frame does not exist.
SDL_Cursor* NativeCursor(const TCursor& cursor, size_t frame);

}  // namespace PG50::desktop
