#include "states/auto_game.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "aids/hint_teleport_window.h"
#include "game/cutscene_host.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/handler_queries.h"
#include "game/state_services.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/auto_pick_scene.h"

namespace {

// The driver's own clock, and what it hands the step.
constexpr float kUpdateInterval = 1.1f;
constexpr float kUpdateStepArgument = 5.0f;
// A step sooner than this after the last one does nothing.
constexpr float kShortestInterval = 0.5f;
// How fast a released pointer object goes home.
constexpr float kReleaseTime = 0.1f;

bool IsMinigameScreen(int id) {
    return id == GAME_STATE_CUSTOM_MG || (id >= kFirstMinigameStateId && id < kFirstMinigameStateId + kMinigameStateCount);
}

bool IsHiddenObjectScreen(int id) {
    return id >= GAME_STATE_HOG && id <= GAME_STATE_HOG_PAIRS;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Hidden at once: no fade, opacity 0, "OnHide", off the modal stack.
void HideAtOnce(cObject* object) {
    if (object && object->IsVisible()) object->SetVisible(false, 0.0f, false);
}

std::string NameOf(const cObject* object) {
    return object ? object->GetName() : std::string("none");
}

void Click(cObject* object) {
    if (object) object->FireEvent(EventKind::OnMouseClick, false);
}

void ReleasePointerObject(cGameController& controller) {
    controller.SetCursorObject(nullptr, kReleaseTime, false, nullptr, false, false, nullptr);
}

// The first object of the trees, in order, that uses the item; a tree met
// before is not searched again.
cObject* FindUserInTrees(std::initializer_list<cObject*> trees, const std::string& item) {
    std::vector<cObject*> searched;
    for (cObject* tree : trees) {
        if (!tree || std::find(searched.begin(), searched.end(), tree) != searched.end()) continue;
        searched.push_back(tree);
        if (cObject* user = FindItemUseTarget(tree, item)) return user;
    }
    return nullptr;
}

}  // namespace

cAutoGame& GetAutoGame() {
    static cAutoGame* instance = [] {
        static cAutoGame game;
        SetAutoplayDriver(&game);
        return &game;
    }();
    return *instance;
}

cAutoGame::~cAutoGame() {
    if (GetAutoplayDriver() == this) SetAutoplayDriver(nullptr);
}

void cAutoGame::Update(float dt) {
    if (!m_enabled) return;
    m_accumulated += dt;
    if (m_accumulated < kUpdateInterval) return;
    Step(kUpdateStepArgument);
    m_accumulated = 0.0f;
}

void cAutoGame::ForgetObject(const cObject* object) {
    if (m_target == object) m_target = nullptr;
    if (m_hintObject == object) m_hintObject = nullptr;
    if (m_clickedObject == object) m_clickedObject = nullptr;
}

bool cAutoGame::Step(float elapsed) {
    if (!(elapsed >= kShortestInterval)) return false;
    cGameController* controller = GetAppGameController();
    cGameState* state = GetAppCurrentState();
    if (!controller || !state) return false;
    const char* label = "7";
    // Named before it acts: the scripts it runs may take the object away.
    std::string acted = "none";
    const std::string screen = state->GetName() ? state->GetName() : "";
    const bool answer = Play(*controller, state, label, acted);
    if (PG50::TPlatform::IsTestMode()) {
        PG50::pfWriteDbg("Autoplay: %s step %s %s %s", screen.c_str(), label, acted.c_str(), answer ? "true" : "false");
    }
    return answer;
}

bool cAutoGame::Play(cGameController& controller, cGameState* state, const char*& label, std::string& acted) {
    const int id = state->GetId();

    // A cutscene ends at once; a switch its end asked for is kept.
    if (id == GAME_STATE_CUTSCENE) {
        label = "2";
        controller.Update(0.1f);
        if (cCutsceneHost* host = GetCutsceneHost()) host->RestoreAfterCutscene();
        if (GetAppPendingState() == GAME_STATE_NONE) SetAppPendingState(GAME_STATE_PLAY);
        return false;
    }

    // A minigame is complete at once; "play" follows unless the completion
    // opened another minigame or started a cutscene.
    if (IsMinigameScreen(id)) {
        label = "3";
        state->CallStaticCallback("CompleteMinigame", EventKind::OnComplete, nullptr, nullptr);
        const int pending = GetAppPendingState();
        if (!IsMinigameScreen(pending) && pending != GAME_STATE_CUTSCENE) SetAppPendingState(GAME_STATE_PLAY);
        return false;
    }

    // The object on the pointer goes to its user.
    m_target = nullptr;
    if (cObject* carried = controller.GetCursorObject()) {
        const std::string& name = carried->GetName();
        cObject* root = controller.GetCurrentLocationRoot();
        if (cObject* user = FindUserInTrees({carried->GetRoot(), controller.GetOpenWindow(), root}, name)) {
            m_itemName = name;
            m_target = user;
        }
        if (m_target && !m_itemName.empty()) {
            label = "4";
            acted = NameOf(m_target);
            UseWithFlag(controller, m_itemName, m_target);
            ReleasePointerObject(controller);
            return true;
        }
    }

    // What the hint would point at. A distant goal offered through the
    // teleport window is travelled to: the window would be offered again at
    // every step. In a scene that picks by itself the pick goes first, and
    // the window the search put up goes away.
    m_target = controller.FindHintTarget();
    m_hintObject = m_target;
    cAutoPickScene* scene = AsAutoPickScene(state);
    cObject* pick = scene ? scene->FindAutoPick() : nullptr;
    stHintTeleportWindow& teleport = GetHintTeleportWindow();
    if (teleport.IsShown()) {
        cObject* window = teleport.window;
        if (!pick) {
            label = "5";
            acted = NameOf(window);
            state->CallStaticCallback("HintTeleportOk", EventKind::OnMouseClick, window, nullptr);
            HideAtOnce(teleport.window);
            return false;
        }
        HideAtOnce(window);
    }

    // The word-list and silhouette scenes pick by themselves.
    if (pick) {
        label = "6";
        acted = NameOf(pick);
        Click(pick);
        if (id != GAME_STATE_HOG_BY_FORM) return true;
        // The silhouette scene: a hint object whose item has a user
        // elsewhere is used up at once, and the step is no pick.
        if (m_target && !m_target->GetName().empty() && FollowItem(0)) {
            UseWithFlag(controller, m_itemName, m_target);
            HideAtOnce(m_hintObject);
            return false;
        }
        return true;
    }

    if (!m_target) {
        label = "7";
        const std::vector<cObject*>& modals = controller.GetModalStack();
        cObject* close = modals.empty() ? nullptr : modals.back()->GetCloseButton();
        if (close) {
            acted = NameOf(close);
            Click(close);
        }
        return false;
    }

    if (m_target->GetName().rfind("inv_slot", 0) == 0) {
        label = "8";
        acted = NameOf(m_target);
        m_target->FireEvent(EventKind::OnMouseDown, true);
        return true;
    }

    if (IsHiddenObjectScreen(id)) return PlayHiddenObjectScene(controller, state, label, acted);
    return PlayOtherScreen(controller, label, acted);
}

bool cAutoGame::PlayHiddenObjectScene(cGameController& controller, cGameState* state, const char*& label,
                                      std::string& acted) {
    if (Contains(m_target->GetName(), "_slot")) {
        label = "9a";
        FollowItem(0);
        acted = NameOf(m_target);
        UseWithFlag(controller, m_itemName, m_target);
        HideAtOnce(m_hintObject);
        return true;
    }

    const std::string oldName = m_itemName;
    FollowItem(1);
    if (Contains(m_target->GetName(), "ho_lock")) {
        label = "9b";
        acted = NameOf(m_target);
        UseWithFlag(controller, m_itemName, m_target);
        HideAtOnce(m_hintObject);
        return false;
    }

    if (m_target != m_hintObject || m_itemName != oldName) {
        // The carried object's source is clicked in the open window.
        label = "9c";
        cObject* top = controller.GetTopObject();
        cObject* window = controller.GetOpenWindow();
        const std::string hintName = NameOf(m_hintObject);
        cObject* found = top && m_hintObject ? top->FindChild(hintName, true) : nullptr;
        if (!found && window && m_hintObject) found = window->FindChild(hintName, true);
        if (found) {
            m_clickedObject = found;
            acted = NameOf(found);
            Click(found);
        }
        return true;
    }

    label = "9d";
    acted = NameOf(m_target);
    std::string item;
    const bool usable = FindUsableInventoryItem(m_target, &item);
    const cEvent* click = m_target->GetHandler(EventKind::OnMouseClick);
    const bool opensWindow = click && FindOpenedModalObject(m_target, click->GetActions().Items(), nullptr);
    if (usable && !opensWindow) {
        UseWithFlag(controller, item, m_target);
        state->OnClick(0, nullptr);
        return true;
    }
    Click(m_target);
    if (!item.empty()) {
        controller.RemoveFromInventory(item, false);
        ReleasePointerObject(controller);
    }
    return true;
}

bool cAutoGame::PlayOtherScreen(cGameController& controller, const char*& label, std::string& acted) {
    std::string item;
    if (FindUsableInventoryItem(m_target, &item)) {
        label = "10a";
        acted = NameOf(m_target);
        UseWithFlag(controller, item, m_target);
        return true;
    }
    label = "10b";
    const std::string oldName = m_itemName;
    FollowItem(0);
    acted = NameOf(m_target);
    if (m_target == m_hintObject && m_itemName == oldName) {
        Click(m_target);
        return true;
    }
    UseWithFlag(controller, m_itemName, m_target);
    HideAtOnce(m_hintObject);
    return true;
}

bool cAutoGame::FollowItem(int which) {
    if (!m_target) return false;
    const std::optional<std::string> text = GetActionTargetText(m_target, which == 1);
    if (!text || text->empty()) return false;
    cGameController* controller = GetAppGameController();
    cObject* tree = m_target->GetParent() ? m_target->GetParent() : m_target;
    cObject* user = FindUserInTrees(
        {tree, controller ? controller->GetOpenWindow() : nullptr,
         controller ? controller->GetCurrentLocationRoot() : nullptr},
        *text);
    if (!user) return false;
    m_itemName = *text;
    m_target = user;
    return true;
}

void cAutoGame::UseWithFlag(cGameController& controller, const std::string& flag, cObject* target) {
    if (flag.empty()) {
        controller.UseItemOnObject(target);
        return;
    }
    controller.SetFlag(flag, true);
    controller.UseItemOnObject(target);
    const cGraphics* selected = controller.GetSelectedItem();
    controller.SetFlag(flag, selected && selected->GetName() == flag);
}
