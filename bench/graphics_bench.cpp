// A location-sized set of image graphics drawn per frame: a 1024x768
// background and 299 sprites of 64x64 to 256x256 (eight pictures, alternating,
// so the renderer cannot merge neighbours). The same quads are also drawn with
// TTexture::Draw directly and by a minimal raw OpenGL loop (the render
// benchmark's, with one draw call per run of one texture), in the same process
// and context. Each iteration is one frame, finished with glFinish.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/gl_functions.h"
#include "raw_gl_program.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"
#include "scene/graphics.h"

using namespace PG50;

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kSprites = 299;
constexpr int kPictures = 8;

struct Quad {
    int picture;  // -1 = background
    float x, y;
    uint32_t w, h;
};

struct Scene {
    TTextureRef background;
    std::vector<TTextureRef> pictures;
    std::vector<Quad> quads;
    std::vector<std::unique_ptr<cGraphics>> graphics;
};

TTextureRef MakePicture(uint32_t w, uint32_t h, uint32_t tint) {
    TTextureRef t = TTexture::Create(w, h, true, TTexture::kTypeEffect);
    uint32_t pitch = 0;
    uint32_t* p = t->Lock(&pitch, TTexture::kLockWrite);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // A soft disc: opaque inside, transparent corners, like a sprite.
            const float dx = (float(x) + 0.5f) / float(w) - 0.5f, dy = (float(y) + 0.5f) / float(h) - 0.5f;
            const uint32_t a = dx * dx + dy * dy < 0.25f ? 0xFFu : 0x00u;
            p[y * pitch + x] = (a << 24) | (tint & 0xFFFFFFu);
        }
    t->Unlock();
    return t;
}

Scene* GetScene() {
    static Scene* scene = [] {
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        auto context = gl::TGLContext::CreateOffscreen(kScreenW, kScreenH);
        if (!context) return static_cast<Scene*>(nullptr);
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return static_cast<Scene*>(nullptr);
        TRenderer::CreateInstance(std::move(device));
        auto* s = new Scene;
        s->background = TTexture::Create(kScreenW, kScreenH, true, TTexture::kTypeEffect);
        {
            uint32_t pitch = 0;
            uint32_t* p = s->background->Lock(&pitch, TTexture::kLockWrite);
            for (int y = 0; y < kScreenH; ++y)
                for (int x = 0; x < kScreenW; ++x) p[y * pitch + x] = 0xFF000000u | uint32_t(x / 4) << 16 | uint32_t(y / 3);
            s->background->Unlock();
        }
        for (int i = 0; i < kPictures; ++i) {
            const uint32_t side = 64 + uint32_t(i) * (256 - 64) / (kPictures - 1);
            s->pictures.push_back(MakePicture(side, side, 0x204080u + uint32_t(i) * 0x1F0F07u));
        }
        s->quads.push_back({-1, 0, 0, kScreenW, kScreenH});
        uint32_t seed = 12345;
        for (int i = 0; i < kSprites; ++i) {
            const int picture = i % kPictures;
            const uint32_t side = s->pictures[size_t(picture)]->GetWidth();
            seed = seed * 1664525u + 1013904223u;
            const float x = float((seed >> 8) % (kScreenW - side));
            seed = seed * 1664525u + 1013904223u;
            const float y = float((seed >> 8) % (kScreenH - side));
            s->quads.push_back({picture, x, y, side, side});
        }
        for (const Quad& q : s->quads) {
            auto g = std::make_unique<cGraphics>();
            g->SetTexture(q.picture < 0 ? s->background : s->pictures[size_t(q.picture)]);
            g->SetPosition({q.x, q.y});
            g->SetBlendMode(0);
            s->graphics.push_back(std::move(g));
        }
        // One frame first, so device textures and shaders exist before timing.
        TRenderer* r = TRenderer::GetInstance();
        r->BeginDraw();
        r->Begin2d();
        for (const auto& g : s->graphics) g->Draw(1.0f);
        r->End2d();
        r->EndDraw(false);
        gl::Functions()->Finish();
        return s;
    }();
    return scene;
}

