/*
 * Answers host calls from the double's public fields and logs the calls that tests want to
 * inspect. The cObject and cGraphics pointers passing through are really addresses of FakeObject
 * and FakeGraphics, so they may be cast back but must not be used as engine objects. A cFakeHost
 * installs itself when built and clears the host when destroyed. ScopedController adds a real game
 * controller while keeping the previous host in force.
 */
#include "fake_host.h"

#include "script/action_record.h"

namespace hoe_test {

namespace {

FakeGraphics* AsFakeGraphics(cGraphics* graphics) {
    return reinterpret_cast<FakeGraphics*>(graphics);
}

}  // namespace

// The reference stays valid after the move because only the owning pointer changes hands. Adding a
// second child with the same name destroys the first, along with any reference kept to it.
FakeObject& FakeObject::AddChild(const std::string& childName) {
    auto child = std::make_unique<FakeObject>();
    child->name = childName;
    FakeObject& ref = *child;
    children[childName] = std::move(child);
    return ref;
}

cFakeHost::cFakeHost() {
    SetScriptHost(this);
}

cFakeHost::~cFakeHost() {
    SetScriptHost(nullptr);
}

// The run is logged and onExecute called before the first action, so even an empty list leaves a
// trace. For the actions A, Break, B the log gains A alone and the result is false.
bool cFakeHost::ExecuteActions(const std::vector<cActionRecord*>& actions, cObject* sender, int32_t event) {
    ++executeCalls;
    runs.push_back({sender, event});
    if (onExecute) onExecute(sender, event);
    for (const cActionRecord* record : actions) {
        if (record->kind == ActionKind::Break || record->kind == ActionKind::None) return false;
        executed.push_back(std::string(GetActionTypeName(record->kind)) + ":" + record->texts[0]);
    }
    return true;
}

std::string cFakeHost::CompleteAssetPath(const std::string& path) {
    // Plain concatenation, so the folder must bring its own separator: "pics/" and "x.png" give
    // "pics/x.png". A path with either kind of slash is returned as it is.
    if (assetFolder.empty() || path.find_first_of("/\\") != std::string::npos) return path;
    return assetFolder + path;
}

cObject* cFakeHost::ResolveObject(cObject* base, const std::string& path) {
    FakeObject* object = FakeObject::From(base);
    if (!object) return nullptr;
    // The object's own name is tried before its children, so a child with the same name as its
    // parent cannot be reached.
    if (path.empty() || path == object->name) return base;
    const auto it = object->children.find(path);
    return it == object->children.end() ? nullptr : it->second->AsObject();
}

cGraphics* cFakeHost::FindGraphics(cObject* object, const std::string& name) {
    FakeObject* fake = FakeObject::From(object);
    const auto it = fake->graphics.find(name);
    // The result points into the object's map and stays valid until that entry is removed, even if
    // others are added.
    return it == fake->graphics.end() ? nullptr : reinterpret_cast<cGraphics*>(&it->second);
}

bool cFakeHost::IsGraphicsVisible(cGraphics* graphics) {
    return AsFakeGraphics(graphics)->visible;
}

bool cFakeHost::IsGraphicsEnabled(cGraphics* graphics) {
    return AsFakeGraphics(graphics)->enabled;
}

void cFakeHost::FireEvent(cObject* object, int32_t event, bool recursive) {
    // The event is logged before the callback, so onFire already finds it in the list and may fire
    // further events in order.
    fired.push_back({object, event, recursive});
    if (onFire) onFire(object, event);
}

bool cFakeHost::GetObjectArea(cObject* object, PG50::TRect& area) {
    const FakeObject* fake = FakeObject::From(object);
    if (!fake->hasArea) return false;
    area = fake->area;
    return true;
}

bool cFakeHost::GetObjectBoundingRect(cObject* object, PG50::TRect& rect) {
    // The null test has to come first because GetObjectArea reads the object straight away.
    return object && GetObjectArea(object, rect);
}

bool cFakeHost::GetPointerPosition(PG50::TPoint& position) {
    if (!hasPointer) return false;
    position = pointer;
    return true;
}

void cFakeHost::PushModal(cObject* object) {
    if (!object) return;
    modalStack.push_back(object);
    modalCalls.push_back("push");
}

void cFakeHost::RemoveModal(cObject* object, bool resume) {
    const size_t before = modalStack.size();
    // Erases every entry of the object. Comparing sizes keeps a removal that found nothing out of
    // the log, and an object pushed twice yields a single removal.
    std::erase(modalStack, object);
    if (modalStack.size() != before) modalCalls.push_back(resume ? "remove resume" : "remove");
}

cObject* cFakeHost::FindGuiObject(const std::string& name) {
    const auto it = guiObjects.find(name);
    return it == guiObjects.end() ? nullptr : it->second;
}

cObject* cFakeHost::GetLocationRoot(const std::string& id) {
    const auto it = locationRoots.find(id);
    return it == locationRoots.end() ? nullptr : it->second;
}

bool cFakeHost::GetScreenSize(PG50::TPoint& size) {
    if (!hasScreen) return false;
    size = screenSize;
    return true;
}

ScopedController::ScopedController(const std::string& gameFile, const std::string& advancedFile) {
    cScriptHost& previous = GetScriptHost();
    m_controller = std::make_unique<cGameController>(gameFile, advancedFile);
    // The host is noted before the controller is built and restored right after, so whatever the
    // constructor installs does not replace the test's double.
    SetScriptHost(&previous);
    SetGameController(m_controller.get());
}

ScopedController::~ScopedController() {
    SetGameController(nullptr);
    // In the game the controller is the script host until it goes, so its
    // interface's objects are forgotten by the aids that point into them (the
    // video collector among them); it is made the host for its last moments.
    cScriptHost& previous = GetScriptHost();
    SetScriptHost(m_controller.get());
    // Left to the member's own destructor, the controller would go after this body, when the
    // earlier host is already back. The explicit reset places its destruction between the two host
    // changes.
    m_controller.reset();
    SetScriptHost(&previous);
}

}  // namespace hoe_test
