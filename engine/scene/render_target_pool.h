// cRenderTargetPool: the one process-wide pool of screen-size render textures
// into which scene objects are drawn once or every frame.
//
// For now it carries only its rendering flag, which graphics and objects read
// while they draw: blend mode 0 is drawn as 6 while the pool renders, so the
// alpha of a render texture accumulates. The pool's textures, maps and
// RenderAll come with the render-target issue.
#pragma once

class cRenderTargetPool {
public:
    // True while the pool draws objects into its textures.
    bool IsRendering() const { return m_rendering; }
    // Set by RenderAll around its draws (and by tests).
    void SetRendering(bool rendering) { m_rendering = rendering; }

private:
    bool m_rendering = false;
};

// The process-wide pool, built before the program starts.
cRenderTargetPool& GetRenderTargetPool();
