#include "gl/gl_device.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>

#include "gl/gl_context.h"
#include "gl/gl_functions.h"
#include "pg50/debug.h"

namespace PG50::gl {

namespace {

TRect Intersection(const TRect& a, const TRect& b) {
    return TRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
}

TRect Union(const TRect& a, const TRect& b) {
    return TRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

// Rectangles that changed, kept few: ones that overlap or nearly touch become
// one. (Each is drawn from the frame's first fill up, so a pixel in two is
// right, only drawn twice.)
constexpr size_t kMaxChangedRects = 4;
constexpr int32_t kMergeDistance = 16;

void Include(std::vector<TRect>& region, TRect r) {
    if (r.IsEmpty()) return;
    for (bool merged = true; merged;) {
        merged = false;
        const TRect near(r.left - kMergeDistance, r.top - kMergeDistance, r.right + kMergeDistance,
                         r.bottom + kMergeDistance);
        for (size_t i = 0; i < region.size(); ++i) {
            if (!near.Overlaps(region[i])) continue;
            r = Union(r, region[i]);
            region.erase(region.begin() + std::ptrdiff_t(i));
            merged = true;
            break;
        }
    }
    region.push_back(r);
    if (region.size() > kMaxChangedRects) {
        TRect all = region.front();
        for (const TRect& q : region) all = Union(all, q);
        region.assign(1, all);
    }
}

const char* const kVertexShader = R"(#version 330 core
in vec2 a_pos;
in vec4 a_color;
in vec2 a_uv;
uniform vec2 u_scale;
out vec4 v_color;
out vec2 v_uv;
void main() {
    gl_Position = vec4(a_pos * u_scale - 1.0, 0.0, 1.0);
    v_color = a_color;
    v_uv = a_uv;
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    o_color = texture(u_texture, v_uv) * v_color;
}
)";

const GLFunctions& GL() {
    return *Functions();
}

unsigned CompileShader(GLenum type, const char* source) {
    const GLuint shader = GL().CreateShader(type);
    GL().ShaderSource(shader, 1, &source, nullptr);
    GL().CompileShader(shader);
    GLint ok = 0;
    GL().GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        GL().GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        pfWriteDbg("OpenGL: shader does not compile: %s", log);
        GL().DeleteShader(shader);
        return 0;
    }
    return shader;
}

// An opaque draw in a mode where an alpha of 1 leaves only the source: the
// driver writes it without reading what is under it.
constexpr int kBlendReplace = -100;

bool KeepsOnlyOpaqueSource(int mode) {
    return mode != 2 && mode != 3 && mode != 4;
}

// Every vertex sits where its texture coordinate's texel lies, moved by the
// same whole pixels: each pixel's centre then samples a texel's centre, where
// filtering has nothing to mix and the nearest texel is the same picture for
// less work.
bool TexelExact(const TTransformedLitVert* vertices, uint32_t count, float width, float height) {
    constexpr float kTolerance = 1.0f / 1024.0f;
    const float dx = vertices[0].pos.x - vertices[0].uv.x * width;
    const float dy = vertices[0].pos.y - vertices[0].uv.y * height;
    if (!(std::fabs(dx - std::round(dx)) <= kTolerance && std::fabs(dy - std::round(dy)) <= kTolerance)) return false;
    for (uint32_t i = 1; i < count; ++i) {
        const TTransformedLitVert& v = vertices[i];
        if (!(std::fabs(v.pos.x - v.uv.x * width - dx) <= kTolerance &&
              std::fabs(v.pos.y - v.uv.y * height - dy) <= kTolerance))
            return false;
    }
    return true;
}

bool AllOpaque(const uint32_t* pixels, size_t count) {
    // A run of texels at a time, their alpha bytes ANDed: the loop
    // vectorises, and a transparent picture still ends within its first run.
    constexpr size_t kRun = 256;
    for (size_t i = 0; i < count; i += kRun) {
        const size_t end = std::min(count, i + kRun);
        uint32_t all = 0xFFFFFFFFu;
        for (size_t j = i; j < end; ++j) all &= pixels[j];
        if ((all >> 24) != 0xFFu) return false;
    }
    return true;
}

void ApplyBlend(int mode) {
    const auto& gl = GL();
    if (mode == kBlendReplace) {
        gl.Disable(GL_BLEND);
        return;
    }
    gl.Enable(GL_BLEND);
    switch (mode) {
    case 2:
        gl.BlendEquation(GL_FUNC_ADD);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case 3:
        gl.BlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case 4:
        gl.BlendEquation(GL_FUNC_ADD);
        gl.BlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    case 6:
        gl.BlendEquation(GL_FUNC_ADD);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default:
        gl.BlendEquation(GL_FUNC_ADD);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

// Pixels have to be where the recorded draws put them before anything else
// touches a texture or reads; a recording also never outgrows these.
constexpr size_t kMaxRecordedVertices = 1u << 16;
constexpr size_t kMaxRecordedIndices = 3u << 16;
// The stream buffers' storage to start with. Each page of it is one the
// driver faults in on the first lap, so it starts small and doubles whenever
// a lap took fewer than kFramesPerLap frames (or a send does not fit): frames
// that send little keep a small ring, frames that send a lot soon get one that
// still laps rarely.
constexpr size_t kStreamBytes = size_t(1) << 18;
constexpr uint64_t kFramesPerLap = 8;
// Headless frames the driver may be drawing while the next one is recorded,
// and how long a frame waits for the oldest (a driver that never signals
// must not hang the run).
constexpr size_t kFramesInFlight = 2;
constexpr size_t kFramesUnpaced = 8;
// Spare storages a streaming texture keeps: one upload a frame finds the one
// it replaced kFramesInFlight + 1 frames before free again.
constexpr size_t kMostSpares = kFramesInFlight + 1;
constexpr GLuint64 kFrameWaitNs = 5'000'000'000ull;
// Storage let go and kept for textures of its size to come: about a screen.
constexpr size_t kKeptStorageBytes = size_t(4) << 20;

// A recorded command with the vertices and indices it draws from.
template <typename Command>
struct stRecorded {
    const Command& c;
    const std::vector<TTransformedLitVert>& vertices;
    const std::vector<uint32_t>& indices;
};

template <typename Command>
bool SameCommand(const stRecorded<Command>& a, const stRecorded<Command>& b) {
    const Command& x = a.c;
    const Command& y = b.c;
    if (x.fill != y.fill || x.target != y.target || x.targetWidth != y.targetWidth ||
        x.targetHeight != y.targetHeight || !(x.rect == y.rect) || x.texture != y.texture || x.version != y.version ||
        x.blendMode != y.blendMode || x.sampler != y.sampler || x.color != y.color || x.indexCount != y.indexCount)
        return false;
    for (uint32_t i = 0; i < x.indexCount; ++i) {
        const TTransformedLitVert& u = a.vertices[a.indices[x.firstIndex + i]];
        const TTransformedLitVert& v = b.vertices[b.indices[y.firstIndex + i]];
        if (std::memcmp(&u, &v, sizeof(TTransformedLitVert)) != 0) return false;
    }
    return true;
}

// Draws of the same state, which one draw call can send together.
template <typename Command>
bool SameState(const Command& x, const Command& y) {
    return !x.fill && !y.fill && x.target == y.target && x.targetWidth == y.targetWidth &&
           x.targetHeight == y.targetHeight && x.rect == y.rect && x.texture == y.texture && x.version == y.version &&
           x.blendMode == y.blendMode && x.sampler == y.sampler;
}

// The pixels a command may touch: its scissor rectangle, narrowed for a draw
// to its vertices' bounds (a pixel more on each side, for rounding). Bounds
// that are empty, far out or not numbers at all (a vertex at NaN or infinity)
// narrow nothing: the whole rectangle is drawn again.
template <typename Command>
TRect CommandBounds(const stRecorded<Command>& r) {
    const Command& c = r.c;
    if (c.fill || c.indexCount == 0) return c.rect;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (uint32_t i = 0; i < c.indexCount; ++i) {
        const TTransformedLitVert& v = r.vertices[r.indices[c.firstIndex + i]];
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y)) return c.rect;
        x0 = std::min(x0, v.pos.x);
        y0 = std::min(y0, v.pos.y);
        x1 = std::max(x1, v.pos.x);
        y1 = std::max(y1, v.pos.y);
    }
    if (!(x0 <= x1 && y0 <= y1 && x0 >= -1e6f && y0 >= -1e6f && x1 <= 1e6f && y1 <= 1e6f)) return c.rect;
    const TRect box(int32_t(std::floor(x0)) - 1, int32_t(std::floor(y0)) - 1, int32_t(std::ceil(x1)) + 1,
                    int32_t(std::ceil(y1)) + 1);
    return Intersection(box, c.rect);
}

// Every texture's storage, the screen's included, is made with the unsized
// format: Mesa then keeps the uploads' own BGRA layout, so an upload or a
// read-back is a copy (the sized RGBA8 swaps every texel's bytes on the way),
// and llvmpipe draws a texture into a BGRA target on its faster paths.
constexpr GLint kStorageFormat = GL_RGBA;

// The bound texture keeps one level. Said before its storage is made: a
// texture made under the default mipmapped filter gets room for a whole
// mipmap chain from the driver (a third more memory), which is never drawn.
void SingleLevel() {
    GL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    GL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

}  // namespace

std::unique_ptr<TGLDevice> TGLDevice::Create(std::unique_ptr<TGLContext> context) {
    if (!context || !Functions()) return nullptr;
    std::unique_ptr<TGLDevice> device(new TGLDevice(std::move(context)));
    if (!device->Init()) return nullptr;
    return device;
}

TGLDevice::TGLDevice(std::unique_ptr<TGLContext> context) : m_context(std::move(context)) {}

bool TGLDevice::Init() {
    if (!m_context->MakeCurrent()) return false;
    const auto& gl = GL();
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        if (vs) gl.DeleteShader(vs);
        if (fs) gl.DeleteShader(fs);
        return false;
    }
    m_program = gl.CreateProgram();
    gl.AttachShader(m_program, vs);
    gl.AttachShader(m_program, fs);
    gl.BindAttribLocation(m_program, 0, "a_pos");
    gl.BindAttribLocation(m_program, 1, "a_color");
    gl.BindAttribLocation(m_program, 2, "a_uv");
    gl.LinkProgram(m_program);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[512] = {};
        gl.GetProgramInfoLog(m_program, sizeof(log), nullptr, log);
        pfWriteDbg("OpenGL: shaders do not link: %s", log);
        return false;
    }
    gl.UseProgram(m_program);
    m_scaleLocation = gl.GetUniformLocation(m_program, "u_scale");
    gl.Uniform1i(gl.GetUniformLocation(m_program, "u_texture"), 0);

    gl.GenVertexArrays(1, &m_vao);
    gl.BindVertexArray(m_vao);
    gl.GenBuffers(1, &m_vbo);
    gl.GenBuffers(1, &m_ibo);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_vbo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    const GLsizei stride = sizeof(TTransformedLitVert);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(TTransformedLitVert, pos)));
    // GL_BGRA size reads the little-endian 0xAARRGGBB word as (r, g, b, a).
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           reinterpret_cast<const void*>(offsetof(TTransformedLitVert, color)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(TTransformedLitVert, uv)));

    gl.GenSamplers(kSamplers, m_samplers);
    for (int i = 0; i < kSamplers; ++i) {
        const GLint filter = (i & kSamplerTexelExact) ? GL_NEAREST : GL_LINEAR;
        gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_MIN_FILTER, filter);
        gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_MAG_FILTER, filter);
        gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_S, (i & 1) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_T, (i & 2) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    }

    const uint32_t white = 0xFFFFFFFFu;
    gl.GenTextures(1, &m_white);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, m_white);
    SingleLevel();
    gl.TexImage2D(GL_TEXTURE_2D, 0, kStorageFormat, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);

    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.Enable(GL_SCISSOR_TEST);
    m_headless = m_context->IsHeadless();
    m_bound = stBoundState();
    return gl.GetError() == GL_NO_ERROR;
}

