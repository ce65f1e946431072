/*
 * Keeps the player's money, sells items for it and animates each gain. LoadSettings builds the
 * screen, the items and the drop effect from the game file, and Load then fills in the saved money
 * and purchases, so the settings must come first. m_money is the real sum and m_displayedMoney the
 * one the popup has counted up to; a gain moves only the first, and the popup's update hook brings
 * the second after it. The hooks are static and find the shop through the state table, so they can
 * run while another state is current.
 */
#include "states/shop_state.h"

#include <algorithm>

#include "core/geometry.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/achievements_state.h"

namespace {

// The hooks run on interface objects, whatever state is current.
cShopState* Shop() {
    // Null when the table's entry is empty or of another type, so callers check the result.
    return dynamic_cast<cShopState*>(g_GameStates[GAME_STATE_SHOP]);
}

float DefaultFade(const cGameController* controller) {
    return controller ? controller->GetDefaultFadeTime() : 0.0f;
}

// Static texts take the number as it stands, never from the string table.
void ShowNumber(cObject* text, int32_t value) {
    if (text) GUI::cStaticText::SetText(NumberText(value), text, false);
}

// The hooks ask for the effect afresh each time and keep no pointer, so Reset or LoadSettings may
// delete it between two frames. A finished effect counts as none.
cAnimator* RunningEffect() {
    cShopState* shop = Shop();
    cAnimator* effect = shop ? shop->GetDropEffect() : nullptr;
    return effect && !effect->IsFinished() ? effect : nullptr;
}

}  // namespace

cShopState::cShopState() {
    m_items.reserve(32);
    RegisterBoundCallback("ShowItemTooltip", &cShopState::CmdShowItemTooltip);
    RegisterBoundCallback("BuyItem", &cShopState::CmdBuyItem);
}

cShopState::~cShopState() {
    DropScreen();
    delete m_dropEffect;
}

// --- Opening and closing ---

void cShopState::ShowShop() {
    // Drawn over the state below, never on the modal stack.
    Open(true);
}

void cShopState::PreInit() {
    if (m_screen) m_screen->LoadResources();
}

void cShopState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
    if (!m_screen) return;
    // The screen has to be visible before the first Update, which would otherwise take it for
    // closed and return to the opener.
    m_screen->SetVisible(true, DefaultFade(Controller()), false);
    m_screen->LoadResources();
    cObject* marks = m_screen->FindChild("achievement_items", true);
    auto* achievements = dynamic_cast<cAchievementsState*>(g_GameStates[GAME_STATE_ACHIEVEMENTS]);
    if (marks && achievements) achievements->RefreshUnlocked(marks);
    // Money may have come in while the shop was closed, and AddMoney does not touch this counter.
    RefreshMoneyText();
}

void cShopState::OnLeave() {
    if (!m_active) return;
    if (m_screen) {
        ShowAtOnce(m_screen, false);
        m_screen->UnloadResources();
    }
    Deactivate();
}

void cShopState::Update(float dt) {
    cGameController* controller = Controller();
    if (m_pauseCount <= 0 && m_screen) {
        m_screen->Update(dt);
        // The screen is tested again because its own update can run scripts that drop it. While
        // paused with a screen, neither branch applies and the shop stays open.
        if (m_screen && IsHiddenAndStill(*m_screen)) ReturnToOpener();
    } else if (!m_screen && m_returnStateId != GAME_STATE_NONE) {
        PG50::pfWriteDbg("Shop: there is no screen object; back to the state it was opened from");
        ReturnToOpener();
    }
    // The scene below stands still; the controller's frame runs.
    if (controller) controller->Update(dt);
}

void cShopState::Draw() {
    if (cGameState* below = GetReturnState()) below->Draw();
    if (m_screen) m_screen->Draw();
}

// --- Items ---

void cShopState::AddItem(const std::string& name, int32_t price) {
    // The name ties everything together: it is matched against the clicked object's name, used to
    // find the object on the screen, and is the key of the saved bool. Lookups for the tooltip and
    // for buying take the first match.
    m_items.push_back({name, price, false});
}

bool cShopState::CmdShowItemTooltip(int, cObject* target) {
    if (!m_tooltip || !target) return true;
    auto item = std::find_if(m_items.begin(), m_items.end(),
                             [&](const stShopItem& i) { return !i.bought && i.name == target->GetName(); });
    if (item == m_items.end()) return true;
    if (!m_tooltip->IsVisible()) m_tooltip->SetVisible(true, DefaultFade(Controller()), false);

    const PG50::TRect area = PointedArea(*target);
    // Measured after the tooltip is shown, because BoundsOf gives an empty rectangle for an object
    // that is wholly hidden.
    const PG50::TRect tip = BoundsOf(*m_tooltip);
    // Centred over the item, touching its top; never clamped.
    m_tooltip->SetPosition(PG50::TVec2(float(area.left) + float(area.Width() - tip.Width()) * 0.5f,
                                       float(area.top) - float(tip.Height())));
    m_tooltip->InvalidateTransform();

    cGraphics* count = m_tooltip->FindGraphics("count");
    if (!count) return true;
    if (!count->IsVisible()) count->SetVisible(true, 0.0f);
    count->SetText(NumberText(item->price), false, true);
    return true;
}

