// What the automatic play (cAutoGame) asks of a hidden-object scene that
// picks by itself: the word-list and the silhouette scenes implement it
// beside cGameState; the driver finds it on the current screen by
// dynamic_cast. A scene without it (the pairs scene) is played through the
// hint's target like any other screen.
#pragma once

class cGameState;
class cObject;

class cAutoPickScene {
public:
    // The object the player would find next by the scene's own rules: over
    // its pick groups in order and their objects in order, the first one
    // that IsAutoPickable accepts (the silhouette scene also asks that the
    // object's parent is missing or visible in its hierarchy). None when
    // nothing can be found now. Changes nothing: the driver clicks the
    // answer ("OnMouseClick") itself.
    virtual cObject* FindAutoPick() = 0;

protected:
    ~cAutoPickScene() = default;
};

// Not found yet, visible in its hierarchy, enabled and with a hint priority
// other than 0. False for none.
bool IsAutoPickable(const cObject* object);

// The screen as a scene that picks by itself; none otherwise (or for none).
cAutoPickScene* AsAutoPickScene(cGameState* state);