TGLDevice::~TGLDevice() {
    if (!m_context || !Functions() || !m_context->MakeCurrent()) return;
    const auto& gl = GL();
    for (auto& [handle, t] : m_textures) {
        if (t.framebuffer) gl.DeleteFramebuffers(1, &t.framebuffer);
        gl.DeleteTextures(1, &t.texture);
        for (const auto& spare : t.spares) gl.DeleteTextures(1, &spare.first);
    }
    if (m_screen.framebuffer) gl.DeleteFramebuffers(1, &m_screen.framebuffer);
    if (m_screen.texture) gl.DeleteTextures(1, &m_screen.texture);
    if (m_white) gl.DeleteTextures(1, &m_white);
    gl.DeleteSamplers(kSamplers, m_samplers);
    if (m_vbo) gl.DeleteBuffers(1, &m_vbo);
    if (m_ibo) gl.DeleteBuffers(1, &m_ibo);
    if (m_vao) gl.DeleteVertexArrays(1, &m_vao);
    if (m_program) gl.DeleteProgram(m_program);
    for (void* fence : m_framesInFlight) gl.DeleteSync(static_cast<GLsync>(fence));
    if (!m_retired.empty()) gl.DeleteTextures(GLsizei(m_retired.size()), m_retired.data());
    for (const stKeptStorage& kept : m_keptStorage) gl.DeleteTextures(1, &kept.texture);
}

