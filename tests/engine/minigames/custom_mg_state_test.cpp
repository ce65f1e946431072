// The custom-minigame host: minigames made from templates, the name it
// answers to, forwarding, the saved record and damaged ones, reset and
// destruction with shared callbacks.
#include "minigames/custom_mg_state.h"

#include <string>
#include <vector>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "minigame_fixture.h"
#include "minigames/minigame_stones.h"
#include "script/event.h"

namespace hoe_test {
namespace {

class CustomHost : public MinigameTest {
protected:
    CustomHost() : MinigameTest("<minigame_stones2 skip_time='20'/>") {}
    void SetUp() override {
        EnterFirst({{"hall", "custom_mg_state", CountingRoot("hall", "minigame", "")}});
        host = static_cast<cCustomMGState*>(g_GameStates[GAME_STATE_CUSTOM_MG]);
        ASSERT_EQ(app->GetCurrentState(), host);
    }
    void TearDown() override { host->Reset(); }
    // A record of the host as the saved game holds it.
    void SaveInto(cSaveArchive& parent, cSaveArchive& record) {
        record.SetCurrentObject(parent, parent.PutNewObject("custom_mg_state"));
        host->Save(record);
    }

    cCustomMGState* host = nullptr;
};

TEST_F(CustomHost, ATemplateMakesAnIndependentPuzzleThatAnswersForTheHost) {
    host->SelectMinigame("minigame_stones2", "minigame_stones", true);
    auto* stones = dynamic_cast<cMinigameStones*>(host->GetSelected());
    ASSERT_NE(stones, nullptr);
    EXPECT_NE(static_cast<cGameState*>(stones), g_GameStates[GAME_STATE_MINIGAME_STONES]);
    EXPECT_TRUE(stones->IsActive());
    EXPECT_STREQ(host->GetName(), "minigame_stones2");
    // Its own settings element, by its own name.
    EXPECT_EQ(stones->GetSkipTime(), 20.0f);
    EXPECT_EQ(FindGameStateByName("minigame_stones2"), host);
    EXPECT_EQ(GetCurrentPlayableState(), stones);
    // The mirrored maps reach the minigame's bound callbacks.
    EXPECT_TRUE(host->CallBoundCallback("SortItems", EventKind::None, nullptr, nullptr));
    EXPECT_FALSE(host->CallBoundCallback("NoSuchCommand", EventKind::None, nullptr, nullptr));

    controller->SetSavingOrLoading(true);
    EXPECT_STREQ(host->GetName(), "custom_mg_state");
    cSaveArchive parent;
    cSaveArchive record;
    SaveInto(parent, record);
    controller->SetSavingOrLoading(false);
    int32_t type = 0;
    std::string current;
    EXPECT_TRUE(record.GetInt("type_0", type));
    EXPECT_EQ(type, GAME_STATE_MINIGAME_STONES);
    EXPECT_TRUE(record.GetString("custom_current", current));
    EXPECT_EQ(current, "minigame_stones2");

    host->Load(record);
    ASSERT_NE(dynamic_cast<cMinigameStones*>(host->GetSelected()), nullptr);
    // A new puzzle in place of the deleted one (which may have left its
    // address to it): made from the record, not yet entered.
    EXPECT_FALSE(host->GetSelected()->IsActive());
    EXPECT_STREQ(host->GetName(), "minigame_stones2");
    EXPECT_TRUE(host->CallBoundCallback("SortItems", EventKind::None, nullptr, nullptr));
}

TEST_F(CustomHost, TemplatesThatAreNoPuzzleMakeNothing) {
    host->SelectMinigame("levers", "nothing", true);
    ASSERT_NE(host->GetSelected(), nullptr);
    EXPECT_EQ(host->GetSelected()->GetId(), GAME_STATE_NONE);
    EXPECT_STREQ(host->GetName(), "levers");
    for (const char* templateName : {"play", "levers", "custom_mg_state", "main_menu"}) {
        host->SelectMinigame(std::string("other_") + templateName, templateName, true);
        EXPECT_EQ(host->GetMinigames().size(), 1u) << templateName;
        EXPECT_STREQ(host->GetName(), "levers") << templateName;
    }
    // Without activation a name the host does not hold changes nothing.
    host->SelectMinigame("unknown", "", false);
    EXPECT_STREQ(host->GetName(), "levers");
}

TEST_F(CustomHost, NothingSelectedUpdatesThePlayScreenAndResetDeletesAll) {
    controller->calls.clear();
    host->Update(0.02f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"scene", "update"}));
    host->SelectMinigame("a", "", true);
    host->SelectMinigame("b", "minigame_stones", true);
    EXPECT_EQ(host->GetHeldMinigames().size(), 2u);
    host->Reset();
    EXPECT_TRUE(host->GetMinigames().empty());
    EXPECT_EQ(host->GetSelected(), nullptr);
    EXPECT_STREQ(host->GetName(), "custom_mg_state");
    EXPECT_FALSE(host->CallBoundCallback("SortItems", EventKind::None, nullptr, nullptr));
    EXPECT_TRUE(host->CanSave());
}

