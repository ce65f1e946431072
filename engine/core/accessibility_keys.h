// The desktop's sticky, toggle and filter keys, which the game switches off
// while it runs and writes back when it leaves.
#pragma once

// true writes back the keys saved at start-up; false switches the three off.
void SetAccessibilityKeys(bool restore);
