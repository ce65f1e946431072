/*
 * Keeps one shared record of the window that offers travel to another location, and shows that
 * window for a given location. The offer is stored in the record before the window shows, so
 * handlers run by the showing find it filled; the name text and the matching child are set
 * afterwards. ForgetObject clears the record's pointers to a destroyed object, which is why they
 * are tested again after calls that can run handlers.
 */
#include "aids/hint_teleport_window.h"

#include <vector>

#include "aids/aid_host.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/str.h"
#include "scene/graphics.h"
#include "scene/object.h"

bool stHintTeleportWindow::IsShown() const {
    return window && window->IsVisible();
}

void stHintTeleportWindow::ForgetObject(const cObject* object) {
    if (!object) return;
    for (cObject** slot : {&container, &window, &target}) {
        if (*slot == object) *slot = nullptr;
    }
}

stHintTeleportWindow& GetHintTeleportWindow() {
    static stHintTeleportWindow record;
    return record;
}

void ShowHintTeleportWindow(stHintTeleportWindow& record, cObject* locationRoot, cObject* link, cAidHost& host) {
    if (!record.window || !locationRoot) return;
    const std::string id = locationRoot->GetName();
    record.locationName = id;
    record.target = link;
    if (PG50::TPlatform::IsTestMode()) PG50::pfWriteDbg("Hint: offers the way to %s", id.c_str());
    const std::string flag = "$" + id;
    host.SetFlag(flag, true);
    if (!record.window->IsVisible()) record.window->SetVisible(true, 0.0f, false);
    host.SetFlag(flag, false);
    // Handlers of "OnShow" may have taken the window away.
    if (!record.window) return;
    if (cObject* name = record.window->FindChild("location_name", true)) {
        if (cGraphics* text = name->FindGraphics("text")) text->SetText(PG50::str(id), true, true);
    }
    if (!record.container) return;
    // The loop runs over a copy of the list, so a handler that adds or removes children does not
    // invalidate its iterators.
    for (cObject* child : std::vector<cObject*>(record.container->GetChildren())) {
        const bool offered = child->GetName() == id;
        if (child->IsVisible() != offered) child->SetVisible(offered, 0.0f, false);
    }
}

bool HintTeleportWindowHasLocation(const stHintTeleportWindow& record, const std::string& id) {
    return record.container && !id.empty() && record.container->FindChild(id, true);
}
