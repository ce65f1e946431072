// The shop: purchases and prices, the price tooltip, the money message's
// count-up, the drop effect, the reset and the record.
#include "states/shop_state.h"

#include "core/save_archive.h"
#include "overlay_fixture.h"
#include "scene/animator.h"

namespace hoe_test {
namespace {

// Adds the money message and its counter to the shared setup. Both are looked up in the interface,
// so the base SetUp has to come first.
class Shop : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        popup = Gui("shop_money_message");
        counter = popup->FindChild("shop_money_count", true);
    }
    // ShowShop does not make the shop current by itself, so frames are run until it is.
    void Open() {
        shop->ShowShop();
        ASSERT_TRUE(FramesUntil(GAME_STATE_SHOP));
    }
    cObject* Item(const std::string& name) { return shop->GetScreen()->FindChild(name, true); }
    // The index follows the order in the settings, which is how the two lamps are told apart.
    bool Bought(size_t index) { return shop->GetItems().at(index).bought; }

    cObject* popup = nullptr;
    cObject* counter = nullptr;
};

// Follows one purse through the test: 10, 0 after the first lamp, 100, then -5, and 5 at the end.
TEST_F(Shop, PurchasesSpendTheMoneyOnce) {
    awards->IncAwardValue("door_award", 1, false);
    shop->AddMoney(10, nullptr);
    Open();
    cObject* marks = shop->GetScreen()->FindChild("achievement_items", true);
    EXPECT_TRUE(marks->FindChild("door_award", true)->FindGraphics("unlocked")->IsVisible()) << "award marks";
    EXPECT_EQ(WidgetText(shop->GetScreen()->FindChild("shop_money_count", true)), "10");

    cObject* lamp = Item("lamp");
    shop->CmdBuyItem(0, lamp);
    EXPECT_EQ(shop->GetMoney(), 0);
    EXPECT_EQ(controller->GetVar("lamp_bought"), 1);
    EXPECT_TRUE(Bought(0));
    EXPECT_EQ(WidgetText(shop->GetScreen()->FindChild("shop_money_count", true)), "0");

    // The second "lamp" is never bought from that object: the first answers.
    shop->AddMoney(100, nullptr);
    // The purse holds 100 and the second lamp costs 20, so the refusal is not for lack of money.
    shop->CmdBuyItem(0, lamp);
    EXPECT_EQ(controller->GetVar("lamp_failed"), 1);
    EXPECT_FALSE(Bought(1));
    EXPECT_EQ(shop->GetMoney(), 100);

    // The tooltip shows the price of the first item of that name not bought.
    shop->CmdShowItemTooltip(0, lamp);
    cObject* tooltip = shop->GetTooltip();
    EXPECT_TRUE(tooltip->IsVisible());
    EXPECT_TRUE(tooltip->IsPointerTransparent()) << "it never takes the pointer from its item";
    EXPECT_EQ(ShownText(tooltip, "count"), "20");
    // The lamp's centre is 100 + 80 / 2 = 140, less half the tooltip's width of 60 gives 110. Its
    // top at 300 less the tooltip's height of 20 gives 280.
    EXPECT_EQ(tooltip->GetPosition().x, 110.0f) << "centred over the item";
    EXPECT_EQ(tooltip->GetPosition().y, 280.0f) << "touching its top";

    // A sum spent below 0 buys nothing, and a negative price is no bargain.
    shop->AddMoney(-105, nullptr);
    EXPECT_EQ(shop->GetMoney(), -5);
    shop->CmdBuyItem(0, Item("rug"));
    EXPECT_EQ(controller->GetVar("rug_failed"), 1);
    shop->AddItem("cursed", -3);
    cObject cursed;
    cursed.SetName("cursed");
    shop->AddMoney(10, nullptr);
    // The purse is at -5 + 10 = 5. Had the price of -3 been accepted, it would have grown to 8.
    shop->CmdBuyItem(0, &cursed);
    EXPECT_EQ(shop->GetMoney(), 5);
    EXPECT_FALSE(shop->GetItems().back().bought);
}

