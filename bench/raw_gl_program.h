// The bare GL program of the raw-GL reference loops: textured, coloured
// quads with no renderer in between, to compare the renderer's cost against.
#pragma once

#include <cstdint>
#include <vector>

#include "gl/gl_functions.h"

namespace bench {

inline GLuint MakeRawQuadProgram(const PG50::gl::GLFunctions& gl) {
    const char* vsSrc = "#version 330 core\nin vec2 p; in vec4 c; in vec2 t; uniform vec2 k; out vec4 vc; out vec2 vt;\n"
                        "void main() { gl_Position = vec4(p * k - 1.0, 0.0, 1.0); vc = c; vt = t; }\n";
    const char* fsSrc = "#version 330 core\nin vec4 vc; in vec2 vt; uniform sampler2D s; out vec4 o;\n"
                        "void main() { o = texture(s, vt) * vc; }\n";
    GLuint vs = gl.CreateShader(GL_VERTEX_SHADER), fs = gl.CreateShader(GL_FRAGMENT_SHADER);
    gl.ShaderSource(vs, 1, &vsSrc, nullptr);
    gl.CompileShader(vs);
    gl.ShaderSource(fs, 1, &fsSrc, nullptr);
    gl.CompileShader(fs);
    GLuint prog = gl.CreateProgram();
    gl.AttachShader(prog, vs);
    gl.AttachShader(prog, fs);
    gl.BindAttribLocation(prog, 0, "p");
    gl.BindAttribLocation(prog, 1, "c");
    gl.BindAttribLocation(prog, 2, "t");
    gl.LinkProgram(prog);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    return prog;
}

// One corner of a raw quad: position in screen pixels, colour (BGRA bytes,
// as 0xAARRGGBB), texture coordinates.
struct RawVertex {
    float x, y;
    uint32_t color;
    float u, v;
};

// The vertex array, the streamed vertex buffer and the index buffer of
// quadCount quads (quad q as 4q, 4q+1, 4q+2 and 4q, 4q+2, 4q+3), bound.
struct RawQuadBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
};

inline RawQuadBuffers MakeRawQuadBuffers(const PG50::gl::GLFunctions& gl, uint32_t quadCount) {
    RawQuadBuffers b;
    gl.GenVertexArrays(1, &b.vao);
    gl.BindVertexArray(b.vao);
    gl.GenBuffers(1, &b.vbo);
    gl.GenBuffers(1, &b.ibo);
    gl.BindBuffer(GL_ARRAY_BUFFER, b.vbo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    std::vector<uint32_t> indices;
    for (uint32_t q = 0; q < quadCount; ++q)
        indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawVertex), reinterpret_cast<void*>(8));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), reinterpret_cast<void*>(12));
    return b;
}

inline void DeleteRawQuadBuffers(const PG50::gl::GLFunctions& gl, RawQuadBuffers& b) {
    gl.DeleteBuffers(1, &b.vbo);
    gl.DeleteBuffers(1, &b.ibo);
    gl.DeleteVertexArrays(1, &b.vao);
}

// Draws into the whole screen of that size with the program, texture unit 0
// and blending src-alpha with the given destination factor.
inline void UseRawQuadProgram(const PG50::gl::GLFunctions& gl, GLuint prog, int screenW, int screenH,
                              GLenum blendDestination) {
    gl.UseProgram(prog);
    gl.Uniform2f(gl.GetUniformLocation(prog, "k"), 2.0f / float(screenW), 2.0f / float(screenH));
    gl.Uniform1i(gl.GetUniformLocation(prog, "s"), 0);
    gl.BindSampler(0, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, screenW, screenH);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendEquation(GL_FUNC_ADD);
    gl.BlendFunc(GL_SRC_ALPHA, blendDestination);
}

}  // namespace bench
