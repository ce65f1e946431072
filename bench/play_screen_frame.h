// The drawing half of a play-screen frame as the game runs it: the location
// with the cover mode, the controller's overlays and the transition, on the
// renderer's device, finished with glFinish so the frame's time is its own.
#pragma once

#include "game/game_controller.h"
#include "gl/gl_functions.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace bench {

inline void DrawPlayScreen(cGameController& controller) {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    renderer->BeginDraw();
    renderer->Begin2d();
    if (cObject* root = controller.GetCurrentLocationRoot()) {
        cGraphics::SetCoverMode(true);
        root->Draw();
        cGraphics::SetCoverMode(false);
    }
    controller.Draw(true);
    controller.DrawLocationTransition();
    renderer->End2d();
    renderer->EndDraw(false);
    PG50::gl::Functions()->Finish();
}

}  // namespace bench
