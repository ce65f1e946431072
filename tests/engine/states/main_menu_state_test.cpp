// The main menu: the profile dialogs over the profile store, the typed name's
// checks, the parallax layers, the Play buttons and the time award.
#include "states/main_menu_state.h"

#include <atomic>
#include <map>
#include <thread>

#include "app/application.h"
#include "core/profile_store.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_state_table.h"
#include "states/achievements_state.h"
#include "media/input_manager.h"
#include "objects/editbox.h"
#include "objects/static_text.h"
#include "pg50/prefs_db.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "screen_fixture.h"
#include "script/event.h"

namespace hoe_test {
namespace {

using Calls = std::vector<std::string>;

// The sky layer has a factor for position, scale and rotation, while hills leaves most of them out
// to show the defaults. The layer nowhere matches no object in the menu.
constexpr const char* kGameFile = R"(<root>
  <main_menu layer_container="layers">
    <layer name="sky" x="0.01" y="0.02" start_pos_x="10" start_pos_y="20" s_x="0.001" s_y="0.002"
           rotation="0.05" start_rotation="3"/>
    <layer name="hills" x="-0.5" start_pos_x="-5"/>
    <layer name="nowhere" x="1"/>
  </main_menu>
</root>)";

// A slot is a text object that shows a profile's name; its graphic marks the current or selected
// one.
constexpr const char* kSlot = R"(<object type="text"><graphics name="selection"/></object>)";

// The dialog's handler makes the flags visible to the tests: it sets one when a creation is asked
// for and counts the messages that come with a refused name. The slot container holds three texts
// and one plain object, which must not be taken for a slot. The layer hills lies one level deeper
// than sky, so the search for layers has to go down the tree.
const std::string kMenu = std::string(R"(<object name="main_menu">
  <object name="layers"><object name="sky"/><object name="far"><object name="hills"/></object></object>
  <object name="new_player_dlg" visible="false">
    <object type="editbox" name="player_name"/>
    <event type="OnMessage">
      <if condition="$create_new_player"><action type="SetFlag" flag="enter_seen" value="true"/></if>
      <if condition="$invalid_player_name"><action type="SetVar" expr="refusals += 1"/></if>
    </event>
  </object>
  <object name="profiles_dlg"><object name="delete_btn"/><object name="new_btn"/></object>
  <object name="profiles_slots">)") +
                          kSlot + kSlot + kSlot + R"(<object name="not_a_slot"/></object>
  <object name="profiles_open"><graphics name="player_name" type="text" size="20" width="200" height="30"/></object>
</object>)";

// Enters the main menu with an empty profile database and gives the tests short ways to create
// profiles and to read the slots. Calls to the controller are recorded, and Take returns those
// made since it was last called.
class MainMenu : public ScreenTest {
protected:
    // A derived fixture can pass in another game file while keeping this menu.
    explicit MainMenu(const std::string& game = kGameFile) : ScreenTest(game) {}
    void SetUp() override {
        EnterFirst({{"main_menu", "main_menu", kMenu}, {"hall", "play", "<object name='hall'/>"}});
        menu = dynamic_cast<cMainMenuState*>(g_GameStates[GAME_STATE_MAIN_MENU]);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(app->GetCurrentState(), menu);
        // The name box is needed by Create, which uses it without a check.
        ASSERT_NE(menu->GetNameBox(), nullptr);
    }

    PG50::TPrefsDB& Db() { return *app->GetProfileStore().GetDatabase(); }
    std::string Current() { return app->GetProfileStore().GetCurrentUserName(); }
    // Takes the player's way: the name goes into the box and the menu checks it. The result is
    // false when the name was refused.
    bool Create(const std::string& name) {
        menu->GetNameBox()->SetText(name);
        return menu->ProfileNew();
    }
    // The cast is unchecked and relies on the menu taking only static texts as slots, which the
    // first test confirms by their number.
    std::string SlotText(size_t i) {
        return std::string(static_cast<GUI::cStaticText*>(menu->GetSlots().at(i))->GetTextGraphic()->GetText());
    }
    // Looks only at the dialog's direct children, so the two buttons must stay directly under
    // profiles_dlg.
    cObject* Button(const char* name) { return menu->GetProfilesDialog()->FindChild(name, false); }

