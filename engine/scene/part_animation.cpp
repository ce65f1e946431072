#include "scene/part_animation.h"

#include "pg50/debug.h"

cPartAnimation::~cPartAnimation() = default;

void cPartAnimation::Update(float) {
    static bool said = false;
    if (said) return;
    said = true;
    PG50::pfWriteDbg("cPartAnimation::Update: not built yet");
}
