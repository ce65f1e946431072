/*
 * Turns placement fields into a cached matrix, moves them to and from saves and XML, and connects
 * them to a keyframe controller. Position, scale, pivot, skew and rotation feed the matrix, so
 * code writing them clears m_matrixValid and the next GetMatrix rebuilds it. A controller holds a
 * pointer back to this object and writes its values into the fields, which is why attaching and
 * releasing keep both sides in step. Restoring a save depends on order: custom keys start from the
 * fields as they stand, so the placement has to be loaded before them.
 */
#include "scene/transformation.h"

#include <cmath>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "pg50/debug.h"
#include "scene/controller_library.h"
#include "scene/transform_controller.h"

namespace {

float ClampUnit(float value) {
    if (value > 1.0f) return 1.0f;
    return value > 0.0f ? value : 0.0f;  // NaN fails both tests
}

}  // namespace

cTransformation::~cTransformation() {
    ReleaseController();
}

// The reference is to the cached member, so a later rebuild changes what an earlier caller still
// holds.
const PG50::TMat3& cTransformation::GetMatrix() {
    if (!m_matrixValid) UpdateMatrix();
    return m_localMatrix;
}

// --- Saved state ---

namespace {

// Run-time controller track names, in track order; the last three carry no
// leading dot, as saves have always had them.
constexpr const char* kCustomTrackNames[kPropertyCount] = {".cc_pivot", ".cc_position", "cc_scale", "cc_rotation",
                                                           "cc_opacity"};

// LoadState needs both strings to find the controller again, so one without the other counts as a
// run-time controller.
bool IsFromControllerFile(const cTransformController& controller) {
    return !controller.GetSource().empty() && !controller.GetId().empty();
}

}  // namespace

// Skew is not among the saved values, so loading leaves the object's present skew alone.
void cTransformation::SavePlacement(cSaveArchive& record, const std::string& prefix) const {
    record.PutFloat(prefix + ".pivot_x", m_pivot.x);
    record.PutFloat(prefix + ".pivot_y", m_pivot.y);
    record.PutFloat(prefix + ".position_x", m_position.x);
    record.PutFloat(prefix + ".position_y", m_position.y);
    record.PutFloat(prefix + ".scale_x", m_scale.x);
    record.PutFloat(prefix + ".scale_y", m_scale.y);
    record.PutFloat(prefix + ".rotation", m_rotation);
    record.PutFloat(prefix + ".opacity", m_opacity);
}

void cTransformation::LoadPlacement(const cSaveArchive& record, const std::string& prefix) {
    record.GetFloat(prefix + ".pivot_x", m_pivot.x);
    record.GetFloat(prefix + ".pivot_y", m_pivot.y);
    record.GetFloat(prefix + ".position_x", m_position.x);
    record.GetFloat(prefix + ".position_y", m_position.y);
    record.GetFloat(prefix + ".scale_x", m_scale.x);
    record.GetFloat(prefix + ".scale_y", m_scale.y);
    record.GetFloat(prefix + ".rotation", m_rotation);
    // Goes through a local so that a saved value is clamped by SetOpacity before it reaches the
    // field.
    float opacity = m_opacity;
    if (record.GetFloat(prefix + ".opacity", opacity)) SetOpacity(opacity);
    m_matrixValid = false;
}

void cTransformation::SaveState(cSaveArchive& record, const std::string& prefix) {
    SavePlacement(record, prefix);
    const cTransformController* controller = m_controller;
    // A run-time controller is recorded as none here; SaveCustomController stores what remains of
    // it.
    if (!controller || !IsFromControllerFile(*controller)) {
        record.PutBool(prefix + ".has_controller", false);
        return;
    }
    record.PutBool(prefix + ".has_controller", true);
    record.PutString(prefix + ".controller_source", controller->GetSource());
    record.PutString(prefix + ".controller_id", controller->GetId());
    record.PutBool(prefix + ".controller_loop", controller->IsLooping());
    record.PutFloat(prefix + ".controller_time", controller->GetTime());
    record.PutFloat(prefix + ".controller_speed", controller->GetSpeed());
    record.PutBool(prefix + ".controller_paused", controller->IsPaused());
    record.PutBool(prefix + ".controller_append", controller->IsAppended());
}

