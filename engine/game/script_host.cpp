/*
 * Gives the rest of the program one access point for engine services, answered by an installed
 * host or, without one, by a built-in host. Callers go through GetScriptHost, which picks the host
 * at each call; SetScriptHost changes the choice. The built-in host has real answers for graphics
 * flags, the pointer, controller preloading, display options and the current state name. Its other
 * methods log one line on their first call and then give a fixed neutral result.
 */
#include "game/script_host.h"

#include "app/application.h"
#include "media/input_manager.h"
#include "pg50/debug.h"
#include "scene/controller_library.h"
#include "scene/graphics.h"
#include "states/game_state.h"
#include "states/state_services.h"

namespace {

// Says once per service that its owner has not landed yet.
void NotBuiltYet(bool& said, const char* name) {
    // The flag is a static local of the calling method, so each service is reported once per run.
    // Three calls to GetTopObject write one line: the first sets the flag, the other two return
    // here.
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

// The answers given until each owner lands; every one is the failure value.
class cBuiltInScriptHost final : public cScriptHost {
public:
    // False tells the caller that no action ran; the list is not even looked at.
    bool ExecuteActions(const std::vector<cActionRecord*>&, cObject*, int32_t) override {
        static bool said = false;
        NotBuiltYet(said, "cGameController::ExecuteActions");
        return false;
    }
    cObject* GetTopObject() override {
        static bool said = false;
        NotBuiltYet(said, "cGameController::GetTopObject");
        return nullptr;
    }
    cObject* GetCurrentLocationRoot() override {
        static bool said = false;
        NotBuiltYet(said, "cGameController::GetCurrentLocationRoot");
        return nullptr;
    }
    std::string GetCurrentLocationId() override {
        static bool said = false;
        NotBuiltYet(said, "cGameController::GetCurrentLocationId");
        return std::string();
    }
    bool IsInputAllowed() override {
        static bool said = false;
        NotBuiltYet(said, "cGameController::IsInputAllowed");
        return false;
    }
    // Unlike the lookups, which answer null or empty, this hands the path back unchanged, so a
    // path that is already complete still works.
    std::string CompleteAssetPath(const std::string& path) override {
        static bool said = false;
        NotBuiltYet(said, "CompleteAssetPath");
        return path;
    }

    // Null is the answer for every path, so callers must test the result before using it.
    cObject* ResolveObject(cObject*, const std::string&) override {
        static bool said = false;
        NotBuiltYet(said, "cObject::ResolveObject");
        return nullptr;
    }
    cGraphics* FindGraphics(cObject*, const std::string&) override {
        static bool said = false;
        NotBuiltYet(said, "cObject::FindGraphics");
        return nullptr;
    }
    bool IsObjectVisible(cObject*) override {
        static bool said = false;
        NotBuiltYet(said, "cObject::IsVisible");
        return false;
    }
    bool IsObjectEnabled(cObject*) override {
        static bool said = false;
        NotBuiltYet(said, "cObject::IsEnabled");
        return false;
    }
    // The two graphics queries need no owner, because the object itself knows the answer; null
    // counts as not visible and not enabled.
    bool IsGraphicsVisible(cGraphics* graphics) override { return graphics && graphics->IsVisible(); }
    bool IsGraphicsEnabled(cGraphics* graphics) override { return graphics && graphics->IsEnabled(); }
    void FireEvent(cObject*, int32_t, bool) override {
        static bool said = false;
        NotBuiltYet(said, "cObject::FireEvent");
    }

    // IsObjectMatrixValid answers false alongside this, so a caller that checks validity first
    // does not rely on the default-constructed matrix.
    PG50::TMat3 GetObjectWorldMatrix(cObject*) override {
        static bool said = false;
        NotBuiltYet(said, "cObject::GetWorldMatrix");
        return PG50::TMat3();
    }
    bool IsObjectMatrixValid(cObject*) override {
        static bool said = false;
        NotBuiltYet(said, "cObject matrix-valid flag");
        return false;
    }
    float GetObjectWorldAlpha(cObject*) override {
        static bool said = false;
        NotBuiltYet(said, "cObject::GetWorldAlpha");
        return 0.0f;
    }
    // The rectangle is left untouched, so its contents mean nothing to the caller after a false
    // answer.
    bool GetObjectArea(cObject*, PG50::TRect&) override {
        static bool said = false;
        NotBuiltYet(said, "cObject::GetAreaRect");
        return false;
    }
    void SetPointedObject(cObject*) override {
        static bool said = false;
        NotBuiltYet(said, "cGameController::SetPointedObject");
    }
    // Position is written only when true is returned; without an application or an input manager
    // it keeps the caller's value.
    bool GetPointerPosition(PG50::TPoint& position) override {
        const cInputManager* input = g_Application ? g_Application->GetCursorManager() : nullptr;
        if (!input) return false;
        position = input->pointer;
        return true;
    }

    // The leading :: selects the free function. Without it the name would resolve to this method,
    // which would call itself without end.
    void PreloadControllerFile(const std::string& path) override { ::PreloadControllerFile(path); }

    // The application pointer is tested first, so both display queries answer false while no
    // application exists.
    bool IsWidescreen() override { return g_Application && g_Application->IsWidescreenShown(); }
    bool GetFullscreenOption() override { return g_Application && g_Application->GetProfileStore().IsFullscreenMode(); }
    // The name is written only when there is a current state; on false the caller's string stays
    // as it was.
    bool GetCurrentStateName(std::string& name) override {
        const cGameState* state = GetAppCurrentState();
        if (!state) return false;
        name = state->GetName();
        return true;
    }

    bool HasWholeInventoryItem(const std::string&) override {
        static bool said = false;
        NotBuiltYet(said, "cInventory::FindItemByName");
        return false;
    }
    float GetHintTime() override {
        static bool said = false;
        NotBuiltYet(said, "cHint recharge time");
        return 0.0f;
    }
    // The value is dropped, so setting 5 and then calling GetHintTime still gives 0. The click
    // penalty delay and the glints period behave the same way.
    void SetHintTime(float) override {
        static bool said = false;
        NotBuiltYet(said, "cHint::SetHintTime");
    }
    void SetHintEnabled(bool) override {
        static bool said = false;
        NotBuiltYet(said, "cHint::SetEnabled");
    }
    float GetClickPenaltyDelay() override {
        static bool said = false;
        NotBuiltYet(said, "cMultiClick click delay");
        return 0.0f;
    }
    void SetClickPenaltyDelay(float) override {
        static bool said = false;
        NotBuiltYet(said, "cMultiClick click delay (set)");
    }
    float GetGlintsPeriod() override {
        static bool said = false;
        NotBuiltYet(said, "cGlintsManager period");
        return 0.0f;
    }
    void SetGlintsPeriod(float) override {
        static bool said = false;
        NotBuiltYet(said, "cGlintsManager period (set)");
    }
    void SetGlintsMode(bool) override {
        static bool said = false;
        NotBuiltYet(said, "cGlintsManager::SetMode");
    }
    void UpdateInventorySlots() override {
        static bool said = false;
        NotBuiltYet(said, "cInventory::UpdateSlots");
    }
    void RebuildInventoryItemViews() override {
        static bool said = false;
        NotBuiltYet(said, "cInventory::RebuildItemViews");
    }
    void RefreshModifyMarks() override {
        static bool said = false;
        NotBuiltYet(said, "cGameController::RefreshModifyMarks");
    }
};

cBuiltInScriptHost g_builtInHost;
// Not owned. Null means that the built-in host answers.
cScriptHost* g_host = nullptr;

}  // namespace

// The choice is made at each call, so a reference kept across SetScriptHost still points at the
// earlier host; fetch it anew instead of storing it.
cScriptHost& GetScriptHost() {
    return g_host ? *g_host : g_builtInHost;
}

// Null brings the built-in host back. The previous host is not deleted, and the new one must stay
// alive until it is replaced, since GetScriptHost dereferences the pointer.
void SetScriptHost(cScriptHost* host) {
    g_host = host;
}