// --- screen and targets ----------------------------------------------------------

void TGLDevice::GetScreenSize(int& width, int& height) {
    // The renderer asks on every draw; the size is taken again at each frame.
    if (m_screen.texture) {
        width = int(m_screen.width);
        height = int(m_screen.height);
        return;
    }
    m_context->GetDrawableSize(width, height);
}

bool TGLDevice::EnsureScreen() {
    int w = 0, h = 0;
    m_context->GetDrawableSize(w, h);
    if (w <= 0 || h <= 0) return false;
    if (m_screen.texture && int(m_screen.width) == w && int(m_screen.height) == h) return true;
    Flush();
    const auto& gl = GL();
    if (!m_screen.texture) {
        gl.GenTextures(1, &m_screen.texture);
        gl.GenFramebuffers(1, &m_screen.framebuffer);
    }
    gl.BindTexture(GL_TEXTURE_2D, m_screen.texture);
    SingleLevel();
    gl.TexImage2D(GL_TEXTURE_2D, 0, kStorageFormat, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_screen.framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_screen.texture, 0);
    m_screen.width = uint32_t(w);
    m_screen.height = uint32_t(h);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    m_bound.texture = m_screen.texture;
    m_bound.target = 0;
    m_bound.scissorOn = 0;
    m_bound.clearColor = 0;
    m_bound.clearColorKnown = true;
    m_sent.valid = false;
    if (m_target == 0) {
        m_targetWidth = w;
        m_targetHeight = h;
    }
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool TGLDevice::PrepareTarget(uint32_t handle, int& width, int& height) {
    if (handle == 0) {
        if (!EnsureScreen()) return false;
        width = int(m_screen.width);
        height = int(m_screen.height);
        return true;
    }
    auto it = m_textures.find(handle);
    if (it == m_textures.end()) return false;
    stTexture& t = it->second;
    if (!t.framebuffer) {
        const auto& gl = GL();
        gl.GenFramebuffers(1, &t.framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        m_bound.target = handle;
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            gl.DeleteFramebuffers(1, &t.framebuffer);
            t.framebuffer = 0;
            m_bound.target = ~0u;
            return false;
        }
    }
    width = int(t.width);
    height = int(t.height);
    return true;
}

bool TGLDevice::BeginFrame() {
    if (!m_context->MakeCurrent()) return false;
    // Someone else may have used the context (a raw GL overlay, a video
    // decoder): take its state back once per frame.
    InvalidateState();
    const auto& gl = GL();
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.ActiveTexture(GL_TEXTURE0);
    // What was drawn between frames (into render targets) goes first.
    Flush();
    m_target = ~0u;
    if (!SetTarget(0)) return false;
    m_inFrame = true;
    m_frameWhole = true;
    return true;
}

void TGLDevice::EndFrame(bool present) {
    ++m_framesEnded;
    const bool whole = m_inFrame && m_frameWhole && IsWholeScreenFrame();
    m_inFrame = false;
    if (!whole) {
        Flush();
        m_sent.valid = false;
    } else {
        std::vector<TRect> changed;
        const bool compared = ChangedRects(changed);
        if (compared && changed.empty()) {
            ClearRecording();
        } else {
            const TRect& first = m_commands.front().rect;
            // Most of the screen: drawn whole (a scissored draw is binned on a
            // slower path).
            int64_t area = 0;
            for (const TRect& r : changed) area += int64_t(r.Width()) * r.Height();
            const bool most = area * 4 >= int64_t(first.Width()) * first.Height() * 3;
            Send(compared && !most ? &changed : nullptr);
            std::swap(m_commands, m_sent.commands);
            std::swap(m_vertices, m_sent.vertices);
            std::swap(m_indices, m_sent.indices);
            m_sent.valid = true;
            ClearRecording();
        }
    }
    if (m_headless) {
        const auto& gl = GL();
        if (GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) m_framesInFlight.push_back(fence);
        gl.Flush();
        // A caller that never paces still keeps the fences bounded.
        WaitForFramesInFlight(kFramesUnpaced);
        return;
    }
    if (!present || !m_screen.framebuffer) return;
    const auto& gl = GL();
    gl.Disable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_screen.framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const GLint w = GLint(m_screen.width);
    const GLint h = GLint(m_screen.height);
    gl.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_bound.scissorOn = 0;
    m_bound.target = ~0u;
    m_context->Swap();
}

void TGLDevice::WaitForFrames() {
    WaitForFramesInFlight(kFramesInFlight);
}

void TGLDevice::WaitForFramesInFlight(size_t most) {
    if (m_framesInFlight.size() <= most) return;
    const auto& gl = GL();
    while (m_framesInFlight.size() > most) {
        GLsync oldest = static_cast<GLsync>(m_framesInFlight.front());
        gl.ClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
        gl.DeleteSync(oldest);
        m_framesInFlight.pop_front();
    }
}

bool TGLDevice::SetTarget(uint32_t textureHandle) {
    if (textureHandle == m_target) return true;
    int w = 0, h = 0;
    if (!PrepareTarget(textureHandle, w, h)) {
        m_target = ~0u;
        return false;
    }
    m_target = textureHandle;
    m_targetWidth = w;
    m_targetHeight = h;
    return true;
}

// --- recording -------------------------------------------------------------------------

void TGLDevice::DrawTriangles(const stDeviceDrawState& state, const TTransformedLitVert* vertices,
                              uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount) {
    if (vertexCount == 0 || indexCount == 0 || m_target == ~0u) return;
    if (m_targetWidth <= 0 || m_targetHeight <= 0 || state.scissor.IsEmpty()) return;
    if (m_target != 0) {
        if (auto it = m_textures.find(m_target); it != m_textures.end() && it->second.sampled)
            RenewDrawnStorage(it->first, it->second, false);
    }
    if (!m_commands.empty() && (m_vertices.size() + vertexCount > kMaxRecordedVertices ||
                                m_indices.size() + indexCount > kMaxRecordedIndices))
        Flush();

    unsigned texture = m_white;
    stTexture* sampled = nullptr;
    if (state.textureHandle) {
        auto it = m_textures.find(state.textureHandle);
        if (it != m_textures.end()) {
            sampled = &it->second;
            texture = sampled->texture;
        }
    }
    int sampler = (state.repeatU ? 1 : 0) | (state.repeatV ? 2 : 0);
    if (!sampled || TexelExact(vertices, vertexCount, float(sampled->width), float(sampled->height)))
        sampler |= kSamplerTexelExact;
    stCommand* last = m_commands.empty() ? nullptr : &m_commands.back();
    const uint64_t version = sampled ? sampled->version : 0;
    int blendMode = state.blendMode;
    if (KeepsOnlyOpaqueSource(blendMode) && (!sampled || sampled->opaque) &&
        std::all_of(vertices, vertices + vertexCount,
                    [](const TTransformedLitVert& v) { return (v.color.argb >> 24) == 0xFFu; }))
        blendMode = kBlendReplace;
    if (!last || last->fill || last->target != m_target || last->texture != texture || last->version != version ||
        last->blendMode != blendMode || last->sampler != sampler || !(last->rect == state.scissor)) {
        if (sampled) sampled->sampled = true;
        if (m_target != 0) {
            if (auto it = m_textures.find(m_target); it != m_textures.end()) {
                it->second.drawnInto = true;
                it->second.opaque = false;
                it->second.version = ++m_textureChanges;
            }
        }
        stCommand& c = m_commands.emplace_back();
        c.target = m_target;
        c.targetWidth = m_targetWidth;
        c.targetHeight = m_targetHeight;
        c.rect = state.scissor;
        c.texture = texture;
        c.version = version;
        c.blendMode = blendMode;
        c.sampler = sampler;
        c.firstIndex = uint32_t(m_indices.size());
        last = &c;
    }
    last->indexCount += indexCount;

    const uint32_t base = uint32_t(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices, vertices + vertexCount);
    const size_t at = m_indices.size();
    m_indices.resize(at + indexCount);
    uint32_t* out = m_indices.data() + at;
    for (uint32_t i = 0; i < indexCount; ++i) out[i] = base + indices[i];
}

void TGLDevice::Fill(uint32_t targetHandle, const TRect& rect, TColor32 color) {
    if (rect.IsEmpty()) return;
    if (targetHandle != 0) {
        if (auto it = m_textures.find(targetHandle); it != m_textures.end() && it->second.sampled) {
            stTexture& t = it->second;
            const bool whole = rect.left <= 0 && rect.top <= 0 && rect.right >= int32_t(t.width) &&
                               rect.bottom >= int32_t(t.height);
            RenewDrawnStorage(targetHandle, t, whole);
        }
    }
    int w = 0, h = 0;
    if (!PrepareTarget(targetHandle, w, h)) return;
    if (targetHandle != 0) {
        if (auto it = m_textures.find(targetHandle); it != m_textures.end()) {
            it->second.drawnInto = true;
            it->second.opaque = false;
            it->second.version = ++m_textureChanges;
        }
    } else if (rect == TRect(0, 0, w, h)) {
        // Nothing samples the screen: what was recorded for it is covered.
        std::erase_if(m_commands, [](const stCommand& c) { return c.target == 0; });
    }
    stCommand& c = m_commands.emplace_back();
    c.fill = true;
    c.target = targetHandle;
    c.targetWidth = w;
    c.targetHeight = h;
    c.rect = rect;
    c.color = color.argb;
}

// --- sending ---------------------------------------------------------------------------

void TGLDevice::BindFixedState() {
    if (m_bound.fixed) return;
    const auto& gl = GL();
    gl.UseProgram(m_program);
    gl.BindVertexArray(m_vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_vbo);
    gl.Enable(GL_BLEND);
    m_bound.fixed = true;
}

void TGLDevice::BindTarget(uint32_t handle) {
    if (m_bound.target == handle) return;
    unsigned framebuffer = m_screen.framebuffer;
    if (handle != 0) {
        auto it = m_textures.find(handle);
        framebuffer = it == m_textures.end() ? 0 : it->second.framebuffer;
    }
    GL().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    m_bound.target = handle;
}

void TGLDevice::BindScissor(const TRect& rect, int32_t width, int32_t height) {
    const auto& gl = GL();
    // llvmpipe bins scissored draws on a slower path: test only when it cuts.
    if (rect == TRect(0, 0, width, height)) {
        if (m_bound.scissorOn != 0) gl.Disable(GL_SCISSOR_TEST);
        m_bound.scissorOn = 0;
        return;
    }
    if (m_bound.scissorOn != 1) gl.Enable(GL_SCISSOR_TEST);
    m_bound.scissorOn = 1;
    if (!(m_bound.scissor == rect)) gl.Scissor(rect.left, rect.top, rect.Width(), rect.Height());
    m_bound.scissor = rect;
}

size_t TGLDevice::Stream(unsigned glTarget, stRing& ring, const void* data, size_t bytes) {
    const auto& gl = GL();
    // Unsynchronised while the range was not written since the ring last
    // started over: nothing sent can still read it.
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    if (ring.used + bytes > ring.capacity) {
        if (bytes <= ring.capacity && m_framesEnded - ring.lapStart >= kFramesPerLap) {
            // Start over at the front of the same storage, once the draws
            // reading it are done; new storage every lap would be fresh
            // pages for the driver to fault in.
            access &= ~GLbitfield(GL_MAP_UNSYNCHRONIZED_BIT);
        } else {
            ring.capacity = std::max({kStreamBytes, bytes, ring.capacity * 2});
            gl.BufferData(glTarget, GLsizeiptr(ring.capacity), nullptr, GL_STREAM_DRAW);
        }
        ring.used = 0;
        ring.lapStart = m_framesEnded;
    }
    const size_t offset = ring.used;
    void* p = gl.MapBufferRange(glTarget, GLintptr(offset), GLsizeiptr(bytes), access);
    if (p) {
        std::memcpy(p, data, bytes);
        gl.UnmapBuffer(glTarget);
    } else {
        gl.BufferSubData(glTarget, GLintptr(offset), GLsizeiptr(bytes), data);
    }
    ring.used += bytes;
    return offset;
}

void TGLDevice::Replay(const stCommand& c, size_t indexOffset, int32_t baseVertex) {
    const auto& gl = GL();
    BindTarget(c.target);
    if (c.fill) {
        BindScissor(c.rect, c.targetWidth, c.targetHeight);
        if (!m_bound.clearColorKnown || m_bound.clearColor != c.color) {
            const TColor color = TColor32(c.color).ToColor();
            gl.ClearColor(color.r, color.g, color.b, color.a);
            m_bound.clearColor = c.color;
            m_bound.clearColorKnown = true;
        }
        gl.Clear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (m_bound.viewportWidth != c.targetWidth || m_bound.viewportHeight != c.targetHeight) {
        gl.Viewport(0, 0, c.targetWidth, c.targetHeight);
        gl.Uniform2f(m_scaleLocation, 2.0f / float(c.targetWidth), 2.0f / float(c.targetHeight));
        m_bound.viewportWidth = c.targetWidth;
        m_bound.viewportHeight = c.targetHeight;
    }
    BindScissor(c.rect, c.targetWidth, c.targetHeight);
    if (m_bound.blendMode != c.blendMode) {
        ApplyBlend(c.blendMode);
        m_bound.blendMode = c.blendMode;
    }
    if (m_bound.texture != c.texture) {
        gl.BindTexture(GL_TEXTURE_2D, c.texture);
        m_bound.texture = c.texture;
    }
    if (m_bound.sampler != c.sampler) {
        gl.BindSampler(0, m_samplers[c.sampler]);
        m_bound.sampler = c.sampler;
    }
    gl.DrawElementsBaseVertex(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(indexOffset + size_t(c.firstIndex) * sizeof(uint32_t)),
                              baseVertex);
}

bool TGLDevice::Regroup() {
    // A draw moves back past one command at least, to join another.
    if (m_commands.size() < 3) return false;
    m_batches.clear();
    m_members.clear();
    bool joined = false;
    for (uint32_t i = 0; i < m_commands.size(); ++i) {
        const stCommand& c = m_commands[i];
        const TRect bounds = CommandBounds(stRecorded<stCommand>{c, m_vertices, m_indices});
        size_t join = m_batches.size();
        if (!c.fill) {
            // Back over the last few batches, to one of the same state that
            // nothing in between (a fill included) overlaps; checking stops
            // at another target and after a bounded number of looks.
            size_t looks = 0;
            for (size_t j = m_batches.size(); j-- > 0 && m_batches.size() - j <= kRegroupBatches;) {
                const stBatch& b = m_batches[j];
                if (b.command.target != c.target) break;
                if (SameState(b.command, c)) {
                    join = j;
                    break;
                }
                if (!b.bounds.Overlaps(bounds)) continue;
                bool blocked = false;
                for (uint32_t m = b.firstMember; m != kNoMember && !blocked; m = m_members[m].next)
                    blocked = ++looks > kRegroupLooks || m_members[m].bounds.Overlaps(bounds);
                if (blocked) break;
            }
        }
        const uint32_t member = uint32_t(m_members.size());
        m_members.push_back({bounds, i, kNoMember});
        if (join == m_batches.size()) {
            stBatch& b = m_batches.emplace_back();
            b.command = c;
            b.bounds = bounds;
            b.firstMember = b.lastMember = member;
            continue;
        }
        stBatch& b = m_batches[join];
        joined = joined || join + 1 != m_batches.size();
        b.command.indexCount += c.indexCount;
        if (!bounds.IsEmpty()) b.bounds = b.bounds.IsEmpty() ? bounds : Union(b.bounds, bounds);
        m_members[b.lastMember].next = member;
        b.lastMember = member;
    }
    if (!joined) return false;
    m_batchedCommands.clear();
    m_batchedIndices.clear();
    for (const stBatch& b : m_batches) {
        stCommand& c = m_batchedCommands.emplace_back(b.command);
        c.firstIndex = uint32_t(m_batchedIndices.size());
        for (uint32_t m = b.firstMember; m != kNoMember; m = m_members[m].next) {
            const stCommand& recorded = m_commands[m_members[m].command];
            m_batchedIndices.insert(m_batchedIndices.end(), m_indices.begin() + recorded.firstIndex,
                                    m_indices.begin() + recorded.firstIndex + recorded.indexCount);
        }
    }
    return true;
}

void TGLDevice::Send(const std::vector<TRect>* clips) {
    if (m_commands.empty()) return;
    BindFixedState();
    const bool regrouped = Regroup();
    const std::vector<stCommand>& commands = regrouped ? m_batchedCommands : m_commands;
    const std::vector<uint32_t>& indices = regrouped ? m_batchedIndices : m_indices;
    size_t indexOffset = 0;
    int32_t baseVertex = 0;
    if (!indices.empty()) {
        const size_t vertexOffset = Stream(GL_ARRAY_BUFFER, m_vertexRing, m_vertices.data(),
                                           m_vertices.size() * sizeof(TTransformedLitVert));
        baseVertex = int32_t(vertexOffset / sizeof(TTransformedLitVert));
        indexOffset = Stream(GL_ELEMENT_ARRAY_BUFFER, m_indexRing, indices.data(), indices.size() * sizeof(uint32_t));
    }
    if (!clips) {
        for (const stCommand& c : commands) Replay(c, indexOffset, baseVertex);
        return;
    }
    // A draw whose vertices lie outside a clip leaves its pixels alone: only
    // the draws reaching into it are sent again (each costs a software
    // driver a state change, however few pixels it covers).
    std::vector<TRect>& bounds = m_scratchBounds;
    bounds.clear();
    for (const stCommand& c : commands) bounds.push_back(CommandBounds(stRecorded<stCommand>{c, m_vertices, indices}));
    for (const TRect& clip : *clips) {
        for (size_t i = 0; i < commands.size(); ++i) {
            if (!bounds[i].Overlaps(clip)) continue;
            stCommand inside = commands[i];
            inside.rect = Intersection(inside.rect, clip);
            if (!inside.rect.IsEmpty()) Replay(inside, indexOffset, baseVertex);
        }
    }
}

void TGLDevice::ClearRecording() {
    m_commands.clear();
    m_vertices.clear();
    m_indices.clear();
    if (!m_retired.empty()) {
        for (unsigned name : m_retired)
            if (m_bound.texture == name) m_bound.texture = ~0u;
        GL().DeleteTextures(GLsizei(m_retired.size()), m_retired.data());
        m_retired.clear();
    }
}

void TGLDevice::Flush() {
    if (m_commands.empty()) return;
    // Drawn on the screen outside a whole frame: it no longer holds what
    // the last frame sent.
    for (const stCommand& c : m_commands) {
        if (c.target == 0) {
            m_sent.valid = false;
            break;
        }
    }
    Send();
    ClearRecording();
    m_frameWhole = false;
}

bool TGLDevice::IsWholeScreenFrame() const {
    if (m_commands.empty()) return false;
    const stCommand& first = m_commands.front();
    if (!first.fill || first.target != 0 || !(first.rect == TRect(0, 0, first.targetWidth, first.targetHeight)))
        return false;
    for (const stCommand& c : m_commands)
        if (c.target != 0) return false;
    return true;
}

bool TGLDevice::ChangedRects(std::vector<TRect>& changed) const {
    changed.clear();
    if (!m_sent.valid || m_sent.commands.empty() || !(m_sent.commands.front().rect == m_commands.front().rect))
        return false;
    using Recorded = stRecorded<stCommand>;
    auto now = [&](size_t i) { return Recorded{m_commands[i], m_vertices, m_indices}; };
    auto sent = [&](size_t i) { return Recorded{m_sent.commands[i], m_sent.vertices, m_sent.indices}; };
    const size_t n = m_commands.size();
    const size_t m = m_sent.commands.size();
    if (n == m) {
        // Command by command: a pixel outside every differing pair is drawn
        // by the same commands in the same order in both frames.
        for (size_t i = 0; i < n; ++i) {
            if (SameCommand(now(i), sent(i))) continue;
            Include(changed, CommandBounds(now(i)));
            Include(changed, CommandBounds(sent(i)));
        }
        return true;
    }
    // Commands came or went: what lies between the common start and the
    // common end differs.
    size_t head = 0;
    while (head < n && head < m && SameCommand(now(head), sent(head))) ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head && SameCommand(now(n - 1 - tail), sent(m - 1 - tail))) ++tail;
    for (size_t i = head; i < n - tail; ++i) Include(changed, CommandBounds(now(i)));
    for (size_t i = head; i < m - tail; ++i) Include(changed, CommandBounds(sent(i)));
    return true;
}

// --- textures --------------------------------------------------------------------------

uint32_t TGLDevice::CreateTexture(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    stTexture t;
    t.width = width;
    t.height = height;
    // Its pixels are undefined until the first upload or draw into it.
    t.texture = MakeStorage(t, nullptr);
    if (!t.texture) return 0;
    t.version = ++m_textureChanges;
    const uint32_t handle = m_nextHandle++;
    m_textures[handle] = t;
    return handle;
}

void TGLDevice::UploadTexture(uint32_t handle, const uint32_t* pixels, uint32_t width, uint32_t height) {
    auto it = m_textures.find(handle);
    if (it == m_textures.end() || it->second.width != width || it->second.height != height) return;
    stTexture& t = it->second;
    // Draws recorded before the upload see the old pixels: those sampling it
    // keep the old storage, those drawing into it (found by handle) go first.
    if (t.sampled || t.drawnInto) {
        if (RecordedDrawsInto(handle)) Flush();
        if (RenewStorage(handle, t, pixels)) return;
        Flush();
    }
    t.version = ++m_textureChanges;
    t.opaque = AllOpaque(pixels, size_t(width) * height);
    const auto& gl = GL();
    gl.BindTexture(GL_TEXTURE_2D, it->second.texture);
    m_bound.texture = it->second.texture;
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
}

void TGLDevice::MarkStreaming(uint32_t handle) {
    if (auto it = m_textures.find(handle); it != m_textures.end()) it->second.streaming = true;
}

unsigned TGLDevice::TakeSpareStorage(stTexture& t, const uint32_t* pixels) {
    // Replaced during frame n, it was drawn with by frames up to n, which
    // are done once kFramesInFlight more have ended. (Were the driver still
    // on it, the upload would only wait.)
    if (t.spares.empty() || t.spares.front().second + kFramesInFlight >= m_framesEnded) return 0;
    const unsigned spare = t.spares.front().first;
    t.spares.erase(t.spares.begin());
    const auto& gl = GL();
    gl.BindTexture(GL_TEXTURE_2D, spare);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(t.width), GLsizei(t.height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &spare);
        m_bound.texture = ~0u;
        return 0;
    }
    return spare;
}

