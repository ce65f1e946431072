/*
 * Holds what a particle mask is drawn from and answers each read from the state at that moment, so
 * the picture read fails, leaving its output untouched, until the graphic is ready.
 */
#include "scene/particle_mask.h"

#include "scene/graphics.h"
#include "script/script_host.h"

stSceneParticleMask::~stSceneParticleMask() {
    SetGraphics(nullptr);
}

void stSceneParticleMask::SetGraphics(cGraphics* mask) {
    // Setting the same graphic again must not change its reference count.
    if (mask == graphics) return;
    // Referenced before the old graphic is released, in case that release drops the new one's last
    // other reference.
    if (mask) mask->AddRef();
    if (graphics) graphics->Release();
    graphics = mask;
}

void stSceneParticleMask::Clear() {
    SetGraphics(nullptr);
    target = nullptr;
    targetName.clear();
    moveInto = false;
}

bool stSceneParticleMask::ReadPicture(stParticleMaskPicture& picture) const {
    if (!graphics || !graphics->IsLoaded() || !graphics->GetTexture()) return false;
    picture.texture = graphics->GetTexture();
    picture.rect = graphics->GetSourceRect();
    picture.world = graphics->GetWorldMatrix();
    return true;
}

bool stSceneParticleMask::ReadTargetRect(PG50::TRect& rect) const {
    if (targetName.empty()) return false;
    cScriptHost& host = GetScriptHost();
    cObject* object = host.ResolveObject(host.GetCurrentLocationRoot(), targetName);
    return object && host.GetObjectBoundingRect(object, rect);
}
