// Shared fixture of the mesh and texture kinds' tests (cloth, distortion,
// surface, alpha mask): the scene tests' host double that also names the
// current screen, the four kinds in the factory, a recording renderer and a
// temporary working folder for pictures made in the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/objects/widget_test_util.h"
#include "engine/scene/object_test_util.h"
#include "objects/mesh_kinds.h"
#include "scene/object_factory.h"

namespace hoe_test {

class cMeshHost : public cSceneHostDouble {
public:
    // The current screen's name; empty: none.
    std::string stateName;
    bool GetCurrentStateName(std::string& name) override {
        if (stateName.empty()) return false;
        name = stateName;
        return true;
    }
};

class MeshTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<PG50::gl::TRecordingDevice>(320, 240);
        dev = device.get();
        PG50::TRenderer::CreateInstance(std::move(device));
        cGraphics::ResetCoverState();
        PG50::pfDebugSetQuiet(true);
        RegisterMeshKinds();
    }
    void TearDown() override {
        for (const char* word : {"cloth", "alphamask", "distortion", "surface"}) RegisterObjectKind(word, nullptr);
        GetRenderTargetPool().Clear();
        cGraphics::ResetCoverState();
        PG50::TRenderer::DestroyInstance();
        PG50::pfDebugSetQuiet(false);
    }

    // The object of the element's kind, loaded (resources too, unless told).
    template <class T = cObject>
    std::unique_ptr<T> Make(const std::string& xml, bool load = true) {
        std::unique_ptr<cObject> object = LoadWidget(xml);
        T* kind = dynamic_cast<T*>(object.get());
        EXPECT_NE(kind, nullptr) << xml;
        if (!kind) return nullptr;
        object.release();
        if (load) kind->LoadResources();
        return std::unique_ptr<T>(kind);
    }

    // A picture file; pixel(x, y) gives 0xAARRGGBB.
    void Picture(const std::string& path, uint32_t w, uint32_t h, const std::function<uint32_t(int, int)>& pixel) {
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) pixels[size_t(y) * w + x] = pixel(int(x), int(y));
        WritePng(dir.Path() + "/" + path, w, h, pixels);
    }
    void Picture(const std::string& path, uint32_t w, uint32_t h, uint32_t argb = 0xFFFFFFFFu) {
        Picture(path, w, h, [argb](int, int) { return argb; });
    }

    // The draws made since the last Clear with this texture.
    std::vector<const PG50::gl::TRecordingDevice::stDraw*> DrawsOf(const PG50::TTexture* texture) const {
        std::vector<const PG50::gl::TRecordingDevice::stDraw*> found;
        for (const auto& draw : dev->draws)
            if (draw.state.texture == texture) found.push_back(&draw);
        return found;
    }

    TempWorkDir dir;
    cMeshHost host;
    PG50::gl::TRecordingDevice* dev = nullptr;
};

// The texels of a texture, rows top first (empty when it cannot be read).
inline std::vector<uint32_t> Texels(const PG50::TTextureRef& texture) {
    std::vector<uint32_t> texels;
    uint32_t pitch = 0;
    const uint32_t* pixels = texture ? texture->Lock(&pitch, PG50::TTexture::kLockRead) : nullptr;
    if (!pixels) return texels;
    for (uint32_t y = 0; y < texture->GetHeight(); ++y)
        texels.insert(texels.end(), pixels + size_t(y) * pitch, pixels + size_t(y) * pitch + texture->GetWidth());
    texture->Unlock();
    return texels;
}

}  // namespace hoe_test
