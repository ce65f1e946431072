#include "gl/gl_device.h"

#include <algorithm>
#include <cstddef>

#include "gl/gl_context.h"
#include "gl/gl_functions.h"
#include "pg50/debug.h"

namespace PG50::gl {

namespace {

// A batch is sent once it would grow past this; a single larger draw goes alone.
constexpr uint32_t kMaxBatchVertices = 1u << 16;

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

void ApplyBlend(int mode) {
    const auto& gl = GL();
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

bool SameBatch(const stDeviceDrawState& a, const stDeviceDrawState& b) {
    return a.textureHandle == b.textureHandle && a.blendMode == b.blendMode && a.repeatU == b.repeatU &&
           a.repeatV == b.repeatV && a.scissor == b.scissor;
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

    gl.GenSamplers(4, m_samplers);
    for (int i = 0; i < 4; ++i) {
        gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_S, (i & 1) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_T, (i & 2) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    }

    const uint32_t white = 0xFFFFFFFFu;
    gl.GenTextures(1, &m_white);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, m_white);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.Enable(GL_SCISSOR_TEST);
    return gl.GetError() == GL_NO_ERROR;
}

TGLDevice::~TGLDevice() {
    if (!m_context || !Functions() || !m_context->MakeCurrent()) return;
    const auto& gl = GL();
    for (auto& [handle, t] : m_textures) {
        if (t.framebuffer) gl.DeleteFramebuffers(1, &t.framebuffer);
        gl.DeleteTextures(1, &t.texture);
    }
    if (m_screen.framebuffer) gl.DeleteFramebuffers(1, &m_screen.framebuffer);
    if (m_screen.texture) gl.DeleteTextures(1, &m_screen.texture);
    if (m_white) gl.DeleteTextures(1, &m_white);
    gl.DeleteSamplers(4, m_samplers);
    if (m_vbo) gl.DeleteBuffers(1, &m_vbo);
    if (m_ibo) gl.DeleteBuffers(1, &m_ibo);
    if (m_vao) gl.DeleteVertexArrays(1, &m_vao);
    if (m_program) gl.DeleteProgram(m_program);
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
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_screen.framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_screen.texture, 0);
    m_screen.width = uint32_t(w);
    m_screen.height = uint32_t(h);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Enable(GL_SCISSOR_TEST);
    m_target = ~0u;  // rebind whatever is asked next
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool TGLDevice::BindTarget(uint32_t handle, int& width, int& height) {
    const auto& gl = GL();
    stTexture* t = nullptr;
    if (handle == 0) {
        if (!EnsureScreen()) return false;
        t = &m_screen;
    } else {
        auto it = m_textures.find(handle);
        if (it == m_textures.end()) return false;
        t = &it->second;
        if (!t->framebuffer) {
            gl.GenFramebuffers(1, &t->framebuffer);
            gl.BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0);
            if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                gl.DeleteFramebuffers(1, &t->framebuffer);
                t->framebuffer = 0;
                return false;
            }
        }
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
    width = int(t->width);
    height = int(t->height);
    return true;
}

bool TGLDevice::BeginFrame() {
    if (!m_context->MakeCurrent()) return false;
    // Someone else may have used the context (a raw GL overlay, a video
    // decoder): take its state back once per frame.
    const auto& gl = GL();
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.Enable(GL_SCISSOR_TEST);
    gl.ActiveTexture(GL_TEXTURE0);
    m_target = ~0u;
    return SetTarget(0);
}

void TGLDevice::EndFrame(bool present) {
    Flush();
    if (!present || !m_screen.framebuffer) return;
    const auto& gl = GL();
    gl.Disable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_screen.framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const GLint w = GLint(m_screen.width);
    const GLint h = GLint(m_screen.height);
    gl.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.Enable(GL_SCISSOR_TEST);
    m_context->Swap();
    m_target = ~0u;
    SetTarget(0);
}

bool TGLDevice::SetTarget(uint32_t textureHandle) {
    if (textureHandle == m_target) return true;
    Flush();
    int w = 0, h = 0;
    if (!BindTarget(textureHandle, w, h)) {
        m_target = ~0u;
        return false;
    }
    m_target = textureHandle;
    return true;
}

// --- drawing -------------------------------------------------------------------------

void TGLDevice::DrawTriangles(const stDeviceDrawState& state, const TTransformedLitVert* vertices,
                              uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount) {
    if (vertexCount == 0 || indexCount == 0) return;
    if (!m_batchIndices.empty() &&
        (!SameBatch(state, m_batchState) || m_batchVertices.size() + vertexCount > kMaxBatchVertices))
        Flush();
    if (m_batchIndices.empty()) m_batchState = state;
    const uint32_t base = uint32_t(m_batchVertices.size());
    m_batchVertices.insert(m_batchVertices.end(), vertices, vertices + vertexCount);
    for (uint32_t i = 0; i < indexCount; ++i) m_batchIndices.push_back(base + indices[i]);
}

void TGLDevice::Flush() {
    if (m_batchIndices.empty()) return;
    const auto& gl = GL();
    int w = 0, h = 0;
    if (m_target == 0) {
        w = int(m_screen.width);
        h = int(m_screen.height);
    } else {
        auto it = m_textures.find(m_target);
        if (it != m_textures.end()) {
            w = int(it->second.width);
            h = int(it->second.height);
        }
    }
    const TRect& s = m_batchState.scissor;
    if (w > 0 && h > 0 && !s.IsEmpty()) {
        GLuint texture = m_white;
        if (m_batchState.textureHandle) {
            auto it = m_textures.find(m_batchState.textureHandle);
            if (it != m_textures.end()) texture = it->second.texture;
        }
        gl.UseProgram(m_program);
        gl.BindVertexArray(m_vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, m_vbo);
        gl.Viewport(0, 0, w, h);
        // llvmpipe bins scissored draws on a slower path: test only when it cuts.
        if (s == TRect(0, 0, w, h)) {
            gl.Disable(GL_SCISSOR_TEST);
        } else {
            gl.Enable(GL_SCISSOR_TEST);
            gl.Scissor(s.left, s.top, s.Width(), s.Height());
        }
        gl.Uniform2f(m_scaleLocation, 2.0f / float(w), 2.0f / float(h));
        ApplyBlend(m_batchState.blendMode);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.BindSampler(0, m_samplers[(m_batchState.repeatU ? 1 : 0) | (m_batchState.repeatV ? 2 : 0)]);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_batchVertices.size() * sizeof(TTransformedLitVert)),
                      m_batchVertices.data(), GL_STREAM_DRAW);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_batchIndices.size() * sizeof(uint32_t)),
                      m_batchIndices.data(), GL_STREAM_DRAW);
        gl.DrawElements(GL_TRIANGLES, GLsizei(m_batchIndices.size()), GL_UNSIGNED_INT, nullptr);
    }
    m_batchVertices.clear();
    m_batchIndices.clear();
}