bool TGLDevice::RenewStorage(uint32_t handle, stTexture& t, const uint32_t* pixels) {
    const auto& gl = GL();
    GLuint fresh = t.streaming && !t.framebuffer ? TakeSpareStorage(t, pixels) : 0;
    if (!fresh) fresh = MakeStorage(t, pixels);
    if (!fresh) return false;
    m_bound.texture = fresh;
    // Draws recorded with the old storage still name it; it is not written
    // again before they were sent and drawn. A streaming texture keeps it
    // for a later upload.
    if (t.streaming && !t.framebuffer && t.spares.size() < kMostSpares) {
        t.spares.emplace_back(t.texture, m_framesEnded);
    } else if (t.streaming) {
        m_retired.push_back(t.texture);
    } else {
        KeepStorage(t.texture, t.width, t.height);
    }
    t.texture = fresh;
    t.version = ++m_textureChanges;
    t.opaque = AllOpaque(pixels, size_t(t.width) * t.height);
    t.sampled = false;
    t.drawnInto = false;
    if (t.framebuffer) {
        gl.DeleteFramebuffers(1, &t.framebuffer);
        t.framebuffer = 0;
        if (m_bound.target == handle) m_bound.target = ~0u;
        // Draws still to come into this target go to the new storage.
        int w = 0, h = 0;
        if (m_target == handle && !PrepareTarget(handle, w, h)) m_target = ~0u;
    }
    return true;
}

