// PyroParticles: our particle library. It reads effect files (our own XML,
// described in docs/DECISIONS.md), simulates their emitters and hands the
// live particles to the host as quads through a graphics device the host
// implements (PyroGraphics::IDevice). The library never draws by itself and
// knows nothing of the renderer behind the device.
//
// Life: CreateParticleLibrary, Init with the device, LoadPyroFile for each
// effect file (CreateTextures once after loading, DestroyTextures before the
// file is deleted), emitter instances made from a file's emitters and
// deleted by their owner, Done, DestroyParticleLibrary.
//
// Emitter instances outlive the library safely: once the library is done
// they simulate on but draw nothing, and may be deleted at any time.
//
// Units: seconds, pixels, degrees; y grows downwards. Everything an instance
// simulates lives in its effect space, which the instance's transform maps
// to the device's space.
//
// Generated quads are 24-byte vertices with the layout of CVertex (position,
// colour 0xAARRGGBB, texture coordinates), four per quad in the order
// top-left, top-right, bottom-right, bottom-left.
#pragma once

#include <cstddef>
#include <cstdint>

namespace PyroParticles {

// The one version this library answers to.
constexpr uint32_t kLibraryVersion = 0x1010E;

namespace PyroGraphics {

// Texture pixel formats of CreateBitmap: four bytes R, G, B, A per pixel,
// rows top first, no padding.
constexpr uint32_t kBitmapFormatRGBA8 = 1;
// Vertex format of CreateVertexBuffer: CVertex.
constexpr uint32_t kVertexFormatTransformedLit = 1;

struct CVertex {
    float x, y, z;
    uint32_t color;  // 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(CVertex) == 24, "quads are handed over byte for byte");

// Vertex memory the library writes quads into.
class IVertexBuffer {
public:
    virtual ~IVertexBuffer() = default;
    // vertex count x vertex size bytes, as created.
    virtual void* GetBuffer() = 0;
};

// A texture made by the device; the library deletes it.
class ITexture {
public:
    virtual ~ITexture() = default;
};

// Pixels handed to CreateTexture. The bitmap does not own its pixels.
class CBitmap {
public:
    CBitmap(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t format)
        : m_pixels(pixels), m_width(width), m_height(height), m_format(format) {}

    const uint8_t* GetPixels() const { return m_pixels; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFormat() const { return m_format; }

private:
    const uint8_t* m_pixels;
    uint32_t m_width;
    uint32_t m_height;
    uint32_t m_format;
};

// What the host implements. Every operation answers 0 on success and a
// negative value on failure; created objects are handed over through the
// result pointer and owned by the library from then on.
class IDevice {
public:
    virtual ~IDevice() = default;

    // mode 1 adds the particles to what is drawn (additive), 0 blends them
    // normally; layer is the emitter's place in its file, for devices that
    // care.
    virtual int SetBlendMode(int layer, int mode) = 0;
    virtual int CreateVertexBuffer(IVertexBuffer** result, uint32_t vertexCount, uint32_t vertexSize,
                                   uint32_t format, uint32_t usage) = 0;
    virtual int CreateTexture(ITexture** result, const CBitmap* bitmap) = 0;
    // A new CBitmap over the pixels (the library deletes it).
    virtual int CreateBitmap(CBitmap** result, const uint8_t* pixels, uint32_t width, uint32_t height,
                             uint32_t format) = 0;
    // The texture the next quads are drawn with; null draws their colours.
    virtual int SetTexture(int stage, ITexture* texture) = 0;
    // Draws quadCount quads of the buffer from quad firstQuad on.
    virtual int RenderQuads(IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t flags) = 0;
};

}  // namespace PyroGraphics

// One particle as the emission callback sees it. Floats 1-2 are the
// position (effect space), float 3 its depth (unused), floats 4-5 the unit
// direction it starts moving in. What follows is the library's own.
struct CParticle {
    float x, y, z;
    float dirX, dirY;
    float speed;
    float velX, velY;
    float age, life;
    float rotation, spin;
};
static_assert(offsetof(CParticle, x) == 0 && offsetof(CParticle, dirX) == 3 * sizeof(float),
              "the callbacks' record layout");

// Called once for each new particle after the library placed it, before it
// moves: it may move the particle and turn its direction (kept a unit vector).
typedef void (*TEmissionCallback)(CParticle* particle, void* user);
// Called once for each new particle before it is placed: offset (0, 0 on
// entry) is added to the emitter's position, in the instance's own space
// before its transform.
typedef void (*TPositionCallback)(float offset[2], void* user);

// An emitter of an effect file: a handle for CreateEmitterInstance.
class IPyroParticleEmitter {
public:
    virtual const char* GetName() const = 0;

protected:
    ~IPyroParticleEmitter() = default;
};

// One running copy of an emitter. Made by an effect file, deleted by its
// owner.
class IPyroEmitterInstance {
public:
    virtual ~IPyroEmitterInstance() = default;

