// The video collector: grid and placeholder pages, its counter and buttons,
// what the diary actions do with an empty diary name, and its record.
#include "aids/video_collector.h"

#include "core/save_archive.h"
#include "game/game_state_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "screen_fixture.h"

namespace hoe_test {
namespace {

// Builds small scenes from markup, attaches the shared collector to them and checks which
// thumbnails show, where they sit and what the counter reads. A common fixture holds the helpers,
// while the fixtures derived from it choose the settings and the layout. Attach has to run before
// the first unlock, because it enters the location and gives the collector its object. The
// collector is one instance for the whole process, so teardown resets it between tests; the last
// kind of test builds its own instead.
std::string Thumbs(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "<object name='v" + std::to_string(i) + "' visible='false'/>";
    return text;
}

// Thumbnails inside the container (grid) or beside four spots (placeholders).
std::string Collector(bool placeholders) {
    // Spot i stands at x = 100 * (i + 1) with angle 10 * i, so spot0 is at (100, 7) unturned and
    // spot1 at (200, 7) turned by 10. No two are alike, so a thumbnail's position or angle tells
    // which spot it took.
    std::string spots;
    for (int i = 0; i < 4; ++i)
        spots += "<object name='spot" + std::to_string(i) + "'><transform><position x='" + std::to_string(100 * (i + 1)) +
                 "' y='7'/><rotation angle='" + std::to_string(10 * i) + "'/></transform></object>";
    return "<object name='gui'><object name='video_collector'>"
           "<graphics name='count' type='text' width='100' height='20'/>"
           "<object name='diary_next'/><object name='diary_prev'/><object name='subtitles_diary'/>"
           "<object name='video_collector_thumbs'>" +
           (placeholders ? spots : Thumbs(13)) + "</object>" + (placeholders ? Thumbs(13) : "") +
           "</object></object>";
}

class VideoCollectorTest : public ScreenTest {
protected:
    explicit VideoCollectorTest(const char* settings)
        : ScreenTest(std::string("<root>") + settings + "</root>") {}
    // The location is entered first, since the collector's object is then looked up under the
    // current location's root.
    void Attach(bool placeholders) {
        EnterFirst({{"extras", "play", Collector(placeholders)}});
        collector.SetHost(controller);
        collector.Load(controller->GetCurrentLocationRoot()->FindChild("video_collector", true));
    }
    void TearDown() override { cVideoCollector::ResetInstance(); }
    cObject* Find(const std::string& name) { return controller->GetCurrentLocationRoot()->FindChild(name, true); }
    // Continues after the thumbnails already unlocked: with six in the list, UnlockUpTo(7) unlocks
    // v7 alone. This holds only while names are unlocked in order without gaps. A failed assertion
    // leaves this helper, not the calling test.
    void UnlockUpTo(int n) {
        for (int i = int(collector.GetPages().size()) + 1; i <= n; ++i)
            ASSERT_TRUE(collector.Unlock("v" + std::to_string(i)));
    }

