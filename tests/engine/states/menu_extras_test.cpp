// The main menu's extras: paging, the wallpaper export with and without the
// calendar, the music export, the calendar arithmetic and the BMP writer.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "screen_fixture.h"
#include "states/wallpaper_calendar.h"
#include "support/png_writer.h"

namespace hoe_test {
namespace {

namespace fs = std::filesystem;

// The visible graphics are the tests' starting selection. In "wallpapers" the third is showing, so
// the exports work on wallpaper 3; in "music" only "t2_on" is showing, so they work on track 2.
// Changing a visible attribute here changes which asset names and "$wp_id_" flag the tests below
// must use.
constexpr const char* kMenu = R"(<object name="main_menu">
  <object name="extras">
    <object name="concept_arts"><graphics source="a.png"/><graphics source="a.png" visible="false"/>
      <graphics source="a.png" visible="false"/></object>
    <object name="wallpapers"><graphics source="a.png" visible="false"/><graphics source="a.png" visible="false"/>
      <graphics source="a.png"/></object>
    <object name="music"><object name="t1"/><object name="t1_on" visible="false"/>
      <object name="t2"/><object name="t2_on"/></object>
    <object name="wallpaper_set_dlg"><graphics name="text" type="text" width="300" height="20"/></object>
    <object name="music_save_dlg"><graphics name="text" type="text" width="300" height="20"/></object>
  </object>
</object>)";

// A calendar of 42 cells whose OnMessage notes the wallpaper's id flag.
std::string CalendarFile() {
    // Forty-two cells are six rows of seven, the most a month can spread over. The text sizes
    // matter as well: the layout test derives its expected positions from cells of 40 by 30, day
    // names 16 high and month labels 24 high.
    std::string cells;
    for (int i = 0; i < 42; ++i) cells += "<object><graphics type='text' width='40' height='30'/></object>";
    std::string days;
    for (int i = 0; i < 7; ++i) days += "<object><graphics type='text' width='40' height='16'/></object>";
    std::string months;
    for (int i = 0; i < 12; ++i)
        months += "<object visible='false'><graphics type='text' width='100' height='24'/></object>";
    return "<root><object name='calendar'>"
           "<event type='OnMessage'><if condition='$wp_id_3'><action type='SetFlag' flag='id_seen' value='true'/>"
           "</if></event>"
           "<object name='back'><graphics source='a.png'/></object>"
           "<object name='container'><object name='grid'>" +
           cells + "</object><object name='days'>" + days + "</object><object name='months'>" + months +
           "</object><object name='year'><graphics type='text' width='80' height='20'/></object></object>"
           "</object></root>";
}

// Tests drive the menu through its callbacks by name, then judge the outcome from the scene's
// visibility and dialog text, the controller's flags, the files under the home folder and the
// wallpapers the desktop code recorded.
class MenuExtras : public ScreenTest {
protected:
    void SetUp() override {
        // The picture has to be on disk before EnterFirst below, because every graphic in the
        // menu's XML names it as its source.
        WritePng("a.png", 8, 8, std::vector<uint32_t>(64, 0xFF336699u));
        // This only builds the path. Each exporting test points HOME at it through a ScopedEnv of
        // its own, so a new test that exports must do the same or it will write to the real home
        // folder.
        home = dir.Path() + "/home";
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, "Tarn Test");
        // There are deliberately no entries for the failure messages, so tests of a failed export
        // see the English wording until one of them loads strings that include those ids.
        PG50::TPlatform::GetStringTable()->LoadFromText(
            "<strings><string id='DOCUMENTS' text='Docs'/><string id='WALLPAPER_SET' text='Wallpaper in %s'/>"
            "<string id='MUSIC_SAVE' text='Music in %s'/></strings>");
        EnterFirst({{"main_menu", "main_menu", kMenu}});
        // An ASSERT that fails in SetUp makes GoogleTest skip the test body, so the tests may use
        // the menu pointer without checking it again.
        menu = g_GameStates[GAME_STATE_MAIN_MENU];
        ASSERT_EQ(app->GetCurrentState(), menu);
    }
    void TearDown() override {
        // The records, the game name and the string table outlive a single fixture object, so they
        // are put back here. Otherwise one test's wallpapers would show up in the next one's exact
        // comparison of the recorded list.
        PG50::desktop::ClearRecords();
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, "");
        PG50::TPlatform::GetStringTable()->Load("assets/strings.xml");
    }
    // The ASSERT returns from this helper only. When a callback is not found the test is marked as
    // failed but carries on with its next line, so later failures may just follow from that one.
    void Call(const char* name) { ASSERT_TRUE(menu->CallStaticCallback(name, 43, nullptr, nullptr)); }
    cObject* Find(const char* name) { return controller->GetCurrentLocationRoot()->FindChild(name, true); }
    // Gives one entry per graphic in list order, so a whole page state can be compared at once:
    // {false, true, false} means that only the second of three is showing.
    std::vector<bool> Shown(const char* list) {
        std::vector<bool> shown;
        for (cGraphics* graphic : Find(list)->GetGraphics()) shown.push_back(graphic->IsVisible());
        return shown;
    }
    // An index that matches no graphic, such as -1, hides them all. The paging cases use that to
    // start from a list with nothing selected.
    void ShowOnly(const char* list, int index) {
        std::vector<cGraphics*> graphics = Find(list)->GetGraphics();
        for (size_t i = 0; i < graphics.size(); ++i) graphics[i]->SetVisible(int(i) == index, 0.0f);
    }
    std::string DialogText(const char* dialog) {
        return std::string(Find(dialog)->FindGraphics("text")->GetRawText());
    }
    // On disk the folder is "Documents", whatever the DOCUMENTS string says. That string, "Docs"
    // here, appears only in the dialog texts, which is why the tests expect "Docs/Tarn Test" there
    // and this path for the files.
    std::string Exported(const std::string& relative) { return home + "/Documents/Tarn Test/" + relative; }

    std::string home;
    cGameState* menu = nullptr;
};