void BM_GraphicsTree(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    TRenderer* r = TRenderer::GetInstance();
    const auto& gl = *gl::Functions();
    for (auto _ : state) {
        r->BeginDraw();
        r->Begin2d();
        for (const auto& g : s->graphics) g->Draw(1.0f);
        r->End2d();
        r->EndDraw(false);
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s->quads.size()));
}
BENCHMARK(BM_GraphicsTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextureDrawSameQuads(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    TRenderer* r = TRenderer::GetInstance();
    const auto& gl = *gl::Functions();
    TDrawParams params;
    params.blendMode = 0;
    for (auto _ : state) {
        r->BeginDraw();
        r->Begin2d();
        for (const Quad& q : s->quads) {
            params.matrix = TMat3::Translation(q.x, q.y);
            (q.picture < 0 ? s->background : s->pictures[size_t(q.picture)])->Draw(params);
        }
        r->End2d();
        r->EndDraw(false);
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s->quads.size()));
}
BENCHMARK(BM_TextureDrawSameQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

GLuint UploadRaw(const gl::GLFunctions& gl, const TTextureRef& t) {
    std::vector<uint32_t> pixels(size_t(t->GetWidth()) * t->GetHeight());
    uint32_t pitch = 0;
    const uint32_t* src = t->Lock(&pitch, TTexture::kLockRead);
    for (uint32_t y = 0; y < t->GetHeight(); ++y)
        std::copy(src + y * pitch, src + y * pitch + t->GetWidth(), pixels.begin() + y * t->GetWidth());
    t->Unlock();
    GLuint tex = 0;
    gl.GenTextures(1, &tex);
    gl.BindTexture(GL_TEXTURE_2D, tex);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(t->GetWidth()), GLsizei(t->GetHeight()), 0, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return tex;
}

void BM_RawGLSameQuads(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    const auto& gl = *gl::Functions();
    const GLuint prog = bench::MakeRawQuadProgram(gl);

    gl.ActiveTexture(GL_TEXTURE0);
    const GLuint background = UploadRaw(gl, s->background);
    std::vector<GLuint> pictures;
    for (const TTextureRef& t : s->pictures) pictures.push_back(UploadRaw(gl, t));

    const uint32_t quadCount = uint32_t(s->quads.size());
    bench::RawQuadBuffers buffers = bench::MakeRawQuadBuffers(gl, quadCount);
    bench::UseRawQuadProgram(gl, prog, kScreenW, kScreenH, GL_ONE_MINUS_SRC_ALPHA);

    std::vector<bench::RawVertex> vertices(size_t(quadCount) * 4);
    for (auto _ : state) {
        bench::RawVertex* v = vertices.data();
        for (const Quad& q : s->quads) {
            const float x0 = q.x, y0 = q.y, x1 = q.x + float(q.w), y1 = q.y + float(q.h);
            *v++ = {x0, y0, 0xFFFFFFFFu, 0, 0};
            *v++ = {x1, y0, 0xFFFFFFFFu, 1, 0};
            *v++ = {x1, y1, 0xFFFFFFFFu, 1, 1};
            *v++ = {x0, y1, 0xFFFFFFFFu, 0, 1};
        }
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(bench::RawVertex)), vertices.data(),
                      GL_STREAM_DRAW);
        // One call per run of quads sharing a texture, as any batcher must.
        uint32_t first = 0;
        while (first < quadCount) {
            const int picture = s->quads[first].picture;
            uint32_t end = first + 1;
            while (end < quadCount && s->quads[end].picture == picture) ++end;
            gl.BindTexture(GL_TEXTURE_2D, picture < 0 ? background : pictures[size_t(picture)]);
            gl.DrawElements(GL_TRIANGLES, GLsizei((end - first) * 6), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(uintptr_t(first) * 6 * 4));
            first = end;
        }
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(quadCount));

    bench::DeleteRawQuadBuffers(gl, buffers);
    gl.DeleteTextures(1, &background);
    gl.DeleteTextures(GLsizei(pictures.size()), pictures.data());
    gl.DeleteProgram(prog);
}
BENCHMARK(BM_RawGLSameQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