    cVideoCollector& collector = cVideoCollector::GetInstance();
};

class GridCollector : public VideoCollectorTest {
protected:
    // A 3 by 2 grid gives six thumbnails a page, in cells of 100 by 50.
    GridCollector()
        : VideoCollectorTest("<video_collector total_number='24' grid_width='3' grid_height='2' cell_width='100' "
                             "cell_height='50'/>") {}
    void SetUp() override { Attach(false); }
};

class PlaceholderCollector : public VideoCollectorTest {
protected:
    // 2 by 2 makes four a page, one for each of the four spots.
    PlaceholderCollector() : VideoCollectorTest("<video_collector grid_width='2' grid_height='2' round_thumbs='true'/>") {}
    void SetUp() override { Attach(true); }
};

TEST_F(GridCollector, PagesFollowTheNewestThumbnailWithCounterAndButtons) {
    EXPECT_EQ(std::string(Find("video_collector")->FindGraphics("count")->GetRawText()), "0 / 24")
        << "nothing unlocked yet";
    UnlockUpTo(6);
    EXPECT_EQ(collector.GetCurrentPage(), 0);
    EXPECT_EQ(collector.GetPageCount(), 1);
    // v6 has index 5: column 5 % 3 = 2 and row 5 / 3 = 1, which gives (2 * 100, 1 * 50).
    EXPECT_EQ(Find("v6")->GetPosition(), PG50::TVec2(200.0f, 50.0f));
    EXPECT_FALSE(Find("diary_next")->IsVisible());

    // The seventh thumbnail no longer fits on the first page, so the view moves on to the second,
    // where v7 takes the first cell and the first page's thumbnails are hidden.
    UnlockUpTo(7);
    EXPECT_EQ(collector.GetCurrentPage(), 1);
    EXPECT_EQ(collector.GetPageCount(), 2);
    EXPECT_TRUE(Find("v7")->IsVisible());
    EXPECT_FALSE(Find("v1")->IsVisible());
    EXPECT_EQ(Find("v7")->GetPosition(), PG50::TVec2(0.0f, 0.0f));
    EXPECT_TRUE(Find("diary_prev")->IsVisible());
    EXPECT_EQ(std::string(Find("video_collector")->FindGraphics("count")->GetRawText()), "7 / 24");

    // Twelve fill two pages exactly; a third, empty page must not be counted.
    UnlockUpTo(12);
    EXPECT_EQ(collector.GetCurrentPage(), 1);
    EXPECT_EQ(collector.GetPageCount(), 2);
    EXPECT_FALSE(Find("diary_next")->IsVisible());

    // Both refusals must leave the list as it was, at twelve names.
    EXPECT_FALSE(collector.Unlock("v3")) << "already unlocked";
    EXPECT_FALSE(collector.Unlock("diary_nowhere")) << "no such thumbnail";
    EXPECT_EQ(collector.GetPages().size(), 12u);

    // Only the placeholder layout pages by the diary actions.
    controller->NextDiaryPage("");
    controller->TurnDiaryPage("", 0);
    EXPECT_EQ(collector.GetCurrentPage(), 1);
}

TEST_F(GridCollector, RecordRoundTripsAndClearHidesEverything) {
    UnlockUpTo(3);
    cSaveArchive written;
    collector.Save(written);
    cSaveArchive record;
    // Points a second archive at the root object of the first, so that what Save wrote can be read
    // back without a file. Names are stored under their position, hence "0" for v1.
    record.SetCurrentObject(written, const_cast<rapidjson::Value*>(&written.GetRootObject()));
    std::string first;
    ASSERT_TRUE(record.GetString("0", first));
    EXPECT_EQ(first, "v1");

    // Another player's empty collection counts none, not the last one's.
    controller->ClearDiary();
    EXPECT_TRUE(collector.GetPages().empty());
    EXPECT_FALSE(Find("v1")->IsVisible());
    EXPECT_EQ(collector.GetCurrentPage(), 0);
    EXPECT_EQ(std::string(Find("video_collector")->FindGraphics("count")->GetRawText()), "0 / 24");

    // Loading from a record brings back the names in their order and shows the thumbnails that
    // ClearDiary hid.
    collector.Load(record);
    EXPECT_EQ(collector.GetPages(), (std::vector<std::string>{"v1", "v2", "v3"}));
    EXPECT_TRUE(Find("v3")->IsVisible());
    EXPECT_EQ(controller->GetVideoSubtitlesObject(), Find("subtitles_diary"));
}

TEST_F(PlaceholderCollector, FifthThumbnailTakesTheFirstSpotAndTheDiaryActionsPage) {
    UnlockUpTo(5);
    EXPECT_EQ(collector.GetCurrentPage(), 0) << "the page only starts at the first unlock";
    EXPECT_EQ(collector.GetPageCount(), 2);
    // v5 has index 4, and 4 % 4 = 0 puts it on spot0, even while its page is not the current one.
    // v2, with index 1, takes its angle from spot1.
    EXPECT_EQ(Find("v5")->GetPosition(), PG50::TVec2(100.0f, 7.0f));
    EXPECT_EQ(Find("v2")->GetRotation(), 10.0f);
    EXPECT_TRUE(Find("diary_next")->IsVisible() && Find("diary_next")->IsEnabled());
    EXPECT_FALSE(Find("diary_prev")->IsEnabled());

    controller->NextDiaryPage("");
    EXPECT_EQ(collector.GetCurrentPage(), 1);
    EXPECT_TRUE(Find("v5")->IsVisible());
    EXPECT_FALSE(Find("v1")->IsVisible());
    EXPECT_FALSE(Find("diary_next")->IsEnabled());
    controller->NextDiaryPage("");
    EXPECT_EQ(collector.GetCurrentPage(), 1) << "no page past the last";

    // Page 5 is outside the range 0 to 1, so the request changes nothing, whereas page 0 is
    // accepted.
    controller->TurnDiaryPage("", 5);
    EXPECT_EQ(collector.GetCurrentPage(), 1);
    controller->TurnDiaryPage("", 0);
    EXPECT_EQ(collector.GetCurrentPage(), 0);
    EXPECT_TRUE(Find("v1")->IsVisible());
}

TEST(VideoCollectorAlone, WithoutAnObjectEveryUnlockIsRefused) {
    // A separate instance with no host and a null object: the queries must still answer.
    cVideoCollector collector;
    collector.Load(nullptr);
    EXPECT_FALSE(collector.Unlock("v1"));
    EXPECT_FALSE(collector.IsShown());
    EXPECT_EQ(collector.GetSubtitlesObject(), nullptr);
}

class ZeroGridCollector : public VideoCollectorTest {
protected:
    ZeroGridCollector() : VideoCollectorTest("<video_collector grid_width='0' grid_height='-3'/>") {}
    void SetUp() override { Attach(false); }
};

TEST_F(ZeroGridCollector, GridSidesBelowOneBecomeOne) {
    // Width 0 and height -3 are both raised to 1, so a page holds 1 * 1 thumbnail and the second
    // unlock already opens page 1.
    EXPECT_EQ(collector.GetPerPage(), 1);
    UnlockUpTo(2);
    EXPECT_EQ(collector.GetCurrentPage(), 1);
    EXPECT_EQ(collector.GetPageCount(), 2);
}

}  // namespace
}  // namespace hoe_test