TEST_F(MenuExtras, PagingWrapsAroundBothWays) {
    struct stCase {
        const char* callback;
        const char* list;
        int shown;  // -1: none
        std::vector<bool> expected;
    };
    // With three entries, next from index 2 wraps to 0 and previous from 0 wraps to 2. With
    // nothing showing, next lands on the first entry and previous on the last, rather than
    // stepping from -1.
    const stCase cases[] = {
        {"NextConceptArt", "concept_arts", 2, {true, false, false}},
        {"NextConceptArt", "concept_arts", 0, {false, true, false}},
        {"NextConceptArt", "concept_arts", -1, {true, false, false}},
        {"PrevConceptArt", "concept_arts", -1, {false, false, true}},
        {"PrevConceptArt", "concept_arts", 0, {false, false, true}},
        {"NextWallpaper", "wallpapers", 2, {true, false, false}},
        {"PrevWallpaper", "wallpapers", 1, {true, false, false}},
    };
    for (const stCase& c : cases) {
        // Both lists return to the middle entry before each case, so no case depends on where the
        // one before it left off. The third call then sets the listed start for the list under
        // test.
        ShowOnly("concept_arts", 1);
        ShowOnly("wallpapers", 1);
        ShowOnly(c.list, c.shown);
        Call(c.callback);
        EXPECT_EQ(Shown(c.list), c.expected) << c.callback << " from " << c.shown;
    }
    // PrevWallpaper leaves the concept art alone.
    ShowOnly("concept_arts", 1);
    Call("PrevWallpaper");
    EXPECT_EQ(Shown("concept_arts"), (std::vector<bool>{false, true, false}));
}

