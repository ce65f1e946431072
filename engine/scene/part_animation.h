// cPartAnimation: a rig animation that moves the parts of an object tree
// (a scene object owns at most one, started by PlayHierarchyAnimation).
//
// Only what the scene object calls is declared so far; the rig itself comes
// with its own issue, and until then no object holds one.
#pragma once

class cPartAnimation {
public:
    cPartAnimation() = default;
    virtual ~cPartAnimation();
    cPartAnimation(const cPartAnimation&) = delete;
    cPartAnimation& operator=(const cPartAnimation&) = delete;

    // Advances the animation; a finished non-looping one reports
    // "OnAnimationEnd" itself. Not built yet.
    void Update(float dt);
};