bool TGLDevice::RecordedDrawsInto(uint32_t handle) const {
    return std::any_of(m_commands.begin(), m_commands.end(), [handle](const stCommand& c) { return c.target == handle; });
}

void TGLDevice::RenewDrawnStorage(uint32_t handle, stTexture& t, bool covered) {
    // Draws recorded into it find its framebuffer when sent: they go first.
    if (RecordedDrawsInto(handle)) Flush();
    // Once, also when no new storage can be had: it is then written where it
    // is (slower on some drivers, still right), not tried again at every draw.
    t.sampled = false;
    const auto& gl = GL();
    int w = 0, h = 0;
    if (!covered && !PrepareTarget(handle, w, h)) return;
    const unsigned storage = MakeStorage(t, nullptr);
    if (!storage) return;
    if (!covered) {
        // Its pixels go along, copied by the driver from its framebuffer.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(t.width), GLsizei(t.height));
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        m_bound.target = ~0u;
        if (gl.GetError() != GL_NO_ERROR) {
            gl.DeleteTextures(1, &storage);
            m_bound.texture = ~0u;
            return;
        }
    }
    // Draws recorded with the old storage still name it; it is not written
    // again before they were sent and drawn.
    KeepStorage(t.texture, t.width, t.height);
    t.texture = storage;
    t.version = ++m_textureChanges;
    gl.DeleteFramebuffers(1, &t.framebuffer);
    t.framebuffer = 0;
    if (m_bound.target == handle) m_bound.target = ~0u;
    // Draws still to come into this target go to the new storage.
    if (m_target == handle && !PrepareTarget(handle, w, h)) m_target = ~0u;
}

