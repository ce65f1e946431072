#include "states/auto_game.h"

#include "core/not_built_yet.h"

bool cAutoGame::Step(float) {
    HOE_NOT_BUILT_YET("cAutoGame::Step");
    return false;
}
