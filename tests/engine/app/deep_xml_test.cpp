// Every kind of game file the engine reads, nested 100,000 levels deep: the
// reader gets nothing, says so once naming the file, keeps its defaults and
// the process carries on (the parser alone would overflow the stack).
#include <gtest/gtest.h>

#include <functional>

#include "app/application_config.h"
#include "core/xml_document.h"
#include "engine/game/controller_fixture.h"
#include "game/game_controller.h"
#include "media/text_font.h"
#include "pg50/debug.h"
#include "pg50/string_table.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

using hoe_test::ControllerTest;

// The element's opening tag, then `levels` nested elements, then the close.
std::string Deep(const std::string& open, const std::string& close, size_t levels = 100000) {
    std::string text = open;
    for (size_t i = 0; i < levels; ++i) text += "<object>";
    for (size_t i = 0; i < levels; ++i) text += "</object>";
    return text + close;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

using DeepXml = ControllerTest;

TEST_F(DeepXml, EveryReaderRefusesItOnceByNameAndKeepsItsDefaults) {
    struct Case {
        const char* file;
        std::string text;
        // Reads the file as the game does; true when the reader kept its defaults.
        std::function<bool()> read;
    };
    const std::vector<Case> cases = {
        {"config.xml", Deep("<root><application title='x'/><video width='800'>", "</video></root>"),
         [] {
             cApplicationConfig config;
             config.LoadFile();
             return !config.loaded && config.titleId == "Window Title" && config.normalMode.width == 1024;
         }},
        {"game.xml", Deep("<root><game_controller gui='gui.xml'>", "</game_controller></root>"),
         [] {
             cScriptHost& host = GetScriptHost();
             cGameController game("game.xml");
             SetScriptHost(&host);
             return !game.GetGameFile()->IsLoaded() && !game.LoadConfiguration() && !game.GetGuiRoot();
         }},
        {"hall.xml", Deep("<root><object name='hall'>", "</object></root>"),
         [this] {
             LoadList("<location id='hall' source='hall.xml' game_state='play'/>");
             controller->GoToLocation("hall", 0.0f, 0.0f, 0);
             Settle();
             return controller->GetCurrentLocationId().empty() && !Root("hall");
         }},
        {"key.xml", Deep("<root><object name='key'>", "</object></root>"),
         [] {
             cObject* object = LoadObjectFile("key.xml");
             const bool kept = !object;
             DestroyObject(object);
             return kept;
         }},
        {"strings.xml", Deep("<strings><string id='a' text='b'/>", "</strings>"),
         [] {
             PG50::TStringTable table;
             return !table.Load("strings.xml") && table.Size() == 0;
         }},
        {"gui/menus.xml", Deep("<root><object name='menus'>", "</object></root>"),
         [] {
             cXmlDocument document(cXmlDocument::FromMemory{}, "<object name='menus' template='gui/menus.xml'/>");
             cObject object;
             object.LoadFromXml(&document, document.GetDocument()->FirstChildElement());
             return object.GetChildren().empty() && object.GetName() == "menus";
         }},
        {"fonts/deep.xml", Deep("<font><info size='30'/><common lineHeight='40'/>", "</font>"),
         [] {
             cTextFont font;
             font.Load("fonts/deep");
             return font.size == 0 && font.lineHeight == 0.0f && font.glyphs.empty();
         }},
    };
    for (const Case& c : cases) {
        dir.Write(c.file, c.text);
        PG50::pfDebugCaptureBegin();
        EXPECT_TRUE(c.read()) << c.file;
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(Count(debug, "nested deeper"), 1u) << c.file << "\n" << debug;
        EXPECT_EQ(Count(debug, std::string("XML ") + c.file + " is nested deeper than 1000 levels"), 1u)
            << c.file << "\n" << debug;
    }
}

// At the limit the document is read, and what walks the loaded tree copes
// with every level of it: here conditions nested in conditions, loaded, run
// and freed.
TEST_F(DeepXml, ADocumentAtTheLimitLoadsAndRuns) {
    constexpr size_t kLevels = 996;  // root, object, event and the flag's action make 1000
    std::string ifs;
    for (size_t i = 0; i < kLevels; ++i) ifs += "<if condition='not never'>";
    ifs += "<action type='SetFlag' flag='deepest'></action>";
    for (size_t i = 0; i < kLevels; ++i) ifs += "</if>";
    dir.Write("deep.xml", "<root><object name='deep'><event type='OnMouseClick'>" + ifs + "</event></object></root>");
    cObject* object = LoadObjectFile("deep.xml");
    ASSERT_NE(object, nullptr);
    object->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_TRUE(controller->GetFlag("deepest"));
    DestroyObject(object);
}

}  // namespace
