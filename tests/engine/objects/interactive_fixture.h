// Shared fixture of the interactive objects' tests (dragged, route, panel,
// pager, and the widgets that follow the pointer): the controller's frame as
// the play screen runs it, with real input transitions, flags and click
// dispatch, and the kinds in the factory.
#pragma once

#include <string>

#include "engine/game/frame_fixture.h"
#include "objects/widget_kinds.h"
#include "scene/object_factory.h"

namespace hoe_test {

class InteractiveTest : public FrameTest {
protected:
    InteractiveTest() { RegisterInteractiveKinds(); }
    ~InteractiveTest() override {
        for (const char* word : {"dragged", "route", "pager", "panel"}) RegisterObjectKind(word, nullptr);
    }

    template <class T>
    T* FindAs(const std::string& name) {
        T* object = dynamic_cast<T*>(Find(name));
        EXPECT_NE(object, nullptr) << name;
        return object;
    }

    // The pointer to (x, y) and a frame.
    void DragTo(int x, int y) {
        MoveTo(x, y);
        Frame();
    }
};

// The same frame with the GUI widgets in the factory as well.
class WidgetFrameTest : public InteractiveTest {
protected:
    WidgetFrameTest() { GUI::RegisterWidgetKinds(); }
    ~WidgetFrameTest() override {
        for (const char* word : kWidgetWords) RegisterObjectKind(word, nullptr);
    }

    static constexpr const char* kWidgetWords[] = {"button", "text",   "frame",  "message",  "editbox",
                                                   "skip",   "cooldown", "slider", "calendar", "spinner"};
};

}  // namespace hoe_test
