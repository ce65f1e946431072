/*
 * Supplies the script host that event handlers and other callers reach through GetScriptHost: the
 * installed one, or a built-in fallback while none is set. The fallback's overrides log their
 * first call and return a fixed answer, so callers need no null check on the host itself. The
 * cScriptHost methods further down take pointer, display and profile data from application
 * services instead of a controller. The fallback inherits those, so they can give real answers
 * even before a host is installed.
 */
#include "script/script_host.h"

#include "core/app_services.h"
#include "core/profile_store.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "pg50/debug.h"

namespace {

// Says once per service that nobody answers it.
void NoController(bool& said, const char* name) {
    // The flag belongs to the calling method and is never cleared, so a service polled every frame
    // writes one line per process, even if a host is installed and removed in between.
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: there is no game controller", name);
}

// The answers given while no game controller is installed; every one is the
// failure value.
class cBuiltInScriptHost final : public cScriptHost {
public:
    // False also ends the handler: cEvent::Run skips its conditional blocks and returns false, so
    // without a controller neither actions nor blocks run. The static flag is local to each
    // override, which lets every service report once on its own.
    bool ExecuteActions(const std::vector<cActionRecord*>&, cObject*, int32_t) override {
        static bool said = false;
        NoController(said, "cGameController::ExecuteActions");
        return false;
    }
    cObject* GetTopObject() override {
        static bool said = false;
        NoController(said, "cGameController::GetTopObject");
        return nullptr;
    }
    cObject* GetCurrentLocationRoot() override {
        static bool said = false;
        NoController(said, "cGameController::GetCurrentLocationRoot");
        return nullptr;
    }
    std::string GetCurrentLocationId() override {
        static bool said = false;
        NoController(said, "cGameController::GetCurrentLocationId");
        return std::string();
    }
    // Input counts as refused while no controller exists.
    bool IsInputAllowed() override {
        static bool said = false;
        NoController(said, "cGameController::IsInputAllowed");
        return false;
    }
    // The path comes back unchanged, so the caller goes on with exactly the text it passed in.
    std::string CompleteAssetPath(const std::string& path) override {
        static bool said = false;
        NoController(said, "CompleteAssetPath");
        return path;
    }

    void SetPointedObject(cObject*) override {
        static bool said = false;
        NoController(said, "cGameController::SetPointedObject");
    }
    cObject* GetPointedObject() override {
        static bool said = false;
        NoController(said, "cGameController pointed object");
        return nullptr;
    }
    cObject* GetCursorObject() override {
        static bool said = false;
        NoController(said, "cGameController cursor object");
        return nullptr;
    }
    void SetCursorObject(cObject*, float, bool, cObject*, bool, bool, cObject*) override {
        static bool said = false;
        NoController(said, "cGameController::SetCursorObject");
    }
    bool IsCarryingUnderCursor() override {
        static bool said = false;
        NoController(said, "cGameController carry cursor");
        return false;
    }
    void ForgetObject(cObject*) override {
        static bool said = false;
        NoController(said, "cGameController::ForgetObject");
    }

    void PushModal(cObject*) override {
        static bool said = false;
        NoController(said, "cGameController::PushModal");
    }
    void RemoveModal(cObject*, bool) override {
        static bool said = false;
        NoController(said, "cGameController::RemoveModal");
    }
    const std::vector<cObject*>& GetModalStack() override {
        static bool said = false;
        NoController(said, "cGameController modal stack");
        // The method returns a reference, so the empty list must outlive the call; a plain local
        // would leave the caller with a dangling reference.
        static const std::vector<cObject*> empty;
        return empty;
    }

    cObject* FindGuiObject(const std::string&) override {
        static bool said = false;
        NoController(said, "cGameController::FindGuiObject");
        return nullptr;
    }
    cObject* GetGuiRoot() override {
        static bool said = false;
        NoController(said, "cGameController GUI root");
        return nullptr;
    }
    cObject* GetInterfacePanel() override {
        static bool said = false;
        NoController(said, "cGameController interface panel");
        return nullptr;
    }
    cObject* GetItemMakerObject() override {
        static bool said = false;
        NoController(said, "cInventory item-maker object");
        return nullptr;
    }
    cObject* GetLocationRoot(const std::string&) override {
        static bool said = false;
        NoController(said, "cGameController::GetLocationRoot");
        return nullptr;
    }
    void MarkLocationChanged(const std::string&) override {
        static bool said = false;
        NoController(said, "cGameController::MarkLocationChanged");
    }
    std::string GetAssetFolder() override {
        static bool said = false;
        NoController(said, "cGameController asset folder");
        return std::string();
    }
    void SetAssetFolder(const std::string&) override {
        static bool said = false;
        NoController(said, "cGameController asset folder (set)");
    }