    cMainMenuState* menu = nullptr;
};

TEST_F(MainMenu, AnEmptyDatabaseAsksForAPlayer) {
    EXPECT_TRUE(controller->GetFlag("$new_player_dlg"));
    EXPECT_FALSE(controller->GetFlag("$invalid_preferences"));
    EXPECT_EQ(menu->GetSlots().size(), 3u) << "the static texts of profiles_slots";
    // A slot is shown only when there is a profile for it, and there is none yet.
    for (cObject* slot : menu->GetSlots()) EXPECT_FALSE(slot->IsVisible());
    EXPECT_FALSE(menu->CanSave());
}

TEST_F(MainMenu, NamesThatAreEmptyOrTakenAreRefusedAndSaySo) {
    ASSERT_TRUE(Create("Ada"));
    EXPECT_TRUE(controller->GetFlag("$player_exist"));
    EXPECT_EQ(Current(), "Ada");
    EXPECT_EQ(SlotText(0), "Ada");
    EXPECT_TRUE(menu->GetSlots()[0]->IsVisible());
    // One profile fills one slot; the others stay hidden.
    EXPECT_FALSE(menu->GetSlots()[1]->IsVisible());

    // An empty name is invalid but no duplicate, while a taken one is both. "Ada2" shows that a
    // name which merely begins with a taken one is accepted.
    struct stCase {
        const char* name;
        bool invalid;
        bool duplicate;
    } cases[] = {
        {"", true, false},
        {"Ada", true, true},
        {"aDA", true, true},  // letter case aside
        {"Ada2", false, false},
    };
    for (const stCase& c : cases) {
        menu->GetNameBox()->SetText(c.name);
        EXPECT_EQ(menu->ValidatePlayerName(), !c.invalid) << c.name;
        EXPECT_EQ(controller->GetFlag("$invalid_player_name"), c.invalid) << c.name;
        EXPECT_EQ(controller->GetFlag("$dublicate_player_name"), c.duplicate) << c.name;
    }

    // A refused creation adds nothing, leaves "$player_exist" alone and the
    // dialogs open, and its flags tell the dialog why.
    controller->SetFlag("$player_exist", false);
    // Drops the calls that creating Ada made, so the last check sees only those of the refused
    // attempts.
    Take();
    // Both dialogs are opened by hand, because a check that they stay open means nothing if they
    // were closed before.
    menu->GetNewPlayerDialog()->SetVisible(true, 0.0f, false);
    menu->GetProfilesDialog()->SetVisible(true, 0.0f, false);
    for (const char* name : {"", "aDA"}) {
        // Counted afresh for each name, so that one refusal has to send exactly one message.
        controller->SetVar("refusals", 0, 0);
        EXPECT_FALSE(Create(name)) << name;
        EXPECT_EQ(Db().GetNumUsers(), 1) << name;
        EXPECT_FALSE(controller->GetFlag("$player_exist")) << name;
        EXPECT_TRUE(menu->GetNewPlayerDialog()->IsVisible()) << name;
        EXPECT_TRUE(menu->GetProfilesDialog()->IsVisible()) << name;
        EXPECT_EQ(controller->GetVar("refusals"), 1) << name;
    }
    EXPECT_EQ(Take(), Calls{}) << "no flags saved, no reset";
}

// The hook also runs on the thread that saves in the background, so the counters are atomic.
std::atomic<int> g_writes{0};
std::atomic<int> g_writesOnTheTestsThread{0};
// Not atomic, so it has to be set before the hook is installed and left alone while saves may be
// running.
std::thread::id g_testsThread;
void CountWrites(int step) {
    // The hook is called with a step number; counting a single step keeps one write from being
    // counted more than once.
    if (step != 1) return;
    ++g_writes;
    if (std::this_thread::get_id() == g_testsThread) ++g_writesOnTheTestsThread;
}

