// cShopState: the shop screen (id 13) and the owner of the player's money.
//
// Scripts give money ("IncMoneyValue"; a negative value spends); every gain
// shows the interface's "shop_money_message", whose counter counts up from the
// sum shown to the new one once the popup is fully shown, while the drop
// effect flies from the giving object to that counter. The shop opens over
// the current state ("ShowShop") from its own file: items with prices, a price
// tooltip over those not bought, purchases ("BuyItem": "OnSuccess" or
// "OnFail" on the item), the money and the award marks of its
// "achievement_items". It goes back to its opener once its object is hidden.
// The money and what was bought are kept in "game_shop".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/overlay_screens.h"
#include "states/overlay_state.h"

class cAnimator;

class cShopState : public cOverlayState, public cShopOverlay {
public:
    struct stShopItem {
        std::string name;
        int32_t price = 0;
        bool bought = false;
    };

    // Registers "ShowItemTooltip" and "BuyItem" (bound).
    cShopState();
    // Deletes the screen and the drop effect.
    ~cShopState() override;

    int GetId() const override { return GAME_STATE_SHOP; }
    const char* GetName() const override { return "shop"; }
    void OnEnter() override;
    // Loads the screen's resources ahead of the entry.
    void PreInit() override;
    void OnLeave() override;
    void LoadSettings() override;
    void Draw() override;
    void Update(float dt) override;
    // "money" as the unsigned bits of the sum, then one bool per item.
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    void Reset() override;
    bool CanSave() const override { return false; }

    // cShopOverlay
    void AddMoney(int32_t amount, cObject* sender) override;
    void ShowShop() override;

    void AddItem(const std::string& name, int32_t price);
    // Starts the money message's count-up towards the money, and the drop
    // effect from the sender when there is one.
    void ShowMoneyMessage(cObject* sender);
    // The drop effect flies from the sender's centre to the counter's.
    void StartDropEffect(cObject* sender, cObject* counter);
    // The screen's counter shows the money.
    void RefreshMoneyText();

    // The popup's update hook: one unit of the count-up per step, at most one
    // per frame, once the popup is fully shown.
    static void UpdateMoneyMessage(cObject* popup, float dt);
    // The counter's hooks while the drop effect runs.
    static void DrawDropEffect(cObject* counter);
    static void UpdateDropEffect(cObject* counter, float dt);

    // The bound callbacks.
    bool CmdShowItemTooltip(int eventKind, cObject* target);
    bool CmdBuyItem(int eventKind, cObject* target);

    int32_t GetMoney() const { return m_money; }
    int32_t GetDisplayedMoney() const { return m_displayedMoney; }
    float GetCountUpStep() const { return m_countUpStep; }
    const std::vector<stShopItem>& GetItems() const { return m_items; }
    cObject* GetScreen() const { return m_screen; }
    cObject* GetTooltip() const { return m_tooltip; }
    cAnimator* GetDropEffect() const { return m_dropEffect; }

protected:
    void OnControllerGoing(const cGameController* controller) override;

private:
    void DropScreen();

    cObject* m_screen = nullptr;
    // The controller the screen was loaded with.
    const cGameController* m_screenController = nullptr;
    cObject* m_tooltip = nullptr;
    cObject* m_moneyCount = nullptr;
    int32_t m_money = 0;
    int32_t m_displayedMoney = 0;
    float m_countUpTime = 0.0f;
    float m_countUpStep = 0.0f;
    cAnimator* m_dropEffect = nullptr;
    std::vector<stShopItem> m_items;
};
