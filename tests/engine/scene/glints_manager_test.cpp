/*
 * Checks how glint animations take turns playing. Loading a glint graphic puts it on the manager's
 * pending list, and BuildLocationLists sorts the pending ones into lists keyed by the location
 * root or by a modal window. Update adds up time and, once the period has passed, restarts the
 * next free glint of the list that is in force. The manager also shows or hides glints by mode and
 * gives item-giving objects a default glint while they load. Glints must leave these lists when
 * they are destroyed.
 */
#include "scene/glints_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/object_test_util.h"
#include "game/game_controller.h"

namespace hoe_test {
namespace {

// An object with one stopped glint (an animation, so its playing flag shows
// when the manager restarts it).
std::string GlintObject(const std::string& name, const std::string& extra = "") {
    // The extra text goes in among the object's attributes, so a caller can hide or disable the
    // owner without touching the glint itself.
    return "<object name='" + name + "' " + extra + "><graphics name='sparkle' type='animation' glint='true'/></object>";
}

// The manager outlives a single test, so its lists, timer and switches are reset before and after.
// The reset in TearDown comes before the base class takes its scene apart.
class GlintsTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        GetGlintsManager().Reset();
    }
    void TearDown() override {
        GetGlintsManager().Reset();
        ObjectTest::TearDown();
    }

    // A location of glint objects, made current and sorted into lists.
    std::unique_ptr<cObject> Location(const std::string& children) {
        auto root = Load("<object name='loc'>" + children + "</object>");
        // The location must be current before the lists are built. The host keeps a plain pointer,
        // so the caller has to hold on to the returned root while the manager is in use.
        host.location = root.get();
        GetGlintsManager().BuildLocationLists();
        return root;
    }

    // Returns null for an unknown object. Objects are looked up again by name because destroying
    // one leaves earlier pointers useless.
    static cGraphics* Glint(cObject* root, const std::string& path) {
        cObject* object = root->FindChild(path, true);
        return object ? object->FindGraphics("sparkle") : nullptr;
    }

    cGlintsManager& manager = GetGlintsManager();
};

TEST_F(GlintsTest, ThreeGlintsTakeTurnsOncePerPeriod) {
    auto root = Location(GlintObject("a") + GlintObject("b") + GlintObject("c"));
    const std::vector<cGraphics*> glints = {Glint(root.get(), "a"), Glint(root.get(), "b"), Glint(root.get(), "c")};
    ASSERT_NE(manager.GetList(root.get()), nullptr);
    EXPECT_EQ(*manager.GetList(root.get()), glints);
    EXPECT_TRUE(manager.GetPending().empty());

    // Steps of 1/64 s add up exactly; each glint has finished before its turn.
    std::vector<std::pair<float, int>> restarts;
    // Covers 21 seconds, enough for four turns of 5 seconds but not five.
    for (int step = 1; step <= 21 * 64; ++step) {
        manager.Update(1.0f / 64.0f);
        for (int i = 0; i < 3; ++i) {
            if (!glints[size_t(i)]->IsPlaying()) continue;
            restarts.emplace_back(float(step) / 64.0f, i);
            // Stopping the glint at once frees it for its next turn and keeps the same restart
            // from being counted again on the following step.
            glints[size_t(i)]->Stop();
        }
    }
    ASSERT_EQ(restarts.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        // The turns go a, b, c and then a again, which is k % 3 = 0, 1, 2, 0.
        EXPECT_EQ(restarts[k].second, int(k % 3)) << k;
        EXPECT_GT(restarts[k].first, 5.0f * float(k + 1)) << k;
        // A turn comes on a step after the period, and the timer then starts from zero, so the
        // delay grows by one step per turn. By the fourth turn it is 4/64 = 0.0625 seconds, still
        // inside the 0.1 allowed.
        EXPECT_LT(restarts[k].first, 5.0f * float(k + 1) + 0.1f) << k;
    }
}