// A new profile is on the disk when its creation returns, from one write; one
// more, in the background, takes what the menu changed after it.
TEST_F(MainMenu, ANewProfileIsWrittenOnceAtItsCreationAndOnceAfter) {
    ASSERT_TRUE(app->GetProfileStore().IsValid());
    g_writes = 0;
    g_writesOnTheTestsThread = 0;
    g_testsThread = std::this_thread::get_id();
    PG50::TPrefsDB::SetSaveStepHook(CountWrites);
    ASSERT_TRUE(Create("Ada"));
    // The background write has to end before the hook is taken away and the counters are read, or
    // it could be missed.
    PG50::TPrefsDB::WaitForBackgroundSaves();
    PG50::TPrefsDB::SetSaveStepHook(nullptr);
    EXPECT_EQ(g_writesOnTheTestsThread.load(), 1);
    // Two writes in all, one of them on the test's own thread, which leaves one for the
    // background.
    EXPECT_EQ(g_writes.load(), 2);
    // A separate database object, so the name is looked up in what was saved and not in the memory
    // of the running store.
    const PG50::TPrefsDB saved(true);
    EXPECT_EQ(saved.GetNumUsers(), 1);
    EXPECT_EQ(saved.GetString("name", "", 0), "Ada");
}

// A dialog that checks the name from its own message gets the flags, and the
// message once: the check does not call itself without end.
TEST_F(MainMenu, ANameCheckFromTheDialogsOwnMessageEnds) {
    cObject* dialog = menu->GetNewPlayerDialog();
    cXmlDocument doc(cXmlDocument::FromMemory{},
                     R"(<event type="OnMessage"><action type="SetVar" expr="messages += 1"/>
                        <action type="CallFunction" function="ValidatePlayerName"/></event>)");
    ASSERT_TRUE(doc.IsLoaded());
    // Takes the place of the handler from the menu's own file, so here only messages are counted.
    // The handler calls the check that sent the message, which without a guard would go round for
    // ever.
    dialog->GetHandlers()[size_t(EventKind::OnMessage)] = LoadEventHandler(&doc, doc.GetDocument()->RootElement());
    menu->GetNameBox()->SetText("");
    EXPECT_FALSE(menu->ValidatePlayerName());
    EXPECT_TRUE(controller->GetFlag("$invalid_player_name"));
    // One message although the check ran twice: the inner call sets the flags but sends nothing.
    EXPECT_EQ(controller->GetVar("messages"), 1);
}

// The key states are written straight into the input manager and hold until the test changes them,
// so each Frame sees exactly the key set before it.
TEST_F(MainMenu, EnterPulsesTheCreationAndTypingIsCheckedEachFrame) {
    cObject* dialog = menu->GetNewPlayerDialog();
    dialog->SetVisible(true, 0.0f, false);
    menu->GetNameBox()->SetText("Bo");
    Frame();
    EXPECT_FALSE(controller->GetFlag("$invalid_player_name"));
    EXPECT_FALSE(controller->GetFlag("enter_seen"));

    input->keyStates[cInputManager::kSlotEnter] = cInputManager::kPressed;
    Frame();
    EXPECT_TRUE(controller->GetFlag("enter_seen"));
    // The handler saw the flag raised, but it is down again before the frame ends, so one press
    // can't create twice.
    EXPECT_FALSE(controller->GetFlag("$create_new_player")) << "a pulse";

    // Emptying the box raises the flag; an unchanged text is not checked again.
    input->keyStates[cInputManager::kSlotEnter] = cInputManager::kUp;
    menu->GetNameBox()->SetText("");
    Frame();
    EXPECT_TRUE(controller->GetFlag("$invalid_player_name"));
    // Cleared by hand while the box is still empty. If the text were checked on every frame, the
    // next one would raise the flag again.
    controller->SetFlag("$invalid_player_name", false);
    Frame();
    EXPECT_FALSE(controller->GetFlag("$invalid_player_name"));

    // A hidden dialog is not watched.
    controller->SetFlag("enter_seen", false);
    dialog->SetVisible(false, 0.0f, false);
    input->keyStates[cInputManager::kSlotEnter] = cInputManager::kPressed;
    Frame();
    EXPECT_FALSE(controller->GetFlag("enter_seen"));
}

