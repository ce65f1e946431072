// cRenderTargetPool: the one process-wide pool of screen-size render textures
// into which scene objects are drawn once or every frame.
//
// For now it carries only its rendering flag, which graphics and objects read
// while they draw: blend mode 0 is drawn as 6 while the pool renders, so the
// alpha of a render texture accumulates. The pool's textures and maps come
// with the render-target issue; until then RenderAll and Clear write
// "<name>: not built yet" once and do nothing.
#pragma once

class cObject;

class cRenderTargetPool {
public:
    // Draws the queued objects into their textures, in the update phase of
    // every running frame; every entry when onlyObject is null.
    void RenderAll(cObject* onlyObject);
    // Releases every render texture (the end of shut-down).
    void Clear();

    // True while the pool draws objects into its textures.
    bool IsRendering() const { return m_rendering; }
    // Set by RenderAll around its draws (and by tests).
    void SetRendering(bool rendering) { m_rendering = rendering; }

private:
    bool m_rendering = false;
};

// The process-wide pool, built before the program starts.
cRenderTargetPool& GetRenderTargetPool();
