// The hint's teleport window: when the work left lies in a distant location,
// the hint offers to travel there instead of pointing at the way. The window
// is the GUI's "hint_teleport_window"; its descendant "loc_container" holds
// one child per location it can offer, named by location id. Its buttons
// call the screens' named callbacks HintTeleportOk (travel) and
// HintTeleportCancel (point at the way instead).
#pragma once

#include <string>

class cAidHost;
class cObject;

struct stHintTeleportWindow {
    // The id of the location offered (the name of its root).
    std::string locationName;
    cObject* container = nullptr;
    cObject* window = nullptr;
    // The link in the current location that leads towards the offered one.
    cObject* target = nullptr;

    // The window is there and shown.
    bool IsShown() const;
    // A destroyed object is no longer held.
    void ForgetObject(const cObject* object);
    // Empty again (the controller that filled it is gone).
    void Clear() { *this = stHintTeleportWindow(); }
};

// The one record of the run, empty until the controller fills it.
stHintTeleportWindow& GetHintTeleportWindow();

// Offers the location whose root is given, reached through the link: the
// record keeps both, the window shows at once (with "$" + the location's id
// raised while it shows), "location_name" shows the location's text and only
// the location's own child of loc_container is shown. Nothing without the
// window or the root.
void ShowHintTeleportWindow(stHintTeleportWindow& record, cObject* locationRoot, cObject* link, cAidHost& host);

// loc_container has a descendant named by the id.
bool HintTeleportWindowHasLocation(const stHintTeleportWindow& record, const std::string& id);
