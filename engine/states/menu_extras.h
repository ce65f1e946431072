// The main menu's extras pages: paging through concept art and wallpapers,
// exporting the shown wallpaper into the documents folder (with this month's
// calendar drawn on it when "$wp_calendar" is set) and making it the
// desktop's wallpaper, and exporting the chosen music track. The pages are
// objects of the menu's location: "concept_arts", "wallpapers" (the visible
// graphic is the current picture), "music" (children in pairs; the second
// of pair k is visible for track k + 1), "wallpaper_set_dlg" and
// "music_save_dlg" (each with a text graphic "text", which says where the
// export went or, when it failed, that it failed).
#pragma once

class cObject;

bool CmdNextConceptArt(int eventKind, cObject* target);
bool CmdPrevConceptArt(int eventKind, cObject* target);
bool CmdNextWallpaper(int eventKind, cObject* target);
bool CmdPrevWallpaper(int eventKind, cObject* target);
bool CmdSetWallpaper(int eventKind, cObject* target);
bool CmdSaveMusic(int eventKind, cObject* target);
