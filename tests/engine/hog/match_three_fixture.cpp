/*
 * Runs a small match-three game from files it writes itself, on a recording renderer, and reports
 * the board as short strings. Start turns a setup into XML files, puts a test screen, cursor
 * manager and controller in place, and plays frames until the board's location is current. Tests
 * can then place chips with Lay, run frames with Settle, and read the result through Chips, Kinds
 * and TakeSignals. The signals are gathered by the hook that Start hangs on the controller, so
 * messages sent before that are not among them.
 */
#include "match_three_fixture.h"

#include "script/event.h"
#include "gl/recording_device.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "game/game_state_table.h"
#include "support/png_writer.h"

namespace hoe_test {

namespace {

// Flags looked up whenever a message event runs. Their order here is the order in which entries
// are logged when several are set for one message, and a flag missing from this list shows up just
// as "sent off".
const char* const kSignals[] = {
    "$match3_mouse_click",    "$match3_swap_tiles", "$match3_there_is_a_match", "$match3_tile_defrosted",
    "$match3_tile_sweeped",   "$match3_reset",      "ice_defrosts",             "ice_remove",
    "$dirt_sweep",            "$dirt_remove",       "$match3_btn_show_from_m3", "$match3_btn_hide",
};

// A chip: clicking it selects it, sending it off runs `sentOff`; its marks
// start hidden.
std::string ChipElement(const char* tag, int kind, const std::string& attributes, const std::string& children,
                        const std::string& sentOff) {
    // The tag is wrapped in a string so that text is compared and not pointers. Names come out as
    // "c0" to "c3" for chips and "i0" for the item.
    const std::string name = std::string(tag == std::string("item") ? "i" : "c") + std::to_string(kind);
    return "<" + std::string(tag) + " name='" + name + "' " + attributes + R"(>
      <transform><pivot x='32' y='32'/></transform>
      <area x='0' y='0' w='64' h='64'/>
      <graphics name='click_selection' visible='false'/>
      <graphics name='possible_move' visible='false'/>
      <event type='OnMouseClick'><action type='ClickOnChip'/></event>
      <event type='OnMessage'>)" +
           sentOff + "</event>" + children + "</" + tag + ">";
}

}  // namespace

// Passes an archive through its bytes into a fresh one, so a value that was not really written
// cannot be read back. The name must match on both sides. Null comes back when either half fails,
// so callers have to check.
std::unique_ptr<cSaveArchive> Reread(cSaveArchive& written) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    auto read = std::make_unique<cSaveArchive>();
    if (!written.Serialize("record", data, size) || !read->Deserialize(data, size, "record")) return nullptr;
    return read;
}

// The reverse of ClassifyFormPixel, with values inside each range: '3' is red 200 and '5' is blue
// 150. Any other character gives blue 99, one below the lowest blue that counts, and so a void.
uint32_t FormPixel(char kind) {
    switch (kind) {
        case '1': return 0xFFFF2020;
        case '2': return 0xFF320000;
        case '3': return 0xFFC80000;
        case '4': return 0xFF0000FF;
        case '5': return 0xFF000096;
        default: return 0xFF000063;
    }
}

// The width is taken from the first row, so there must be at least one row and all must be equally
// long. The rows "135" and "420" make a picture 3 wide and 2 high.
void WriteForm(const std::string& path, const std::vector<std::string>& rows) {
    std::vector<uint32_t> pixels;
    for (const std::string& row : rows)
        for (char c : row) pixels.push_back(FormPixel(c));
    WritePng(path, uint32_t(rows.front().size()), uint32_t(rows.size()), pixels);
}

MatchThreeTest::MatchThreeTest() {
    PG50::pfDebugSetQuiet(true);
    PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
}

MatchThreeTest::~MatchThreeTest() {
    // The controller goes first, while the states and the renderer still exist. The screen needs
    // no delete of its own, as it sits in the state table that is destroyed next.
    app->SetGameController(nullptr);
    DestroyAllGameStates();
    cGraphics::ResetCoverState();
    PG50::TRenderer::DestroyInstance();
    PG50::pfDebugSetQuiet(false);
}