TEST_F(MenuExtras, WallpaperIsCopiedForTheDesktopsShapeAndSetAfterwards) {
    ScopedEnv homeNow("HOME", home.c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (dir.Path() + "/config").c_str());
    // The contents are plain text and not pictures. Comparing them afterwards shows which of the
    // two files was chosen and that it was copied unchanged.
    dir.Write("assets/extras/wp/3_wide.jpg", "wide three");
    dir.Write("assets/extras/wp/3.jpg", "narrow three");
    {
        ScopedEnv size("PG50_DESKTOP_SIZE", "1920x1080");
        Call("SetWallpaper");
        EXPECT_EQ(ReadFile(Exported("Wallpapers/3_wide.jpg")), "wide three");
        EXPECT_TRUE(controller->GetFlag("$wallpaper_set"));
        EXPECT_EQ(DialogText("wallpaper_set_dlg"), "Wallpaper in Docs/Tarn Test/Wallpapers");
        // The whole list is compared, so this also checks that exactly one wallpaper was set. It
        // has to come before the second export.
        EXPECT_EQ(PG50::desktop::GetRecordedWallpapers(),
                  std::vector<std::string>{Exported("Wallpapers/3_wide.jpg")});
    }
    {
        ScopedEnv size("PG50_DESKTOP_SIZE", "1024x768");
        Call("SetWallpaper");
        EXPECT_EQ(ReadFile(Exported("Wallpapers/3.jpg")), "narrow three");
    }
    // A refused setter is reported and leaves the player's wallpaper alone.
    {
        // Outside test mode the setter named in the environment is used in place of recording.
        // /bin/false does nothing and exits with a failure status, so the copy succeeds and only
        // the setting step fails.
        ScopedEnv testMode("PG50_TEST_MODE", nullptr);
        ScopedEnv setter("PG50_WALLPAPER_SETTER", "/bin/false");
        PG50::pfDebugCaptureBegin();
        Call("SetWallpaper");
        const std::string said = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_NE(said.find("Failed to set a wallpaper: " + Exported("Wallpapers/3.jpg")), std::string::npos) << said;
    }
}

TEST_F(MenuExtras, MissingWallpaperExportsNothingAndSetsNoFlag) {
    ScopedEnv homeNow("HOME", home.c_str());
    // No wallpaper asset is written in this test, so the export has nothing to copy. The dialog
    // text still has to change, while the flag, the folder and the recorded list must stay
    // untouched.
    PG50::pfDebugSetQuiet(true);
    Call("SetWallpaper");
    EXPECT_FALSE(controller->GetFlag("$wallpaper_set"));
    EXPECT_FALSE(fs::exists(Exported("Wallpapers")));
    EXPECT_TRUE(PG50::desktop::GetRecordedWallpapers().empty());
    EXPECT_EQ(DialogText("wallpaper_set_dlg"), "The wallpaper could not be saved in Docs/Tarn Test/Wallpapers");
}