    // Drops every particle and starts emitting from the beginning.
    virtual void Restart() = 0;
    // Hands the live particles to the device as quads.
    virtual void Render() = 0;
    // Moves and ages the live particles by dt; the dead ones go.
    virtual void Advance(float time, float dt) = 0;
    // Emits for dt with the emitter at (x, y) in effect space, when emit is
    // set; z is unused. Call after Advance.
    virtual void Update(float time, float dt, float x, float y, float z, bool emit) = 0;
    virtual int GetNumParticles() const = 0;
    // The 3 x 4 transform from effect space to device space, rows
    // (m00, -m01, 0, m20), (-m10, m11, 0, m21), (0, 0, 1, 0) for the 2D
    // row-vector matrix m (point (x, y) -> (x m00 + y m10 + m20,
    // x m01 + y m11 + m21)).
    virtual void SetTransform(const float matrix[3][4]) = 0;
    // The wind in pixels per second squared, scaled by the emitter's air
    // factor; z is unused.
    virtual void SetAirVector(float x, float y, float z) = 0;
    // Multiplies every particle's colour (0..1 each).
    virtual void SetColor(float r, float g, float b, float a) = 0;
    // Null removes the callback.
    virtual void SetEmissionCallback(TEmissionCallback callback, void* user) = 0;
    virtual void SetPositionCallback(TPositionCallback callback, void* user) = 0;
    // Drops every particle and emits nothing more until Restart.
    virtual void Stop() = 0;
};

// A loaded effect file: its emitters in file order.
class IPyroFile {
public:
    virtual ~IPyroFile() = default;

    // Makes the emitters' textures on the device; called once after loading.
    virtual bool CreateTextures() = 0;
    // Deletes them again; called before the file is deleted.
    virtual void DestroyTextures() = 0;
    virtual int GetNumEmitters() const = 0;
    // Null outside 0 .. GetNumEmitters() - 1.
    virtual IPyroParticleEmitter* GetEmitter(int index) = 0;
    // Null for an emitter that is not this file's.
    virtual IPyroEmitterInstance* CreateEmitterInstance(IPyroParticleEmitter* emitter) = 0;
};

class IPyroParticleLibrary {
public:
    // Prepares the library to draw through the device; false when the device
    // refuses the library's vertex buffer.
    virtual bool Init(PyroGraphics::IDevice* device) = 0;
    // The most quads one RenderQuads call draws (at most 16384, so that quad
    // vertex numbers fit 16 bits).
    virtual uint32_t GetMaxRenderQuads() const = 0;
    // Reads an effect file; null (with one debug line why) when it is missing
    // or not an effect file this library can read.
    virtual IPyroFile* LoadPyroFile(const char* path) = 0;
    // Lets go of the device; instances made before draw nothing from now on.
    virtual void Done() = 0;

protected:
    ~IPyroParticleLibrary() = default;
};

}  // namespace PyroParticles

// The library of that version (null for any other) and its end. options is
// kept for callers that pass it; it changes nothing.
PyroParticles::IPyroParticleLibrary* CreateParticleLibrary(uint32_t version, int options);
void DestroyParticleLibrary(PyroParticles::IPyroParticleLibrary* library);
