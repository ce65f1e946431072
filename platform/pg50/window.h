// TWindow: a window of the framework's own window stack (TWindowManager),
// drawn over the game. The base does nothing; derived windows draw, update
// and take events.
#pragma once

#include "pg50/event.h"
#include "pg50/str.h"

namespace PG50 {

class TWindow {
public:
    explicit TWindow(const str& name = str()) : m_name(name) {}
    virtual ~TWindow() = default;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    const str& GetName() const { return m_name; }

    // Once per frame, before the game's update; dt in seconds.
    virtual void Update(float dt) {}
    // Once per frame, before the game draws.
    virtual void Draw() {}
    // An event the game's event callback passed on. True when the window
    // used it; the windows below then do not see it.
    virtual bool OnEvent(const TEvent& event) { return false; }

private:
    str m_name;
};

}  // namespace PG50
