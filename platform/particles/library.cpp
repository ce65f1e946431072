// The library object and its effect files.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "particles/emitter_description.h"
#include "particles/emitter_instance.h"
#include "particles/library_core.h"
#include "particles/pyro.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/test_controls.h"
#include "pg50/texture_decode.h"

namespace PyroParticles {

namespace {

// Quads per RenderQuads: the most whose vertex numbers fit 16 bits.
constexpr uint32_t kMaxQuadsPerDraw = 16384;
// The generator's seed at Init: fixed, so runs on a fixed clock repeat.
constexpr uint64_t kRandomSeed = 0x5EED0F1A3E5ULL;
// Side of the dot in pixels, so MakeDot fills 32 x 32 x 4 = 4096 bytes.
constexpr uint32_t kDotSize = 32;
// As for any texture.
constexpr uint32_t kMaxPictureSide = 8192;

// RGBA bytes of a picture file; false when it is missing, not an image, or
// refused by its header. Decoded as textures are, so a header is checked
// before the decoder allocates what it claims.
bool LoadPicture(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    const std::string resolved = PG50::TFile::ResolvePath(path);
    const PG50::detail::TDecodedPicture picture = PG50::detail::DecodePicture(resolved, kMaxPictureSide, false);
    if (!picture.ok) return false;
    width = picture.width;
    height = picture.height;
    // The decoder's pixels are packed as 0xAARRGGBB, while kBitmapFormatRGBA8 wants the bytes R,
    // G, B, A. Shifting gives that order on any machine: 0x80FF4000 becomes FF 40 00 80.
    rgba.resize(picture.pixels.size() * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t argb = picture.pixels[i];
        rgba[i * 4] = uint8_t(argb >> 16);
        rgba[i * 4 + 1] = uint8_t(argb >> 8);
        rgba[i * 4 + 2] = uint8_t(argb);
        rgba[i * 4 + 3] = uint8_t(argb >> 24);
    }
    PG50::detail::ReportPictureDecoded(resolved);
    return true;
}

// The picture of an emitter that names none: a white dot, opaque in the
// middle and fading to nothing at its rim.
void MakeDot(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    width = height = kDotSize;
    // Makes each pixel opaque white; the loop below then rewrites only the alpha byte.
    rgba.assign(size_t(kDotSize) * kDotSize * 4, 255);
    const float r = float(kDotSize) * 0.5f;
    for (uint32_t y = 0; y < kDotSize; ++y)
        for (uint32_t x = 0; x < kDotSize; ++x) {
            // Distance of the pixel's centre from the middle, in radii. The halves pick the centre
            // rather than the corner, which keeps the dot symmetric.
            const float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r) / r;
            // A smooth step of 1 - d: halfway out, d = 0.5 gives 0.25 * 2 = 0.5, stored as 128.
            // The test for d >= 1 is needed because the polynomial rises again past the rim and
            // would make the picture's corners visible.
            const float a = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d) * (3.0f - 2.0f * (1.0f - d));
            rgba[(size_t(y) * kDotSize + x) * 4 + 3] = uint8_t(a * 255.0f + 0.5f);
        }
}

// The slash stays on the result: "fx/a.xml" gives "fx/", and a bare "a.xml" gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Shares the core with the library and each emitter description with the instances made from it,
// so a description outlives the file while an instance still uses it. The textures do not: they
// end with the file.
class CPyroFile final : public IPyroFile {
public:
    CPyroFile(std::shared_ptr<stLibraryCore> core, std::string path,
              std::vector<std::shared_ptr<CEmitterDescription>> emitters)
        : m_core(std::move(core)), m_path(std::move(path)), m_emitters(std::move(emitters)) {}
    ~CPyroFile() override { DestroyTextures(); }

    // Needs a library that is between Init and Done. True means that a device was there, not that
    // each emitter got a texture: one that fails keeps null and the others go on.
    bool CreateTextures() override {
        PyroGraphics::IDevice* device = m_core->device;
        if (!device) return false;
        for (const auto& emitter : m_emitters) {
            // A repeated call makes only the textures still absent and leaks none.
            if (emitter->texture) continue;
            std::vector<uint8_t> rgba;
            uint32_t width = 0, height = 0;
            if (emitter->picture.empty() || !LoadPicture(emitter->picture, rgba, width, height)) {
                if (!emitter->picture.empty())
                    PG50::pfWriteDbg("Particles: %s: picture %s cannot be read, drawn as a dot", m_path.c_str(),
                                     emitter->picture.c_str());
                MakeDot(rgba, width, height);
            }
            PyroGraphics::CBitmap* bitmap = nullptr;
            // The bitmap only points at the pixels, so rgba has to live until CreateTexture has
            // returned.
            if (device->CreateBitmap(&bitmap, rgba.data(), width, height, PyroGraphics::kBitmapFormatRGBA8) != 0 ||
                !bitmap) {
                continue;
            }
            PyroGraphics::ITexture* texture = nullptr;
            if (device->CreateTexture(&texture, bitmap) != 0) texture = nullptr;
            // The bitmap is the library's to delete, whether or not a texture came of it.
            delete bitmap;
            if (!texture) PG50::pfWriteDbg("Particles: %s: the device made no texture", m_path.c_str());
            emitter->texture = texture;
        }
        return true;
    }

