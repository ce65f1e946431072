// A location-sized set of image graphics drawn per frame: a 1024x768
// background and 299 sprites of 64x64 to 256x256 (eight pictures, alternating,
// so the renderer cannot merge neighbours). The same quads are also drawn with
// TTexture::Draw directly and by a minimal raw OpenGL loop (the render
// benchmark's, with one draw call per run of one texture), in the same process
// and context. Each iteration is one frame, finished with glFinish; "faults"
// is the minor page faults of the drawing thread per frame. One sprite moves
// by a pixel from frame to frame, so no frame repeats the last one.
//
// BM_FrameCost draws the location through the cGraphics tree and with the raw
// loop in blocks of frames of each, alternated (the order swapped every
// round), and reports each one's CPU time on the drawing thread and its minor
// faults per frame. "cpu_ratio" is the median of the rounds' tree / raw CPU
// times, with "cpu_ratio_min" and "cpu_ratio_max" beside it; "faults_ok" is 1
// when the tree's faults per frame stay within 1.2 x the raw loop's + 5.
// sprites:2999 is a crowded location of 3,000 quads at a quarter of the size
// (16x16 to 64x64).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "frame_cost.h"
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
constexpr int kPictures = 8;

struct Quad {
    int picture;  // -1 = background
    float x, y;
    float w, h;
};

struct Scene {
    int frame = 0;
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

bool MakeRenderer() {
    static const bool made = [] {
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        auto context = gl::TGLContext::CreateOffscreen(kScreenW, kScreenH);
        if (!context) return false;
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return false;
        TRenderer::CreateInstance(std::move(device));
        return true;
    }();
    return made;
}

// Moves the first sprite by a pixel, back and forth.
void Step(Scene& s) {
    Quad& q = s.quads[1];
    q.x += (++s.frame & 1) ? 1.0f : -1.0f;
    s.graphics[1]->SetPosition({q.x, q.y});
}

void DrawTree(const Scene& s) {
    TRenderer* r = TRenderer::GetInstance();
    r->BeginDraw();
    r->Begin2d();
    for (const auto& g : s.graphics) g->Draw(1.0f);
    r->End2d();
    r->EndDraw(false);
    gl::Functions()->Finish();
}

// The background and the sprites (the pictures drawn at scale, seeded
// positions), as graphics and as plain quads.
Scene* GetScene(int sprites) {
    static std::map<int, Scene*> scenes;
    if (auto it = scenes.find(sprites); it != scenes.end()) return it->second;
    if (!MakeRenderer()) return nullptr;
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
    // A crowded location keeps the fill near the small one's.
    const float scale = sprites > 1000 ? 0.25f : 1.0f;
    s->quads.push_back({-1, 0, 0, float(kScreenW), float(kScreenH)});
    uint32_t seed = 12345;
    for (int i = 0; i < sprites; ++i) {
        const int picture = i % kPictures;
        const float side = float(s->pictures[size_t(picture)]->GetWidth()) * scale;
        seed = seed * 1664525u + 1013904223u;
        const float x = float((seed >> 8) % uint32_t(float(kScreenW) - side));
        seed = seed * 1664525u + 1013904223u;
        const float y = float((seed >> 8) % uint32_t(float(kScreenH) - side));
        s->quads.push_back({picture, x, y, side, side});
    }
    for (const Quad& q : s->quads) {
        auto g = std::make_unique<cGraphics>();
        g->SetTexture(q.picture < 0 ? s->background : s->pictures[size_t(q.picture)]);
        g->SetPosition({q.x, q.y});
        if (q.picture >= 0) g->SetScale({scale, scale});
        g->SetBlendMode(0);
        s->graphics.push_back(std::move(g));
    }
    // One frame first, so device textures and shaders exist before timing.
    DrawTree(*s);
    scenes[sprites] = s;
    return s;
}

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

// The reference: the scene's quads with no renderer in between, its own GL
// objects, one draw call per run of quads sharing a texture.
class cRawLoop {
public:
    explicit cRawLoop(const Scene& s) : m_scene(s), m_gl(*gl::Functions()) {
        m_program = bench::MakeRawQuadProgram(m_gl);
        m_gl.ActiveTexture(GL_TEXTURE0);
        m_background = UploadRaw(m_gl, s.background);
        for (const TTextureRef& t : s.pictures) m_pictures.push_back(UploadRaw(m_gl, t));
        const uint32_t quadCount = uint32_t(s.quads.size());
        m_buffers = bench::MakeRawQuadBuffers(m_gl, quadCount);
        m_vertices.resize(size_t(quadCount) * 4);
    }
    ~cRawLoop() {
        bench::DeleteRawQuadBuffers(m_gl, m_buffers);
        m_gl.DeleteTextures(1, &m_background);
        m_gl.DeleteTextures(GLsizei(m_pictures.size()), m_pictures.data());
        m_gl.DeleteProgram(m_program);
    }