// An export that fails says so on its panel, in place of what the last one
// that went out said, and on the debug output: whether the documents or the
// game's folder cannot be made or written (a file in its place holds even
// for root, which any folder lets write) or the file cannot be put under its
// name. The words are the string table's where it has them, else English.
TEST_F(MenuExtras, AFailedExportSaysSoOnItsPanelInPlaceOfTheLastSuccess) {
    ScopedEnv homeNow("HOME", home.c_str());
    ScopedEnv size("PG50_DESKTOP_SIZE", "1024x768");
    dir.Write("assets/extras/wp/3.jpg", "three");
    dir.Write("assets/extras/music/track_2.mp3", "two");
    const std::string documents = home + "/Documents";
    const std::string game = documents + "/Tarn Test";
    struct stCase {
        const char* what;
        std::function<void()> spoil;
    };
    // Each entry breaks the export at a different depth: the documents folder, the game's folder
    // inside it, then the final file name. The lambdas capture the local paths by reference, so
    // they may only run inside this test. The first entry is used again after the loop and must
    // stay first.
    std::vector<stCase> cases = {
        {"a file in the documents folder's place",
         [&] {
             fs::remove_all(documents);
             WriteFile(documents, "not a folder");
         }},
        {"a file in the game's folder's place",
         [&] {
             fs::remove_all(game);
             WriteFile(game, "not a folder");
         }},
        {"folders at the exported files' names",
         [&] {
             for (const std::string& name : {Exported("Wallpapers/3.jpg"), Exported("Music/track_2.mp3")}) {
                 fs::remove(name);
                 // The inner folder keeps the one at the file's name from being empty, so it can
                 // be neither replaced by a rename nor cleared by a plain remove.
                 fs::create_directories(name + "/inside");
             }
         }},
    };
    // Only a user other than root is kept out of a folder by its mode.
    if (geteuid() != 0) {
        cases.push_back({"a documents folder that cannot be written", [&] {
                             // The game's folder goes first, while the documents folder is still
                             // writable. Afterwards the export would have to create it again
                             // inside a folder that no longer lets it.
                             fs::remove_all(game);
                             fs::permissions(documents, fs::perms::owner_read | fs::perms::owner_exec);
                         }});
    }
    for (const stCase& c : cases) {
        std::error_code ec;
        if (fs::exists(documents)) fs::permissions(documents, fs::perms::owner_all, ec);
        // Whatever the last case left, a file or a tree of folders, is cleared. The two exports
        // that follow must then succeed, so that both panels hold a success text for the failure
        // to replace.
        fs::remove_all(documents);
        Call("SetWallpaper");
        Call("SaveMusic");
        ASSERT_EQ(DialogText("wallpaper_set_dlg"), "Wallpaper in Docs/Tarn Test/Wallpapers") << c.what;
        ASSERT_EQ(DialogText("music_save_dlg"), "Music in Docs/Tarn Test/Music") << c.what;

        c.spoil();
        PG50::pfDebugCaptureBegin();
        Call("SetWallpaper");
        Call("SaveMusic");
        const std::string said = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(DialogText("wallpaper_set_dlg"), "The wallpaper could not be saved in Docs/Tarn Test/Wallpapers")
            << c.what;
        EXPECT_EQ(DialogText("music_save_dlg"), "The track could not be saved in Docs/Tarn Test/Music") << c.what;
        // A count of exactly one for each callback catches a failure that goes unreported as well
        // as one reported twice.
        EXPECT_TRUE(CountOf(said, "SetWallpaper: The wallpaper could not be saved") == 1 &&
                    CountOf(said, "SaveMusic: The track could not be saved") == 1)
            << c.what << "\n" << said;
        // Write permission is given back at once, since the folder's contents could not be deleted
        // without it.
        fs::permissions(documents, fs::perms::owner_all, ec);
    }

    // The same obstruction is set up again, but now the string table has the failure ids, so the
    // panels must show its words instead of the English ones.
    cases.front().spoil();
    PG50::TPlatform::GetStringTable()->LoadFromText(
        "<strings><string id='DOCUMENTS' text='Docs'/><string id='WALLPAPER_SET_FAILED' text='No wallpaper in %s'/>"
        "<string id='MUSIC_SAVE_FAILED' text='No music in %s'/></strings>");
    Call("SetWallpaper");
    Call("SaveMusic");
    EXPECT_EQ(DialogText("wallpaper_set_dlg"), "No wallpaper in Docs/Tarn Test/Wallpapers");
    EXPECT_EQ(DialogText("music_save_dlg"), "No music in Docs/Tarn Test/Music");
}

TEST_F(MenuExtras, CalendarIsRenderedWithItsIdFlagAndTheIntermediateGoes) {
    ScopedEnv homeNow("HOME", home.c_str());
    ScopedEnv size("PG50_DESKTOP_SIZE", "1024x768");
    ScopedEnv date("PG50_DATE", "2024-03-10");
    WritePng("assets/extras/wp/3.jpg", 64, 32, std::vector<uint32_t>(64 * 32, 0xFF102030u));
    dir.Write("assets/extras/calendar/calendar.xml", CalendarFile());
    Call("SetWallpaper");
    const std::string plain = ReadFile(Exported("Wallpapers/3.jpg"));
    ASSERT_EQ(plain, ReadFile(dir.Path() + "/assets/extras/wp/3.jpg"));
    // The plain export ran first with this flag down. Raising it sends the same wallpaper through
    // the calendar, whose OnMessage event sets "id_seen" only if "$wp_id_3" is up at that moment.
    controller->SetFlag("$wp_calendar", true);
    Call("SetWallpaper");
    EXPECT_TRUE(controller->GetFlag("id_seen")) << "\"$wp_id_3\" is up while the calendar renders";
    EXPECT_FALSE(controller->GetFlag("$wp_id_3"));
    EXPECT_TRUE(controller->GetFlag("$wallpaper_set"));
    // Beside the plain one, which stays as it was.
    EXPECT_TRUE(fs::exists(Exported("Wallpapers/3_calendar.jpg")));
    EXPECT_EQ(ReadFile(Exported("Wallpapers/3.jpg")), plain);
    EXPECT_EQ(PG50::desktop::GetRecordedWallpapers().back(), Exported("Wallpapers/3_calendar.jpg"));
    EXPECT_FALSE(fs::exists(PG50::TFile::ResolvePath("user:3.jpg"))) << "the intermediate is deleted";
}

