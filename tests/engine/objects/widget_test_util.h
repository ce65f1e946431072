// Shared fixture of the widget tests: the scene tests' host double with the
// controller's hovered and pressed objects and the tutorial state, a small
// executor for "ShowObject", the widget kinds registered in the factory, a
// recording renderer and a temporary working folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/app_doubles.h"
#include "engine/scene/object_test_util.h"
#include "objects/frame.h"
#include "objects/widget_kinds.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "pg50/window_manager.h"
#include "scene/object_factory.h"
#include "script/action_record.h"

namespace hoe_test {

class cWidgetHost : public cSceneHostDouble {
public:
    cObject* hovered = nullptr;
    cObject* pressed = nullptr;
    bool tutorialMessage = false;
    // When set, "ShowObject" actions show or hide their target as the
    // executor does.
    bool runShowObject = false;

    cObject* GetHoveredObject() const override { return hovered; }
    cObject* GetPressedObject() const override { return pressed; }
    bool IsTutorialMessageOpen() override { return tutorialMessage; }
    bool ExecuteActions(const std::vector<cActionRecord*>& actions, cObject* sender, int32_t event) override {
        if (runShowObject && sender) {
            for (const cActionRecord* record : actions) {
                if (record->kind != ActionKind::ShowObject) continue;
                if (cObject* target = sender->ResolveObject(record->object))
                    target->SetVisible(record->flags[0], record->floats[0], record->flags[1]);
            }
        }
        return cSceneHostDouble::ExecuteActions(actions, sender, event);
    }
};

// A widget (or plain object) read from the text of one `object` element, of
// the kind its "type" names.
inline std::unique_ptr<cObject> LoadWidget(const std::string& xml) {
    cXmlDocument doc(cXmlDocument::FromMemory{}, xml);
    const PG50::TiXmlNode* node = XmlFindNode(doc.GetDocument(), "object");
    const PG50::TiXmlElement* element = node ? node->ToElement() : nullptr;
    std::string type;
    if (element) XmlGetString(element, "type", type);
    std::unique_ptr<cObject> object(CreateObjectByType(type));
    object->LoadFromXml(&doc, element);
    return object;
}

template <class T>
T* As(cObject* object) {
    T* widget = dynamic_cast<T*>(object);
    EXPECT_NE(widget, nullptr);
    return widget;
}

class WidgetTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<PG50::gl::TRecordingDevice>(1024, 768);
        dev = device.get();
        PG50::TRenderer::CreateInstance(std::move(device));
        cGraphics::ResetCoverState();
        PG50::pfDebugSetQuiet(true);
        host.inputAllowed = true;
        host.hasScreen = true;
        host.screenSize = PG50::TPoint(1024, 768);
        GUI::RegisterWidgetKinds();
    }
    void TearDown() override {
        for (const char* word :
             {"button", "text", "frame", "message", "editbox", "skip", "cooldown", "slider", "calendar", "spinner"})
            RegisterObjectKind(word, nullptr);
        PG50::TWindowManager::GetInstance()->Clear();
        GUI::cFrame::ClearSkinCache();
        PG50::TPlatform::GetStringTable()->Clear();
        cGraphics::ResetCoverState();
        PG50::TRenderer::DestroyInstance();
        PG50::pfDebugSetQuiet(false);
    }

    std::unique_ptr<cObject> Load(const std::string& xml) { return LoadWidget(xml); }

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
    cWidgetHost host;
    PG50::gl::TRecordingDevice* dev = nullptr;
};

}  // namespace hoe_test
