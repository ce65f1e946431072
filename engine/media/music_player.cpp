#include "media/music_player.h"

#include "pg50/debug.h"

cMusicPlayer::cMusicPlayer() {
    static bool said = false;
    if (!said) PG50::pfWriteDbg("cMusicPlayer: not built yet");
    said = true;
}

cMusicPlayer::~cMusicPlayer() = default;

void cMusicPlayer::Update() {
    static bool said = false;
    if (!said) PG50::pfWriteDbg("cMusicPlayer::Update: not built yet");
    said = true;
}
