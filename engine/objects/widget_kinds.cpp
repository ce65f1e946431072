/*
 * Ties the kind names of widgets and interactive objects to functions that create the matching
 * class, and hands both to the object factory. The two registration functions are independent of
 * each other and create no objects themselves.
 */
#include "objects/widget_kinds.h"

#include "objects/button.h"
#include "objects/calendar.h"
#include "objects/cooldown.h"
#include "objects/dragged_object.h"
#include "objects/editbox.h"
#include "objects/frame.h"
#include "objects/message.h"
#include "objects/pager_object.h"
#include "objects/panel.h"
#include "objects/route_object.h"
#include "objects/skip.h"
#include "objects/slider.h"
#include "objects/spinner.h"
#include "objects/static_text.h"
#include "scene/object_factory.h"

namespace {

// Gives every class a plain function of the same signature, whose address can be registered. T
// needs a default constructor and must derive from cObject; the caller receives the new object as
// a raw pointer.
template <class T>
cObject* Make() {
    return new T();
}

}  // namespace

namespace GUI {

void RegisterWidgetKinds() {
    RegisterObjectKind("button", &Make<cButton>);
    RegisterObjectKind("text", &Make<cStaticText>);
    RegisterObjectKind("frame", &Make<cFrame>);
    RegisterObjectKind("message", &Make<cMessage>);
    RegisterObjectKind("editbox", &Make<cEditbox>);
    RegisterObjectKind("skip", &Make<cSkip>);
    RegisterObjectKind("cooldown", &Make<cCooldown>);
    RegisterObjectKind("slider", &Make<cSlider>);
    RegisterObjectKind("calendar", &Make<cCalendar>);
    RegisterObjectKind("spinner", &Make<cSpinner>);
}

}  // namespace GUI

void RegisterInteractiveKinds() {
    RegisterObjectKind("dragged", &Make<cDraggedObject>);
    RegisterObjectKind("route", &Make<cRouteObject>);
    RegisterObjectKind("pager", &Make<cPagerObject>);
    RegisterObjectKind("panel", &Make<cPanel>);
}
