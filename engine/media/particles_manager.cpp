/*
 * Loads effect files for the particle library and does the drawing the library asks for. Requests
 * for effects go through FindOrLoad, which keeps each loaded file by its path until the
 * destructor, so effects of one file share it. The library calls back into the device methods:
 * SetBlendMode and SetTexture change renderer state, and RenderQuads then draws with that state
 * and the index array that Init built. Init has to succeed first; until then PreloadEffect answers
 * false and CreateEffect null.
 */
#include "media/particles_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/image_reloader.h"
#include "media/particle_effect.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/renderer.h"
#include "pg50/work_counters.h"

namespace {

using namespace PyroParticles;
using namespace PyroParticles::PyroGraphics;

// What the library is started with: its version and its options word.
constexpr int kLibraryOptions = 2;

// The pixels the quads cover, summed (overlaps count once per quad): the
// work they make for the device. A quad with a non-finite corner counts none.
uint64_t QuadsArea(const PG50::TTransformedLitVert* vertices, uint32_t quads) {
    // For corners (0,0), (10,0), (10,10), (0,10) the diagonals are (10,10) and (-10,10), their
    // cross product is 200 and the area 100. The sign depends only on the winding, so the absolute
    // value is summed.
    double area = 0.0;
    for (uint32_t q = 0; q < quads; ++q) {
        const PG50::TTransformedLitVert* v = vertices + size_t(q) * 4;
        // Half the cross product of the diagonals.
        const double a = (double(v[2].pos.x) - v[0].pos.x) * (double(v[3].pos.y) - v[1].pos.y) -
                         (double(v[2].pos.y) - v[0].pos.y) * (double(v[3].pos.x) - v[1].pos.x);
        if (std::isfinite(a)) area += std::fabs(a) * 0.5;
    }
    // The cap keeps the conversion within the range of uint64_t; a double beyond it has no defined
    // result.
    return area < 1.0e18 ? uint64_t(area) : uint64_t(1.0e18);
}

}  // namespace

// --- Vertex buffers and textures ---

cParticlesManager::cPyroVertexBuffer::cPyroVertexBuffer(uint32_t vertexCount, uint32_t vertexSize, uint32_t format)
    : m_data(size_t(vertexCount) * vertexSize),
      m_format(format),
      m_vertexSize(vertexSize),
      m_vertices(vertexCount),
      m_vertexSet(m_vertices.data(), 0) {}

// The reloader is given the address of the member, not just the texture, so this object must stay
// where it is while registered; copying is deleted for that reason.
cParticlesManager::cPyroTexture::cPyroTexture(const PG50::TTextureRef& texture) : m_texture(texture) {
    GetImageReloader().AddImage(&m_texture, 0, true, false);
}

// Runs before m_texture itself is destroyed, so the reloader lets go of the address while it is
// still valid.
cParticlesManager::cPyroTexture::~cPyroTexture() {
    GetImageReloader().RemoveImage(&m_texture);
}

// --- The manager ---

cParticlesManager::cParticlesManager() = default;

cParticlesManager::~cParticlesManager() {
    m_quadIndices.clear();
    // The files came from the library, so they go first: each one's textures, then the file, and
    // only after all of them the library.
    for (auto& [path, file] : m_effectFiles) {
        file->DestroyTextures();
        delete file;
    }
    m_effectFiles.clear();
    if (m_library) {
        m_library->Done();
        DestroyParticleLibrary(m_library);
        m_library = nullptr;
    }
}

bool cParticlesManager::Init() {
    if (m_library) return true;
    IPyroParticleLibrary* library = CreateParticleLibrary(kLibraryVersion, kLibraryOptions);
    if (!library) return false;
    // The library gets this device before m_library is set. A failed start therefore leaves
    // m_library null, and a later call may try again.
    if (!library->Init(this)) {
        DestroyParticleLibrary(library);
        return false;
    }
    m_library = library;
    // Indices are 16 bits wide and a quad has four vertices, so 16384 quads are the limit: the
    // last one starts at vertex 65532 and ends at 65535.
    const uint32_t quads = std::min<uint32_t>(m_library->GetMaxRenderQuads(), 16384);
    m_quadIndices.resize(size_t(quads) * 6);
    for (uint32_t q = 0; q < quads; ++q) {
        uint16_t* i = &m_quadIndices[size_t(q) * 6];
        // Two triangles share the diagonal from corner 0 to corner 2. Quad 1, for example, gets 4,
        // 6, 7 and 4, 5, 6.
        const uint16_t v = uint16_t(q * 4);
        i[0] = v;
        i[1] = uint16_t(v + 2);
        i[2] = uint16_t(v + 3);
        i[3] = v;
        i[4] = uint16_t(v + 1);
        i[5] = uint16_t(v + 2);
    }
    return true;
}