void TGLDevice::KeepStorage(unsigned texture, uint32_t width, uint32_t height) {
    const size_t bytes = size_t(width) * height * 4;
    if (bytes > kKeptStorageBytes) {
        m_retired.push_back(texture);
        return;
    }
    // The oldest go first; they are deleted once the draws recorded with
    // them were sent.
    while (m_keptStorageBytes + bytes > kKeptStorageBytes && !m_keptStorage.empty()) {
        const stKeptStorage& oldest = m_keptStorage.front();
        m_keptStorageBytes -= size_t(oldest.width) * oldest.height * 4;
        m_retired.push_back(oldest.texture);
        m_keptStorage.pop_front();
    }
    m_keptStorage.push_back({texture, width, height, m_framesEnded});
    m_keptStorageBytes += bytes;
}

void TGLDevice::LetKeptStorageGo() {
    // What recorded draws may still name goes once they are sent.
    while (!m_keptStorage.empty() && m_keptStorage.front().since + kFramesInFlight < m_framesEnded) {
        const stKeptStorage& oldest = m_keptStorage.front();
        m_keptStorageBytes -= size_t(oldest.width) * oldest.height * 4;
        m_retired.push_back(oldest.texture);
        m_keptStorage.pop_front();
    }
    if (!m_retired.empty() && m_commands.empty()) ClearRecording();
}

