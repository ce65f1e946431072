/*
 * Carries out the extras commands of the main menu. Each looks up its page afresh below the
 * current location's root and keeps nothing between calls: what is chosen is read from which
 * graphic or child is visible. Paging moves that visibility; an export turns it into a file
 * number, makes the target folder, copies the file, then raises a flag and fills the panel's text.
 * A failed step puts the failure text there instead. The commands return true whatever happened,
 * so success shows in the flag and the panel, not in the result.
 */
#include "states/menu_extras.h"

#include <cstdio>
#include <string>

#include "desktop/desktop.h"
#include "game/game_controller.h"
#include "game/state_services.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/wallpaper_calendar.h"

namespace {

constexpr float kPageFade = 0.2f;
// Wider than 4:3 takes the "_wide" picture.
constexpr float kWideAspect = 1.3333334f;

// What the panel says when an export fails; "%s" takes the folder as
// "<DOCUMENTS>/<game>/<folder>". Said in words whatever the game's string
// table holds, so a failure never reads as the last success.
struct stExportFailure {
    const char* command;
    const char* dialog;
    // String-table id tried first; the text below stands in when there is no table or it lacks the
    // id.
    const char* id;
    const char* text;
    // Bare subfolder name; ShownFolder puts the documents and game parts before it.
    const char* folder;
};
constexpr stExportFailure kWallpaperFailure{"SetWallpaper", "wallpaper_set_dlg", "WALLPAPER_SET_FAILED",
                                            "The wallpaper could not be saved in %s", "Wallpapers"};
constexpr stExportFailure kMusicFailure{"SaveMusic", "music_save_dlg", "MUSIC_SAVE_FAILED",
                                        "The track could not be saved in %s", "Music"};

// Null without a controller. FindBelowRoot passes the null on, so a command run then finds no page
// and does nothing.
cObject* MenuRoot() {
    cGameController* controller = GetAppGameController();
    return controller ? controller->GetCurrentLocationRoot() : nullptr;
}

// Index of the first visible graphic, or -1 when none is; Page and CmdSetWallpaper both have to
// handle the -1.
int32_t FirstVisibleGraphic(const cObject* list) {
    const std::vector<cGraphics*>& graphics = list->GetGraphics();
    for (size_t i = 0; i < graphics.size(); ++i)
        if (graphics[i]->IsVisible()) return int32_t(i);
    return -1;
}

// Moves the visible picture one place round the list, wrapping at both ends; only the sign of step
// counts. A null or empty list is left alone.
void Page(cObject* list, int32_t step) {
    if (!list || list->GetGraphics().empty()) return;
    const int32_t count = int32_t(list->GetGraphics().size());
    const int32_t current = FirstVisibleGraphic(list);
    int32_t next;
    // With 5 pictures, forward from 4 gives 0 and back from 0 gives 4. With none visible (-1),
    // forward starts at 0 and back at 4.
    if (step > 0) {
        next = current < 0 || current + 1 >= count ? 0 : current + 1;
    } else {
        next = current - 1 < 0 ? count - 1 : current - 1;
    }
    // Sets every graphic, not just the old and new one, so a list that had several visible ends
    // with one.
    for (int32_t i = 0; i < count; ++i) list->GetGraphics()[size_t(i)]->SetVisible(i == next, kPageFade);
}

cObject* FindBelowRoot(const char* name) {
    cObject* root = MenuRoot();
    return root ? root->FindChild(name, true) : nullptr;
}

// The string-table text with its "%s" taken by the argument.
std::string TextWithArgument(const char* id, const std::string& argument) {
    // Without a table the id itself is returned, and the argument is dropped.
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    if (!table) return id;
    return table->GetString(id, {argument});
}

std::string LookUp(const char* id) {
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    return table ? std::string(table->GetString(id)) : std::string(id);
}

// "<DOCUMENTS>/<game>/<folder>" as the player reads it.
std::string ShownFolder(const char* folder) {
    // A label for the panel, not a path to open: its first part is a string-table text. The path
    // written to comes from ExportFolder.
    return LookUp("DOCUMENTS") + "/" + PG50::TPlatform::GetConfig(PG50::TPlatform::kGameName, "") + "/" + folder;
}

// Does nothing when the dialog, its "text" graphic or that graphic's text is missing, so an export
// goes on without its panel.
void SetDialogText(const char* dialog, const std::string& text) {
    cObject* object = FindBelowRoot(dialog);
    cGraphics* graphic = object ? object->FindGraphics("text") : nullptr;
    if (graphic && graphic->HasTextGraphic()) graphic->SetText(PG50::str(text), false, true);
}

// The failure on the export's panel, in place of what it said before, and
// on the debug output.
void TellExportFailed(const stExportFailure& failure) {
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    const std::string folder = ShownFolder(failure.folder);
    // Has is asked before GetString so that a table without the id still yields the built-in
    // sentence, with the folder put in for "%s".
    const std::string text = table && table->Has(failure.id)
                                 ? std::string(table->GetString(failure.id, {folder}))
                                 : std::string(PG50::TStringTable::SubstituteArguments(failure.text, {folder}));
    SetDialogText(failure.dialog, text);
    PG50::pfWriteDbg("%s: %s", failure.command, text.c_str());
}

// The documents folder's game folder with a subfolder, made; empty when
// there is none or it cannot be made (a file in its place, no right to
// write), said on the debug output.
std::string ExportFolder(const char* command, const char* folder) {
    const std::string game = PG50::desktop::GetDocumentsGameFolder();
    if (game.empty()) {
        PG50::pfWriteDbg("%s: there is no documents folder to export into", command);
        return std::string();
    }
    const std::string path = game + "/" + folder;
    if (PG50::desktop::CreateFolder(path)) return path;
    PG50::pfWriteDbg("%s: the folder %s could not be made", command, path.c_str());
    return std::string();
}

}  // namespace