// The placement is loaded at a different point in each case. A relative controller needs it first,
// because attaching works from the present fields. Otherwise it comes last, over the values the
// attached controller has just written. If the controller cannot be found, the placement is still
// restored either way.
void cTransformation::LoadState(cSaveArchive& record, const std::string& prefix) {
    bool hasController = false;
    record.GetBool(prefix + ".has_controller", hasController);
    if (!hasController) {
        LoadPlacement(record, prefix);
        return;
    }
    bool append = false;
    record.GetBool(prefix + ".controller_append", append);
    // A relative controller continues from the saved placement.
    if (append) LoadPlacement(record, prefix);
    std::string source, id;
    bool loop = false, paused = false;
    float time = 0.0f, speed = 1.0f;
    record.GetString(prefix + ".controller_source", source);
    record.GetString(prefix + ".controller_id", id);
    record.GetBool(prefix + ".controller_loop", loop);
    record.GetFloat(prefix + ".controller_time", time);
    record.GetFloat(prefix + ".controller_speed", speed);
    record.GetBool(prefix + ".controller_paused", paused);
    // The leading :: is needed because the member GetController, which takes no arguments, hides
    // the free function.
    cTransformController* controller = source.empty() || id.empty() ? nullptr : ::GetController(source, id);
    if (!controller) {
        PG50::pfWriteDbg("Saved state: the controller %s of %s no longer exists", id.c_str(), source.c_str());
    } else {
        // Must come before the SetTime calls below, since attaching without append puts the play
        // position back to 0.
        if (!append) AttachController(controller, false);
        controller->SetSpeed(speed);
        controller->SetLoop(loop);
        controller->SetAppended(append);
        if (paused) {
            controller->SetTime(time);
            controller->Update(0.0f);
            controller->SetPaused(true);
        } else if (!loop) {
            controller->SetTime(time);
        }
        // Attached only now because append keeps the play position, and the keys are made relative
        // at the time restored above.
        if (append) AttachController(controller, true);
    }
    // The placement was read at the start; reading it again would overwrite what the attached
    // controller has written.
    if (append) {
        m_matrixValid = false;
        return;
    }
    LoadPlacement(record, prefix);
}

// Reduces each track to its last key and the time left to reach it. With the last key at 3 s and
// the play position at 1.2 s, 1.8 s is saved. Keys in between are dropped, and a track already
// past its last key is skipped.
void cTransformation::SaveCustomController(cSaveArchive& record, const std::string& prefix) {
    const cTransformController* controller = m_controller;
    if (!controller) return;
    const float length = controller->GetLength();
    for (int track = 0; track < kPropertyCount; ++track) {
        const int count = controller->GetKeyCount(track);
        if (count == 0) continue;
        float x = 0.0f, y = 0.0f, lastTime = 0.0f;
        controller->GetKey(track, count - 1, x, y, lastTime);
        // A spline key answers no time: the key list has it.
        controller->GetKeyTime(track, count - 1, lastTime);
        const float remaining = lastTime - controller->GetTime();
        if (!(remaining > 0.0f)) continue;
        if (controller->IsAppended()) {
            float firstX = 0.0f, firstY = 0.0f, firstTime = 0.0f;
            controller->GetKey(track, 0, firstX, firstY, firstTime);
            // A relative track saves the part of its offset still to come, in proportion to time.
            // Going from 100 to 300 over a length of 4 s with 1 s left gives (300 - 100) * 0.25 =
            // 50, which AnimateProperty adds to the loaded value.
            const float share = length > 0.0f ? remaining / length : 0.0f;
            x = (x - firstX) * share;
            y = (y - firstY) * share;
        }
        const std::string name = prefix + kCustomTrackNames[track];
        record.PutFloat(name + ".time", remaining);
        record.PutBool(name + ".spline", controller->IsSpline());
        record.PutBool(name + ".append", controller->IsAppended());
        record.PutFloat(name + ".x", x);
        record.PutFloat(name + ".y", y);
    }
}