// Goes from three profiles down to none and checks on the way who becomes current, which slot is
// marked and which buttons can be used.
TEST_F(MainMenu, DeletingProfiles) {
    for (const char* name : {"Ada", "Bo", "Cy"}) ASSERT_TRUE(Create(name));
    // A newly created profile becomes the current one, so after three it is the last.
    EXPECT_EQ(Current(), "Cy");
    EXPECT_FALSE(Button("new_btn")->IsEnabled()) << "every slot is taken";
    EXPECT_TRUE(Button("delete_btn")->IsEnabled());
    Take();

    // The current profile, last in the list: the one before it takes over.
    menu->ProfileDelete();
    EXPECT_EQ(Db().GetNumUsers(), 2);
    EXPECT_EQ(Current(), "Bo");
    // Bo's data and flags are read in, but nothing is saved first, because the profile those flags
    // belonged to is gone.
    EXPECT_EQ(Take(), (Calls{"LoadSavedData", "LoadFlags"}));
    EXPECT_TRUE(Button("new_btn")->IsEnabled());
    EXPECT_FALSE(menu->GetSlots()[2]->IsVisible());
    EXPECT_TRUE(menu->GetSlots()[1]->FindGraphics("selection")->IsVisible()) << "Bo's slot is marked";
    EXPECT_FALSE(menu->GetSlots()[0]->FindGraphics("selection")->IsVisible());

    // A selected slot that is not current: the current one stays.
    menu->OpenProfilesDialog();
    // Opening the dialog leaves delete enabled, as the current profile is the one it would remove.
    EXPECT_TRUE(Button("delete_btn")->IsEnabled());
    menu->ClickOnProfileSlot(menu->GetSlots()[0]);
    EXPECT_TRUE(menu->GetSlots()[0]->FindGraphics("selection")->IsVisible());
    menu->ProfileDelete();
    EXPECT_EQ(Db().GetNumUsers(), 1);
    // Removing Ada moves Bo from index 1 to 0. The current profile has to follow the player and
    // not the number.
    EXPECT_EQ(Current(), "Bo");
    EXPECT_EQ(SlotText(0), "Bo");
    EXPECT_EQ(menu->GetSelectedSlot(), nullptr);
    // The selected slot went with its profile. With nothing selected there is nothing to confirm,
    // so the button is disabled.
    EXPECT_FALSE(Button("delete_btn")->IsEnabled());
    // Bo was current before and after, so there is no reason to read the game again.
    EXPECT_EQ(Take(), Calls{});

    // The only one: none is current afterwards.
    Button("delete_btn")->SetEnabled(true, false);
    // No slot is selected at this point, so the deletion falls on the current profile.
    menu->ProfileDelete();
    EXPECT_EQ(Db().GetNumUsers(), 0);
    // The value -1 stands for no current profile; the tests of Play rely on it too.
    EXPECT_EQ(Db().GetCurrentUser(), -1);
    EXPECT_FALSE(Button("delete_btn")->IsEnabled());
    EXPECT_FALSE(menu->GetSlots()[0]->IsVisible());
}

TEST_F(MainMenu, SelectingAProfileKeepsEachProfilesFlags) {
    for (const char* name : {"Ada", "Bo"}) ASSERT_TRUE(Create(name));
    Take();
    menu->ClickOnProfileSlot(menu->GetSlots()[1]);
    menu->ProfileSelect();
    // Choosing the player who is already current must not reload, as that would throw away flags
    // not yet saved.
    EXPECT_EQ(Take(), Calls{}) << "Bo is current already";
    menu->ClickOnProfileSlot(menu->GetSlots()[0]);
    menu->ProfileSelect();
    EXPECT_EQ(Current(), "Ada");
    // The order matters: Bo's flags are saved while Bo is still current, and only then are Ada's
    // data and flags read. The other way round would write Ada's flags over Bo's or lose them.
    EXPECT_EQ(Take(), (Calls{"SaveFlags", "LoadSavedData", "LoadFlags"}));
    cGraphics* shown =
        controller->GetCurrentLocationRoot()->FindChild("profiles_open", true)->FindGraphics("player_name");
    EXPECT_EQ(std::string(shown->GetShownText()), "Ada");
}