    void Frame() {
        const auto& gl = m_gl;
        // Its state, every frame: the renderer may have drawn in between.
        gl.BindVertexArray(m_buffers.vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, m_buffers.vbo);
        gl.ActiveTexture(GL_TEXTURE0);
        bench::UseRawQuadProgram(gl, m_program, kScreenW, kScreenH, GL_ONE_MINUS_SRC_ALPHA);

        bench::RawVertex* v = m_vertices.data();
        for (const Quad& q : m_scene.quads) {
            const float x0 = q.x, y0 = q.y, x1 = q.x + q.w, y1 = q.y + q.h;
            *v++ = {x0, y0, 0xFFFFFFFFu, 0, 0};
            *v++ = {x1, y0, 0xFFFFFFFFu, 1, 0};
            *v++ = {x1, y1, 0xFFFFFFFFu, 1, 1};
            *v++ = {x0, y1, 0xFFFFFFFFu, 0, 1};
        }
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(bench::RawVertex)), m_vertices.data(),
                      GL_STREAM_DRAW);
        // One call per run of quads sharing a texture, in the order drawn.
        const uint32_t quadCount = uint32_t(m_scene.quads.size());
        uint32_t first = 0;
        while (first < quadCount) {
            const int picture = m_scene.quads[first].picture;
            uint32_t end = first + 1;
            while (end < quadCount && m_scene.quads[end].picture == picture) ++end;
            gl.BindTexture(GL_TEXTURE_2D, picture < 0 ? m_background : m_pictures[size_t(picture)]);
            gl.DrawElements(GL_TRIANGLES, GLsizei((end - first) * 6), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(uintptr_t(first) * 6 * 4));
            first = end;
        }
        gl.Finish();
    }

private:
    const Scene& m_scene;
    const gl::GLFunctions& m_gl;
    GLuint m_program = 0;
    GLuint m_background = 0;
    std::vector<GLuint> m_pictures;
    bench::RawQuadBuffers m_buffers;
    std::vector<bench::RawVertex> m_vertices;
};

