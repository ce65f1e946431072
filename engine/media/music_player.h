// cMusicPlayer: plays the game's music tracks and playlists. The application
// owns two: the first is updated every running frame, the second plays
// ambience for some actions and is neither updated nor saved.
//
// Only what the application calls is declared so far, and those bodies still
// write "<name>: not built yet" once. Update is virtual so the application's
// tests can put a stand-in in the player's place.
#pragma once

class cMusicPlayer {
public:
    cMusicPlayer();
    virtual ~cMusicPlayer();
    cMusicPlayer(const cMusicPlayer&) = delete;
    cMusicPlayer& operator=(const cMusicPlayer&) = delete;

    // Once per running frame, the first player only.
    virtual void Update();
};
