// Shared fixture of the scene-object tests: a script host double whose object
// queries reach the real objects, a recording renderer, a temporary working
// folder, and helpers that read objects from XML text and list the events
// their handlers ran.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_document.h"
#include "engine/scene/fake_host.h"
#include "gl/recording_device.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/render_target_pool.h"
#include "support/png_writer.h"
#include "support/test_util.h"

namespace hoe_test {

// The script tests' double with the object-side queries handed back to the
// objects themselves.
class cSceneHostDouble : public cFakeHost {
public:
    // The top object and the current location's root, as real objects.
    cObject* top = nullptr;
    cObject* location = nullptr;

    cObject* GetTopObject() override { return top; }
    cObject* GetCurrentLocationRoot() override { return location; }
    cObject* ResolveObject(cObject* base, const std::string& path) override {
        return cScriptHost::ResolveObject(base, path);
    }
    cGraphics* FindGraphics(cObject* object, const std::string& name) override {
        return cScriptHost::FindGraphics(object, name);
    }
    bool IsObjectVisible(cObject* object) override { return cScriptHost::IsObjectVisible(object); }
    bool IsObjectEnabled(cObject* object) override { return cScriptHost::IsObjectEnabled(object); }
    bool IsGraphicsVisible(cGraphics* graphics) override { return cScriptHost::IsGraphicsVisible(graphics); }
    bool IsGraphicsEnabled(cGraphics* graphics) override { return cScriptHost::IsGraphicsEnabled(graphics); }
    void FireEvent(cObject* object, int32_t event, bool recursive) override {
        cScriptHost::FireEvent(object, event, recursive);
    }
    PG50::TMat3 GetObjectWorldMatrix(cObject* object) override { return cScriptHost::GetObjectWorldMatrix(object); }
    bool IsObjectMatrixValid(cObject* object) override { return cScriptHost::IsObjectMatrixValid(object); }
    float GetObjectWorldAlpha(cObject* object) override { return cScriptHost::GetObjectWorldAlpha(object); }
    bool GetObjectArea(cObject* object, PG50::TRect& area) override { return cScriptHost::GetObjectArea(object, area); }
    bool GetObjectBoundingRect(cObject* object, PG50::TRect& rect) override {
        return cScriptHost::GetObjectBoundingRect(object, rect);
    }
};

// `event` elements with one action each for the named events.
inline std::string Handlers(const std::vector<std::string>& events) {
    std::string xml;
    for (const std::string& e : events) xml += "<event type='" + e + "'><action type='ShowObject'/></event>";
    return xml;
}

// An object read from the text of one `object` element (no resources).
inline std::unique_ptr<cObject> LoadObject(const std::string& xml) {
    cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
    auto object = std::make_unique<cObject>();
    const PG50::TiXmlNode* node = XmlFindNode(doc.GetDocument(), "object");
    object->LoadFromXml(&doc, node ? node->ToElement() : nullptr);
    return object;
}

class ObjectTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<PG50::gl::TRecordingDevice>(320, 240);
        dev = device.get();
        PG50::TRenderer::CreateInstance(std::move(device));
        cGraphics::ResetCoverState();
        PG50::pfDebugSetQuiet(true);
        host.inputAllowed = true;
    }
    void TearDown() override {
        cGraphics::ResetCoverState();
        PG50::TRenderer::DestroyInstance();
        PG50::pfDebugSetQuiet(false);
    }

    // An object read from the text of one `object` element (no resources).
    std::unique_ptr<cObject> Load(const std::string& xml) { return LoadObject(xml); }

    // The events whose handlers ran on the object, in order.
    std::vector<int32_t> Events(const cObject* object) const {
        std::vector<int32_t> events;
        for (const auto& run : host.runs)
            if (run.sender == object) events.push_back(run.event);
        return events;
    }

    // A picture file of one colour.
    void Picture(const std::string& path, uint32_t w, uint32_t h, uint32_t argb = 0xFFFFFFFFu) {
        std::filesystem::create_directories(std::filesystem::path(dir.Path() + "/" + path).parent_path());
        WritePng(dir.Path() + "/" + path, w, h, std::vector<uint32_t>(size_t(w) * h, argb));
    }

    TempWorkDir dir;
    cSceneHostDouble host;
    PG50::gl::TRecordingDevice* dev = nullptr;
};

// The names of the children in order.
inline std::vector<std::string> ChildNames(const cObject& object) {
    std::vector<std::string> names;
    for (const cObject* child : object.GetChildren()) names.push_back(child->GetName());
    return names;
}

}  // namespace hoe_test