    void DestroyTextures() override {
        for (const auto& emitter : m_emitters) {
            delete emitter->texture;
            // Instances share this description, so null keeps them from seeing a deleted texture.
            // It also makes a second call harmless, such as the destructor's after an explicit
            // one.
            emitter->texture = nullptr;
        }
    }

    int GetNumEmitters() const override { return int(m_emitters.size()); }

    IPyroParticleEmitter* GetEmitter(int index) override {
        if (index < 0 || size_t(index) >= m_emitters.size()) return nullptr;
        return m_emitters[size_t(index)].get();
    }

    // Searches by address instead of casting the handle, because the instance needs the shared
    // pointer to become a co-owner of the description. The caller owns the new instance.
    IPyroEmitterInstance* CreateEmitterInstance(IPyroParticleEmitter* emitter) override {
        for (const auto& own : m_emitters)
            if (own.get() == emitter) return new CEmitterInstance(m_core, own);
        return nullptr;
    }

private:
    std::shared_ptr<stLibraryCore> m_core;
    std::string m_path;
    std::vector<std::shared_ptr<CEmitterDescription>> m_emitters;
};

// One core serves the library's whole life. Init and Done change its contents and never replace
// it, so files and instances made earlier see the change at once.
class CPyroLibrary final : public IPyroParticleLibrary {
public:
    CPyroLibrary() : m_core(std::make_shared<stLibraryCore>()) {}
    ~CPyroLibrary() { Done(); }

    bool Init(PyroGraphics::IDevice* device) override {
        // Frees the buffer of an earlier Init; a failed Init therefore leaves the library without
        // a device.
        Done();
        if (!device) return false;
        PyroGraphics::IVertexBuffer* quads = nullptr;
        // Four vertices a quad: 16384 * 4 = 65536, numbered 0 to 65535.
        if (device->CreateVertexBuffer(&quads, kMaxQuadsPerDraw * 4, sizeof(PyroGraphics::CVertex),
                                       PyroGraphics::kVertexFormatTransformedLit, 0) != 0 ||
            !quads) {
            PG50::pfWriteDbg("Particles: the device refused the quad buffer");
            return false;
        }
        // Set only once the buffer exists, so device and quads are either both set or both null.
        m_core->device = device;
        m_core->quads = quads;
        m_core->maxQuads = kMaxQuadsPerDraw;
        m_core->random.Seed(kRandomSeed);
        return true;
    }

    uint32_t GetMaxRenderQuads() const override { return kMaxQuadsPerDraw; }

    // Needs no device, since pictures are first read in CreateTextures. A null path is treated
    // like an empty one.
    IPyroFile* LoadPyroFile(const char* path) override {
        const std::string name = path ? path : "";
        std::string text;
        if (name.empty() || !PG50::TFile::ReadAll(name.c_str(), text)) {
            PG50::pfWriteDbg("Particles: %s cannot be read", name.c_str());
            return nullptr;
        }
        std::vector<std::shared_ptr<CEmitterDescription>> emitters;
        std::string error;
        if (!ReadEffectFile(text, name, FolderOf(name), emitters, error)) {
            PG50::pfWriteDbg("Particles: %s is no effect file: %s", name.c_str(), error.c_str());
            return nullptr;
        }
        // Going over the limit is no error: the file still loads, with a debug line.
        const uint64_t asked = HoldToPixelBudget(emitters);
        if (asked > kMaxEffectPixels)
            PG50::pfWriteDbg(
                "Particles: %s asks to draw %llu pixels a frame (live particles times their area); "
                "its live particles are held to %llu pixels",
                name.c_str(), static_cast<unsigned long long>(asked),
                static_cast<unsigned long long>(kMaxEffectPixels));
        return new CPyroFile(m_core, name, std::move(emitters));
    }

    // May run repeatedly, as Init and the destructor both call it: deleting null does nothing.
    void Done() override {
        delete m_core->quads;
        m_core->quads = nullptr;
        m_core->device = nullptr;
        m_core->maxQuads = 0;
    }

private:
    std::shared_ptr<stLibraryCore> m_core;
};

}  // namespace

}  // namespace PyroParticles

PyroParticles::IPyroParticleLibrary* CreateParticleLibrary(uint32_t version, int) {
    if (version != PyroParticles::kLibraryVersion) {
        PG50::pfWriteDbg("Particles: no library of version %#x (this is %#x)", version,
                         PyroParticles::kLibraryVersion);
        return nullptr;
    }
    return new PyroParticles::CPyroLibrary();
}

// The interface's destructor is protected and not virtual, so the delete must go through the
// concrete class. Pass only what CreateParticleLibrary returned; null is fine.
void DestroyParticleLibrary(PyroParticles::IPyroParticleLibrary* library) {
    delete static_cast<PyroParticles::CPyroLibrary*>(library);
}