// Writes board.png as a side effect, so a second call replaces the first form. Given attributes
// take the place of type='1' entirely: a caller that passes some must name the type too, or the
// level gets type 0 and cannot be won.
std::string MatchThreeTest::Level(const std::vector<std::string>& form, const std::string& attributes) {
    WriteForm("board.png", form);
    return "<scene name='board' level_loc='board' form='board.png' help_time='1000' " +
           (attributes.empty() ? std::string("type='1'") : attributes) + "/>";
}

void MatchThreeTest::Start(const stSetup& setup) {
    std::string chips;
    for (int kind = 0; kind < 4 && setup.chips; ++kind) {
        const size_t index = size_t(kind);
        // The attribute list may be shorter than the four chip kinds; kinds past its end get none.
        chips += ChipElement("chip", kind, index < setup.chipAttributes.size() ? setup.chipAttributes[index] : "",
                             setup.chipChildren, setup.chipSentOff);
    }
    if (setup.chips) chips += ChipElement("item", 0, "", setup.chipChildren, setup.chipSentOff);
    const std::string templates = R"(
        <frozen_cell><graphics name='frozen'/><graphics name='melted' visible='false'/>
          <event type='OnMessage'><action type='SetFlag' flag='seen'/></event></frozen_cell>
        <dirty_cell><graphics name='dirt' visible='false'/><graphics name='dirt_x_2' visible='false'/>
          <event type='OnMessage'><action type='SetFlag' flag='seen'/></event></dirty_cell>)";
    if (!setup.gui.empty()) dir.Write("gui.xml", "<root><object name='gui'><event type='OnMessage'>"
                                       "<action type='SetFlag' flag='seen'/></event>" + setup.gui + "</object></root>");
    dir.Write("game.xml", "<root>" + std::string(setup.gui.empty() ? "" : "<game_controller gui='gui.xml'/>") +
                              "<matchthree " + setup.settings + ">" + chips +
                              (setup.templates ? templates : std::string()) + setup.levels + setup.extra +
                              "</matchthree></root>");
    dir.Write("board.xml", R"(<root><object name='board'>
        <event type='OnMessage'><action type='SetFlag' flag='seen'/></event>
        <event type='OnComplete'><action type='SetFlag' flag='board_won'/></event>
        <object name='game_field'/>
        <object name='frozen_tiles'/>
        <object name='game_field_blocker'><area x='0' y='0' w='32' h='16'/></object>
        <object name='game_hint' visible='false'/>
        <object name='fx_layer'/>)" +
                               setup.boardObjects + "</object></root>");
    dir.Write("locations.xml", "<root><location id='board' source='board.xml' game_state='matchthree'/>" + setup.locations +
                                        "</root>");

    CreateAllGameStates();
    // The table already holds an ordinary match-three screen. It is deleted before its slot is
    // taken over, or it would leak.
    delete g_GameStates[GAME_STATE_MATCH_THREE];
    screen = new cBridgedMatchThree();
    g_GameStates[GAME_STATE_MATCH_THREE] = screen;
    auto cursor = std::make_unique<cLoggingCursorManager>(inputLog);
    // The plain pointer is taken before the move hands ownership to the application; the
    // controller below is handled the same way.
    input = cursor.get();
    app->SetCursorManager(std::move(cursor));
    auto owned = std::make_unique<cTestController>("game.xml");
    controller = owned.get();
    app->SetGameController(std::move(owned));
    app->SetActive(true);
    controller->onExecute = [this](cObject* sender, int32_t event) {
        if (event != EventKind::OnMessage || !sender) return;
        std::string name = sender->GetName();
        // A chip's own name tells just its kind, so a sender inside a cell is logged by its place
        // instead, such as "cell_2x1/chip".
        if (sender->GetParent() && sender->GetParent()->GetName().rfind("cell_", 0) == 0) {
            name = sender->GetParent()->GetName() + "/chip";
        }
        bool any = false;
        for (const char* flag : kSignals) {
            if (!controller->GetFlag(flag)) continue;
            signals.push_back(name + " " + flag);
            any = true;
        }
        // A message that set none of the listed flags is still logged, so that no message passes
        // unseen.
        if (!any) signals.push_back(name + " sent off");
    };

    // With an interface, the whole configuration (which reads every screen's
    // settings); else the screen's settings alone.
    if (setup.gui.empty()) {
        screen->LoadSettings();
    } else {
        ASSERT_TRUE(controller->LoadConfiguration());
    }
    controller->LoadLocationList("locations.xml", false);
    controller->GoToLocation("board", 0.0f, 0.0f, 0);
    for (int i = 0; i < 10 && controller->GetMoveTarget(); ++i) Frame();
    // A failed ASSERT leaves Start but not the test that called it, so the test's own lines still
    // run afterwards.
    ASSERT_EQ(controller->GetCurrentLocationId(), "board");
    ASSERT_EQ(app->GetCurrentState(), screen);
}

