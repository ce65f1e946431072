// The object kinds of this folder enter the object factory here. Start-up
// calls both before anything loads an object file.
#pragma once

namespace GUI {

// "button" 1, "text" 2, "frame" 3, "message" 4, "cooldown" 5, "editbox" 6,
// "slider" 7, "calendar" 8, "spinner" 9, "skip" 13.
void RegisterWidgetKinds();

}  // namespace GUI

// The interactive objects: "dragged" 10, "route" 12, "pager" 17 and "panel"
// (class code 0).
void RegisterInteractiveKinds();
