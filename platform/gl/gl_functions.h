// The OpenGL 3.3 core entry points the device uses, loaded once through SDL
// from the process's GL library. Include only inside platform/ and bench/.
#pragma once

#include <GL/glcorearb.h>

// The one list of entry points, expanded with a different X for each use: here into the members of
// GLFunctions, in LoadFunctions into the lookups. An entry is the pointer's type and the
// function's name without its gl prefix, which LoadFunctions puts back, so BindTexture is looked
// up as glBindTexture. Adding an entry is enough to declare and load it, but it also makes it
// required: one that is not found makes LoadFunctions fail as a whole. Every line except the last
// needs its trailing backslash, and a line comment inside the list would swallow the entries after
// it.
#define PG50_GL_FUNCTIONS(X)                                            \
    X(PFNGLGETSTRINGPROC, GetString)                                    \
    X(PFNGLGETERRORPROC, GetError)                                      \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                \
    X(PFNGLENABLEPROC, Enable)                                          \
    X(PFNGLDISABLEPROC, Disable)                                        \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                    \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                    \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                            \
    X(PFNGLSCISSORPROC, Scissor)                                        \
    X(PFNGLVIEWPORTPROC, Viewport)                                      \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                  \
    X(PFNGLCLEARPROC, Clear)                                            \
    X(PFNGLFINISHPROC, Finish)                                          \
    X(PFNGLFLUSHPROC, Flush)                                            \
    X(PFNGLFENCESYNCPROC, FenceSync)                                    \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                          \
    X(PFNGLDELETESYNCPROC, DeleteSync)                                  \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                          \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                            \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                  \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                            \
    X(PFNGLCOPYTEXSUBIMAGE2DPROC, CopyTexSubImage2D)                    \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                            \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                                \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                  \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                        \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                  \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                        \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)              \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)          \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                        \
    X(PFNGLCREATESHADERPROC, CreateShader)                              \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                              \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                            \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                      \
    X(PFNGLDELETESHADERPROC, DeleteShader)                              \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                            \
    X(PFNGLATTACHSHADERPROC, AttachShader)                              \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                  \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                              \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                    \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                            \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                  \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                  \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                    \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                        \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                  \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                        \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                  \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                            \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                  \
    X(PFNGLBUFFERDATAPROC, BufferData)                                  \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                            \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                          \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)                                \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)        \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                              \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)          \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                          \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)

namespace PG50::gl {

// One pointer for each entry of the list, named without the gl prefix and null until assigned. The
// struct owns nothing, so a plain assignment copies the table; LoadFunctions relies on this to
// fill a local one and take it over whole. A member's type and name come from the same entry as
// its lookup, so the two cannot drift apart.
struct GLFunctions {
// Turns one entry into one member: X(PFNGLCLEARPROC, Clear) becomes PFNGLCLEARPROC Clear =
// nullptr; in the struct. The semicolon belongs to the macro because the list puts nothing between
// its entries. The initializer keeps a pointer that was not looked up null instead of
// indeterminate.
#define PG50_GL_MEMBER(type, name) type name = nullptr;
    // The list has to be expanded while PG50_GL_MEMBER is defined, since the macro handed in as X
    // is replaced here, not where the list is written. The helper is undefined right after, so it
    // does not reach the files that include this header; PG50_GL_FUNCTIONS itself stays defined,
    // as LoadFunctions expands it again.
    PG50_GL_FUNCTIONS(PG50_GL_MEMBER)
#undef PG50_GL_MEMBER
};

// The loaded entry points; null until LoadFunctions succeeded once. They are
// valid for every context of the process's one GL library.
const GLFunctions* Functions();
// Loads them with a context current; false when one is missing.
bool LoadFunctions();

}  // namespace PG50::gl
