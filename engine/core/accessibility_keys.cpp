/*
 * Forwards the choice to the desktop layer and keeps no state.
 */
#include "core/accessibility_keys.h"

#include "desktop/desktop.h"

void SetAccessibilityKeys(bool restore) {
    if (restore)
        PG50::desktop::RestoreAccessibilityKeys();
    else
        PG50::desktop::SwitchOffAccessibilityKeys();
}
