// The widget kinds of this folder enter the object factory here. Start-up
// calls it before anything loads an object file.
#pragma once

namespace GUI {

// "button" 1, "text" 2, "frame" 3, "message" 4, "editbox" 6, "skip" 13.
void RegisterWidgetKinds();

}  // namespace GUI