bool CmdNextConceptArt(int, cObject*) {
    Page(FindBelowRoot("concept_arts"), +1);
    return true;
}

bool CmdPrevConceptArt(int, cObject*) {
    Page(FindBelowRoot("concept_arts"), -1);
    return true;
}

bool CmdNextWallpaper(int, cObject*) {
    cObject* root = MenuRoot();
    Page(root ? root->ResolveObject("wallpapers") : nullptr, +1);
    return true;
}

bool CmdPrevWallpaper(int, cObject*) {
    Page(FindBelowRoot("wallpapers"), -1);
    return true;
}

// Works in a fixed order: picture, folder, optional calendar render, copy, then the desktop. With
// no picture visible it returns without a message.
bool CmdSetWallpaper(int, cObject*) {
    cGameController* controller = GetAppGameController();
    cObject* wallpapers = FindBelowRoot("wallpapers");
    if (!controller || !wallpapers) return true;
    const int32_t shown = FirstVisibleGraphic(wallpapers);
    if (shown < 0) return true;
    // Files are numbered from 1 and graphics from 0, so the graphics must stand in the order of
    // the files: index 2 is picture 3.
    const int n = shown + 1;
    const PG50::TPoint desktop = PG50::desktop::GetDesktopSize();
    // The height test guards the division. 1920x1080 gives about 1.78 and is wide; 1024x768 equals
    // the constant and is not, as the comparison is strict.
    const bool wide = desktop.y > 0 && float(desktop.x) / float(desktop.y) > kWideAspect;
    const char* suffix = wide ? "_wide" : "";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d%s.jpg", n, suffix);
    const std::string fileName = buffer;
    std::string source = "assets/extras/wp/" + fileName;
    // Tested before ExportFolder, so a missing picture creates no folder.
    if (!PG50::TFile::Exists(source.c_str())) {
        PG50::pfWriteDbg("SetWallpaper: no wallpaper %s", source.c_str());
        TellExportFailed(kWallpaperFailure);
        return true;
    }
    const std::string folder = ExportFolder("SetWallpaper", "Wallpapers");
    if (folder.empty()) {
        TellExportFailed(kWallpaperFailure);
        return true;
    }
    const bool withCalendar = controller->GetFlag("$wp_calendar");
    // The calendar's picture goes beside the plain one, never over it.
    std::string exported = fileName;
    if (withCalendar) {
        // The buffer can be reused because fileName holds its own copy. Picture 3 on a wide
        // desktop becomes "3_wide_calendar.jpg".
        std::snprintf(buffer, sizeof buffer, "%d%s_calendar.jpg", n, suffix);
        exported = buffer;
    }
    const std::string destination = folder + "/" + exported;

    if (withCalendar) {
        std::snprintf(buffer, sizeof buffer, "$wp_id_%d", n);
        const std::string idFlag = buffer;
        // Raised before the calendar is built and lowered after the render, so the picture's
        // number is flagged just for that work, even when Load fails.
        controller->SetFlag(idFlag, true);
        cWallpaperCalendar calendar("extras/wp/" + fileName, "user:" + fileName);
        // A failed Load skips the render but not the export: the copy is still tried from "user:",
        // and its result decides what the panel says.
        if (calendar.Load()) {
            calendar.LayOutGrid();
            const PG50::desktop::stDate today = PG50::desktop::GetLocalDate();
            calendar.Fill(today.year, today.month);
            calendar.Render();
        }
        // Read back through "user:", where the render was saved.
        source = "user:" + fileName;
        controller->SetFlag(idFlag, false);
    }

    const bool copied = PG50::desktop::CopyFileOver(source, destination);
    // The rendered file is temporary and goes whether or not the copy succeeded. The condition
    // matters: without a calendar, source is the game's own picture and must not be deleted.
    if (withCalendar) PG50::desktop::DeleteFileAt(source);
    if (!copied) {
        PG50::pfWriteDbg("SetWallpaper: %s could not be copied to %s", source.c_str(), destination.c_str());
        TellExportFailed(kWallpaperFailure);
        return true;
    }
    // The export counts as done once the copy has succeeded. A desktop that then refuses the
    // picture is noted on the debug output, while flag and text stay.
    controller->SetFlag("$wallpaper_set", true);
    SetDialogText("wallpaper_set_dlg", TextWithArgument("WALLPAPER_SET", ShownFolder("Wallpapers")));
    // A refused wallpaper leaves the player's own in place.
    if (!PG50::desktop::SetWallpaper(destination))
        PG50::pfWriteDbg("Failed to set a wallpaper: %s", destination.c_str());
    return true;
}

