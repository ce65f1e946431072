// The application's media managers, for the layers below the shell. The
// shell (app/) defines the bodies, which forward to the application in use;
// each answers null while there is no application or it has not made that
// manager yet.
#pragma once

class cInputManager;
class cMusicPlayer;
class cParticlesManager;
class cSoundManager;

cInputManager* GetAppCursorManager();
cSoundManager* GetAppSoundManager();
cMusicPlayer* GetAppMusicPlayer();
// Ambience for some actions; neither updated each frame nor saved.
cMusicPlayer* GetAppSecondMusicPlayer();
cParticlesManager* GetAppParticlesManager();