// Null both for a place outside the grid and for a void inside it, so callers may probe neighbours
// without checking bounds.
cObject* MatchThreeTest::Cell(int x, int y) const {
    const cMatchThreeGrid& grid = screen->GetGrid();
    return grid.Inside(x, y) ? screen->GetCells()[size_t(grid.Index(x, y))] : nullptr;
}

// Digits are chip kinds, letters from 'a' are items, and '.' leaves the cell empty. Items are
// numbered after the chips: with four chips, 'a' is kind 4. Characters over a void are skipped, so
// a string from Chips fits back in row by row.
void MatchThreeTest::Lay(const std::vector<std::string>& rows) {
    for (int y = 0; y < int(rows.size()); ++y) {
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
            cObject* cell = Cell(x, y);
            if (!cell) continue;
            // The old chip is destroyed even when the new character is '.', which is how a hole is
            // made.
            if (cObject* old = screen->GetCellChip(cell)) DestroyObject(old);
            const char c = rows[size_t(y)][size_t(x)];
            if (c == '.') continue;
            const int kind = c >= 'a' ? screen->ChipElementCount() + (c - 'a') : c - '0';
            cObject* chip = screen->TakeChipOfKind(kind);
            ASSERT_NE(chip, nullptr) << c;
            // Positions refer to the pivot, so a chip placed at its own pivot of 32, 32 fills its
            // 64 x 64 cell exactly.
            chip->SetPosition(chip->GetPivot());
            cell->AddChild(chip, true);
            // Adding a chip changes the order of the cell's children, so the dirt has to be put
            // back in its place among them.
            screen->RestackDirt(cell);
        }
    }
    bool idle = true;
    bool holes = false;
    screen->IsBoardIdle(idle, holes);
}

// Writes the board in the notation Lay reads, with '/' between rows and '#' for a void. The void
// is tested first, since without a cell there is no chip to ask for.
std::string MatchThreeTest::Chips() const {
    const cMatchThreeGrid& grid = screen->GetGrid();
    std::string text;
    for (int y = 0; y < grid.Height(); ++y) {
        if (y) text += '/';
        for (int x = 0; x < grid.Width(); ++x) {
            const cObject* cell = Cell(x, y);
            const cObject* chip = cell ? screen->GetCellChip(cell) : nullptr;
            const int kind = chip ? chip->GetTag() : -1;
            text += !cell ? '#' : !chip ? '.' : kind >= screen->ChipElementCount()
                                                    ? char('a' + kind - screen->ChipElementCount())
                                                    : char('0' + kind);
        }
    }
    return text;
}

std::string MatchThreeTest::Kinds() const {
    const cMatchThreeGrid& grid = screen->GetGrid();
    std::string text;
    for (int y = 0; y < grid.Height(); ++y) {
        if (y) text += '/';
        for (int x = 0; x < grid.Width(); ++x) text += char('0' + grid.Kind(grid.Index(x, y)));
    }
    return text;
}

// A frame runs before the first check, so a board at rest when called still gets one frame to
// begin what was asked of it. False means the limit ran out first.
bool MatchThreeTest::Settle(int limit) {
    for (int i = 0; i < limit; ++i) {
        Frame();
        if (screen->IsAtRest()) return true;
    }
    return false;
}

// Swapping leaves the log empty, so each signal is handed out once and the next call tells just
// what came since.
std::vector<std::string> MatchThreeTest::TakeSignals() {
    std::vector<std::string> taken;
    taken.swap(signals);
    return taken;
}

}  // namespace hoe_test