TEST_F(MenuExtras, MusicTrackIsCopiedByteForByteOnlyWhenItExists) {
    ScopedEnv homeNow("HOME", home.c_str());
    PG50::pfDebugSetQuiet(true);
    Call("SaveMusic");
    EXPECT_FALSE(controller->GetFlag("$music_save")) << "no track 2 to copy";
    EXPECT_EQ(DialogText("music_save_dlg"), "The track could not be saved in Docs/Tarn Test/Music");

    // The explicit length is needed because the data holds zero bytes. Built from the literal
    // alone, the string would end after four characters and the copy would be tested on less.
    const std::string bytes("ID3\x03\0\0\xff\xfb", 8);
    dir.Write("assets/extras/music/track_2.mp3", bytes);
    Call("SaveMusic");
    EXPECT_EQ(ReadFile(Exported("Music/track_2.mp3")), bytes);
    EXPECT_TRUE(controller->GetFlag("$music_save"));
    EXPECT_EQ(DialogText("music_save_dlg"), "Music in Docs/Tarn Test/Music");
}

// --- The calendar and the BMP writer ---

TEST(WallpaperCalendarDates, WeekdaysAndMonthLengths) {
    struct stCase {
        int year, month, first, days;
    };
    // Months count from 1 and weekdays from 0 for Sunday: 1 January 2024 was a Monday, hence 1.
    // The century years test the leap rule, with 28 days in February 1900 and 2100 but 29 in 2000,
    // which is divisible by 400.
    const stCase cases[] = {
        {2024, 1, 1, 31}, {2024, 2, 4, 29}, {2024, 3, 5, 31}, {2024, 12, 0, 31},
        {1900, 2, 4, 28}, {2000, 2, 2, 29}, {2100, 2, 1, 28}, {2023, 4, 6, 30},
    };
    for (const stCase& c : cases) {
        EXPECT_EQ(FirstWeekdayOfMonth(c.year, c.month), c.first) << c.year << "-" << c.month;
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    }
}

class CalendarLayout : public ScreenTest {};

TEST_F(CalendarLayout, MarchTwentyTwentyFourNeedsTheSixthRow) {
    WritePng("a.png", 2000, 1000, std::vector<uint32_t>(2000 * 1000, 0xFF000000u));
    dir.Write("calendar.xml", CalendarFile());
    cWallpaperCalendar calendar("a.png", "user:out.png");
    ASSERT_TRUE(calendar.Load("calendar.xml"));
    // The grid is laid out and filled by hand here, so that the cells can be checked before Render
    // is called further down.
    calendar.LayOutGrid();
    calendar.Fill(2024, 3);
    cObject* grid = calendar.GetObject()->FindChild("grid", true);
    const auto text = [grid](size_t i) { return std::string(grid->ChildAt(i)->GetGraphics()[0]->GetRawText()); };
    // March 2024 starts on a Friday, weekday 5, so day n sits in cell n + 4: the 1st in cell 5 and
    // the 31st in cell 35. Since 35 is 5 * 7, that is the first column of the sixth row. Cells
    // outside the month stay empty.
    EXPECT_EQ(text(4), "");
    EXPECT_EQ(text(5), "1");
    EXPECT_EQ(text(35), "31");
    EXPECT_EQ(text(36), "");
    // Rows start under the month label (24) and the day names (16).
    EXPECT_EQ(grid->ChildAt(35)->GetPosition(), PG50::TVec2(0.0f, 24.0f + 16.0f + 5 * 30.0f));
    EXPECT_EQ(grid->ChildAt(8)->GetPosition(), PG50::TVec2(40.0f, 24.0f + 16.0f + 30.0f));
    cObject* days = calendar.GetObject()->FindChild("days", true);
    EXPECT_EQ(std::string(days->ChildAt(3)->GetGraphics()[0]->GetRawText()), "W");
    EXPECT_TRUE(calendar.GetObject()->FindChild("months", true)->ChildAt(2)->IsVisible());
    EXPECT_FALSE(calendar.GetObject()->FindChild("months", true)->ChildAt(1)->IsVisible());
    EXPECT_EQ(std::string(calendar.GetObject()->FindChild("year", true)->GetGraphics()[0]->GetRawText()), "2024");

    EXPECT_TRUE(calendar.Render());
    const PG50::TVec2 scale = calendar.GetObject()->FindChild("container", true)->GetScale();
    // The container is stretched from a 1920 by 1080 design to the picture's own size, each axis
    // by itself: about 1.04 across and 0.93 down for this 2000 by 1000 picture.
    EXPECT_FLOAT_EQ(scale.x, 2000.0f / 1920.0f);
    EXPECT_FLOAT_EQ(scale.y, 1000.0f / 1080.0f);
    EXPECT_TRUE(fs::exists(PG50::TFile::ResolvePath("user:out.png")));
}

