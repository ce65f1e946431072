/*
 * Runs the loading as a small state machine: entering the state builds the screen, then each
 * update performs the one step that m_step names and reports the progress to that screen. Step 2
 * repeats until the location walk is over, while the other numbered steps run once. After the last
 * of them, updates only feed the scene, whose script ends the loading through the registered
 * callback, or end it directly when there is no scene. Leaving the state destroys the screen, so
 * code that uses it tests the pointer first.
 */
#include "states/loading_state.h"

#include "core/app_services.h"
#include "core/profile_store.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "media/particles_manager.h"
#include "pg50/debug.h"
#include "pg50/prefs_db.h"
#include "pg50/window_manager.h"
#include "scene/object.h"
#include "scene/render_target_pool.h"
#include "script/event.h"

namespace {

// A profile is current: the saved data and the location states are read.
bool HasProfile() {
    // The store or its database may be missing, and a negative current user means none is chosen;
    // all of these count as no profile.
    const cProfileStore* profiles = GetAppProfileStore();
    const PG50::TPrefsDB* database = profiles ? profiles->GetDatabase() : nullptr;
    return database && database->GetCurrentUser() >= 0;
}

}  // namespace

cGameState* NewLoadingState() {
    return new cLoadingState();
}

cLoadingState::cLoadingState() {
    RegisterBoundCallback<cLoadingState>("FinishLoading", &cLoadingState::FinishLoading);
}

cLoadingState::~cLoadingState() = default;

void cLoadingState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
    m_step = 0;
    m_locationCalls = 0;
    // The screen registers itself as the current one when built, so it has to exist before the
    // scene's start handlers run.
    m_screen = std::make_unique<cLoadingScreen>();
    const stLoadingScreenSettings& settings = cLoadingScreen::GetSettings();
    cObject* scene = settings.scene.empty() ? nullptr : LoadObjectFile(settings.scene);
    if (!settings.scene.empty() && !scene)
        PG50::pfWriteDbg("Loading: the scene \"%s\" did not load", settings.scene.c_str());
    // Resources are loaded before OnStart fires, so the start handlers run after them. A scene
    // that is named but fails to load falls back to the pictures, the same as no scene.
    if (scene) {
        m_screen->SetScene(scene);
        scene->LoadResources();
        scene->FireEvent(EventKind::OnStart, true);
    } else {
        m_screen->LoadPictures();
    }
}

std::string cLoadingState::EndLocation(cGameController& controller) {
    // The menu's name is also the answer when there is no start location, so the result is never
    // empty, but the location it names may not exist.
    if (controller.FindLocation(kMenuLocation) || controller.GetStartLocation().empty()) return kMenuLocation;
    return controller.GetStartLocation();
}

void cLoadingState::Update(float dt) {
    cGameController* controller = m_controller ? m_controller : GetGameController();
    switch (m_step) {
        case 0:
            // Nothing is loaded in this step, so the screen can show 10% before the longer work
            // begins.
            SetProgress(0.1f);
            ++m_step;
            break;
        case 1:
            if (cInputManager* input = GetAppCursorManager()) {
                input->LoadCursors(kCursorFile);
                input->SetCursorVisible(false);
            }
            if (cParticlesManager* particles = GetAppParticlesManager()) particles->Init();
            if (controller) controller->LoadConfiguration();
            PG50::TWindowManager::GetInstance()->GetScript()->DoLuaString(kPreloadLine);
            SetProgress(0.15f);
            ++m_step;
            break;
        case 2: {
            const bool profile = HasProfile();
            float done = 1.0f;
            if (controller) {
                // The counter is raised before it is compared: with 3 locations, the fourth call
                // that still answers below 1 forces done to 1. Without a controller done stays 1
                // and the step ends at once.
                done = controller->LoadLocationStates(profile, false);
                // Bounded whatever the walk answers: one call per location
                // and one more.
                if (++m_locationCalls > controller->GetLocations().size() && done < 1.0f) {
                    PG50::pfWriteDbg("Loading: the locations did not all build; loading goes on");
                    done = 1.0f;
                }
            }
            // Maps the walk's 0 to 1 onto 0.15 to 0.95: half done shows 0.15 + 0.8 * 0.5 = 0.55.
            SetProgress(0.15f + 0.8f * done);
            if (done >= 1.0f) ++m_step;
            break;
        }
        case 3:
            if (controller && HasProfile()) controller->LoadSavedData();
            // Decoded on a worker while the last steps run.
            if (controller) controller->PrefetchLocationPictures(EndLocation(*controller));
            SetProgress(0.97f);
            ++m_step;
            break;
        case 4:
            GetRenderTargetPool().AddFreeTexture();
            // Also switches the player's custom cursors on: they stay off
            // until the options are applied after the cursor file is read.
            ApplyOptions();
            SetProgress(0.98f);
            ++m_step;
            break;
        case 5:
            SetProgress(1.0f);
            ++m_step;
            break;
        default:
            // With a scene the end is left to its script, so a scene that never calls
            // "FinishLoading" keeps the game here.
            if (m_screen && m_screen->GetScene())
                m_screen->GetScene()->Update(dt);
            else
                FinishLoading(EventKind::None, nullptr);
            break;
    }
}

bool cLoadingState::FinishLoading(int, cObject*) {
    cGameController* controller = m_controller ? m_controller : GetGameController();
    if (!controller) return true;
    const std::string target = EndLocation(*controller);
    if (target != kMenuLocation) {
        // Static, so the message is written once per process even if this method runs on several
        // frames.
        static bool said = false;
        if (!said)
            PG50::pfWriteDbg("Loading: no location \"%s\"; the game starts at \"%s\"", kMenuLocation,
                             controller->GetStartLocation().c_str());
        said = true;
    }
    controller->GoToLocation(target, 0.0f, kMenuAppearTime, 0);
    return true;
}

void cLoadingState::Draw() {
    if (m_screen) m_screen->Draw();
}

void cLoadingState::OnLeave() {
    if (!m_active) return;
    cGameState::OnLeave();
    m_screen.reset();
    RemoveFromStateHistory(GAME_STATE_LOADING);
}

void cLoadingState::SetProgress(float progress) {
    if (m_screen) m_screen->Update(progress);
}