bool cShopState::CmdBuyItem(int, cObject* target) {
    if (!target) return true;
    auto item = std::find_if(m_items.begin(), m_items.end(),
                             [&](const stShopItem& i) { return i.name == target->GetName(); });
    if (item == m_items.end()) return true;
    // Compared signed: a sum spent below 0 buys nothing, nor is a negative
    // price ever a gain.
    if (!item->bought && item->price >= 0 && item->price <= m_money) {
        m_money -= item->price;
        // The shown sum drops with the real one, so the next gain counts from the right place: 100
        // less a price of 30 leaves both at 70, and a gain of 20 then counts from 70 to 90.
        m_displayedMoney = m_money;
        // Marked before OnSuccess goes out, so a script that answers the event already finds the
        // item bought. A second click on it ends in OnFail.
        item->bought = true;
        target->FireEvent(EventKind::OnSuccess, false);
        RefreshMoneyText();
    } else {
        target->FireEvent(EventKind::OnFail, false);
    }
    return true;
}

void cShopState::RefreshMoneyText() {
    ShowNumber(m_moneyCount, m_money);
}

// --- Money, its message and the drop effect ---

void cShopState::AddMoney(int32_t amount, cObject* sender) {
    // Added as unsigned because signed overflow is undefined; the sum wraps instead, and a
    // negative amount still subtracts: 100 and -30 give 70. Spending leaves m_displayedMoney as it
    // was.
    m_money = int32_t(uint32_t(m_money) + uint32_t(amount));
    if (amount > 0) ShowMoneyMessage(sender);
}

void cShopState::ShowMoneyMessage(cObject* sender) {
    cObject* popup = FindInGuiRoot(Controller(), "shop_money_message");
    if (!popup) return;
    // Taken in 64 bits, since two 32-bit sums of opposite sign can lie further apart than int32_t
    // holds.
    const int64_t difference = int64_t(m_money) - int64_t(m_displayedMoney);
    if (difference > 0) {
        // Half a second is shared among the units: a gain of 10 gives 0.05 seconds for each. Large
        // gains take longer, because the hook counts at most one unit a frame.
        m_countUpStep = 0.5f / float(difference);
    } else {
        // Spent below the sum shown: nothing to count, the sum shows at once.
        m_displayedMoney = m_money;
    }
    ShowAtOnce(popup, true);
    // Set even when there is nothing to count; the hook then removes itself on its first call.
    popup->SetUpdateCallback(UpdateMoneyMessage);
    cObject* counter = popup->FindChild("shop_money_count", true);
    if (!counter) return;
    ShowNumber(counter, m_displayedMoney);
    if (sender && m_dropEffect) StartDropEffect(sender, counter);
}

void cShopState::UpdateMoneyMessage(cObject* popup, float dt) {
    cShopState* shop = Shop();
    // Ends the count when the shop is gone or the shown sum has caught up. If money was spent
    // during the count and the shown sum is now too high, it is set down to the real one first.
    if (!shop || shop->m_displayedMoney >= shop->m_money) {
        if (shop && shop->m_displayedMoney != shop->m_money) {
            shop->m_displayedMoney = shop->m_money;
            ShowNumber(popup->FindChild("shop_money_count", true), shop->m_displayedMoney);
        }
        popup->SetUpdateCallback(nullptr);
        return;
    }
    // Counting starts once the popup is fully shown.
    if (popup->GetOpacity() < 1.0f) return;
    shop->m_countUpTime += dt;
    if (shop->m_countUpTime < shop->m_countUpStep) return;
    // The time left over is discarded. With a step of 0.05 and frames of 0.016 seconds, a unit
    // comes every fourth frame, at 0.064, not at exactly 0.05.
    shop->m_countUpTime = 0.0f;
    ++shop->m_displayedMoney;
    if (shop->m_displayedMoney == shop->m_money) popup->SetUpdateCallback(nullptr);
    ShowNumber(popup->FindChild("shop_money_count", true), shop->m_displayedMoney);
}

