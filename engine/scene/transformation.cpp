#include "scene/transformation.h"

#include <cmath>

#include "app/xml_document.h"
#include "pg50/debug.h"
#include "scene/controller_library.h"
#include "scene/transform_controller.h"

namespace {

// Says once per service that its owner has not landed yet.
void NotBuiltYet(bool& said, const char* name) {
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

float ClampUnit(float value) {
    if (value > 1.0f) return 1.0f;
    return value > 0.0f ? value : 0.0f;  // NaN fails both tests
}

}  // namespace

cTransformation::~cTransformation() {
    ReleaseController();
}

const PG50::TMat3& cTransformation::GetMatrix() {
    if (!m_matrixValid) UpdateMatrix();
    return m_localMatrix;
}

void cTransformation::SaveState(cSaveArchive&, const std::string&) {
    static bool said = false;
    NotBuiltYet(said, "cTransformation::SaveState");
}

void cTransformation::LoadState(cSaveArchive&, const std::string&) {
    static bool said = false;
    NotBuiltYet(said, "cTransformation::LoadState");
}

void cTransformation::SaveCustomController(cSaveArchive&, const std::string&) {
    static bool said = false;
    NotBuiltYet(said, "cTransformation::SaveCustomController");
}

void cTransformation::LoadCustomController(cSaveArchive&, const std::string&) {
    static bool said = false;
    NotBuiltYet(said, "cTransformation::LoadCustomController");
}

void cTransformation::UpdateMatrix() {
    PG50::TMat3 m = PG50::TMat3::Translation(-m_pivot.x, -m_pivot.y);
    if (m_scale.x != 1.0f || m_scale.y != 1.0f) m *= PG50::TMat3::Scale(m_scale.x, m_scale.y);
    if (m_rotation != 0.0f) m *= PG50::TMat3::Rotation(m_rotation * 3.1415927f / 180.0f);
    if (m_skew.x != 0.0f || m_skew.y != 0.0f) {
        m *= PG50::TMat3::Skew(std::tan(m_skew.x * 0.017453292f), std::tan(m_skew.y * 0.017453292f));
    }
    m.m[2][0] += m_position.x;
    m.m[2][1] += m_position.y;
    m_localMatrix = m;
    m_matrixValid = true;
}

void cTransformation::LoadFromXml(const PG50::TiXmlNode* element) {
    if (!element) return;
    XmlGetVec2("position", element, m_position);
    if (const PG50::TiXmlNode* scale = XmlFindNode(element, "scale")) {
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
    m_opacity = ClampUnit(m_opacity);
    m_matrixValid = false;
}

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
    controller->SetTarget(this);
    if (append) {
        controller->SetAppended(true);
        controller->SubtractFromTarget();
        controller->MakeKeysRelative();
    }
    controller->Update(0.0f);
    m_controller = controller;
    m_controllerRunning = m_opacity > 0.0f;
    return m_controllerRunning;
}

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

void cTransformation::SetOpacity(float opacity) {
    m_opacity = ClampUnit(opacity);
}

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
        target->m_controller = fresh;
        target->m_controllerRunning = target->m_opacity > 0.0f;
    }
    cTransformController* controller = target->m_controller;
    if (controller) {
        controller->SetTime(0.0f);
        controller->SetLoop(false);
        controller->SetPaused(false);
        controller->ClearTrack(property);
        controller->SetSpline(spline);
        controller->SetReversed(reverse);
        controller->SetAppended(relative);
        if (!animated && controller->IsEmpty()) target->ReleaseController();
    }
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
                target->m_controllerRunning = target->m_opacity > 0.0f || x > 0.0f;
            } else {
                target->SetOpacity(x * 0.01f);
            }
            break;
    }
    if (animated) controller->AddKey(property, time, x, y);
}
