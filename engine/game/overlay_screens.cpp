#include "game/overlay_screens.h"

#include "game/game_state_table.h"

namespace {

template <class Overlay>
Overlay* FindOverlay(int id) {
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
