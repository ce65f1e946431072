/*
 * Looks up each entry point of PG50_GL_FUNCTIONS through SDL and publishes the table only once all
 * are found, so Functions() answers null or a complete table.
 */
#include "gl/gl_functions.h"

#include <SDL.h>

#include "pg50/debug.h"

namespace PG50::gl {

namespace {
GLFunctions g_functions;
bool g_loaded = false;
}  // namespace

const GLFunctions* Functions() {
    return g_loaded ? &g_functions : nullptr;
}

bool LoadFunctions() {
    if (g_loaded) return true;
    // Filled locally, so a failed load leaves g_functions alone and a later call tries again.
    GLFunctions f;
    bool ok = true;
#define PG50_GL_LOAD(type, name)                                                     \
    f.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));             \
    if (!f.name) {                                                                   \
        pfWriteDbg("OpenGL: gl%s is missing", #name);                               \
        ok = false;                                                                  \
    }
    PG50_GL_FUNCTIONS(PG50_GL_LOAD)
#undef PG50_GL_LOAD
    if (!ok) return false;
    g_functions = f;
    g_loaded = true;
    return true;
}

}  // namespace PG50::gl