TEST_F(GlintsTest, BusyOrUnseenGlintsAreSkippedAndTheTurnIsRetried) {
    auto root = Location(GlintObject("a") + GlintObject("hidden", "visible='false'") +
                         GlintObject("disabled", "enabled='false'") + GlintObject("b") + GlintObject("c"));
    cGraphics* a = Glint(root.get(), "a");
    cGraphics* b = Glint(root.get(), "b");
    cGraphics* c = Glint(root.get(), "c");
    a->Restart();  // still playing from an earlier turn

    // Past the period, the first free glint restarts in the same update.
    manager.Update(5.5f);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_FALSE(Glint(root.get(), "hidden")->IsPlaying());
    EXPECT_FALSE(Glint(root.get(), "disabled")->IsPlaying());
    EXPECT_FALSE(c->IsPlaying());
    // Skipped glints keep their places in the list: a is 0, hidden 1, disabled 2 and b 3.
    EXPECT_EQ(manager.GetCurrentIndex(), 3);
    EXPECT_EQ(manager.GetTimer(), 0.0f);

    // Nothing qualifies (c is playing too): the timer stays, and the next
    // update starts again from the top.
    c->Restart();
    manager.Update(5.5f);
    // An index of -1 means that the search starts from the top next time. The timer keeps its 5.5
    // seconds, so the turn is overdue rather than lost.
    EXPECT_EQ(manager.GetCurrentIndex(), -1);
    EXPECT_EQ(manager.GetTimer(), 5.5f);
    a->Stop();
    // The tiny step is enough because the kept timer is already past the period. Now that a is
    // free, it is the first match at index 0.
    manager.Update(0.01f);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    EXPECT_EQ(manager.GetTimer(), 0.0f);

    // A glint that is hidden itself is skipped as well.
    a->Stop();
    a->SetVisible(false, 0.0f);
    b->Stop();
    // The search goes on after a, which was restarted last, and must reach b past the hidden and
    // disabled owners.
    manager.Update(5.5f);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
}

TEST_F(GlintsTest, ModalWindowGlintsPlayOnlyWhileTheWindowIsOnTop) {
    auto root = Location(GlintObject("a") + "<object name='window' modal='true'>" + GlintObject("w") + "</object>");
    cObject* window = root->FindChild("window", false);
    cGraphics* a = Glint(root.get(), "a");
    cGraphics* w = Glint(root.get(), "w");
    // The modal window gets a list of its own, and its glint must not appear in the root's list as
    // well.
    ASSERT_NE(manager.GetList(window), nullptr);
    EXPECT_EQ(*manager.GetList(window), std::vector<cGraphics*>{w});
    EXPECT_EQ(*manager.GetList(root.get()), std::vector<cGraphics*>{a});

    manager.Update(5.5f);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FALSE(w->IsPlaying());
    a->Stop();

    // Puts the window on top of the modal stack, which moves the turn from the location's list to
    // the window's.
    host.modalStack.push_back(window);
    manager.Update(5.5f);
    EXPECT_TRUE(w->IsPlaying());
    EXPECT_FALSE(a->IsPlaying());
    w->Stop();

    // A modal top without glints of its own: the turn passes.
    cObject* other = root->FindChild("a", false);
    // This object does have a glint, but as it is not modal the glint was filed under the root, so
    // no list belongs to the object itself.
    host.modalStack.push_back(other);
    manager.Update(5.5f);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FALSE(w->IsPlaying());
    // Unlike a list whose glints are all busy, a missing list uses up the turn and the timer
    // starts over.
    EXPECT_EQ(manager.GetTimer(), 0.0f);
}

TEST_F(GlintsTest, ModeShowsAndHidesTheCurrentLocationsGlintsAtOnce) {
    auto other = Load("<object name='other'>" + GlintObject("x") + "</object>");
    auto root = Location(GlintObject("a") + GlintObject("b"));
    root->LoadResources();
    other->LoadResources();
    cGraphics* x = Glint(other.get(), "x");

    manager.SetMode(false);
    EXPECT_FALSE(manager.GetMode());
    for (const char* name : {"a", "b"}) {
        cGraphics* g = Glint(root.get(), name);
        EXPECT_FALSE(g->IsVisible()) << name;
        EXPECT_EQ(g->GetOpacity(), 0.0f) << name;
        // A fade length of 0 together with an opacity of 0 shows that the glints vanish
        // immediately instead of fading out.
        EXPECT_EQ(g->GetFadeLength(), 0.0f) << name;
    }
    // This glint belongs to a location that is not the current one, so switching the mode leaves
    // it alone.
    EXPECT_TRUE(x->IsVisible());

    // Shown again they wait, stopped, for their turn.
    manager.SetMode(true);
    for (const char* name : {"a", "b"}) {
        cGraphics* g = Glint(root.get(), name);
        EXPECT_TRUE(g->IsVisible()) << name;
        EXPECT_EQ(g->GetOpacity(), 1.0f) << name;
        EXPECT_FALSE(g->IsPlaying()) << name;
    }
}