// Needs m_library, which both callers check first. A null result has two meanings, told apart by
// rejected: false for a missing file, true for one the library would not load. Neither outcome
// enters m_effectFiles, so the next request looks at the disk again.
IPyroFile* cParticlesManager::FindOrLoad(const std::string& path, bool& rejected) {
    rejected = false;
    const auto it = m_effectFiles.find(path);
    if (it != m_effectFiles.end()) return it->second;
    if (!PG50::TFile::Exists(path.c_str())) {
        // Said once per name: a missing file is asked for by every copy.
        if (m_missingFiles.insert(path).second) PG50::pfWriteDbg("Particles: no effect file %s", path.c_str());
        return nullptr;
    }
    IPyroFile* file = m_library->LoadPyroFile(path.c_str());
    if (!file) {
        rejected = true;
        return nullptr;
    }
    file->CreateTextures();
    m_effectFiles[path] = file;
    return file;
}

bool cParticlesManager::PreloadEffect(const std::string& name) {
    if (!m_library) return false;
    bool rejected = false;
    FindOrLoad("assets/" + name, rejected);
    return !rejected;
}

cParticleEffect* cParticlesManager::CreateEffect(const std::string& name) {
    if (!m_library) return nullptr;
    bool rejected = false;
    IPyroFile* file = FindOrLoad("assets/" + name, rejected);
    return file ? new cParticleEffect(file) : nullptr;
}

// --- The device ---

int cParticlesManager::SetBlendMode(int, int mode) {
    // Without a renderer the call does nothing and still reports success, as SetTexture and
    // RenderQuads do.
    if (PG50::TRenderer* renderer = PG50::TRenderer::GetInstance())
        renderer->GetEffect()->SetBlendMode(mode == 1 ? PG50::kBlendAdditive : PG50::kBlendNormal);
    return 0;
}

int cParticlesManager::CreateVertexBuffer(IVertexBuffer** result, uint32_t vertexCount, uint32_t vertexSize,
                                          uint32_t format, uint32_t) {
    if (!result) return -1;
    // RenderQuads copies the library's bytes straight into the renderer's vertex type, so a
    // different size would shift every vertex after the first.
    if (vertexSize != sizeof(PG50::TTransformedLitVert)) {
        PG50::pfWriteDbg("Particles: vertices of %u bytes cannot be drawn", vertexSize);
        return -1;
    }
    *result = new cPyroVertexBuffer(vertexCount, vertexSize, format);
    return 0;
}

int cParticlesManager::CreateTexture(ITexture** result, const CBitmap* bitmap) {
    if (!result || !bitmap || !bitmap->GetPixels()) return -1;
    const uint32_t width = bitmap->GetWidth();
    const uint32_t height = bitmap->GetHeight();
    PG50::TTextureRef texture = PG50::TTexture::Create(width, height, true, PG50::TTexture::kTypeEffect);
    uint32_t pitch = 0;
    uint32_t* texels = texture ? texture->Lock(&pitch, PG50::TTexture::kLockWrite) : nullptr;
    if (!texels) return -1;
    const uint8_t* src = bitmap->GetPixels();
    for (uint32_t y = 0; y < height; ++y) {
        // The pitch counts texels, not bytes, because it is added to a uint32_t pointer; the
        // source rows follow each other without padding.
        uint32_t* row = texels + size_t(y) * pitch;
        // Source bytes 10 20 30 40 (hex; red, green, blue, alpha) become the texel 0x40102030.
        for (uint32_t x = 0; x < width; ++x, src += 4)
            row[x] = (uint32_t(src[3]) << 24) | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | uint32_t(src[2]);
    }
    texture->Unlock();
    *result = new cPyroTexture(texture);
    return 0;
}

int cParticlesManager::CreateBitmap(CBitmap** result, const uint8_t* pixels, uint32_t width, uint32_t height,
                                    uint32_t format) {
    if (!result) return -1;
    *result = new CBitmap(pixels, width, height, format);
    return 0;
}

int cParticlesManager::SetTexture(int, ITexture* texture) {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer) return 0;
    // Every texture the library has came from this device.
    const auto* own = static_cast<cPyroTexture*>(texture);
    renderer->GetDefault2dEffect()->SetTexture(own ? own->GetTexture() : PG50::TTextureRef());
    return 0;
}

int cParticlesManager::RenderQuads(IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t) {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    auto* quads = static_cast<cPyroVertexBuffer*>(buffer);
    if (!renderer || !quads) return 0;
    const uint32_t capacity = quads->GetVertexCount() / 4;
    // This test must come before the subtraction below, which is unsigned and would wrap for a
    // first quad past the end.
    if (firstQuad >= capacity) return 0;
    // With room for 100 quads, a request for 50 from quad 90 is cut to 10.
    uint32_t count = std::min(quadCount, capacity - firstQuad);
    count = std::min(count, uint32_t(m_quadIndices.size() / 6));
    // Also the way out before Init has filled the index array, since the count is then held to 0.
    if (count == 0) return 0;
    // The range is copied to the front of the renderer's vertices, so the indices can start at
    // vertex 0 whatever firstQuad is.
    const size_t quadBytes = size_t(quads->m_vertexSize) * 4;
    std::memcpy(quads->m_vertices.data(), quads->m_data.data() + size_t(firstQuad) * quadBytes, count * quadBytes);
    quads->m_vertexSet.SetCount(count * 4);
    PG50::CountWork(PG50::EWork::kParticlePixels, QuadsArea(quads->m_vertices.data(), count));
    renderer->DrawIndexedVertices(PG50::TRenderer::kTriangleList, quads->m_vertexSet, m_quadIndices.data(),
                                  count * 6);
    return 0;
}