    bool HasWholeInventoryItem(const std::string&) override {
        static bool said = false;
        NoController(said, "cInventory::FindItemByName");
        return false;
    }
    float GetHintTime() override {
        static bool said = false;
        NoController(said, "cHint recharge time");
        return 0.0f;
    }
    void SetHintTime(float) override {
        static bool said = false;
        NoController(said, "cHint::SetHintTime");
    }
    void SetHintEnabled(bool) override {
        static bool said = false;
        NoController(said, "cHint::SetEnabled");
    }
    float GetClickPenaltyDelay() override {
        static bool said = false;
        NoController(said, "cMultiClick click delay");
        return 0.0f;
    }
    void SetClickPenaltyDelay(float) override {
        static bool said = false;
        NoController(said, "cMultiClick click delay (set)");
    }
    void UpdateInventorySlots() override {
        static bool said = false;
        NoController(said, "cInventory::UpdateSlots");
    }
    void RebuildInventoryItemViews() override {
        static bool said = false;
        NoController(said, "cInventory::RebuildItemViews");
    }
    void RefreshModifyMarks() override {
        static bool said = false;
        NoController(said, "cGameController::RefreshModifyMarks");
    }
};

// Never destroyed: objects that outlive main (a process-wide overlay, say)
// still reach it from their destructors.
cBuiltInScriptHost& BuiltInHost() {
    // Built on the first call, so it does not depend on the order in which source files initialise
    // their globals. Only the pointer is static; the object sits on the heap, so no destructor is
    // run for it at exit.
    static cBuiltInScriptHost* host = new cBuiltInScriptHost();
    return *host;
}
// Not owned; null makes GetScriptHost choose the built-in host.
cScriptHost* g_host = nullptr;

}  // namespace

// --- The application's answers ---

bool cScriptHost::GetPointerPosition(PG50::TPoint& position) {
    // On false the caller's position is left untouched, so the result must be checked before the
    // value is used.
    const cInputManager* input = GetAppCursorManager();
    if (!input) return false;
    position = input->pointer;
    return true;
}

// Goes through GetPointedObject, so the answer follows whichever host is active. On the built-in
// host it is false, and the first call logs the pointed-object line.
bool cScriptHost::IsObjectUnderPointer() {
    return GetPointedObject() != nullptr;
}

void cScriptHost::SetCursor(const std::string& name) {
    // Without an input manager the request is dropped; the name is not kept for later.
    if (cInputManager* input = GetAppCursorManager()) input->SetCursor(name);
}

void cScriptHost::SetDefaultCursor() {
    if (cInputManager* input = GetAppCursorManager()) input->SetDefaultCursor();
}

// Returns the game resolution as whole numbers; with no mode available, size keeps its old value.
bool cScriptHost::GetScreenSize(PG50::TPoint& size) {
    const PG50::TDisplayMode* mode = GetAppGameResolution();
    if (!mode) return false;
    size = PG50::TPoint(int32_t(mode->width), int32_t(mode->height));
    return true;
}

PG50::TVec2 cScriptHost::GetWidescreenOffset() {
    const cDisplayConfig* config = GetAppDisplayConfig();
    return config ? config->widescreenOffset : PG50::TVec2();
}

// Half the width the widescreen mode adds, which is the margin on one side: widths 1366 and 1024
// give (1366 - 1024) * 0.5 = 171. It uses the configured modes only and does not ask whether
// widescreen is shown; IsWidescreen answers that.
float cScriptHost::GetWidescreenShift() {
    const cDisplayConfig* config = GetAppDisplayConfig();
    if (!config) return 0.0f;
    // Both widths become float before the subtraction, so an odd difference keeps its half (341
    // gives 170.5) and a narrower widescreen mode gives a negative shift.
    return (float(config->widescreenMode.width) - float(config->normalMode.width)) * 0.5f;
}

bool cScriptHost::IsWidescreen() {
    return IsAppWidescreenShown();
}

bool cScriptHost::GetFullscreenOption() {
    const cProfileStore* profiles = GetAppProfileStore();
    // A missing profile store reads as not fullscreen.
    return profiles && profiles->IsFullscreenMode();
}

bool cScriptHost::GetCurrentStateName(std::string& name) {
    return GetAppCurrentStateName(name);
}

// --- What the widgets read of the controller's frame ---

cObject* cScriptHost::GetHoveredObject() const {
    // This default and the three after it answer "nothing" without logging, unlike the built-in
    // host's overrides, so widgets can ask every frame on a host that has no such state.
    return nullptr;
}

cObject* cScriptHost::GetPressedObject() const {
    return nullptr;
}

cGraphics* cScriptHost::GetSelectedItem() const {
    return nullptr;
}

bool cScriptHost::IsTutorialMessageOpen() {
    return false;
}

cScriptHost::~cScriptHost() = default;

cScriptHost& GetScriptHost() {
    // Chosen anew on each call, so fetch the host when it is needed, as cEvent::Run does; a
    // reference kept across SetScriptHost still points to the earlier host.
    return g_host ? *g_host : BuiltInHost();
}

void SetScriptHost(cScriptHost* host) {
    // The previous host is not deleted. The new one must stay alive until it is replaced or
    // cleared with null, which brings the built-in host back.
    g_host = host;
}

bool IsScriptHostInstalled() {
    // GetScriptHost always yields a usable reference, so this is how a caller tells an installed
    // host from the fallback.
    return g_host != nullptr;
}
