/*
 * Builds a small game out of generated XML files and gives the diary, guide and ability tests
 * short ways to drive it. The constructor registers the widget kinds, sets up a recording renderer
 * and a string table, and writes the interface, abilities and guide files. A test may then
 * overwrite one of those files before it calls Configure, which writes the game file and has a
 * fresh controller read them all. After that, Run feeds script actions through the real event
 * loader, while Shown, Counter and the counting variables report what the objects ended up doing.
 */
#include "books_fixture.h"

#include "aids/guide.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "gl/recording_device.h"
#include "objects/static_text.h"
#include "objects/widget_kinds.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "scene/object.h"
#include "support/png_writer.h"

namespace hoe_test {

namespace {

// A hidden object that adds 1 to "<name>_<signal>" for each signal raised
// while it receives "OnMessage", and counts its enabling and disabling.
std::string Counting(const std::string& name, const std::string& attributes = "visible='false'",
                     const std::string& inner = std::string()) {
    std::string xml = "<object name='" + name + "' " + attributes + "><event type='OnMessage'>";
    // For the object "wolf" and the signal "lock" this yields the condition "$lock" and the action
    // "wolf_lock += 1", so a test reads the count with Var("wolf_lock").
    for (const char* signal : {"clear", "lock", "unlock"}) {
        xml += std::string("<if condition='$") + signal + "'><action type='SetVar' expr='" + name + "_" + signal +
               " += 1'/></if>";
    }
    xml += "</event>";
    for (const char* event : {"OnEnabled", "OnDisabled"}) {
        xml += std::string("<event type='") + event + "'><action type='SetVar' expr='" + name + "_" + event +
               " += 1'/></event>";
    }
    return xml + inner + "</object>";
}

// Each book gets its own arrows and counter under the same names. A lookup from the GUI root for
// "diary_next" therefore meets the plain diary's first; for another book, search inside its
// object.
std::string Buttons() {
    return "<object name='diary_next'/><object name='diary_prev'/>"
           "<object type='text' name='page_counter'><text width='120' height='20' size='12'/></object>";
}

}  // namespace

BooksTest::BooksTest() {
    GUI::RegisterWidgetKinds();
    PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
    // "lantern" has a text and "rope" has none, so that loading the abilities reports exactly the
    // rope. "last_page_id" is the text the counter shows on the page called "last_page".
    PG50::TPlatform::GetStringTable()->LoadFromText(
        "<strings><string id='last_page_id' text='The end'/><string id='lantern' text='Lantern'/></strings>");
    WritePng("gui/guide/screens/shot.png", 8, 8, std::vector<uint32_t>(64, 0xFF8040C0u));
    // Place 3 is the odd one among the guide's image places: its pivot of 25 and scale of 2 move
    // its left edge from 500 to 450, which the text width test relies on. "bare" has no children
    // at all, and the two table of contents entries are one fewer than the lines in the guide
    // file.
    dir.Write("gui.xml",
              "<root><object name='gui'>"
              "<object name='diary_notifier' visible='false'/><object name='bestiary_notifier' visible='false'/>"
              "<object name='diary_root'>" +
                  Counting("book", "",
                           Counting("a") + Counting("b") + Counting("c") + Counting("last_page") + Buttons()) +
                  Counting("story", "", Counting("p1") + Counting("p2") + Counting("n1") + Counting("n2") + Buttons()) +
                  Counting("beasts", "",
                           "<object name='cards'>" + Counting("wolf") + Counting("bat") + Counting("ghost") +
                               "</object>" + Buttons()) +
                  "<object name='bare'/></object>"
                  "<object name='guide'><graphics name='page_number' type='text' width='100' height='20'/>"
                  "<object name='guide_toc'><object name='entry0'><graphics name='label' type='text' width='200' "
                  "height='20'/></object><object name='entry1'><graphics name='label' type='text' width='200' "
                  "height='20'/></object></object>"
                  "<object name='guide_content'><graphics name='title' type='text' width='300' height='20'/>"
                  "<graphics name='text' type='text' width='900' height='400'><transform><position x='20' y='50'/>"
                  "</transform></graphics><object name='guide_images'>"
                  "<object name='place0'><transform><position x='900' y='0'/></transform><graphics name='pic'/>"
                  "</object>"
                  "<object name='place1'><transform><position x='600' y='0'/></transform><graphics name='pic'/>"
                  "</object>"
                  "<object name='place2'><transform><position x='300' y='0'/></transform><graphics name='pic'/>"
                  "</object>"
                  "<object name='place3'><transform><position x='500' y='0'/><pivot x='25' y='0'/>"
                  "<scale xy='2'/></transform><graphics name='pic'/></object>"
                  "<object name='place4'><graphics name='pic'/></object>"
                  "</object></object>"
                  "<object name='guide_prev'/><object name='guide_next'/><object name='guide_first'/></object>"
                  "<object name='abilities_panel'>" +
                  Counting("lantern", "enabled='false'") + Counting("rope", "enabled='false'") +
                  "</object></object></root>");
    // Holds one item without a name and "rope" twice, so four items make three entries.
    dir.Write("abilities.xml",
              "<root><abilities><item name='lantern'/><item name='rope'/><item/><item name='rope'/></abilities>"
              "</root>");
    // The images cover a valid position (1 and 3), one beyond the five places (7) and a missing
    // one. The third chapter has no heading and its page is not counted: the guide has 1 contents
    // page + 3 + 2 = 6 pages.
    std::string chapters = "<chapter><h2>Hall</h2>"
                           "<page><ul><li>a</li><li>b</li></ul><img position='1' src='shot.png'/>"
                           "<img position='3' src='shot.png'/><img position='7' src='shot.png'/><img src='x.png'/>"
                           "</page><page/><page/></chapter>"
                           "<chapter><h2>Garden</h2><page/><page/></chapter><chapter><p/><page/></chapter>";
    dir.Write("guide.xml", "<xml><toc><h2>Contents</h2><ul><li>Hall</li><li>Garden</li><li>Cellar</li></ul></toc>"
                           "<guide>" + chapters + "</guide></xml>");
}

// The controller goes first, while the string table and the renderer that its objects were built
// with still exist.
BooksTest::~BooksTest() {
    app->SetGameController(nullptr);
    PG50::TPlatform::GetStringTable()->Clear();
    PG50::TRenderer::DestroyInstance();
}

void BooksTest::Configure() {
    // "lost" names an object that the interface does not have, and "bare" one without pages, so
    // both incomplete cases are met on each load.
    dir.Write("game.xml",
              "<root><game_controller gui='gui.xml' default_fade_time='0' guide_content='guide.xml' "
              "abilities='abilities.xml'/><diaries><diary object_name='book'/>"
              "<diary object_name='story' type='multiple_narratives_diary'/>"
              "<diary object_name='beasts' type='bestiary'/><diary object_name='bare' type='bestiary'/>"
              "<diary object_name='lost'/></diaries></root>");
    // Lets go of the former controller before the next one is constructed, so that a second call
    // does not have two alive at once.
    app->SetGameController(nullptr);
    auto owned = std::make_unique<cTestController>("game.xml");
    // The raw pointer is taken before the move, since ownership passes to the application. It is
    // valid until the controller is replaced.
    controller = owned.get();
    app->SetGameController(std::move(owned));
    controller->LoadConfiguration();
    EnterRoom("");
}

void BooksTest::Run(const std::string& actions) {
    // The actions need an event element around them to be loaded as a handler; the click type has
    // no part in it, because the handler is run directly below.
    cXmlDocument doc(cXmlDocument::FromMemory{}, "<event type='OnMouseClick'>" + actions + "</event>");
    // A failed ASSERT leaves only this helper, not the calling test, so the test goes on with the
    // actions not run.
    ASSERT_TRUE(doc.IsLoaded()) << actions;
    std::shared_ptr<cEvent> handler = LoadEventHandler(&doc, doc.GetDocument()->RootElement());
    ASSERT_NE(handler, nullptr) << actions;
    // Keeps the handler alive until the fixture's members are destroyed, beyond the frame that
    // follows.
    handlers.push_back(handler);
    handler->Run(controller->GetGuiRoot());
    Frame();
}

bool BooksTest::Shown(const std::string& name) {
    cObject* object = Gui(name);
    // A name that is not found counts as hidden, so a misspelt name also passes an EXPECT_FALSE.
    return object && object->IsVisible();
}

std::string BooksTest::Counter(const std::string& diary) {
    cObject* book = Gui(diary);
    // Searches below the diary's own object, as each book has a "page_counter".
    auto* counter = book ? dynamic_cast<GUI::cStaticText*>(book->FindChild("page_counter", true)) : nullptr;
    if (!counter || !counter->GetTextGraphic()) return "(none)";
    return std::string(counter->GetTextGraphic()->GetText());
}

cProfileStore& BooksTest::Store() {
    return app->GetProfileStore();
}

void BooksTest::StoreRecord(const std::string& name, cSaveArchive& record) {
    Store().WriteArchive(name, &record);
}

}  // namespace hoe_test