// Each call restarts the same controller at 0 and clears only its own track, so the restored
// tracks run together. A track whose time is absent, zero, negative or NaN is skipped.
void cTransformation::LoadCustomController(cSaveArchive& record, const std::string& prefix) {
    for (int track = 0; track < kPropertyCount; ++track) {
        const std::string name = prefix + kCustomTrackNames[track];
        float time = 0.0f;
        if (!record.GetFloat(name + ".time", time) || !(time > 0.0f)) continue;
        float x = 0.0f, y = 0.0f;
        bool spline = false, append = false;
        record.GetFloat(name + ".x", x);
        record.GetFloat(name + ".y", y);
        record.GetBool(name + ".spline", spline);
        record.GetBool(name + ".append", append);
        AnimateProperty(this, track, time, append, spline, false, x, y);
    }
}

// With row vectors the factors apply from left to right. For pivot (10, 0), scale 2 and position
// (100, 50), the point (15, 0) becomes (5, 0), then (10, 0), then (110, 50). Steps that would
// change nothing are skipped.
void cTransformation::UpdateMatrix() {
    PG50::TMat3 m = PG50::TMat3::Translation(-m_pivot.x, -m_pivot.y);
    if (m_scale.x != 1.0f || m_scale.y != 1.0f) m *= PG50::TMat3::Scale(m_scale.x, m_scale.y);
    if (m_rotation != 0.0f) m *= PG50::TMat3::Rotation(m_rotation * 3.1415927f / 180.0f);
    if (m_skew.x != 0.0f || m_skew.y != 0.0f) {
        m *= PG50::TMat3::Skew(std::tan(m_skew.x * 0.017453292f), std::tan(m_skew.y * 0.017453292f));
    }
    // Adding to the translation row equals a final multiplication by a translation, so scale,
    // rotation and skew do not affect the position.
    m.m[2][0] += m_position.x;
    m.m[2][1] += m_position.y;
    m_localMatrix = m;
    m_matrixValid = true;
}

void cTransformation::LoadFromXml(const PG50::TiXmlNode* element) {
    if (!element) return;
    XmlGetVec2("position", element, m_position);
    if (const PG50::TiXmlNode* scale = XmlFindNode(element, "scale")) {
        // An "xy" attribute sets both axes and wins over separate "x" and "y".
        float both = 0.0f;
        if (XmlGetFloat(scale, "xy", both)) {
            m_scale = {both, both};
        } else {
            XmlGetFloat(scale, "x", m_scale.x);
            XmlGetFloat(scale, "y", m_scale.y);
        }
    }
    if (const PG50::TiXmlNode* rotation = XmlFindNode(element, "rotation")) XmlGetFloat(rotation, "angle", m_rotation);
    XmlGetVec2("pivot", element, m_pivot);
    XmlGetVec2("skew", element, m_skew);
    if (const PG50::TiXmlNode* opacity = XmlFindNode(element, "opacity")) XmlGetFloat(opacity, "x", m_opacity);
    // The XML value went straight into the field, so it is clamped here.
    m_opacity = ClampUnit(m_opacity);
    m_matrixValid = false;
}

// The members are cleared before Release, so this object never points at a controller that may
// already be back in the pool.
void cTransformation::ReleaseController() {
    cTransformController* controller = m_controller;
    m_controller = nullptr;
    m_controllerRunning = false;
    if (!controller) return;
    // A controller shared with another owner must not go on writing into a
    // transformation that let it go (or no longer exists).
    if (controller->GetTarget() == this) controller->SetTarget(nullptr);
    controller->Release();
}

bool cTransformation::AttachController(cTransformController* controller, bool append) {
    // Attaching the controller already held keeps its one reference; releasing
    // it first would hand a controller still in use back to the pool.
    if (controller != m_controller) {
        ReleaseController();
    } else {
        m_controller = nullptr;
        m_controllerRunning = false;
    }
    if (!controller) return false;
    if (!append) controller->SetTime(0.0f);
    // The target has to be set before the append steps and Update, which work on its fields.
    controller->SetTarget(this);
    if (append) {
        controller->SetAppended(true);
        // The subtraction comes first because the keys are then shifted by what it leaves. With
        // the field at 100 and the controller at 30, the field becomes 70 and the key 30 + 70 =
        // 100, so nothing jumps.
        controller->SubtractFromTarget();
        controller->MakeKeysRelative();
    }
    controller->Update(0.0f);
    m_controller = controller;
    // Read after Update, which may have written the opacity. A controller starting at opacity 0
    // stays attached, yet the answer is false.
    m_controllerRunning = m_opacity > 0.0f;
    return m_controllerRunning;
}

