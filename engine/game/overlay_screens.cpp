/*
 * Turns state table entries into overlay interfaces and wraps them as named callbacks. Each
 * callback looks its screen up again at every call, so a replaced table entry takes effect at once
 * and no pointer is kept here.
 */
#include "game/overlay_screens.h"

#include "game/game_state_table.h"

namespace {

template <class Overlay>
Overlay* FindOverlay(int id) {
    // The interfaces sit beside cGameState, so this is a run-time cross-cast; it gives null for an
    // empty entry or another kind of screen.
    return dynamic_cast<Overlay*>(g_GameStates[id]);
}

}  // namespace

cAwardsOverlay* FindAwardsOverlay() {
    return FindOverlay<cAwardsOverlay>(GAME_STATE_ACHIEVEMENTS);
}

cCollectionsOverlay* FindCollectionsOverlay() {
    return FindOverlay<cCollectionsOverlay>(GAME_STATE_COLLECTIONS);
}

cShopOverlay* FindShopOverlay() {
    return FindOverlay<cShopOverlay>(GAME_STATE_SHOP);
}

bool CmdShowAchievements(int, cObject*) {
    // The lookup result is tested before use, so a table without this screen makes the callback do
    // nothing.
    if (cAwardsOverlay* awards = FindAwardsOverlay()) awards->ShowAchievements();
    return true;
}

bool CmdHideAwardMessage(int, cObject*) {
    if (cAwardsOverlay* awards = FindAwardsOverlay()) awards->HideAwardMessage();
    return true;
}

bool CmdShowCollections(int, cObject*) {
    if (cCollectionsOverlay* collections = FindCollectionsOverlay()) collections->ShowCollections();
    return true;
}

bool CmdHideCollectionsMessage(int, cObject*) {
    if (cCollectionsOverlay* collections = FindCollectionsOverlay()) collections->HideCollectionsMessage();
    return true;
}

bool CmdShowShop(int, cObject*) {
    if (cShopOverlay* shop = FindShopOverlay()) shop->ShowShop();
    return true;
}