TEST(WallpaperBmp, RowsArePaddedBottomUpBlueGreenRed) {
    // This width makes padding necessary: 1023 pixels of three bytes take 3069 bytes, and BMP rows
    // must fill a multiple of four, so each is stored as 3072 with three zero bytes at its end.
    const uint32_t width = 1023, height = 2;
    std::vector<uint32_t> pixels(width * height, 0xFFFF0000u);  // top row red
    for (uint32_t x = 0; x < width; ++x) pixels[width + x] = 0xFF0000FFu;  // bottom row blue
    pixels[width] = 0xFF112233u;
    const std::vector<uint8_t> bmp = EncodeBmp(pixels.data(), width, height, width);
    // Reads the little-endian header fields byte by byte, which works at unaligned offsets such as
    // 2 and on any host byte order.
    const auto u32 = [&bmp](size_t at) {
        return uint32_t(bmp[at]) | uint32_t(bmp[at + 1]) << 8 | uint32_t(bmp[at + 2]) << 16 | uint32_t(bmp[at + 3]) << 24;
    };
    const uint32_t row = 3072;
    ASSERT_EQ(bmp.size(), 54u + 2 * row);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(u32(2), 54u + 2 * row);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), width);
    EXPECT_EQ(u32(22), height);
    EXPECT_EQ(bmp[26] | bmp[27] << 8, 1);
    EXPECT_EQ(bmp[28] | bmp[29] << 8, 24);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 2 * row);
    // First stored row is the bottom one: its first pixel 0x112233 as 33 22 11.
    EXPECT_EQ(bmp[54], 0x33);
    EXPECT_EQ(bmp[55], 0x22);
    EXPECT_EQ(bmp[56], 0x11);
    EXPECT_EQ(bmp[54 + 3], 0xFF);  // blue first
    for (uint32_t pad = 3069; pad < row; ++pad) EXPECT_EQ(bmp[54 + pad], 0) << pad;
    EXPECT_EQ(bmp[54 + row + 2], 0xFF);  // the top row's red
    EXPECT_EQ(bmp[54 + row], 0x00);
}

TEST_F(CalendarLayout, BmpConversionWritesThePictureAndRefusesNone) {
    WritePng("pic.png", 3, 2, std::vector<uint32_t>(6, 0xFF00FF00u));
    EXPECT_TRUE(ConvertToBmp("out/pic.bmp", "pic.png"));
    // Three pixels take 9 bytes, padded to 12 per row, so the two rows and the 54 header bytes
    // make 78.
    EXPECT_EQ(fs::file_size("out/pic.bmp"), 54u + 2 * 12);
    PG50::pfDebugSetQuiet(true);
    EXPECT_FALSE(ConvertToBmp("out/none.bmp", "none.png"));
    EXPECT_FALSE(fs::exists("out/none.bmp"));
}

}  // namespace
}  // namespace hoe_test