// A controller attached here stays attached, and its next Update can overwrite the copied values.
void cTransformation::CopyTransform(const cTransformation& source) {
    m_pivot = source.m_pivot;
    m_position = source.m_position;
    m_scale = source.m_scale;
    m_rotation = source.m_rotation;
    m_opacity = ClampUnit(source.m_opacity);
    m_skew = source.m_skew;
    m_matrixValid = false;
}

void cTransformation::ResetTransform() {
    m_pivot = {0.0f, 0.0f};
    m_position = {0.0f, 0.0f};
    m_scale = {1.0f, 1.0f};
    m_rotation = 0.0f;
    m_opacity = 1.0f;
    m_matrixValid = false;
    ReleaseController();
}

// Opacity is not part of the matrix, so the matrix stays valid.
void cTransformation::SetOpacity(float opacity) {
    m_opacity = ClampUnit(opacity);
}

// Prepares the controller, turns (x, y) into an absolute end value in track units, then adds a
// start key at 0 and an end key at `time`. A negative or NaN time acts like 0, but an existing
// controller is still restarted and loses this track.
void cTransformation::AnimateProperty(cTransformation* target, int property, float time, bool relative, bool spline,
                                      bool reverse, float x, float y) {
    if (!target) return;
    if (property < 0 || property >= kPropertyCount) {
        PG50::pfWriteDbg("AnimateProperty: no property %d", property);
        return;
    }
    const bool animated = time > 0.0f;
    if (animated && !target->m_controller) {
        cTransformController* fresh = NewTransformController();
        fresh->SetTime(0.0f);
        fresh->SetTarget(target);
        fresh->Update(0.0f);
        // Stores the new controller's first reference directly; ReleaseController later gives it
        // back.
        target->m_controller = fresh;
        target->m_controllerRunning = target->m_opacity > 0.0f;
    }
    cTransformController* controller = target->m_controller;
    if (controller) {
        controller->SetTime(0.0f);
        // Loop, pause, spline, direction and append belong to the whole controller, so they also
        // change for properties already running on it.
        controller->SetLoop(false);
        controller->SetPaused(false);
        controller->ClearTrack(property);
        controller->SetSpline(spline);
        controller->SetReversed(reverse);
        controller->SetAppended(relative);
        if (!animated && controller->IsEmpty()) target->ReleaseController();
    }
    // Read again because the release above clears it. When animated it cannot be null, so the
    // cases below use it unchecked.
    controller = target->m_controller;

    switch (property) {
        case kPropertyPivot:
        case kPropertyPosition: {
            PG50::TVec2& field = property == kPropertyPivot ? target->m_pivot : target->m_position;
            if (relative) {
                x += field.x;
                y += field.y;
            }
            if (animated) {
                controller->AddKey(property, 0.0f, field.x, field.y);
            } else {
                field = {x, y};
                target->m_matrixValid = false;
            }
            break;
        }
        case kPropertyScale: {
            // Tracks hold percent and the field a factor: scale 1.5 is 150, a relative 50 ends at
            // 200, and setting at once stores 2.0.
            const PG50::TVec2 percent = target->m_scale * 100.0f;
            if (relative) {
                x += percent.x;
                y += percent.y;
            }
            if (animated) {
                controller->AddKey(property, 0.0f, percent.x, percent.y);
            } else {
                target->m_scale = {x * 0.01f, y * 0.01f};
                target->m_matrixValid = false;
            }
            break;
        }
        case kPropertyRotation:
            // Angles are not wrapped: 350 plus a relative 20 ends at 370, keeping the direction of
            // the turn.
            if (relative) x += target->m_rotation;
            if (animated) {
                controller->AddKey(property, 0.0f, target->m_rotation, 0.0f);
            } else {
                target->m_rotation = x;
                target->m_matrixValid = false;
            }
            break;
        case kPropertyOpacity:
            if (relative) x += target->m_opacity * 100.0f;
            if (animated) {
                controller->AddKey(property, 0.0f, target->m_opacity * 100.0f, 0.0f);
                // A fade-in starts at opacity 0, so a visible end value must also set the flag, or
                // the owner would not advance the hidden object.
                target->m_controllerRunning = target->m_opacity > 0.0f || x > 0.0f;
            } else {
                target->SetOpacity(x * 0.01f);
            }
            break;
    }
    if (animated) controller->AddKey(property, time, x, y);
}
