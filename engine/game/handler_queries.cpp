#include "game/handler_queries.h"

#include "game/event.h"
#include "game/script_host.h"
#include "scene/object.h"

void CollectLocationLinks(cObject* object, std::vector<cObject*>& links, bool descendWhenHidden) {
    if (!object) return;
    const bool hintable = object->IsVisible() && object->IsEnabled() && object->GetHintPriority() != 0;
    if (hintable && object->GetHandler(EventKind::OnMouseClick) && GetScriptHost().GetLocationRoot(object->GetName())) {
        links.push_back(object);
    }
    if (!descendWhenHidden && !object->IsVisible()) return;
    for (cObject* child : object->GetChildren()) {
        if (!child->IsModal()) CollectLocationLinks(child, links, false);
    }
}