TEST_F(MainMenu, LayersFollowThePointerFromTheCentre) {
    ASSERT_EQ(menu->GetLayerContainer()->GetName(), "layers");
    // Three layers are configured, but nowhere has no object under the container, so two remain,
    // in the order of the file.
    ASSERT_EQ(menu->GetLayers().size(), 2u) << "a layer outside the container is dropped";
    cObject* sky = menu->GetLayers()[0].object;
    cObject* hills = menu->GetLayers()[1].object;

    // The pointer stands at the point from which offsets are measured, so the layers show just
    // their start values.
    input->pointer = PG50::TPoint(512, 384);
    Frame();
    EXPECT_EQ(sky->GetPosition(), PG50::TVec2(10, 20));
    EXPECT_EQ(sky->GetScale(), PG50::TVec2(1, 1));
    EXPECT_FLOAT_EQ(sky->GetRotation(), 3.0f);
    // Values left out of the file default to a position of 0 and a scale of 1.
    EXPECT_EQ(hills->GetPosition(), PG50::TVec2(-5, 0));
    EXPECT_EQ(hills->GetScale(), PG50::TVec2(1, 1));

    // 100 px left of and 50 px above the centre.
    input->pointer = PG50::TPoint(412, 334);
    Frame();
    // The offset is the centre minus the pointer, here 100 and 50. For sky that gives x = 10 + 100
    // * 0.01 = 11, y = 20 + 50 * 0.02 = 21, a scale of 1 + 100 * 0.001 and 1 + 50 * 0.002, both
    // 1.1, and a rotation of 3 + 100 * 0.05 = 8.
    EXPECT_FLOAT_EQ(sky->GetPosition().x, 11.0f);
    EXPECT_FLOAT_EQ(sky->GetPosition().y, 21.0f);
    EXPECT_FLOAT_EQ(sky->GetScale().x, 1.1f);
    EXPECT_FLOAT_EQ(sky->GetScale().y, 1.1f);
    EXPECT_FLOAT_EQ(sky->GetRotation(), 8.0f);
    // A negative factor moves the layer the other way: -5 - 0.5 * 100 = -55.
    EXPECT_FLOAT_EQ(hills->GetPosition().x, -55.0f);
    EXPECT_FLOAT_EQ(hills->GetRotation(), 0.0f) << "no rotation factor, no rotation";

    // The layers live in the controller's tree: when it goes, the menu lets go of them too.
    auto owned = std::make_unique<cScreenController>();
    cScreenController* next = owned.get();
    app->SetGameController(std::move(owned));
    // The old controller is gone with its location trees, so the fixture's pointer must follow
    // before anything else uses it.
    controller = next;
    EXPECT_EQ(menu->GetLayerContainer(), nullptr);
    EXPECT_TRUE(menu->GetLayers().empty());
    EXPECT_TRUE(menu->GetSlots().empty());
    // A frame with the new controller shows that the menu no longer touches layers or slots of the
    // destroyed tree.
    Frame();
}

TEST_F(MainMenu, FrameAwardPlayAndLeave) {
    Frame();
    EXPECT_EQ(Take(), (Calls{"location", "update"}));

    // Calls the menu's own update without the rest of the frame, with steps small enough to count
    // like real frames. The time is long enough for the award period to pass twice.
    for (int i = 0; i < 15025; ++i) menu->Update(0.04f);  // 601 s
    Calls awards;
    // The updates record other calls as well, so only those beginning with RaiseAward are kept.
    for (const std::string& call : Take())
        if (call.rfind("RaiseAward", 0) == 0) awards.push_back(call);
    // The award is raised again after a second period; the menu doesn't remember that it was given
    // before.
    EXPECT_EQ(awards, (Calls{"RaiseAward award_fascinated1", "RaiseAward award_fascinated1"}));

    // Play goes on into a game only when a profile is current, so one is made first.
    ASSERT_TRUE(Create("Ada"));
    Take();
    EXPECT_TRUE(menu->CallStaticCallback("PlayCE", 43, nullptr, nullptr));
    // Starting a game sets the menu's time back to zero, so the wait for the award begins anew on
    // the next visit.
    EXPECT_EQ(menu->GetMenuTime(), 0.0f);
    EXPECT_TRUE(menu->CallStaticCallback("Play", 43, nullptr, nullptr));
    // The two buttons differ only in the argument: PlayCE continues with 1 and Play with 0.
    EXPECT_EQ(Take(), (Calls{"ContinueGame 1", "ContinueGame 0"}));

    menu->OnLeave();
    EXPECT_EQ(Take(), Calls{"SaveFlags"});
    EXPECT_FALSE(menu->IsActive());
}