TEST_F(Shop, TheMessageCountsUpOnceFullyShownOneUnitAFrameAtMost) {
    shop->AddMoney(0, nullptr);
    shop->AddMoney(-1, nullptr);
    EXPECT_FALSE(popup->IsVisible()) << "no gain, no message";
    EXPECT_EQ(shop->GetMoney(), -1);
    shop->AddMoney(2, nullptr);
    // The purse went from -1 to 1, and one long update brings the counter to 1. Hiding the popup
    // next lets the following gain show it afresh.
    popup->Update(1.0f);
    ASSERT_EQ(WidgetText(counter), "1");
    popup->SetVisible(false, 0.0f, false);

    shop->AddMoney(3, nullptr);  // 0 .. 3 from the 1 shown
    ASSERT_TRUE(popup->IsVisible());
    EXPECT_EQ(WidgetText(counter), "1");
    // The purse is 4 and the counter shows 1, so three units share half a second, about 0.167 s
    // each.
    EXPECT_NEAR(shop->GetCountUpStep(), 0.5f / 3.0f, 1e-6f);
    ASSERT_EQ(popup->GetUpdateCallback(), &cShopState::UpdateMoneyMessage);

    popup->SetOpacity(0.5f);
    popup->Update(1.0f);
    EXPECT_EQ(WidgetText(counter), "1") << "not before it is fully shown";
    popup->SetOpacity(1.0f);
    popup->Update(10.0f);
    EXPECT_EQ(WidgetText(counter), "2") << "one unit per frame at most";
    // 0.1 s is shorter than that step, so the counter stays.
    popup->Update(0.1f);
    EXPECT_EQ(WidgetText(counter), "2") << "a step is 0.5 s / 3";

    // A gain while counting: the step follows what is left.
    shop->AddMoney(4, nullptr);
    // The purse is 8 and the counter shows 2, which leaves six units of about 0.083 s. Each update
    // of 0.1 s is longer than a step, so six updates reach 8.
    EXPECT_NEAR(shop->GetCountUpStep(), 0.5f / 6.0f, 1e-6f);
    for (int i = 0; i < 6; ++i) popup->Update(0.1f);
    EXPECT_EQ(WidgetText(counter), "8");
    EXPECT_EQ(popup->GetUpdateCallback(), nullptr) << "the hook ends with the count";

    // Spent meanwhile: a gain that leaves less than shown shows it at once.
    shop->AddMoney(-6, nullptr);
    // 8 - 6 + 1 = 3, below the 8 still shown, so there is nothing to count up to.
    shop->AddMoney(1, nullptr);
    EXPECT_EQ(WidgetText(counter), "3");
    popup->Update(0.1f);
    EXPECT_EQ(popup->GetUpdateCallback(), nullptr);
    EXPECT_EQ(shop->GetDisplayedMoney(), 3);
}

TEST_F(Shop, TheDropEffectFliesAloneToTheCounter) {
    cAnimator* effect = shop->GetDropEffect();
    ASSERT_NE(effect, nullptr);
    // The path runs from centre to centre: the coin's is (20, 20), and the counter at (900, 20)
    // with an area of 100 by 40 has its centre at (950, 40).
    shop->AddMoney(5, Hall("coin"));
    ASSERT_EQ(effect->GetPositionPath().size(), 4u);
    const PG50::TVec2 from = effect->GetPositionPath().front();
    const PG50::TVec2 to = effect->GetPositionPath().back();
    EXPECT_EQ(from.x, 20.0f);
    EXPECT_EQ(from.y, 20.0f);
    EXPECT_EQ(to.x, 950.0f);
    EXPECT_EQ(to.y, 40.0f);
    EXPECT_EQ(effect->GetTargetObject(), nullptr) << "the counter stays where it is";
    EXPECT_EQ(counter->GetParent(), popup);
    EXPECT_EQ(counter->GetDrawCallback(), &cShopState::DrawDropEffect);

    // Ten updates of 0.1 s are twice the effect's duration of 0.5 s. The hooks are then checked
    // apart: the update hook after one more update, the draw hook after a draw.
    for (int i = 0; i < 10 && !effect->IsFinished(); ++i) popup->Update(0.1f);
    EXPECT_TRUE(effect->IsFinished());
    popup->Update(0.1f);
    EXPECT_EQ(counter->GetUpdateCallback(), nullptr);
    popup->Draw();
    EXPECT_EQ(counter->GetDrawCallback(), nullptr);
}

TEST_F(Shop, ResetHidesTheMessageAndEmptiesThePurse) {
    shop->AddMoney(7, nullptr);
    // After the reset the screen is null, so Item must not be called until LoadSettings has built
    // it again.
    shop->Reset();
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(shop->GetMoney(), 0);
    EXPECT_EQ(shop->GetDisplayedMoney(), 0);
    EXPECT_EQ(shop->GetScreen(), nullptr);
    EXPECT_EQ(shop->GetDropEffect(), nullptr);
    shop->LoadSettings();
    EXPECT_EQ(shop->GetItems().size(), 3u);
    EXPECT_NE(shop->GetScreen(), nullptr);
}

TEST_F(Shop, TheRecordKeepsTheMoneysBitsAndWhatWasBought) {
    shop->AddMoney(5, nullptr);
    shop->CmdBuyItem(0, Item("rug"));
    shop->AddMoney(-10, nullptr);
    cSaveArchive written;
    shop->Save(written);
    auto saved = Reread(written, "game_shop");
    ASSERT_TRUE(saved);
    uint32_t bits = 0;
    ASSERT_TRUE(saved->GetUInt("money", bits));
    // -10 as an unsigned 32-bit number: 4294967296 - 10.
    EXPECT_EQ(bits, 4294967286u);

    // The reset clears the purse and the settings bring the items back, so what is checked after
    // Load comes from the record.
    shop->Reset();
    shop->LoadSettings();
    shop->Load(*saved);
    EXPECT_EQ(shop->GetMoney(), -10);
    EXPECT_EQ(shop->GetDisplayedMoney(), -10);
    EXPECT_TRUE(Bought(2));
    EXPECT_EQ(controller->GetVar("rug_restored"), 1) << "the screen shows it sold";
    EXPECT_EQ(controller->GetVar("lamp_restored"), 0);

    // "ghost" names no item, and the lamp's member is a number instead of true, so neither counts
    // as a purchase. The rug is not mentioned and stays bought from the load before.
    auto edited = Record("game_shop", R"("ghost":true,"lamp":1)");
    ASSERT_TRUE(edited);
    shop->Load(*edited);
    EXPECT_EQ(shop->GetMoney(), -10) << "no money member: kept";
    EXPECT_FALSE(Bought(0));
    EXPECT_TRUE(Bought(2));
}

}  // namespace
}  // namespace hoe_test