TEST_F(CustomHost, DamagedRecordsLeaveNothingDangling) {
    // A selection with mirrored maps before every load.
    const struct {
        const char* what;
        const char* text;
        size_t held;
        const char* selected;
    } cases[] = {
        {"count above the names", R"({"custom_mg_cnt":3,"custom_current":"a","name_0":"a","type_0":24,"a":{}})", 1,
         "a"},
        {"a screen's type", R"({"custom_mg_cnt":1,"custom_current":"a","name_0":"a","type_0":3,"a":{}})", 0, ""},
        {"no type", R"({"custom_mg_cnt":1,"custom_current":"a","name_0":"a","a":{}})", 0, ""},
        {"unknown current", R"({"custom_mg_cnt":1,"custom_current":"z","name_0":"a","type_0":16,"a":{}})", 1, ""},
        {"no nested record", R"({"custom_mg_cnt":1,"custom_current":"a","name_0":"a","type_0":17})", 1, "a"},
        {"a name twice",
         R"({"custom_mg_cnt":2,"custom_current":"a","name_0":"a","type_0":24,"name_1":"a","type_1":16,"a":{}})", 1,
         "a"},
        {"a huge count", R"({"custom_mg_cnt":2000000000,"name_0":"a","type_0":16,"a":{}})", 1, ""},
    };
    for (const auto& c : cases) {
        host->SelectMinigame("before", "minigame_stones", true);
        cSaveArchive record;
        ASSERT_TRUE(record.ParseText("r", std::string(R"({"r":)") + c.text + "}")) << c.what;
        host->Load(record);
        EXPECT_EQ(host->GetMinigames().size(), c.held) << c.what;
        EXPECT_EQ(host->GetSelected() ? host->GetSelected()->GetName() : std::string(), c.selected) << c.what;
        // The old selection's callbacks are gone with it.
        EXPECT_FALSE(host->CallBoundCallback("SortItems", EventKind::None, nullptr, nullptr)) << c.what;
        host->Reset();
    }
}

TEST_F(CustomHost, ChangingTheDifficultyReachesTheHeldMinigames) {
    host->SelectMinigame("minigame_stones2", "minigame_stones", true);
    auto* stones = static_cast<cMinigameStones*>(host->GetSelected());
    stones->SetSkipTimer(20.0f);
    // A shorter skip time in the game file: the refresh holds the timer to it.
    XmlFindNode(controller->GetGameDocument()->GetDocument(), "root/minigame_stones2")
        ->ToElement()
        ->SetAttribute("skip_time", "5");
    RefreshAllSkipTimes();
    EXPECT_EQ(stones->GetSkipTime(), 5.0f);
    EXPECT_EQ(stones->GetSkipTimer(), 5.0f);
}

TEST_F(CustomHost, DestructionFreesSharedCallbacksOnce) {
    // The mirrored bound callbacks belong to the minigame alone.
    auto* second = new cCustomMGState();
    second->SelectMinigame("s", "minigame_stones", false);
    EXPECT_EQ(second->GetSelected(), nullptr);
    second->SelectMinigame("s", "minigame_stones", true);
    EXPECT_TRUE(second->CallBoundCallback("ResetItems", EventKind::None, nullptr, nullptr));
    delete second;
}

}  // namespace
}  // namespace hoe_test
