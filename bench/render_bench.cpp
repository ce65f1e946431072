// 64x64 alpha-blended quads: through TTexture/TRenderer against a minimal raw
// OpenGL loop drawing the same quads in the same process and context. Each
// iteration draws one frame of kQuadsPerFrame quads and waits for GL to finish.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/gl_functions.h"
#include "raw_gl_program.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"

using namespace PG50;

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kQuad = 64;
constexpr int kQuadsPerFrame = 2000;

// Both benchmarks take their quads from this one scene: the renderer loop draws texture at
// positions, and the raw loop copies the pixels out and walks the same positions. A change here
// therefore alters both sides of the comparison together.
struct Scene {
    TTextureRef texture;
    std::vector<TVec2> positions;
    gl::TGLDevice* device = nullptr;
};

// The lambda runs on the first call only, and its result is kept even when it is null, so after a
// failed context or device each later benchmark skips as well. The scene is never deleted, so no
// texture destructor runs at exit.
Scene* GetScene() {
    static Scene* scene = [] {
        // The last argument 0 keeps a value already in the environment; "offscreen" is only the
        // fallback. It is set before the context is created, so that SDL can see it.
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        auto context = gl::TGLContext::CreateOffscreen(kScreenW, kScreenH);
        if (!context) return static_cast<Scene*>(nullptr);
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return static_cast<Scene*>(nullptr);
        auto* s = new Scene;
        s->device = device.get();
        TRenderer::CreateInstance(std::move(device));
        s->texture = TTexture::Create(kQuad, kQuad, true, 0);
        uint32_t pitch = 0;
        uint32_t* p = s->texture->Lock(&pitch, TTexture::kLockWrite);
        // The pointer is to 32-bit pixels, so pitch counts pixels, not bytes. Alpha stays at 0x80,
        // so every texel really blends, while red grows with x and green with y: the texel at (63,
        // 63) is 0x80FCFC40, since 63 * 4 = 252.
        for (int y = 0; y < kQuad; ++y)
            for (int x = 0; x < kQuad; ++x) p[y * pitch + x] = (0x80u << 24) | (uint32_t(x * 4) << 16) | (uint32_t(y * 4) << 8) | 0x40u;
        s->texture->Unlock();
        // A fixed seed gives the same layout on every run. The shift drops the low bits, which
        // repeat soonest in such a generator. The ranges keep quads wholly on screen: x is at most
        // 959 and y at most 703. The first quad lands at (540, 250).
        uint32_t seed = 12345;
        for (int i = 0; i < kQuadsPerFrame; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const float x = float((seed >> 8) % (kScreenW - kQuad));
            seed = seed * 1664525u + 1013904223u;
            const float y = float((seed >> 8) % (kScreenH - kQuad));
            s->positions.push_back({x, y});
        }
        return s;
    }();
    return scene;
}

void BM_RendererQuads(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    TRenderer* r = TRenderer::GetInstance();
    // The local gl hides the namespace of that name, but gl:: still compiles, because lookup
    // before :: considers only namespaces, types and templates.
    const auto& gl = *gl::Functions();
    TDrawParams params;
    params.blendMode = 0;
    for (auto _ : state) {
        r->BeginDraw();
        r->Begin2d();
        for (const TVec2& p : s->positions) {
            params.matrix = TMat3::Translation(p.x, p.y);
            s->texture->Draw(params);
        }
        r->End2d();
        r->EndDraw(false);
        // Without this wait the loop would time only the submission of commands, not the drawing
        // itself.
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kQuadsPerFrame);
}
// Time spent waiting for GL need not show up as CPU time, so the wall clock drives the iteration
// count and the rate.
BENCHMARK(BM_RendererQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGLQuads(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    const auto& gl = *gl::Functions();
    const GLuint prog = bench::MakeRawQuadProgram(gl);

    std::vector<uint32_t> pixels(kQuad * kQuad);
    uint32_t pitch = 0;
    const uint32_t* src = s->texture->Lock(&pitch, TTexture::kLockRead);
    std::copy(src, src + pixels.size(), pixels.begin());
    s->texture->Unlock();
    GLuint tex;
    gl.GenTextures(1, &tex);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, tex);
    // GL_BGRA with the reversed 8-8-8-8 type reads each 32-bit word as 0xAARRGGBB, the layout the
    // scene's pixels were written in.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kQuad, kQuad, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
    // texture incomplete, so it must be replaced.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // This leaves the vertex array and both buffers bound, and the loop below relies on that: it
    // binds nothing itself. The indices never change, so they are uploaded once, outside the
    // timing.
    bench::RawQuadBuffers buffers = bench::MakeRawQuadBuffers(gl, kQuadsPerFrame);
    bench::UseRawQuadProgram(gl, prog, kScreenW, kScreenH, GL_ONE_MINUS_SRC_ALPHA);

    std::vector<bench::RawVertex> vertices(size_t(kQuadsPerFrame) * 4);
    for (auto _ : state) {
        // The vertices are rebuilt in every frame, so that the raw loop also pays for producing
        // its geometry. White corners leave the texel colours unchanged.
        bench::RawVertex* v = vertices.data();
        for (const TVec2& p : s->positions) {
            const float x0 = p.x, y0 = p.y, x1 = p.x + kQuad, y1 = p.y + kQuad;
            *v++ = {x0, y0, 0xFFFFFFFFu, 0, 0};
            *v++ = {x1, y0, 0xFFFFFFFFu, 1, 0};
            *v++ = {x1, y1, 0xFFFFFFFFu, 1, 1};
            *v++ = {x0, y1, 0xFFFFFFFFu, 0, 1};
        }
        // Each frame respecifies the whole buffer, 2000 * 4 vertices of 20 bytes = 160000 bytes,
        // which lets the driver hand out new storage instead of waiting for the old to fall idle.
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(bench::RawVertex)), vertices.data(),
                      GL_STREAM_DRAW);
        // The null pointer is an offset into the bound index buffer: 12000 indices from its start,
        // 6 per quad.
        gl.DrawElements(GL_TRIANGLES, GLsizei(kQuadsPerFrame * 6), GL_UNSIGNED_INT, nullptr);
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kQuadsPerFrame);

    bench::DeleteRawQuadBuffers(gl, buffers);
    gl.DeleteTextures(1, &tex);
    gl.DeleteProgram(prog);
}
BENCHMARK(BM_RawGLQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
