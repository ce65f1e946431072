/*
 * Gives the base's virtual destructor its one out-of-line definition.
 */
#include "scene/voice_over_player.h"

cVoiceOverPlayer::~cVoiceOverPlayer() = default;
