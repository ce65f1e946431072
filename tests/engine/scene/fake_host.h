// The scene tests' double of cScriptHost: fake owners for graphics (a tiny
// scene of named objects and graphics), an executor that logs what it runs,
// and recorded pointer, cursor and modal-stack calls. It installs itself as
// the host for its lifetime.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "script/script_host.h"

namespace hoe_test {

struct FakeGraphics {
    bool visible = true;
    bool enabled = true;
};

// Objects are resolved only among their direct children (and themselves by
// their own name), so a test sees from which base a lookup was made.
struct FakeObject {
    std::string name;
    bool visible = true;
    bool enabled = true;
    // What a graphic asks of its owner.
    PG50::TMat3 world;
    bool matrixValid = true;
    float worldAlpha = 1.0f;
    bool hasArea = false;
    PG50::TRect area;
    std::map<std::string, FakeGraphics> graphics;
    std::map<std::string, std::unique_ptr<FakeObject>> children;

    FakeObject& AddChild(const std::string& childName);
    cObject* AsObject() { return reinterpret_cast<cObject*>(this); }
    static FakeObject* From(cObject* object) { return reinterpret_cast<FakeObject*>(object); }
};

class cFakeHost : public cScriptHost {
public:
    cFakeHost();
    ~cFakeHost() override;

    // Every executed action as "Type:texts[0]" in order; Break and kind 102
    // stop a list with false, as the executor does.
    std::vector<std::string> executed;
    int executeCalls = 0;
    // Every executed list's sender and event in order; onExecute runs first
    // (a handler's side effects).
    struct stRun {
        cObject* sender;
        int32_t event;
    };
    std::vector<stRun> runs;
    std::function<void(cObject*, int32_t)> onExecute;

    FakeObject* topObject = nullptr;
    FakeObject* locationRoot = nullptr;
    std::string locationId;
    bool inputAllowed = true;
    std::string assetFolder;  // CompleteAssetPath prefixes bare names with it

    struct FiredEvent {
        cObject* object;
        int32_t event;
        bool recursive;
    };
    std::vector<FiredEvent> fired;
    // Every SetPointedObject call in order, and the one in force; the
    // pointer when hasPointer.
    std::vector<cObject*> pointed;
    cObject* pointedObject = nullptr;
    bool hasPointer = false;
    PG50::TPoint pointer;
    std::function<void(cObject*, int32_t)> onFire;

    // The pointer's cursor: every cursor change in order ("name" or
    // "default"), the carried object and the carry-cursor answer.
    std::vector<std::string> cursorCalls;
    cObject* cursorObject = nullptr;
    // Every SetCursorObject call's object in order (null for a drop); the
    // call also makes it the carried object.
    std::vector<cObject*> carried;
    bool carrying = false;
    std::vector<cObject*> forgotten;

    // The modal stack, and every push and removal in order ("push x",
    // "remove x resume").
    std::vector<cObject*> modalStack;
    std::vector<std::string> modalCalls;

    // The controller's trees.
    std::map<std::string, cObject*> guiObjects;
    cObject* guiRoot = nullptr;
    cObject* interfacePanel = nullptr;
    cObject* itemMaker = nullptr;
    std::map<std::string, cObject*> locationRoots;
    std::vector<std::string> changedLocations;

    // The display.
    bool hasScreen = false;
    PG50::TPoint screenSize;
    PG50::TVec2 widescreenOffset;
    float widescreenShift = 0.0f;

