// GUI::cSkip: the "skip" widget. While it is visible and enabled and input is
// allowed, every release of the primary mouse button, wherever the pointer
// is, fires "OnMouseClick" on it: a control that reacts to a click anywhere
// on the screen.
#pragma once

#include "scene/object.h"

namespace GUI {

class cSkip : public cObject {
public:
    cSkip();

    // The object's update, then the click on a primary release.
    void Update(float dt) override;
};

}  // namespace GUI