// With no profile current (the new-player dialog closed without a name, or
// every profile deleted) a game would save nowhere: Play asks for the name.
TEST_F(MainMenu, PlayWithNoProfileCurrentAsksForThePlayersName) {
    cObject* dialog = menu->GetNewPlayerDialog();
    for (const char* command : {"Play", "PlayCE"}) {
        // Hidden again for each command, so its being visible afterwards is the work of that
        // command.
        dialog->SetVisible(false, 0.0f, false);
        Take();
        EXPECT_TRUE(menu->CallStaticCallback(command, 43, nullptr, nullptr)) << command;
        EXPECT_EQ(Take(), Calls{}) << command;
        EXPECT_TRUE(dialog->IsVisible()) << command;
    }

    ASSERT_TRUE(Create("Ada"));
    menu->ProfileDelete();
    // Deleting the only profile gives the same situation as never having made one, and Play has to
    // treat both alike.
    ASSERT_EQ(Db().GetCurrentUser(), -1);
    dialog->SetVisible(false, 0.0f, false);
    Take();
    menu->Play(false);
    EXPECT_EQ(Take(), Calls{});
    EXPECT_TRUE(dialog->IsVisible());

    // With a name given, the same call goes through, which shows that only the missing profile
    // held it back.
    ASSERT_TRUE(Create("Ben"));
    Take();
    menu->Play(false);
    EXPECT_EQ(Take(), Calls{"ContinueGame 0"});
}


// The menu's award with the real award counters and the controller's own
// saved data.
std::string AwardGame() {
    std::string game = kGameFile;
    // The achievements go in just before the last closing root tag, so the menu's configuration
    // stays as it is.
    game.insert(game.rfind("</root>"), R"(<achievements><award name="award_fascinated1" value="1"/></achievements>)");
    return game;
}

// Runs the menu with the real award counters and the real saving, so an award can be followed from
// the menu into a profile's record and back.
class MainMenuAwards : public MainMenu {
protected:
    MainMenuAwards() : MainMenu(AwardGame()) {}
    void SetUp() override {
        // The award has to be known before the menu is entered, so the configuration is read ahead
        // of the base fixture's SetUp.
        ASSERT_TRUE(controller->LoadConfiguration());
        MainMenu::SetUp();
        // The real frame, saved data and save are switched on only now, after the first entry was
        // made with the recording ones.
        controller->realFrame = true;
        controller->realSavedData = true;
        controller->realSave = true;
    }
    // Sets the menu's time to the full period, so that a single frame raises the award without
    // waiting through it.
    void Win() {
        menu->SetMenuTime(cMainMenuState::kAwardPeriod);
        Frame();
    }
    // The award's count in the game.
    int Count() {
        // A missing state or award gives -1, which keeps it apart from an award that exists but
        // has not been won, with a count of 0.
        auto* awards = dynamic_cast<cAchievementsState*>(g_GameStates[GAME_STATE_ACHIEVEMENTS]);
        const cAchievementsState::stAward* award = awards ? awards->FindAward("award_fascinated1") : nullptr;
        return award ? award->count : -1;
    }
    // The count in the profile's awards record on the disk; -1 without one.
    int Stored(int user) {
        PG50::TPrefsDB::WaitForBackgroundSaves();
        // A second store reads the files anew, after pending background writes have ended. The
        // user is switched on this copy only, so the player of the running game stays the same.
        cProfileStore reread;
        reread.Load();
        cSaveArchive record;
        int32_t count = -1;
        if (reread.GetDatabase() && reread.GetDatabase()->SetCurrentUser(user) &&
            reread.ReadArchive("game_awards", &record))
            record.GetInt("award_fascinated1", count);
        return count;
    }
    void Choose(size_t slot) {
        menu->ClickOnProfileSlot(menu->GetSlots().at(slot));
        menu->ProfileSelect();
    }
};

