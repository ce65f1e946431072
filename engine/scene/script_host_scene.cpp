// The script host's answers that ask the scene itself: objects, graphics,
// the glints manager and the keyframe controller library. A host overrides
// them only to stand in for those (the scene tests' double does).
#include "scene/controller_library.h"
#include "scene/glints_manager.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/script_host.h"

// --- Scene-object queries, answered by the objects ---

cObject* cScriptHost::ResolveObject(cObject* base, const std::string& path) {
    return base ? base->ResolveObject(path) : nullptr;
}

cGraphics* cScriptHost::FindGraphics(cObject* object, const std::string& name) {
    return object ? object->FindGraphics(name) : nullptr;
}

bool cScriptHost::IsObjectVisible(cObject* object) {
    return object && object->IsVisible();
}

bool cScriptHost::IsObjectEnabled(cObject* object) {
    return object && object->IsEnabled();
}

bool cScriptHost::IsGraphicsVisible(cGraphics* graphics) {
    return graphics && graphics->IsVisible();
}

bool cScriptHost::IsGraphicsEnabled(cGraphics* graphics) {
    return graphics && graphics->IsEnabled();
}

void cScriptHost::FireEvent(cObject* object, int32_t event, bool recursive) {
    if (object) object->FireEvent(event, recursive);
}

PG50::TMat3 cScriptHost::GetObjectWorldMatrix(cObject* object) {
    return object ? object->GetWorldMatrix() : PG50::TMat3();
}

bool cScriptHost::IsObjectMatrixValid(cObject* object) {
    return object && object->IsMatrixValid();
}

float cScriptHost::GetObjectWorldAlpha(cObject* object) {
    return object ? object->GetWorldAlpha() : 0.0f;
}

bool cScriptHost::GetObjectArea(cObject* object, PG50::TRect& area) {
    if (!object) return false;
    area = object->GetArea();
    return true;
}

bool cScriptHost::GetObjectBoundingRect(cObject* object, PG50::TRect& rect) {
    if (!object) return false;
    rect = object->GetBoundingRect();
    return true;
}

// --- The keyframe controller library ---

void cScriptHost::PreloadControllerFile(const std::string& path) {
    ::PreloadControllerFile(path);
}

// --- Glints, answered by the glints manager ---

float cScriptHost::GetGlintsPeriod() {
    return GetGlintsManager().GetPeriod();
}

void cScriptHost::SetGlintsPeriod(float seconds) {
    GetGlintsManager().SetPeriod(seconds);
}

void cScriptHost::SetGlintsMode(bool on) {
    GetGlintsManager().SetMode(on);
}
