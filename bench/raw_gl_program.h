// The bare GL program of the raw-GL reference loops: textured, coloured
// quads with no renderer in between, to compare the renderer's cost against.
#pragma once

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

}  // namespace bench