    bool ExecuteActions(const std::vector<cActionRecord*>& actions, cObject* sender, int32_t event) override;
    cObject* GetTopObject() override { return topObject ? topObject->AsObject() : nullptr; }
    cObject* GetCurrentLocationRoot() override { return locationRoot ? locationRoot->AsObject() : nullptr; }
    std::string GetCurrentLocationId() override { return locationId; }
    bool IsInputAllowed() override { return inputAllowed; }
    std::string CompleteAssetPath(const std::string& path) override;
    cObject* ResolveObject(cObject* base, const std::string& path) override;
    cGraphics* FindGraphics(cObject* object, const std::string& name) override;
    bool IsObjectVisible(cObject* object) override { return FakeObject::From(object)->visible; }
    bool IsObjectEnabled(cObject* object) override { return FakeObject::From(object)->enabled; }
    bool IsGraphicsVisible(cGraphics* graphics) override;
    bool IsGraphicsEnabled(cGraphics* graphics) override;
    void FireEvent(cObject* object, int32_t event, bool recursive) override;
    PG50::TMat3 GetObjectWorldMatrix(cObject* object) override { return FakeObject::From(object)->world; }
    bool IsObjectMatrixValid(cObject* object) override { return FakeObject::From(object)->matrixValid; }
    float GetObjectWorldAlpha(cObject* object) override { return FakeObject::From(object)->worldAlpha; }
    bool GetObjectArea(cObject* object, PG50::TRect& area) override;
    // A fake object's area stands for its bounding rectangle.
    bool GetObjectBoundingRect(cObject* object, PG50::TRect& rect) override;
    void SetPointedObject(cObject* object) override {
        pointed.push_back(object);
        pointedObject = object;
    }
    cObject* GetPointedObject() override { return pointedObject; }
    bool GetPointerPosition(PG50::TPoint& position) override;
    cObject* GetCursorObject() override { return cursorObject; }
    void SetCursorObject(cObject* object, float, bool, cObject*, bool, bool, cObject*) override {
        carried.push_back(object);
        cursorObject = object;
    }
    bool IsCarryingUnderCursor() override { return carrying; }
    void SetCursor(const std::string& name) override { cursorCalls.push_back(name); }
    void SetDefaultCursor() override { cursorCalls.push_back("default"); }
    void ForgetObject(cObject* object) override { forgotten.push_back(object); }
    void PushModal(cObject* object) override;
    void RemoveModal(cObject* object, bool resume) override;
    const std::vector<cObject*>& GetModalStack() override { return modalStack; }
    cObject* FindGuiObject(const std::string& name) override;
    cObject* GetGuiRoot() override { return guiRoot; }
    cObject* GetInterfacePanel() override { return interfacePanel; }
    cObject* GetItemMakerObject() override { return itemMaker; }
    cObject* GetLocationRoot(const std::string& id) override;
    void MarkLocationChanged(const std::string& id) override { changedLocations.push_back(id); }
    std::string GetAssetFolder() override { return assetFolder; }
    void SetAssetFolder(const std::string& folder) override { assetFolder = folder; }
    bool GetScreenSize(PG50::TPoint& size) override;
    PG50::TVec2 GetWidescreenOffset() override { return widescreenOffset; }
    float GetWidescreenShift() override { return widescreenShift; }
    // The aids do nothing here.
    bool HasWholeInventoryItem(const std::string&) override { return false; }
    float GetHintTime() override { return 0.0f; }
    void SetHintTime(float) override {}
    void SetHintEnabled(bool) override {}
    float GetClickPenaltyDelay() override { return 0.0f; }
    void SetClickPenaltyDelay(float) override {}
    float GetGlintsPeriod() override { return 0.0f; }
    void SetGlintsPeriod(float) override {}
    void SetGlintsMode(bool) override {}
    void UpdateInventorySlots() override {}
    void RebuildInventoryItemViews() override {}
    void RefreshModifyMarks() override {}
};

// A controller made the current one for the scope (its game file, its flags),
// while the host installed before (the scene double) goes on answering for
// the objects.
class ScopedController {
public:
    explicit ScopedController(const std::string& gameFile = std::string(),
                              const std::string& advancedFile = std::string());
    ~ScopedController();
    cGameController& operator*() { return *m_controller; }
    cGameController* operator->() { return m_controller.get(); }

private:
    std::unique_ptr<cGameController> m_controller;
};

}  // namespace hoe_test
