// cAutoGame: the autoplay driver, which acts in the current scene by itself
// (in a hidden-object scene it picks one of the remaining objects).
#pragma once

class cAutoGame {
public:
    // One automatic action unless the last one was less than 0.5 s ago
    // (sinceLastAct, seconds); true when it acted.
    static bool Step(float sinceLastAct);
};