void cShopState::StartDropEffect(cObject* sender, cObject* counter) {
    if (!sender || !counter || !m_dropEffect) return;
    cAnimator& effect = *m_dropEffect;
    effect.Reset();
    const PG50::TVec2 from = RectCenter(BoundsOf(*sender));
    const PG50::TVec2 to = RectCenter(BoundsOf(*counter));
    // The effect flies alone: the counter stays in its tree, and the path's
    // points are the centres themselves.
    effect.SetBaseOffset(PG50::TVec2(0.0f, 0.0f));
    // Four points make the path: from (100, 200) to (600, 50) it passes through (612, 200) and
    // (600, 562). The middle two are offset by 512, one sideways from the start and one in y from
    // the end.
    effect.AddPositionPoint(from);
    effect.AddPositionPoint(PG50::TVec2(from.x + 512.0f, from.y));
    effect.AddPositionPoint(PG50::TVec2(to.x, to.y + 512.0f));
    effect.AddPositionPoint(to);
    // Both hooks sit on the counter, and each takes itself off once no effect is running.
    counter->SetDrawCallback(DrawDropEffect);
    counter->SetUpdateCallback(UpdateDropEffect);
}

void cShopState::DrawDropEffect(cObject* counter) {
    if (cAnimator* effect = RunningEffect()) {
        effect->Draw(false);
    } else {
        counter->SetDrawCallback(nullptr);
    }
}

void cShopState::UpdateDropEffect(cObject* counter, float dt) {
    if (cAnimator* effect = RunningEffect()) {
        effect->Update(dt);
    } else {
        counter->SetUpdateCallback(nullptr);
    }
}

// --- Settings, reset and records ---

void cShopState::LoadSettings() {
    // The mark is set at the end even if no settings were found, so further calls do nothing while
    // it stands.
    if (m_entered) return;
    cGameController* controller = Controller();
    const PG50::TiXmlElement* settings = FindSettings();
    if (controller && settings) {
        std::string file;
        if (XmlGetString(settings, "object", file) && !file.empty()) {
            // The old screen goes first, as m_screen is the only pointer to it here and is about
            // to be overwritten.
            DropScreen();
            m_screen = LoadScreenFile(*controller, file);
            m_screenController = controller;
            m_tooltip = m_screen ? m_screen->FindChild("tooltip", true) : nullptr;
            // A tooltip never takes the pointer from the item it names.
            if (m_tooltip) m_tooltip->SetPointerTransparent(true);
            m_moneyCount = m_screen ? m_screen->FindChild("shop_money_count", true) : nullptr;
        }
        for (const PG50::TiXmlElement* e = settings->FirstChildElement("item"); e;
             e = e->NextSiblingElement("item")) {
            // Both are declared inside the loop, so no name or price carries over from the item
            // before.
            std::string name;
            int32_t price = 0;
            XmlGetString(e, "name", name);
            XmlGetInt(e, "price", price);
            AddItem(name, price);
        }
        if (XmlGetString(settings, "drop_effect", file) && !file.empty()) {
            delete m_dropEffect;
            m_dropEffect = new cAnimator();
            m_dropEffect->Load(file);
        }
    }
    m_entered = true;
}

void cShopState::Reset() {
    cGameState::Reset();
    m_money = 0;
    m_displayedMoney = 0;
    m_returnStateId = GAME_STATE_NONE;
    // The popup belongs to the interface tree, so it is only hidden, whereas the screen and the
    // effect are the shop's own and are deleted.
    if (cObject* popup = FindInGuiRoot(Controller(), "shop_money_message")) ShowAtOnce(popup, false);
    m_items.clear();
    DropScreen();
    delete m_dropEffect;
    m_dropEffect = nullptr;
}

void cShopState::Save(cSaveArchive& archive) {
    // A sum of -1 is stored as 4294967295 and becomes -1 again in Load. Prices are not saved; they
    // come from the settings.
    archive.PutUInt("money", uint32_t(m_money));
    for (const stShopItem& item : m_items) archive.PutBool(item.name, item.bought);
}

void cShopState::Load(cSaveArchive& archive) {
    uint32_t money = 0;
    if (archive.GetUInt("money", money)) m_money = int32_t(money);
    // Both sums start equal, so loading a game sets off no count-up.
    m_displayedMoney = m_money;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Only items already listed by LoadSettings are read; a saved name that is no longer among
        // them is ignored.
        archive.GetBool(m_items[i].name, m_items[i].bought);
        if (!m_items[i].bought || !m_screen) continue;
        // The screen's scripts show the item as sold.
        cObject* object = m_screen->FindChild(m_items[i].name, true);
        if (object) object->FireEvent(EventKind::OnRestored, false);
    }
}

void cShopState::OnControllerGoing(const cGameController* controller) {
    // The screen goes while the controller can still forget its objects; the
    // next game reset loads it again.
    if (m_screenController == controller) DropScreen();
    cOverlayState::OnControllerGoing(controller);
}

void cShopState::DropScreen() {
    cObject* screen = m_screen;
    // The members are cleared before the object is destroyed, so anything that runs during
    // destruction finds no screen. The tooltip and the money counter are part of its tree and must
    // not be destroyed separately.
    m_screen = nullptr;
    m_tooltip = nullptr;
    m_moneyCount = nullptr;
    m_screenController = nullptr;
    if (screen) DestroyObject(screen);
}

cGameState* NewShopState() {
    return new cShopState();
}
