#include "scene/render_target_pool.h"

cRenderTargetPool& GetRenderTargetPool() {
    static cRenderTargetPool pool;
    return pool;
}