void BM_GraphicsTree(benchmark::State& state) {
    Scene* s = GetScene(int(state.range(0)));
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    bench::cFaultCounter faults;
    for (auto _ : state) {
        Step(*s);
        DrawTree(*s);
    }
    faults.Report(state);
    state.SetItemsProcessed(state.iterations() * int64_t(s->quads.size()));
}
BENCHMARK(BM_GraphicsTree)->Arg(299)->Arg(2999)->ArgName("sprites")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextureDrawSameQuads(benchmark::State& state) {
    Scene* s = GetScene(int(state.range(0)));
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    TRenderer* r = TRenderer::GetInstance();
    const auto& gl = *gl::Functions();
    TDrawParams params;
    params.blendMode = 0;
    bench::cFaultCounter faults;
    for (auto _ : state) {
        Step(*s);
        r->BeginDraw();
        r->Begin2d();
        for (const Quad& q : s->quads) {
            const TTextureRef& t = q.picture < 0 ? s->background : s->pictures[size_t(q.picture)];
            params.matrix = TMat3::Scale(q.w / float(t->GetWidth()), q.h / float(t->GetHeight())) *
                            TMat3::Translation(q.x, q.y);
            t->Draw(params);
        }
        r->End2d();
        r->EndDraw(false);
        gl.Finish();
    }
    faults.Report(state);
    state.SetItemsProcessed(state.iterations() * int64_t(s->quads.size()));
}
BENCHMARK(BM_TextureDrawSameQuads)->Arg(299)->ArgName("sprites")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGLSameQuads(benchmark::State& state) {
    Scene* s = GetScene(int(state.range(0)));
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    cRawLoop raw(*s);
    bench::cFaultCounter faults;
    for (auto _ : state) {
        Step(*s);
        raw.Frame();
    }
    faults.Report(state);
    state.SetItemsProcessed(state.iterations() * int64_t(s->quads.size()));
}
BENCHMARK(BM_RawGLSameQuads)->Arg(299)->Arg(2999)->ArgName("sprites")->Unit(benchmark::kMillisecond)->UseRealTime();

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Ten frames a block: more than the frames the device keeps in flight and
// about a lap of its vertex ring (eight frames at least), so each block pays
// its own steady state, the ring's restarts included, and what one renderer
// frees is charged to the other at most once a block; few enough that both
// renderers' blocks still see the same load on a shared machine. Frame by
// frame, the raw loop was charged every frame for memory the tree had just
// given back.
constexpr int kBlockFrames = 10;

// Argument 1: rounds (at least 5); each round one block of each.
void BM_FrameCost(benchmark::State& state) {
    Scene* s = GetScene(int(state.range(0)));
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    const int rounds = std::max(5, int(state.range(1)));
    cRawLoop raw(*s);
    raw.Frame();
    bench::cCostMeter treeCost, rawCost;
    const auto runTree = [&] {
        bench::cCostMeter block;
        for (int i = 0; i < kBlockFrames; ++i) {
            Step(*s);
            block.Start();
            treeCost.Start();
            DrawTree(*s);
            treeCost.Stop();
            block.Stop();
        }
        return block.CpuMsPerFrame();
    };
    const auto runRaw = [&] {
        bench::cCostMeter block;
        for (int i = 0; i < kBlockFrames; ++i) {
            Step(*s);
            block.Start();
            rawCost.Start();
            raw.Frame();
            rawCost.Stop();
            block.Stop();
        }
        return block.CpuMsPerFrame();
    };
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            double treeMs = 0, rawMs = 0;
            if (r % 2 == 0) {
                treeMs = runTree();
                rawMs = runRaw();
            } else {
                rawMs = runRaw();
                treeMs = runTree();
            }
            if (rawMs > 0) ratios.push_back(treeMs / rawMs);
        }
    }
    if (ratios.empty()) {
        state.SkipWithError("no CPU time measured");
        return;
    }
    state.counters["tree_cpu_ms"] = treeCost.CpuMsPerFrame();
    state.counters["raw_cpu_ms"] = rawCost.CpuMsPerFrame();
    state.counters["cpu_ratio"] = Median(ratios);
    state.counters["cpu_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["cpu_ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["tree_faults"] = treeCost.FaultsPerFrame();
    state.counters["raw_faults"] = rawCost.FaultsPerFrame();
    state.counters["faults_ok"] = treeCost.FaultsPerFrame() <= 1.2 * rawCost.FaultsPerFrame() + 5.0 ? 1 : 0;
    state.SetLabel("goals: cpu_ratio <= 1.2, tree_faults <= 1.2 x raw_faults + 5");
}
BENCHMARK(BM_FrameCost)
    ->ArgsProduct({{299, 2999}, {15}})
    ->ArgNames({"sprites", "rounds"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