bool CmdSaveMusic(int, cObject*) {
    cGameController* controller = GetAppGameController();
    cObject* music = FindBelowRoot("music");
    if (!controller || !music) return true;
    int track = 0;
    // Looks at children 1, 3, 5 and so on; the bound leaves out a last child without a partner.
    // With child 3 visible, k is 1 and the track is 2, hence "track_2.mp3". The first visible one
    // wins.
    for (size_t k = 0; 2 * k + 1 < music->GetChildren().size(); ++k) {
        if (music->ChildAt(2 * k + 1)->IsVisible()) {
            track = int(k) + 1;
            break;
        }
    }
    // Tracks count from 1, so 0 means none is chosen; nothing is exported or said.
    if (track == 0) return true;
    const std::string folder = ExportFolder("SaveMusic", "Music");
    if (folder.empty()) {
        TellExportFailed(kMusicFailure);
        return true;
    }
    char name[64];
    std::snprintf(name, sizeof name, "track_%d.mp3", track);
    // Tracks go out byte for byte, never decoded.
    if (!PG50::desktop::CopyFileOver(std::string("assets/extras/music/") + name, folder + "/" + name)) {
        PG50::pfWriteDbg("SaveMusic: %s could not be copied to %s", name, folder.c_str());
        TellExportFailed(kMusicFailure);
        return true;
    }
    // Reached only after a successful copy; the failure paths return earlier and leave the flag as
    // it was.
    controller->SetFlag("$music_save", true);
    SetDialogText("music_save_dlg", TextWithArgument("MUSIC_SAVE", ShownFolder("Music")));
    return true;
}