unsigned TGLDevice::TakeKeptStorage(uint32_t width, uint32_t height) {
    // Let go during frame n, it was drawn with by frames up to n, which are
    // done once kFramesInFlight more have ended.
    for (auto it = m_keptStorage.begin(); it != m_keptStorage.end(); ++it) {
        if (it->since + kFramesInFlight >= m_framesEnded) break;
        if (it->width != width || it->height != height) continue;
        const unsigned texture = it->texture;
        m_keptStorageBytes -= size_t(width) * height * 4;
        m_keptStorage.erase(it);
        return texture;
    }
    return 0;
}

unsigned TGLDevice::MakeStorage(const stTexture& t, const uint32_t* pixels) {
    const auto& gl = GL();
    if (!t.streaming) {
        if (const unsigned kept = TakeKeptStorage(t.width, t.height)) {
            gl.BindTexture(GL_TEXTURE_2D, kept);
            m_bound.texture = kept;
            if (pixels)
                gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(t.width), GLsizei(t.height), GL_BGRA,
                                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
            if (gl.GetError() == GL_NO_ERROR) return kept;
            gl.DeleteTextures(1, &kept);
        }
    }
    GLuint fresh = 0;
    gl.GenTextures(1, &fresh);
    gl.BindTexture(GL_TEXTURE_2D, fresh);
    m_bound.texture = fresh;
    SingleLevel();
    gl.TexImage2D(GL_TEXTURE_2D, 0, kStorageFormat, GLsizei(t.width), GLsizei(t.height), 0, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &fresh);
        m_bound.texture = ~0u;
        return 0;
    }
    return fresh;
}

