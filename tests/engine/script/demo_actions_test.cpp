// The demo's actions as the engine reads them: each word an action of the
// demo's XML files takes in place of a number (SetTransform's "prop_type",
// GotoLocation's "scroll") is one the reader knows. An unknown word is read
// as none: the transform is then left undone, without a word in the output.
// (A type that names no action kind calls a screen's named callback.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/xml_document.h"
#include "script/action_record.h"
#include "support/test_util.h"

namespace {

void CheckActions(const PG50::TiXmlElement* element, const std::string& file, int& count) {
    for (; element; element = element->NextSiblingElement()) {
        const char* type = element->ValueStr() == "action" ? element->Attribute("type") : nullptr;
        if (type) {
            const int32_t kind = FindActionKind(type);
            if (kind != ActionKind::None) {
                ++count;
                cActionRecord record;
                ParseAction(element, record);
                const stActionKindInfo& info = kActionKinds[size_t(kind)];
                for (int i = 0; i < info.paramCount; ++i) {
                    const stActionParam& param = info.params[size_t(i)];
                    const char* word = element->Attribute(param.attribute);
                    if (!word) continue;
                    int32_t none = 0;
                    if (param.convert == eActionConvert::TransformProperty) {
                        none = TransformProperty::None;
                    } else if (param.convert == eActionConvert::ScrollDirection) {
                        none = ScrollDirection::None;
                    } else {
                        continue;
                    }
                    EXPECT_NE(record.ints[param.index], none)
                        << file << ": " << type << " " << param.attribute << "=\"" << word << "\"";
                }
            }
        }
        CheckActions(element->FirstChildElement(), file, count);
    }
}

TEST(DemoActions, TheirWordsAreOnesTheReaderKnows) {
    namespace fs = std::filesystem;
    const fs::path assets = fs::path(HOE_SOURCE_DIR) / "demo" / "assets";
    int count = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(assets)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        const std::string file = fs::relative(entry.path(), assets).string();
        const cXmlDocument document(cXmlDocument::FromMemory{}, hoe_test::ReadFile(entry.path().string()), file);
        ASSERT_TRUE(document.IsLoaded()) << file;
        CheckActions(document.GetDocument()->RootElement(), file, count);
    }
    // The demo's scripts are there to be read.
    EXPECT_GT(count, 100);
}

}  // namespace