// An award once won stays the player's, saved game or not: a change of player
// (and so the next start, which reads the profile the same way) brings each
// player's own back, and the game's first save keeps it. A player made later
// starts without it; the first one keeps what was won at the name prompt.
TEST_F(MainMenuAwards, EachPlayerKeepsTheirOwnAwardWithOrWithoutASavedGame) {
    // No profile exists yet, so the award can at first be kept only in the game itself.
    Win();
    ASSERT_EQ(Count(), 1) << "won at the name prompt";
    ASSERT_TRUE(Create("Ada"));
    EXPECT_EQ(Stored(0), 1) << "stored with the first player";

    ASSERT_TRUE(Create("Bo"));
    EXPECT_EQ(Count(), 0) << "a new player's game is fresh";
    // Reading Ada's award back here can only come from her own record, as the counter was just at
    // 0 for Bo.
    Choose(0);
    ASSERT_EQ(Current(), "Ada");
    EXPECT_EQ(Count(), 1) << "Ada has not played yet; her award is back";
    Choose(1);
    EXPECT_EQ(Count(), 0) << "Bo sees none of Ada's";
    Choose(0);
    ASSERT_TRUE(controller->SaveGame());
    // The save mark is set in Ada's profile by this first save; before it, only her awards were
    // stored.
    EXPECT_EQ(Db().GetInt("save", 0), 1);
    EXPECT_EQ(Stored(0), 1) << "the game's first save keeps it";
    // Here -1 means that Bo's profile has no entry for the award, not that one with 0 was written.
    EXPECT_EQ(Stored(1), -1) << "Bo never won it";

    menu->ProfileDelete();
    ASSERT_EQ(Current(), "Bo");
    EXPECT_EQ(Count(), 0) << "Ada's went with her";
}

// The menu draws none of the game's interface, but what it brings up of it:
// the award its long stay wins, and a window of the interface its own button
// opens (the extras' videos), which takes the clicks it covers.
constexpr const char* kInterfaceGame = R"(<root>
  <game_controller gui="gui.xml"/>
  <achievements><award name="award_fascinated1" value="1"/></achievements>
</root>)";

// The bar is visible from the start and the other two are not, so it shows that being visible is
// not enough to be drawn in the menu. The award message hides itself through a timer of one
// second, which runs only if the interface is updated.
constexpr const char* kInterface = R"(<root><object name="interface">
  <object name="bar"><graphics name="look" type="text" text="bar" size="20" width="100" height="30"/></object>
  <object name="award_message" visible="false" enabled="false">
    <graphics name="text" type="text" size="20" width="300" height="30"/>
    <event type="OnShow"><action type="StartTimer" period="0" duration="1"/></event>
    <event type="OnTimerEnd"><action type="ShowObject" value="false"/></event>
  </object>
  <object name="videos" modal="true" visible="false">
    <graphics name="look" type="text" text="videos" size="20" width="100" height="30"/>
    <object name="thumb"><area x="100" y="100" w="50" h="50"/>
      <event type="OnMouseClick"><action type="SetFlag" flag="thumb_clicked"/></event>
    </object>
  </object>
</object></root>)";

// The area of under_thumb runs from 80 to 170 both ways and so encloses the thumb's, 100 to 150. A
// click at 125 falls on both, and which flag is set tells who received it.
constexpr const char* kInterfaceMenu = R"(<object name="main_menu">
  <object name="under_thumb"><area x="80" y="80" w="90" h="90"/>
    <event type="OnMouseClick"><action type="SetFlag" flag="menu_clicked"/></event>
  </object>
  <object name="videos_btn"><area x="500" y="500" w="50" h="50"/>
    <event type="OnMouseClick"><action type="ShowObject" object="videos" value="true"/></event>
  </object>
</object>)";

