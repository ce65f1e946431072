#include "scene/render_target_pool.h"

#include "pg50/debug.h"

void cRenderTargetPool::RenderAll(cObject* onlyObject) {
    static bool said = false;
    if (!said) PG50::pfWriteDbg("cRenderTargetPool::RenderAll: not built yet");
    said = true;
}

void cRenderTargetPool::Clear() {
    static bool said = false;
    if (!said) PG50::pfWriteDbg("cRenderTargetPool::Clear: not built yet");
    said = true;
}

cRenderTargetPool& GetRenderTargetPool() {
    static cRenderTargetPool pool;
    return pool;
}
