// cRenderTargetPool: the one process-wide pool of screen-size render textures
// into which scene objects are drawn once or every frame.
//
// For now it carries the state that graphics and objects read while they
// draw: the rendering flags (blend mode 0 is drawn as 6 while the pool
// renders, so the alpha of a render texture accumulates), the object being
// rendered and the back-target-drawn flag. The textures and maps come with the
// render-target issue; until then RenderAll, Clear and the entry operations
// write "<name>: not built yet" once and enter or draw nothing.
#pragma once

#include "pg50/texture.h"

class cObject;

class cRenderTargetPool {
public:
    // Draws the queued objects into their textures, in the update phase of
    // every running frame; every entry when onlyObject is null.
    void RenderAll(cObject* onlyObject);
    // Releases every render texture (the end of shut-down).
    void Clear();

    // Queues a one-time render of the object (it has a back_render_target
    // graphic).
    void Acquire(cObject* object);
    // Enters the object for rendering every frame.
    void AcquireNow(cObject* object);
    // Gives the object's every-frame texture back to the free list and answers
    // it; null when the object has none.
    PG50::TTextureRef ReleaseEveryFrame(cObject* object);

    // True while the pool draws objects into its textures.
    bool IsRendering() const { return m_rendering; }
    // Set by RenderAll around its draws (and by tests).
    void SetRendering(bool rendering) { m_rendering = rendering; }
    // True while the one-shot entries are drawn.
    bool IsRenderingOneShot() const { return m_renderingOneShot; }
    void SetRenderingOneShot(bool on) { m_renderingOneShot = on; }
    // Set by an object's drawing once the picture of a one-shot render is
    // complete; cleared at the end of RenderAll.
    bool IsBackTargetDrawn() const { return m_backTargetDrawn; }
    void SetBackTargetDrawn(bool drawn) { m_backTargetDrawn = drawn; }
    // The object being rendered, null otherwise.
    cObject* GetCurrentObject() const { return m_currentObject; }
    void SetCurrentObject(cObject* object) { m_currentObject = object; }

private:
    bool m_rendering = false;
    bool m_renderingOneShot = false;
    bool m_backTargetDrawn = false;
    cObject* m_currentObject = nullptr;
};

// The process-wide pool, built before the program starts.
cRenderTargetPool& GetRenderTargetPool();