// Counts the draws by object name. It is global so that the draw callbacks can reach it without
// capturing anything.
std::map<std::string, int> g_interfaceDraws;

class MainMenuInterface : public ScreenTest {
protected:
    // The interface file has to exist before SetUp reads the configuration, which names it.
    MainMenuInterface() : ScreenTest(kInterfaceGame) { dir.Write("gui.xml", kInterface); }
    void SetUp() override {
        ASSERT_TRUE(controller->LoadConfiguration());
        EnterFirst({{"main_menu", "main_menu", kInterfaceMenu}});
        menu = dynamic_cast<cMainMenuState*>(app->GetCurrentState());
        ASSERT_NE(menu, nullptr);
        controller->realFrame = true;
        g_interfaceDraws.clear();
        for (const char* name : {"bar", "award_message", "videos"}) {
            // Counts the calls of an object's draw callback, so the test can tell what was drawn
            // without looking at pixels.
            Gui(name)->SetDrawCallback([](cObject* object) { ++g_interfaceDraws[object->GetName()]; });
        }
    }
    cObject* Gui(const char* name) { return controller->GetGuiRoot()->FindChild(name, true); }
    // Holds each button state for one frame, as a real click would pass through them. It ends with
    // the button up, so the next click starts from rest.
    void ClickAt(int x, int y) {
        input->pointer = PG50::TPoint(x, y);
        input->buttonStates[0] = cInputManager::kPressed;
        Frame();
        input->buttonStates[0] = cInputManager::kReleased;
        Frame();
        input->buttonStates[0] = cInputManager::kUp;
        Frame();
    }
    // Draws once and returns a copy of the counts, so an object that was not drawn has no entry
    // and one drawn twice would show a 2.
    std::map<std::string, int> Drawn() {
        g_interfaceDraws.clear();
        menu->Draw();
        return g_interfaceDraws;
    }

    cMainMenuState* menu = nullptr;
};

TEST_F(MainMenuInterface, TheAwardAndTheWindowsItOpensAreSeen) {
    using Draws = std::map<std::string, int>;
    EXPECT_EQ(Drawn(), Draws{}) << "nothing of the interface by itself";

    menu->SetMenuTime(cMainMenuState::kAwardPeriod);
    Frame();
    cObject* message = Gui("award_message");
    ASSERT_TRUE(message->IsVisible());
    EXPECT_EQ(Drawn(), (Draws{{"award_message", 1}}));
    // Sixty frames outlast the message's one-second timer, though the state is still the menu.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FALSE(message->IsVisible()) << "its time runs out in the menu, not later in the game";
    EXPECT_EQ(Drawn(), Draws{});

    // The middle of videos_btn, whose area runs from 500 to 550 both ways.
    ClickAt(525, 525);
    cObject* videos = Gui("videos");
    ASSERT_TRUE(videos->IsVisible());
    EXPECT_EQ(Drawn(), (Draws{{"videos", 1}}));
    ClickAt(125, 125);
    EXPECT_TRUE(controller->GetFlag("thumb_clicked"));
    EXPECT_FALSE(controller->GetFlag("menu_clicked")) << "the window covers the menu";
}

// Quit from the menu and a switch to another player save no game: the award
// the menu wins is stored into the player's profile when it is won.
TEST_F(MainMenuInterface, TheAwardIsKeptInTheProfileThatWonIt) {
    cProfileStore& store = app->GetProfileStore();
    // The profile is made through the store itself, since this fixture's menu has no name box or
    // dialogs.
    ASSERT_TRUE(store.CreateUser("Ada"));
    menu->SetMenuTime(cMainMenuState::kAwardPeriod);
    Frame();

    cProfileStore reread;
    // Read right after the frame, without waiting for background saves and without leaving the
    // menu, so the award must have been stored by the frame that won it.
    reread.Load();
    ASSERT_EQ(reread.GetCurrentUserName(), "Ada");
    cSaveArchive record;
    ASSERT_TRUE(reread.ReadArchive("game_awards", &record));
    int32_t count = 0;
    EXPECT_TRUE(record.GetInt("award_fascinated1", count));
    EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace hoe_test
