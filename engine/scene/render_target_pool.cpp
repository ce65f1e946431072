#include "scene/render_target_pool.h"

#include "pg50/debug.h"

namespace {

void NotBuiltYet(bool& said, const char* name) {
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

}  // namespace

void cRenderTargetPool::RenderAll(cObject*) {
    static bool said = false;
    NotBuiltYet(said, "cRenderTargetPool::RenderAll");
}

void cRenderTargetPool::Clear() {
    static bool said = false;
    NotBuiltYet(said, "cRenderTargetPool::Clear");
}

void cRenderTargetPool::Acquire(cObject*) {
    static bool said = false;
    NotBuiltYet(said, "cRenderTargetPool::Acquire");
}

void cRenderTargetPool::AcquireNow(cObject*) {
    static bool said = false;
    NotBuiltYet(said, "cRenderTargetPool::AcquireNow");
}

PG50::TTextureRef cRenderTargetPool::ReleaseEveryFrame(cObject*) {
    static bool said = false;
    NotBuiltYet(said, "cRenderTargetPool::ReleaseEveryFrame");
    return PG50::TTextureRef();
}

cRenderTargetPool& GetRenderTargetPool() {
    static cRenderTargetPool pool;
    return pool;
}