void TGLDevice::Fill(uint32_t targetHandle, const TRect& rect, TColor32 color) {
    if (rect.IsEmpty()) return;
    Flush();
    const auto& gl = GL();
    const uint32_t previous = m_target;
    if (!SetTarget(targetHandle)) {
        SetTarget(previous);
        return;
    }
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(rect.left, rect.top, rect.Width(), rect.Height());
    const TColor c = color.ToColor();
    gl.ClearColor(c.r, c.g, c.b, c.a);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    SetTarget(previous);
}

// --- textures --------------------------------------------------------------------------

uint32_t TGLDevice::CreateTexture(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    const auto& gl = GL();
    stTexture t;
    t.width = width;
    t.height = height;
    gl.GenTextures(1, &t.texture);
    gl.BindTexture(GL_TEXTURE_2D, t.texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &t.texture);
        return 0;
    }
    const uint32_t handle = m_nextHandle++;
    m_textures[handle] = t;
    return handle;
}

void TGLDevice::UploadTexture(uint32_t handle, const uint32_t* pixels, uint32_t width, uint32_t height) {
    auto it = m_textures.find(handle);
    if (it == m_textures.end() || it->second.width != width || it->second.height != height) return;
    Flush();
    const auto& gl = GL();
    gl.BindTexture(GL_TEXTURE_2D, it->second.texture);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
}

bool TGLDevice::DownloadTexture(uint32_t handle, uint32_t* pixels, uint32_t width, uint32_t height) {
    auto it = m_textures.find(handle);
    if (it == m_textures.end() || it->second.width != width || it->second.height != height) return false;
    Flush();
    const auto& gl = GL();
    gl.BindTexture(GL_TEXTURE_2D, it->second.texture);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    return gl.GetError() == GL_NO_ERROR;
}

void TGLDevice::DestroyTexture(uint32_t handle) {
    auto it = m_textures.find(handle);
    if (it == m_textures.end()) return;
    if (m_batchState.textureHandle == handle || m_target == handle) Flush();
    if (!m_context->MakeCurrent()) return;
    const auto& gl = GL();
    if (it->second.framebuffer) gl.DeleteFramebuffers(1, &it->second.framebuffer);
    gl.DeleteTextures(1, &it->second.texture);
    m_textures.erase(it);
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
    const uint32_t target = m_target;
    m_target = ~0u;
    SetTarget(target);
    for (auto& p : pixels) p |= 0xFF000000u;
    return gl.GetError() == GL_NO_ERROR;
}

}  // namespace PG50::gl
