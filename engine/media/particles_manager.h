// cParticlesManager: the particle library's graphics device, drawing on the
// framework's renderer, and the owner of the library, the shared quad index
// array and the cache of loaded effect files. The application creates it at
// start-up without a library; the loading screen starts the library (Init);
// the application deletes the device at shut-down, possibly before effects
// that scene objects still hold (they stay safe to delete).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "particles/pyro.h"
#include "pg50/texture.h"
#include "pg50/vertex_set.h"

class cParticleEffect;

class cParticlesManager : public PyroParticles::PyroGraphics::IDevice {
public:
    // The library's vertex memory and the renderer's vertices it is copied
    // into, byte for byte, before each draw. The library's memory is not
    // cleared and the renderer's grows with the largest draw: the buffer is
    // sized for the most quads a draw may have, and pages no draw reaches
    // are then never touched.
    class cPyroVertexBuffer : public PyroParticles::PyroGraphics::IVertexBuffer {
    public:
        cPyroVertexBuffer(uint32_t vertexCount, uint32_t vertexSize, uint32_t format);
        void* GetBuffer() override { return m_data.get(); }

        uint32_t GetVertexCount() const { return m_vertexCount; }
        uint32_t GetVertexSize() const { return m_vertexSize; }
        uint32_t GetFormat() const { return m_format; }

    private:
        friend class cParticlesManager;
        std::unique_ptr<uint8_t[]> m_data;
        uint32_t m_vertexCount;
        uint32_t m_format;
        uint32_t m_vertexSize;
        std::vector<PG50::TTransformedLitVert> m_vertices;
        PG50::TVertexSet m_vertexSet;
    };

    // A texture made from the library's pixels, kept in the image reloader
    // (with a copy of its pixels) while it lives.
    class cPyroTexture : public PyroParticles::PyroGraphics::ITexture {
    public:
        explicit cPyroTexture(const PG50::TTextureRef& texture);
        ~cPyroTexture() override;
        cPyroTexture(const cPyroTexture&) = delete;
        cPyroTexture& operator=(const cPyroTexture&) = delete;

        const PG50::TTextureRef& GetTexture() const { return m_texture; }

    private:
        PG50::TTextureRef m_texture;
    };

    cParticlesManager();
    ~cParticlesManager() override;
    cParticlesManager(const cParticlesManager&) = delete;
    cParticlesManager& operator=(const cParticlesManager&) = delete;

    // Creates and starts the particle library on this device; called once by
    // the loading screen before anything is loaded. False (and no library)
    // when the library cannot be had or started.
    bool Init();
    bool HasLibrary() const { return m_library != nullptr; }

    // Loads the effect file "assets/" + name into the cache. False only when
    // an existing file is rejected, or there is no library; a missing file
    // answers true (its effects are simply null).
    bool PreloadEffect(const std::string& name);
    // A new effect of the effect file "assets/" + name, owned by the caller;
    // null without a library, or when the file is missing or rejected. A file
    // is read once and shared by its effects.
    cParticleEffect* CreateEffect(const std::string& name);

    // The shared index array: six per quad, for the library's quad limit.
    const std::vector<uint16_t>& GetQuadIndices() const { return m_quadIndices; }
    size_t GetCachedFileCount() const { return m_effectFiles.size(); }

    // --- The device (called by the library) ---

    // Mode 1 draws additive (the renderer's blend mode 2), any other normal.
    int SetBlendMode(int layer, int mode) override;
    // Only 24-byte vertices of the renderer's layout (-1 otherwise).
    int CreateVertexBuffer(PyroParticles::PyroGraphics::IVertexBuffer** result, uint32_t vertexCount,
                           uint32_t vertexSize, uint32_t format, uint32_t usage) override;
    // RGBA bytes into a new texture of 0xAARRGGBB texels; -1 when the texture
    // cannot be made or locked.
    int CreateTexture(PyroParticles::PyroGraphics::ITexture** result,
                      const PyroParticles::PyroGraphics::CBitmap* bitmap) override;
    int CreateBitmap(PyroParticles::PyroGraphics::CBitmap** result, const uint8_t* pixels, uint32_t width,
                     uint32_t height, uint32_t format) override;
    // The renderer's default 2D effect samples the texture (none for null).
    int SetTexture(int stage, PyroParticles::PyroGraphics::ITexture* texture) override;
    // Copies the quads into the renderer's vertices and draws them as
    // triangles through the shared index array. The range is held within the
    // buffer and the index array.
    int RenderQuads(PyroParticles::PyroGraphics::IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount,
                    uint32_t flags) override;

private:
    PyroParticles::IPyroFile* FindOrLoad(const std::string& path, bool& rejected);

    PyroParticles::IPyroParticleLibrary* m_library = nullptr;
    std::vector<uint16_t> m_quadIndices;
    std::map<std::string, PyroParticles::IPyroFile*> m_effectFiles;
    std::set<std::string> m_missingFiles;
};
