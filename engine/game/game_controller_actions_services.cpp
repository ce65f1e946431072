// cGameController: the actions that reach the game's services rather than the
// target's own state: sounds and music, cutscenes and their voice-over, moves
// and the map, the object on the pointer, the inventory and abilities,
// messages and the tutorial, goals and tasks, awards, collections and money.
#include "game/cutscene.h"
#include "game/cutscene_host.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "media/music_player.h"
#include "media/sound_manager.h"
#include "scene/object.h"
#include "script/action_params.h"

namespace {

// The service may be absent, so callers test the pointer first and the action then does nothing.
// The same goes for the two players below.
cSoundManager* SoundManager() {
    return GetAppSoundManager();
}
// The first player plays music and playlists, the second ambience.
cMusicPlayer* MusicPlayer() {
    return GetAppMusicPlayer();
}
// Kept apart from the music player so that stopping, pausing or changing the ambience leaves the
// music alone, and the other way round.
cMusicPlayer* AmbientPlayer() {
    return GetAppSecondMusicPlayer();
}

}  // namespace

// Reads the record's parameters and passes them on to the sound and music services, the target or
// the controller's own methods. There is no common target check as in RunObjectAction, because the
// two cursor kinds may come with null. A case that calls through target relies on RunAction having
// skipped the record when nothing was found, so its kind must be marked as targeted in
// kActionKinds.
void cGameController::RunServiceAction(const stActionRun& run) {
    const cActionRecord& record = run.record;
    cObject* target = run.target;
    cObject* sender = run.sender;

    switch (record.kind) {
        // --- Sounds and music ---
        case ActionKind::PlaySound:
            // The "play" flag travels with the rest, so one kind serves for both values and the
            // object decides what to do with them.
            target->PlaySound(ActionText(record, ActionKind::PlaySound, "sound_id"),
                              ActionFlag(record, ActionKind::PlaySound, "play"),
                              ActionFlag(record, ActionKind::PlaySound, "multiple"),
                              ActionFloat(record, ActionKind::PlaySound, "delay"),
                              ActionFlag(record, ActionKind::PlaySound, "restart"));
            break;
        case ActionKind::StopSounds:
            target->ReleaseSoundRefs();
            break;
        case ActionKind::PauseSounds:
            // Acts on the target's sounds only; PauseSoundGroup below goes through the sound
            // manager and reaches a whole group by name.
            target->PauseSounds(ActionFlag(record, ActionKind::PauseSounds, "pause"), false);
            break;
        case ActionKind::PauseSoundGroup:
            if (cSoundManager* sounds = SoundManager()) {
                sounds->PauseGroup(ActionFlag(record, ActionKind::PauseSoundGroup, "pause"),
                                   ActionText(record, ActionKind::PauseSoundGroup, "group"),
                                   ActionFlag(record, ActionKind::PauseSoundGroup, "immediate"));
            }
            break;
        case ActionKind::EnableSoundEngine:
            if (cSoundManager* sounds = SoundManager()) {
                sounds->SetEngineEnabled(ActionFlag(record, ActionKind::EnableSoundEngine, "value"));
            }
            break;
        case ActionKind::PlayMusic:
            if (cMusicPlayer* music = MusicPlayer()) {
                // The last argument is what sets the two calls to PlayTrack apart: false for music
                // here, true for ambience in PlayAmbient.
                music->PlayTrack(ActionText(record, ActionKind::PlayMusic, "music_id"),
                                 ActionInt(record, ActionKind::PlayMusic, "track"), false);
            }
            break;
        case ActionKind::StopMusic:
            // Stops everything on the music player, including a playlist, since PlayMusicList uses
            // the same player.
            if (cMusicPlayer* music = MusicPlayer()) music->StopAll();
            break;
        case ActionKind::PlayAmbient:
            if (cMusicPlayer* ambience = AmbientPlayer()) {
                ambience->PlayTrack(ActionText(record, ActionKind::PlayAmbient, "ambient_id"),
                                    ActionInt(record, ActionKind::PlayAmbient, "track"), true);
            }
            break;
        case ActionKind::StopAmbient:
            if (cMusicPlayer* ambience = AmbientPlayer()) ambience->StopAll();
            break;
        case ActionKind::PlayMusicList: {
            const std::string& playlist = ActionText(record, ActionKind::PlayMusicList, "playlist");
            cMusicPlayer* music = MusicPlayer();
            // An empty playlist name is ignored and does not stop the music that is playing.
            if (playlist.empty() || !music) break;
            music->PlayPlaylist(playlist, ActionFlag(record, ActionKind::PlayMusicList, "immediate"),
                                ActionFlag(record, ActionKind::PlayMusicList, "loop"));
            break;
        }
        case ActionKind::PausePlaylist:
            // Playlists have no player of their own, so this pauses the whole music player, single
            // tracks included.
            if (cMusicPlayer* music = MusicPlayer()) music->SetPaused(ActionFlag(record, ActionKind::PausePlaylist, "pause"));
            break;
        case ActionKind::PauseAmbients:
            if (cMusicPlayer* ambience = AmbientPlayer()) {
                ambience->SetPaused(ActionFlag(record, ActionKind::PauseAmbients, "pause"));
            }
            break;
        case ActionKind::SetMusicVolume:
            if (cMusicPlayer* music = MusicPlayer()) {
                // The volume is set for one track of the music player and reached over fade_time;
                // the ambience has no such action here.
                music->SetVolume(ActionInt(record, ActionKind::SetMusicVolume, "track"),
                                 ActionFloat(record, ActionKind::SetMusicVolume, "volume"),
                                 ActionFloat(record, ActionKind::SetMusicVolume, "fade_time"));
            }
            break;

        // --- Cutscenes and voice-over ---
        case ActionKind::StartCutscene: {
            const std::string& fileName = ActionText(record, ActionKind::StartCutscene, "filename");
            // An empty name ends the action before the hint is touched.
            if (fileName.empty()) break;
            // The cutscene starts only if its state is registered, but the hint is cancelled
            // either way.
            if (GetStateById(GAME_STATE_CUTSCENE)) StartCutscene(CompleteAssetPath(fileName));
            CancelHint();
            break;
        }
        case ActionKind::PlayVOFromCutscene: {
            const std::string& fileName = ActionText(record, ActionKind::PlayVOFromCutscene, "filename");
            if (fileName.empty()) break;
            // The old player goes first, whether or not the new one plays.
            target->SetVoiceOverCutscene(nullptr);
            // The player has to be built before it can be asked whether it has a voice-over. From
            // here on this case owns it, until it is given to the target or deleted.
            cCutscene* player = new cCutscene(fileName, nullptr);
            if (player->HasVoiceOver()) {
                // The target now holds the player, and the next PlayVOFromCutscene on this object
                // replaces it.
                target->SetVoiceOverCutscene(player);
            } else {
                // Without a voice-over nobody takes the player, so it is deleted here and the
                // target is left with none.
                DeleteCutscene(player);
            }
            break;
        }
        case ActionKind::PauseVOFromCutscene:
            // Does nothing unless an earlier PlayVOFromCutscene left a player on this target.
            if (cVoiceOverPlayer* player = target->GetVoiceOverCutscene()) {
                player->PauseVoiceOver(ActionFlag(record, ActionKind::PauseVOFromCutscene, "pause"));
            }
            break;

        // --- Locations and the map ---
        case ActionKind::GotoLocation: {
            const std::string& location = ActionText(record, ActionKind::GotoLocation, "location");
            // An empty location means no move, and then no automatic zoom is started either.
            if (location.empty()) break;
            const float appear = ActionFloat(record, ActionKind::GotoLocation, "appear_time");
            // With automatic zoom the record's fade_time and scroll are not read: the move uses
            // the shortest fade and no scrolling, and the zoom takes their place. Only appear_time
            // counts in both branches.
            if (ActionFlag(record, ActionKind::GotoLocation, "auto_zoom")) {
                GoToLocation(location, kShortestFade, appear, ScrollDirection::None);
                // Started after the move has been requested, and from the sender, the object that
                // fired the action, not from the target.
                StartAutoZoom(sender);
            } else {
                GoToLocation(location, ActionFloat(record, ActionKind::GotoLocation, "fade_time"), appear,
                             ActionInt(record, ActionKind::GotoLocation, "scroll"));
            }
            break;
        }
        case ActionKind::ShowMap:
            ShowMap();
            break;
        case ActionKind::LockLocationOnMap:
            LockLocationOnMap(ActionText(record, ActionKind::LockLocationOnMap, "location"),
                              ActionFlag(record, ActionKind::LockLocationOnMap, "lock"));
            break;

        // --- The object on the pointer and the pointer ---
        case ActionKind::SetObjectOnCursor: {
            // Both extra paths are relative to the sender, like the record's main path. An empty
            // path or a missing sender gives null, which stands for no such object.
            auto resolve = [sender](const std::string& path) {
                return sender && !path.empty() ? sender->ResolveObject(path) : nullptr;
            };
            // This is one of the two kinds that may arrive with a null target, when the record's
            // path found nothing; the call is made all the same.
            SetCursorObject(target, ActionFloat(record, ActionKind::SetObjectOnCursor, "snap_time"),
                            ActionFlag(record, ActionKind::SetObjectOnCursor, "reset_on_click"),
                            resolve(ActionText(record, ActionKind::SetObjectOnCursor, "bounding")), true,
                            ActionFlag(record, ActionKind::SetObjectOnCursor, "reset_on_right_click"),
                            resolve(ActionText(record, ActionKind::SetObjectOnCursor, "position")));
            break;
        }
        case ActionKind::SyncCursorObjectWithTarget:
            // The target may be null here too and is passed on as it is.
            SyncCursorObjectWithTarget(target, ActionFloat(record, ActionKind::SyncCursorObjectWithTarget, "scale"));
            break;
        case ActionKind::ShowCursor:
            if (cInputManager* input = GetAppCursorManager()) {
                input->SetCursorVisible(ActionFlag(record, ActionKind::ShowCursor, "value"));
            }
            break;

        // --- Inventory and abilities ---
        case ActionKind::AddToInventory: {
            const std::string& item = ActionText(record, ActionKind::AddToInventory, "item");
            if (item.empty()) break;
            // An ability is not stored as an item: it is enabled, and the count, message and
            // effect parameters are ignored.
            if (IsAbility(item)) {
                EnableAbility(item);
                break;
            }
            // The sender is passed only when drop_effect is set, as the object the effect starts
            // from; a null pointer there means no effect.
            TakeToInventory(item, ActionInt(record, ActionKind::AddToInventory, "count"),
                            ActionText(record, ActionKind::AddToInventory, "notify_message"),
                            ActionFlag(record, ActionKind::AddToInventory, "auto_take"),
                            ActionFlag(record, ActionKind::AddToInventory, "show_name"),
                            ActionFlag(record, ActionKind::AddToInventory, "drop_effect") ? sender : nullptr);
            break;
        }
        case ActionKind::RemoveFromInventory: {
            const std::string& item = ActionText(record, ActionKind::RemoveFromInventory, "item");
            // The keep_instance flag is handed over as it is; an empty item name removes nothing.
            if (!item.empty()) RemoveFromInventory(item, ActionFlag(record, ActionKind::RemoveFromInventory, "keep_instance"));
            break;
        }
        case ActionKind::DropAbility:
            DropAbility();
            break;
        case ActionKind::AddToHOPanel:
            // All five texts are passed on unchecked, empty ones included, so it is up to
            // AddToHOPanel to deal with a missing panel or slot.
            AddToHOPanel(ActionText(record, ActionKind::AddToHOPanel, "panel"),
                         ActionText(record, ActionKind::AddToHOPanel, "slot"),
                         ActionText(record, ActionKind::AddToHOPanel, "target_object"),
                         ActionText(record, ActionKind::AddToHOPanel, "target_graphic"),
                         ActionText(record, ActionKind::AddToHOPanel, "drop_src"));
            break;

        // --- Messages and the tutorial ---
        case ActionKind::ShowMessage: {
            const std::string& messageName = ActionText(record, ActionKind::ShowMessage, "msg_object");
            // With no object named, the message goes to the one called "message" and
            // search_in_location is forced off, whatever the record says. With a name, the flag is
            // taken from the record.
            const bool named = !messageName.empty();
            ShowMessage(ActionText(record, ActionKind::ShowMessage, "text"),
                        ActionFloat(record, ActionKind::ShowMessage, "duration"), named ? messageName : "message",
                        named && ActionFlag(record, ActionKind::ShowMessage, "search_in_location"));
            break;
        }
        case ActionKind::ShowTutorialMessage:
            // The target is passed as text and not resolved here, unlike the paths of
            // SetObjectOnCursor. The first vector is the message's position, the second the
            // arrow's.
            ShowTutorialMessage(ActionText(record, ActionKind::ShowTutorialMessage, "text"),
                                ActionText(record, ActionKind::ShowTutorialMessage, "action_text"),
                                ActionText(record, ActionKind::ShowTutorialMessage, "target"),
                                ActionFlag(record, ActionKind::ShowTutorialMessage, "highlighted"),
                                ActionFlag(record, ActionKind::ShowTutorialMessage, "click_anywhere"),
                                PG50::TVec2(ActionFloat(record, ActionKind::ShowTutorialMessage, "x"),
                                            ActionFloat(record, ActionKind::ShowTutorialMessage, "y")),
                                PG50::TVec2(ActionFloat(record, ActionKind::ShowTutorialMessage, "arrow_x"),
                                            ActionFloat(record, ActionKind::ShowTutorialMessage, "arrow_y")),
                                ActionFloat(record, ActionKind::ShowTutorialMessage, "arrow_angle"));
            break;
        case ActionKind::HideTutorialMessage:
            HideTutorialMessage();
            break;
        case ActionKind::AddTutorialTarget:
            // Takes the same target and arrow parameters as ShowTutorialMessage, but carries no
            // text of its own.
            AddTutorialTarget(ActionText(record, ActionKind::AddTutorialTarget, "target"),
                              PG50::TVec2(ActionFloat(record, ActionKind::AddTutorialTarget, "arrow_x"),
                                          ActionFloat(record, ActionKind::AddTutorialTarget, "arrow_y")),
                              ActionFloat(record, ActionKind::AddTutorialTarget, "arrow_angle"));
            break;
        case ActionKind::RestoreCurrentTutorialMessage:
            RestoreCurrentTutorialMessage();
            break;

        // --- Goals and tasks ---
        case ActionKind::AddGoal: {
            const std::string& goal = ActionText(record, ActionKind::AddGoal, "goal");
            // Must come before AddGoal, or the new goal would be cleared along with the old ones.
            // Only the goals are cleared, not the tasks.
            if (ActionFlag(record, ActionKind::AddGoal, "reset")) ClearGoals();
            AddGoal(goal, true);
            // One name is entered in both lists, goals and tasks, so that RemoveGoal can find it
            // in each.
            AddTask(goal, false);
            break;
        }
        case ActionKind::RemoveGoal: {
            const std::string& goal = ActionText(record, ActionKind::RemoveGoal, "goal");
            // The counterpart of AddGoal: the goal is taken off its list while the task of the
            // same name is completed, not removed. The notify flag concerns the task only.
            RemoveGoal(goal);
            CompleteTask(goal, ActionFlag(record, ActionKind::RemoveGoal, "notify"));
            break;
        }
        case ActionKind::ClearGoalsList:
            // Unlike the reset in AddGoal, this empties both lists.
            ClearGoals();
            ClearTasks();
            break;

        // --- Awards, collections, money, videos ---
        case ActionKind::IncAwardValue:
            // The "value" is the amount passed on for the named award, and show_message decides
            // about the message; neither is checked here.
            IncAwardValue(ActionText(record, ActionKind::IncAwardValue, "award"),
                          ActionInt(record, ActionKind::IncAwardValue, "value"),
                          ActionFlag(record, ActionKind::IncAwardValue, "show_message"));
            break;
        case ActionKind::IncCollectionValue:
            IncCollectionValue(ActionText(record, ActionKind::IncCollectionValue, "collection"),
                               ActionInt(record, ActionKind::IncCollectionValue, "value"),
                               ActionFlag(record, ActionKind::IncCollectionValue, "notify"));
            // Nothing flies without a sender.
            if (ActionFlag(record, ActionKind::IncCollectionValue, "drop_sender") && sender) {
                // Comes after the count has been raised, so the collection is already up to date
                // when the object sets off.
                FlyObjectToDiary(sender, true);
            }
            break;
        case ActionKind::IncMoneyValue:
            // The sender goes along with the amount and may be null when the action was run
            // without one.
            AddMoney(ActionInt(record, ActionKind::IncMoneyValue, "value"), sender);
            break;
        case ActionKind::UnlockVideo:
            UnlockVideo(ActionText(record, ActionKind::UnlockVideo, "video"));
            break;
        default:
            break;
    }
}

// Passes the file on to the cutscene host; without a host the call does nothing and reports
// nothing. RunServiceAction calls it with a path already completed by CompleteAssetPath.
void cGameController::StartCutscene(const std::string& fileName) {
    if (cCutsceneHost* host = GetCutsceneHost()) host->Start(fileName);
}
