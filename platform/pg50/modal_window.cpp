/*
 * Checks a modal window's focus choice when it is set; null skips the check and clears the choice.
 */
#include "pg50/modal_window.h"

#include "pg50/debug.h"

namespace PG50 {

void TModalWindow::SetDefaultFocus(TWindow* window) {
    if (window && !Contains(window)) {
        pfWriteDbg("TModalWindow::SetDefaultFocus: \"%s\" is not part of \"%s\"", window->GetName().c_str(),
                   GetName().c_str());
        return;
    }
    m_defaultFocus = window;
}

}  // namespace PG50