bool TGLDevice::SetSwapInterval(int interval) {
    return m_context->SetSwapInterval(interval);
}

int TGLDevice::GetSwapInterval() {
    return m_context->GetSwapInterval();
}

bool TGLDevice::DownloadTexture(uint32_t handle, uint32_t* pixels, uint32_t width, uint32_t height) {
    auto it = m_textures.find(handle);
    if (it == m_textures.end() || it->second.width != width || it->second.height != height) return false;
    Flush();
    const auto& gl = GL();
    gl.BindTexture(GL_TEXTURE_2D, it->second.texture);
    m_bound.texture = it->second.texture;
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    return gl.GetError() == GL_NO_ERROR;
}

void TGLDevice::DestroyTexture(uint32_t handle) {
    auto it = m_textures.find(handle);
    if (it == m_textures.end()) return;
    for (const stCommand& c : m_commands) {
        if (c.target == handle || (!c.fill && c.texture == it->second.texture)) {
            Flush();
            break;
        }
    }
    ++m_textureChanges;
    // Spares replaced in this frame may be named by draws not yet sent.
    for (const auto& spare : it->second.spares) m_retired.push_back(spare.first);
    if (!m_context->MakeCurrent()) return;
    const auto& gl = GL();
    if (it->second.framebuffer) gl.DeleteFramebuffers(1, &it->second.framebuffer);
    if (it->second.streaming) {
        if (m_bound.texture == it->second.texture) m_bound.texture = ~0u;
        gl.DeleteTextures(1, &it->second.texture);
    } else {
        KeepStorage(it->second.texture, it->second.width, it->second.height);
    }
    m_textures.erase(it);
    if (m_bound.target == handle) m_bound.target = ~0u;
    if (m_target == handle) m_target = ~0u;
}

bool TGLDevice::ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!m_screen.framebuffer) return false;
    Flush();
    const auto& gl = GL();
    width = int(m_screen.width);
    height = int(m_screen.height);
    pixels.assign(size_t(width) * size_t(height), 0);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_screen.framebuffer);
    gl.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    m_bound.target = ~0u;
    for (auto& p : pixels) p |= 0xFF000000u;
    return gl.GetError() == GL_NO_ERROR;
}

}  // namespace PG50::gl