TEST_F(GlintsTest, DestroyedGlintsLeaveEveryList) {
    // Ownerless glints are dropped by the sorting; pending is emptied.
    auto loose = new cGraphics();
    cXmlDocument doc(cXmlDocument::FromMemory{}, "<graphics glint_ho='true'/>");
    loose->LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
    // The attribute glint_ho marks a graphic as a glint just as glint does.
    EXPECT_TRUE(loose->IsGlint());
    auto waiting = Load(GlintObject("waiting"));
    EXPECT_EQ(manager.GetPending().size(), 2u);
    waiting.reset();
    EXPECT_EQ(manager.GetPending(), std::vector<cGraphics*>{loose});

    auto root = Location(GlintObject("a") + GlintObject("b"));
    EXPECT_TRUE(manager.GetPending().empty());
    // The loose graphic has no owner, so this asks for a null key and makes sure that the sorting
    // created no list under it.
    EXPECT_EQ(manager.GetList(loose->GetOwner()), nullptr);
    loose->Release();

    DestroyObject(root->FindChild("a", false));
    EXPECT_EQ(*manager.GetList(root.get()), std::vector<cGraphics*>{Glint(root.get(), "b")});
    manager.Update(5.5f);
    EXPECT_TRUE(Glint(root.get(), "b")->IsPlaying());

    // The address is kept as a lookup key and must not be dereferenced once the root is gone.
    const cObject* key = root.get();
    root.reset();
    host.location = nullptr;
    EXPECT_EQ(manager.GetList(key), nullptr);
    // With no current location, the update and the mode switch must simply find nothing to do.
    manager.Update(5.5f);
    manager.SetMode(false);
}

TEST_F(GlintsTest, ItemGiversGetTheDefaultGlint) {
    dir.Write("game.xml",
              "<root><default_glint name='default' type='animation' glint='true'><transform/></default_glint></root>");
    dir.Write("bare.xml", "<root/>");
    const std::string click = "<event type='OnMouseClick'><action type='AddToInventory' item='key'/></event>";

    // A row pairs a game file and the switch with an object to load. The glints count includes one
    // the object brought itself, while added refers to the default glint alone.
    struct Case {
        const char* what;
        const char* gameFile;
        bool switchOn;
        std::string element;
        int glints;  // glint graphics afterwards
        bool added;
    } cases[] = {
        {"an item giver", "game.xml", true, "<object name='key'>" + click + "</object>", 1, true},
        {"a second handler adds no second glint", "game.xml", true,
         "<object name='key'>" + click + click + "</object>", 1, true},
        {"an object with its own glint", "game.xml", true,
         "<object name='key'><graphics type='animation' glint='true'/>" + click + "</object>", 1, false},
        {"a click without an item", "game.xml", true,
         "<object name='door'><event type='OnMouseClick'><action type='ShowObject'/></event></object>", 0, false},
        {"the switch off", "game.xml", false, "<object name='key'>" + click + "</object>", 0, false},
        {"no default_glint element", "bare.xml", true, "<object name='key'>" + click + "</object>", 0, false},
        {"no game file", "", true, "<object name='key'>" + click + "</object>", 0, false},
    };
    for (const Case& c : cases) {
        // The controller has to exist before the object is loaded, because the default glint is
        // taken from its game file during loading. It goes away at the end of the round, so the
        // next row starts with its own file.
        ScopedController controller(c.gameFile);
        manager.SetDefaultGlintOn(c.switchOn);
        auto object = Load(c.element);
        int glints = 0;
        for (const cGraphics* g : object->GetGraphics()) glints += g->IsGlint();
        EXPECT_EQ(glints, c.glints) << c.what;
        cGraphics* added = object->FindGraphics("default");
        EXPECT_EQ(added != nullptr, c.added) << c.what;
        if (added) {
            EXPECT_EQ(added->GetOwner(), object.get()) << c.what;
            // The default glint is appended behind the object's own graphics and joins the pending
            // list like one written in the XML, so it gets sorted and takes turns in the same way.
            EXPECT_EQ(object->GetGraphics().back(), added) << c.what;
            EXPECT_EQ(manager.GetPending().back(), added) << c.what;
        }
        object.reset();
        // Destroying the object must take its glints off the pending list, which also keeps one
        // row from affecting the next.
        EXPECT_TRUE(manager.GetPending().empty()) << c.what;
    }
}

}  // namespace
}  // namespace hoe_test
