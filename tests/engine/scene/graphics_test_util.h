// Shared fixture of the graphics tests: a script host double (owners are its
// fake objects), a recording renderer, a temporary working folder for picture
// files, and the process-wide cover and render-pool state reset around each
// test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "engine/scene/fake_host.h"
#include "gl/recording_device.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"
#include "scene/graphics.h"
#include "scene/render_target_pool.h"
#include "support/png_writer.h"
#include "support/texture_util.h"
#include "support/test_util.h"

namespace hoe_test {

inline FakeObject NamedObject(const std::string& name) {
    FakeObject object;
    object.name = name;
    return object;
}

// A written record read back, as a saved game is: reads see what was put.
inline std::unique_ptr<cSaveArchive> Reread(cSaveArchive& written) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_TRUE(written.Serialize("r", data, size));
    auto read = std::make_unique<cSaveArchive>();
    EXPECT_TRUE(read->Deserialize(data, size, "r"));
    return read;
}

class GraphicsTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<PG50::gl::TRecordingDevice>(320, 240);
        dev = device.get();
        PG50::TRenderer::CreateInstance(std::move(device));
        cGraphics::ResetCoverState();
        GetRenderTargetPool().SetRendering(false);
        PG50::pfDebugSetQuiet(true);
    }
    void TearDown() override {
        cGraphics::ResetCoverState();
        GetRenderTargetPool().SetRendering(false);
        PG50::TRenderer::DestroyInstance();
        PG50::pfDebugSetQuiet(false);
    }

    // A graphic read from the text of one `graphics` element, owned by owner.
    std::unique_ptr<cGraphics> Read(const std::string& xml, FakeObject* owner = nullptr) {
        cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
        auto g = std::make_unique<cGraphics>();
        if (owner) g->SetOwner(owner->AsObject());
        g->LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
        return g;
    }

    // The events fired on an owner, in order.
    std::vector<int32_t> EventsOf(FakeObject& owner) const {
        std::vector<int32_t> events;
        for (const auto& f : host.fired)
            if (f.object == owner.AsObject()) events.push_back(f.event);
        return events;
    }

    TempWorkDir dir;
    cFakeHost host;
    FakeObject owner = NamedObject("owner");
    PG50::gl::TRecordingDevice* dev = nullptr;
};

}  // namespace hoe_test
