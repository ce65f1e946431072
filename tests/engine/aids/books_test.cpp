// The diaries, the bestiary, the strategy guide and the abilities list in a
// configured game: paging, unlocking, clearing, their save records (damaged
// ones too) and what the actions and the controller reach of them.
#include <gtest/gtest.h>

#include "aids/bestiary.h"
#include "aids/inventory.h"
#include "aids/diary.h"
#include "aids/guide.h"
#include "books_fixture.h"
#include "core/profile_store.h"
#include "core/save_archive.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace hoe_test {
namespace {

// Walks one plain diary through unlocking, turning and clearing. Unlocking a page also turns to
// it, so after a, b and c the diary stands on c, and the steps below go on from there, each from
// the state the one before left.
TEST_F(BooksTest, ADiaryShowsItsNewestPageAndTurnsThroughTheUnlockedOnes) {
    Configure();
    EXPECT_FALSE(Shown("diary_next"));
    EXPECT_FALSE(Shown("diary_prev"));
    for (const char* page : {"a", "b", "c"}) Run(std::string("<action type='UnlockDiaryPage' diary='book' page='") + page + "'/>");
    EXPECT_TRUE(Shown("diary_notifier"));
    EXPECT_FALSE(Shown("bestiary_notifier"));
    // The return value says whether the call unlocked something new; a repeated, foreign or
    // unknown page gives false.
    EXPECT_FALSE(UnlockDiaryPage("book", "c")) << "already unlocked";
    EXPECT_FALSE(UnlockDiaryPage("book", "wolf")) << "another book's page";
    EXPECT_FALSE(UnlockDiaryPage("lost", "a")) << "a diary whose object is missing was never made";

    cObject* book = Gui("book");
    // One row is an action and the whole state expected after it: the single visible page, both
    // arrows and the counter. The rows depend on their order. The pages to turn to are counted
    // from 1, so with three pages 0 and 4 are out of range and leave page a in place, while 3
    // turns to c.
    struct Step {
        const char* action;
        const char* shown;
        bool next, prev;
        const char* counter;
    } steps[] = {
        {"", "c", false, true, "3 / 3"},
        {"<action type='PrevDiaryPage' diary='book'/>", "b", true, true, "2 / 3"},
        {"<action type='PrevDiaryPage' diary='book'/>", "a", true, false, "1 / 3"},
        {"<action type='PrevDiaryPage' diary='book'/>", "a", true, false, "1 / 3"},
        {"<action type='TurnDiaryPage' diary='book' needed_page='0'/>", "a", true, false, "1 / 3"},
        {"<action type='TurnDiaryPage' diary='book' needed_page='4'/>", "a", true, false, "1 / 3"},
        {"<action type='TurnDiaryPage' diary='book' needed_page='3'/>", "c", false, true, "3 / 3"},
        {"<action type='NextDiaryPage' diary='book'/>", "c", false, true, "3 / 3"},
        {"<action type='UnlockDiaryPage' diary='book' page='last_page'/>", "last_page", false, true, "The end"},
        {"<action type='PrevDiaryPage' diary='book'/>", "c", true, true, "3 / 4"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        // The first row has no action: it checks what the unlocking above left behind.
        if (*step.action) Run(step.action);
        for (const char* page : {"a", "b", "c", "last_page"}) {
            // Compares each page with the expected one, so a page left visible after a turn fails
            // as well as one that did not appear.
            EXPECT_EQ(Shown(page), std::string(page) == step.shown) << page;
        }
        EXPECT_EQ(Shown("diary_next"), step.next);
        EXPECT_EQ(Shown("diary_prev"), step.prev);
        EXPECT_EQ(Counter("book"), step.counter);
    }

    // Names no diary, yet the plain diary is cleared and its object gets the signal.
    Run("<action type='ClearDiary'/>");
    EXPECT_EQ(Var("book_clear"), 1) << "\"$clear\" reached the diary object";
    const cDiary* diary = FindDiary("book");
    ASSERT_NE(diary, nullptr);
    EXPECT_TRUE(diary->GetPages().empty());
    // -1 stands for no current page, since 0 would be the first one.
    EXPECT_EQ(diary->GetCurrentPage(), -1);
    for (const char* hidden : {"c", "diary_next", "diary_prev"}) EXPECT_FALSE(Shown(hidden)) << hidden;
    // Clearing empties the diary but keeps its object in the interface.
    EXPECT_EQ(book, Gui("book"));
}

// Saves a diary, reads the record back, and then loads hand-made records that a normal save would
// not produce.
TEST_F(BooksTest, DiaryRecordsReloadInOrderAndSkipWhatIsGone) {
    Configure();
    Store().Load();
    Store().CreateUser("player");
    for (const char* page : {"a", "b", "c"}) UnlockDiaryPage("book", page);
    SaveDiaries(Store());
    cSaveArchive saved;
    ASSERT_TRUE(Store().ReadArchive("book", &saved));
    std::string name;
    // The record is stored under the diary's object name and has one member per page: the key is
    // the page's place in the order of unlocking, the value its name.
    for (const auto& [key, page] : {std::pair{"0", "a"}, {"1", "b"}, {"2", "c"}}) {
        EXPECT_TRUE(saved.GetString(key, name) && name == page) << key;
    }
    // Empties the diary first, so that the pages found after loading can only have come from the
    // record.
    ClearAllDiaries();
    LoadDiaries(Store());
    EXPECT_EQ(FindDiary("book")->GetPages(), (std::vector<std::string>{"a", "b", "c"}));
    // Index 2 is c: loading ends on the last page of the record, as unlocking does.
    EXPECT_EQ(FindDiary("book")->GetCurrentPage(), 2);

    // Pages no longer in the interface, and empty names, unlock nothing.
    cSaveArchive record;
    // Of the four members only "c" and "a" name pages. They close up to indices 0 and 1, so a is
    // current and the counter reads "2 / 2" in spite of its key being 3.
    record.PutString("0", "c");
    record.PutString("1", "torn");
    record.PutString("2", "");
    record.PutString("3", "a");
    StoreRecord("book", record);
    // The diary still holds a, b and c here. The result has two pages, so a load replaces the
    // contents and does not add to them.
    LoadDiaries(Store());
    EXPECT_EQ(FindDiary("book")->GetPages(), (std::vector<std::string>{"c", "a"}));
    EXPECT_TRUE(Shown("a"));
    EXPECT_FALSE(Shown("c"));
    EXPECT_EQ(Counter("book"), "2 / 2");

    // Numbers skipped, or starting elsewhere than 0 (an edited save), still
    // bring their pages back, in the order of the numbers; a member that is
    // no numbered page is dropped.
    cSaveArchive gaps;
    // Stored as 5, -1 and x. Sorted as numbers, -1 puts a before b, and x is dropped although c is
    // a real page.
    gaps.PutString("5", "b");
    gaps.PutString("-1", "a");
    gaps.PutString("x", "c");
    StoreRecord("book", gaps);
    LoadDiaries(Store());
    EXPECT_EQ(FindDiary("book")->GetPages(), (std::vector<std::string>{"a", "b"}));
}

// The arrows and the page counter lie inside the book but are no pages: a
// record (an edited save) or an action naming one takes nothing, so the
// counter stays on every page and the next save writes the pages alone.
TEST_F(BooksTest, TheBooksControlsAreNeverPages) {
    Configure();
    Store().Load();
    Store().CreateUser("player");
    cSaveArchive record;
    const char* names[] = {"a", "page_counter", "diary_next", "b", "diary_prev"};
    // Gives the keys 0 to 4, with the controls at 1, 2 and 4 between and after the two real pages.
    for (int i = 0; i < 5; ++i) record.PutString(std::to_string(i), names[i]);
    StoreRecord("book", record);
    // Captures the debug text of the load alone, so the messages looked for below cannot come from
    // the configuration.
    PG50::pfDebugCaptureBegin();
    LoadDiaries(Store());
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(FindDiary("book")->GetPages(), (std::vector<std::string>{"a", "b"}));
    for (const char* control : {"page_counter", "diary_next", "diary_prev"})
        EXPECT_NE(debug.find(std::string("\"") + control + "\" is no page of book; dropped"), std::string::npos)
            << debug;
    // With a and b left, b is the last of two pages: there is a way back and none forward.
    EXPECT_TRUE(Shown("b"));
    EXPECT_TRUE(Shown("page_counter"));
    EXPECT_TRUE(Shown("diary_prev"));
    EXPECT_FALSE(Shown("diary_next"));
    EXPECT_EQ(Counter("book"), "2 / 2");
    // Turning hides the page that is left, so a counter taken for a page would vanish at some
    // turn.
    Run("<action type='PrevDiaryPage' diary='book'/>");
    EXPECT_TRUE(Shown("a") && Shown("page_counter"));

    EXPECT_FALSE(UnlockDiaryPage("book", "page_counter"));
    EXPECT_FALSE(UnlockDiaryNarrative("story", "diary_next"));
    // Looks inside "story", because a search from the root would find the arrow of "book".
    EXPECT_FALSE(Gui("story")->FindChild("diary_next", true)->IsVisible());
    SaveDiaries(Store());
    cSaveArchive saved;
    ASSERT_TRUE(Store().ReadArchive("book", &saved));
    // The two members are the keys "0" and "1"; the dropped names are not written back.
    EXPECT_EQ(saved.GetMemberCount(), 2);
}

// A diary with narratives keeps two lists: pages, of which one is shown at a time, and narratives,
// which stay visible once unlocked. The calls alternate between the two to show that neither
// disturbs the other.
TEST_F(BooksTest, NarrativesStayShownAndRoundTripWithThePages) {
    Configure();
    Store().Load();
    Store().CreateUser("player");
    Run("<action type='UnlockDiaryNarrative' diary='story' narrative='n1'/>");
    EXPECT_TRUE(Shown("diary_notifier"));
    UnlockDiaryPage("story", "p1");
    UnlockDiaryNarrative("story", "n2");
    UnlockDiaryPage("story", "p2");
    EXPECT_FALSE(UnlockDiaryNarrative("story", "n2"));
    EXPECT_FALSE(UnlockDiaryNarrative("book", "a")) << "a plain diary has no narratives";
    EXPECT_TRUE(Shown("n1") && Shown("n2") && Shown("p2"));
    // p2 took the place of p1, while n1 stayed visible beside n2.
    EXPECT_FALSE(Shown("p1"));

    SaveDiaries(Store());
    cSaveArchive saved;
    ASSERT_TRUE(Store().ReadArchive("story", &saved));
    uint32_t pages = 0, narratives = 0;
    std::string name;
    EXPECT_TRUE(saved.GetUInt("unlocked_pages_size", pages) && pages == 2);
    EXPECT_TRUE(saved.GetUInt("unlocked_narratives_size", narratives) && narratives == 2);
    // The key is "p" or "n" with an index from 0, and only looks like an object name: "p1" is the
    // second page, which is p2, and "n0" the first narrative, n1.
    EXPECT_TRUE(saved.GetString("p1", name) && name == "p2");
    EXPECT_TRUE(saved.GetString("n0", name) && name == "n1");

    ClearAllDiaries();
    // The signal arrives once, and what was shown is hidden, so the checks after loading start
    // from an empty book.
    EXPECT_EQ(Var("story_clear"), 1);
    EXPECT_FALSE(Shown("n1") || Shown("n2") || Shown("p2"));
    LoadDiaries(Store());
    auto* story = dynamic_cast<cDiaryMultipleNarratives*>(FindDiary("story"));
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->GetNarratives(), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(story->GetCurrentPage(), 1);
    EXPECT_TRUE(Shown("n1") && Shown("n2") && Shown("p2"));

    // A damaged size stops at what the record holds.
    cSaveArchive damaged;
    // Both sizes claim 4000000000 entries but the record has only "p0". Reading must end at the
    // first missing entry, or the load would loop over billions of keys.
    damaged.PutUInt("unlocked_pages_size", 4000000000u);
    damaged.PutUInt("unlocked_narratives_size", 4000000000u);
    damaged.PutString("p0", "p1");
    StoreRecord("story", damaged);
    LoadDiaries(Store());
    EXPECT_EQ(story->GetPages(), (std::vector<std::string>{"p1"}));
    // n1 and n2 were unlocked before this load, so an empty list shows that narratives are
    // replaced too, even when the record has none.
    EXPECT_TRUE(story->GetNarratives().empty());
}

// Unlike a diary, a bestiary has all its pages from the start, in interface order, and unlocking
// changes a creature's state instead of adding a page. Its record therefore holds indices and not
// names.
TEST_F(BooksTest, TheBestiaryPagesThroughEveryCreatureAndSavesFoundIndices) {
    Store().Load();
    Store().CreateUser("player");
    // The message about the missing container comes while the diaries are built, so the capture
    // has to enclose Configure.
    PG50::pfDebugCaptureBegin();
    Configure();
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("\"bare\" has no page container"), std::string::npos) << debug;
    EXPECT_TRUE(FindDiary("bare")->GetPages().empty());

    auto* beasts = dynamic_cast<cBestiary*>(FindDiary("beasts"));
    ASSERT_NE(beasts, nullptr);
    EXPECT_EQ(beasts->GetPages(), (std::vector<std::string>{"wolf", "bat", "ghost"}));
    // The first creature is shown although nothing is unlocked yet, and the counter takes in the
    // locked ones.
    EXPECT_TRUE(Shown("wolf"));
    EXPECT_FALSE(Shown("bat") || Shown("ghost"));
    EXPECT_EQ(Counter("beasts"), "1 / 3");
    cObject* next = Gui("beasts")->FindChild("diary_next", true);
    EXPECT_TRUE(next->IsVisible());
    // Each creature is told once that it is locked, whether its page is showing or not.
    for (const char* page : {"wolf", "bat", "ghost"}) EXPECT_EQ(Var(std::string(page) + "_lock"), 1) << page;

    Run("<action type='UnlockDiaryPage' diary='beasts' page='ghost'/>");
    EXPECT_TRUE(Shown("bestiary_notifier"));
    // Unlocking turns to the creature: ghost is the third page, index 2.
    EXPECT_EQ(beasts->GetCurrentPage(), 2);
    EXPECT_TRUE(Shown("ghost"));
    EXPECT_EQ(Var("ghost_unlock"), 1);
    EXPECT_FALSE(UnlockDiaryPage("beasts", "ghost"));
    EXPECT_EQ(Var("ghost_unlock"), 1) << "a second unlock sends nothing";

    SaveDiaries(Store());
    cSaveArchive saved;
    ASSERT_TRUE(Store().ReadArchive("beasts", &saved));
    int32_t found = 0, index = 0;
    // "found" is the number of unlocked creatures, and the keys from "0" hold their page indices
    // in the order of unlocking.
    EXPECT_TRUE(saved.GetInt("found", found) && found == 1);
    EXPECT_TRUE(saved.GetInt("0", index) && index == 2);

    // Indices outside the pages are skipped; a damaged count stops at the
    // record's members.
    for (const int32_t count : {3, 2147483647}) {
        SCOPED_TRACE(count);
        cSaveArchive record;
        record.PutInt("found", count);
        record.PutUInt("0", 2);
        record.PutUInt("1", 7);
        record.PutUInt("2", 0);
        StoreRecord("beasts", record);
        LoadDiaries(Store());
        EXPECT_EQ(beasts->GetUnlocked(), (std::vector<int32_t>{2, 0}));
        EXPECT_EQ(beasts->GetCurrentPage(), 0);
        EXPECT_TRUE(Shown("wolf"));
        EXPECT_FALSE(Shown("ghost"));
    }
}

TEST_F(BooksTest, TheRegistryForgetsDestroyedObjectsAndSaysWhenABookIsOpen) {
    Configure();
    EXPECT_TRUE(IsAnyDiaryVisible());
    // The books keep their own visibility here; hiding the parent is enough for none to count as
    // open.
    Gui("diary_root")->SetVisible(false, 0.0f, false);
    EXPECT_FALSE(IsAnyDiaryVisible());
    Gui("diary_root")->SetVisible(true, 0.0f, false);
    // The opposite case: the root is visible but every book in it is hidden.
    for (const char* book : {"book", "story", "beasts", "bare"}) Gui(book)->SetVisible(false, 0.0f, false);
    EXPECT_FALSE(IsAnyDiaryVisible());
    Gui("story")->SetVisible(true, 0.0f, false);
    HideDiaryRoot(0.0f);
    EXPECT_FALSE(Shown("diary_root"));

    cObject* story = Gui("story");
    cDiary* diary = FindDiary("story");
    // Takes the object out of its parent before destroying it, so the tree keeps no pointer to it.
    story->GetParent()->RemoveChild(story);
    DestroyObject(story);
    // The diary outlives its object: the pointer taken before can still be used, but it has no
    // name, is no longer found, unlocks nothing, and clearing it has to do without the object.
    EXPECT_EQ(GetDiaryName(diary), "#none");
    EXPECT_EQ(FindDiary("story"), nullptr);
    EXPECT_FALSE(diary->UnlockPage("p1"));
    diary->Clear();
    // The notifier is still answered for "story" after its object is gone.
    EXPECT_EQ(GetDiaryNotifierName("story"), "diary_notifier");
    EXPECT_EQ(GetDiaryNotifierName("beasts"), "bestiary_notifier");
}

// --- The strategy guide ---

TEST_F(BooksTest, TheGuideBuildsItsPagesFromContentsAndChapters) {
    Configure();
    const cGuide& guide = GetGuide();
    // One contents page, three pages of Hall and two of Garden. The chapter without a heading adds
    // none, so the chapters start at 1 and 4.
    ASSERT_EQ(guide.GetPages().size(), 6u);
    EXPECT_EQ(guide.GetChapterStarts(), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(guide.GetTitle(guide.GetPages()[0]), "Contents");
    // Page 5 is Garden's second page: a page takes its title from its chapter.
    EXPECT_EQ(guide.GetTitle(guide.GetPages()[5]), "Garden");
    const stGuidePage& first = guide.GetPages()[1];
    // List items become lines with a dash in front, joined by a line break tag.
    EXPECT_EQ(first.text, "- a<br/>- b");
    // The position attribute is the index of the place, counted from 0. The image at 7 and the one
    // without a position land nowhere, so 0, 2 and 4 stay empty.
    EXPECT_EQ(first.images[1], "shot.png");
    EXPECT_EQ(first.images[3], "shot.png");
    EXPECT_TRUE(first.images[0].empty() && first.images[2].empty() && first.images[4].empty());
    // The contents lines label their entries; a third line has no entry.
    EXPECT_EQ(std::string(Gui("entry1")->GetGraphicsAt(0)->GetRawText()), "Garden");
    EXPECT_TRUE(Gui("entry1")->IsAreaRelative());

    // Page 0 is the contents.
    cObject* content = Gui("guide_content");
    EXPECT_TRUE(Shown("guide_toc"));
    EXPECT_FALSE(Shown("guide_images") || Shown("guide_prev") || Shown("guide_first"));
    EXPECT_FALSE(content->FindGraphics("text")->IsVisible());
    EXPECT_TRUE(Shown("guide_next"));
    EXPECT_EQ(std::string(Gui("guide")->FindGraphics("page_number")->GetRawText()), "1 / 6");

    // An object that is no contents entry is refused, and through the callback it leaves the page
    // as it was.
    EXPECT_FALSE(GetGuide().ToggleChapter(Gui("guide_next")));
    Call("GuideToggleChapter", Gui("guide_next"));
    EXPECT_EQ(guide.GetCurrentPage(), 0);
    Call("GuideToggleChapter", Gui("entry1"));
    // entry1 is the second entry and leads to the second chapter, which starts at page 4.
    EXPECT_EQ(guide.GetCurrentPage(), 4);
    EXPECT_EQ(std::string(content->FindGraphics("title")->GetRawText()), "Garden");
    EXPECT_FALSE(Shown("guide_toc"));
    EXPECT_TRUE(Shown("guide_images") && Shown("guide_prev") && Shown("guide_first"));
    EXPECT_TRUE(content->FindGraphics("text")->IsVisible());

    // Starts on page 4 and runs over both ends: next goes to 5 and stays there, back to 4, first
    // to 0, where previous stays, then on to 1. The next arrow is hidden only on page 5.
    struct Step {
        const char* callback;
        int32_t page;
        bool next;
    } steps[] = {{"GuideNextPage", 5, false}, {"GuideNextPage", 5, false}, {"GuidePrevPage", 4, true},
                 {"GuideFirstPage", 0, true}, {"GuidePrevPage", 0, true},  {"GuideNextPage", 1, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.callback);
        Call(step.callback, nullptr);
        EXPECT_EQ(guide.GetCurrentPage(), step.page);
        EXPECT_EQ(Shown("guide_next"), step.next);
    }
}

TEST_F(BooksTest, AGuidePageShowsItsScreenshotsAndNarrowsItsText) {
    Configure();
    // Page 1 has images at places 1 and 3, which makes the text end before the place further left.
    GetGuide().ShowPage(1);
    cGraphics* text = Gui("guide_content")->FindGraphics("text");
    EXPECT_EQ(std::string(text->GetRawText()), "- a<br/>- b");
    // Place 3 lies further left: 500 - 25 x 2 - 5 = 445, the text at 20.
    EXPECT_EQ(text->GetSourceRect().right, 425);
    // Only the width shrinks, from 900 to 425; the height stays as the interface gives it.
    EXPECT_EQ(text->GetSourceRect().bottom, 400);
    // The guide file names the bare image, and the guide puts its screenshot folder in front.
    EXPECT_EQ(Gui("place1")->GetGraphicsAt(0)->GetSource(), "gui/guide/screens/shot.png");
    EXPECT_NE(Gui("place3")->GetGraphicsAt(0)->GetTexture(), nullptr);
    // Page 2 is an empty page element, so the texture and the source left by page 1 have to go.
    GetGuide().ShowPage(2);
    EXPECT_EQ(Gui("place1")->GetGraphicsAt(0)->GetTexture(), nullptr) << "a page without the image clears it";
    EXPECT_EQ(Gui("place1")->GetGraphicsAt(0)->GetSource(), "");

    Call("GuideShowPreview", Gui("place1"));
    EXPECT_TRUE(Gui("place1")->IsModal());
    EXPECT_EQ(controller->GetModalStack().back(), Gui("place1"));
    Call("GuideHidePreview", Gui("place1"));
    EXPECT_FALSE(Gui("place1")->IsModal());
    // Closing the preview ends only the modal state; the small picture stays on the page.
    EXPECT_TRUE(Shown("place1"));

    // The guide lets go of a panel that goes away.
    cObject* guidePanel = Gui("guide");
    guidePanel->GetParent()->RemoveChild(guidePanel);
    DestroyObject(guidePanel);
    EXPECT_EQ(GetGuide().GetPanel(), nullptr);
    // Turning a page without a panel has to return without touching the destroyed objects.
    GetGuide().NextPage();
    EXPECT_FALSE(GetGuide().ToggleChapter(nullptr));
}

// This guide has no contents element, so no page comes before the chapters and the first one
// starts at 0.
TEST_F(BooksTest, GuideTitlesHaveNoLimitAndAChapterMayStartAtPageZero) {
    std::string chapters;
    for (int i = 0; i < 70; ++i) chapters += "<chapter><h2>T" + std::to_string(i) + "</h2><page/><page/></chapter>";
    // Replaces the fixture's guide file, and so must come before Configure, which reads it.
    dir.Write("guide.xml", "<xml><guide>" + chapters + "</guide></xml>");
    Configure();
    const cGuide& guide = GetGuide();
    ASSERT_EQ(guide.GetPages().size(), 140u);
    EXPECT_EQ(guide.GetChapterStarts()[0], 0);
    EXPECT_EQ(guide.GetChapterStarts()[1], 2);
    // 70 chapters of two pages make 140, and page 139 belongs to chapter 139 / 2 = 69.
    EXPECT_EQ(guide.GetTitle(guide.GetPages()[139]), "T69");
    EXPECT_TRUE(GetGuide().ToggleChapter(Gui("entry1")));
    EXPECT_EQ(guide.GetCurrentPage(), 2);
}

TEST_F(BooksTest, TheGuidePageIsSavedAndShownWhenContinuing) {
    Configure();
    Store().Load();
    Store().CreateUser("player");
    controller->realSave = true;
    GetGuide().ShowPage(4);
    ASSERT_TRUE(controller->SaveGame());
    cSaveArchive record;
    ASSERT_TRUE(Store().ReadArchive("game_controller", &record));
    // Starts at a value that is no page, so a record without the member cannot pass by chance.
    int32_t page = -1;
    EXPECT_TRUE(record.GetInt("guide_page", page));
    EXPECT_EQ(page, 4);
    // Moves away from the saved page, so that only continuing the game can bring 4 back.
    GetGuide().ShowPage(0);
    controller->ContinueGame(false);
    EXPECT_EQ(GetGuide().GetCurrentPage(), 4);
}

// --- The abilities ---

TEST_F(BooksTest, GivingAnAbilityEnablesItsPanelObjectNotTheBar) {
    PG50::pfDebugCaptureBegin();
    Configure();
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    // The string table has a text for lantern and none for rope, so one is reported and the other
    // is not.
    EXPECT_NE(debug.find("Abilities: strings.xml doesn't contain tooltip text for item rope"), std::string::npos)
        << debug;
    EXPECT_EQ(debug.find("tooltip text for item lantern"), std::string::npos);
    cAbilityList& abilities = controller->GetAbilities();
    ASSERT_EQ(abilities.GetEntries().size(), 3u) << "an item without a name is no ability";

    Run("<action type='AddToInventory' item='lantern'/>");
    // Giving the ability a second time changes nothing: the object is enabled once, and the
    // inventory bar stays empty both times.
    Run("<action type='AddToInventory' item='lantern'/>");
    EXPECT_TRUE(Gui("lantern")->IsEnabled());
    EXPECT_EQ(Var("lantern_OnEnabled"), 1);
    EXPECT_TRUE(controller->GetInventory().GetHeldItems().empty());

    // The panel's own script disabled it; a refresh brings it back.
    Gui("lantern")->SetEnabled(false, false);
    // The entry remembers that it is available, so the refresh enables the object again and the
    // count rises to 2.
    Call("RefreshAbilitiesPanel", nullptr);
    EXPECT_TRUE(Gui("lantern")->IsEnabled());
    EXPECT_EQ(Var("lantern_OnEnabled"), 2);

    // Of two entries of one name only the first becomes available; the
    // second then takes the object back.
    abilities.EnableByName("rope", controller->GetAbilitiesPanel());
    EXPECT_TRUE(abilities.GetEntries()[1].available);
    EXPECT_FALSE(abilities.GetEntries()[2].available);
    EXPECT_EQ(Var("rope_OnEnabled"), 1);
    EXPECT_EQ(Var("rope_OnDisabled"), 1);
    EXPECT_FALSE(Gui("rope")->IsEnabled());
    // The name counts as present by its available entry, whatever the state of the object.
    EXPECT_TRUE(abilities.Contains("rope"));
    EXPECT_FALSE(abilities.ContainsObject(nullptr));
}

}  // namespace
}  // namespace hoe_test
