// cAnimator: the animator file, targets, paths, the state machine, drawing
// and the end object.
#include "scene/animator.h"

#include <algorithm>

#include "core/xml_document.h"
#include "media/media_services.h"
#include "media/particles_manager.h"
#include "media/playing_sound.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "scene/controller_library.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transform_controller.h"
#include "script/script_host.h"

namespace {

// Animators that follow an end object; a destroyed object is taken out of
// them before anyone reads it again.
std::vector<cAnimator*> g_following;

// Works for an animator that is not in the list as well, so the destructor and SetEndObject call
// it without checking first.
void StopFollowing(cAnimator* animator) {
    g_following.erase(std::remove(g_following.begin(), g_following.end(), animator), g_following.end());
}

// Appends each `point` child of the element (x, y, default 0).
template <class Append>
void ReadPoints(const PG50::TiXmlElement* spline, Append append) {
    if (!spline) return;
    for (const PG50::TiXmlElement* p = spline->FirstChildElement("point"); p; p = p->NextSiblingElement("point")) {
        // Declared inside the loop, so a missing coordinate cannot take over the value of the
        // point before.
        PG50::TVec2 point{0.0f, 0.0f};
        XmlGetFloat(p, "x", point.x);
        XmlGetFloat(p, "y", point.y);
        append(point);
    }
}

}  // namespace

// The number of points picks the curve: one stays put, two give a line, three a quadratic and four
// or more a cubic. For (0, 0), (10, 20), (20, 0) at t = 0.5 the weights are 0.25, 0.5 and 0.25,
// which gives (10, 10).
PG50::TVec2 EvaluateBezier(const std::vector<PG50::TVec2>& points, float t) {
    const float s = 1.0f - t;
    switch (points.size()) {
        case 0:
            return {0.0f, 0.0f};
        case 1:
            return points[0];
        case 2:
            return points[0] + (points[1] - points[0]) * t;
        case 3:
            return points[0] * (s * s) + points[1] * (2.0f * t * s) + points[2] * (t * t);
        default:
            return points[0] * (s * s * s) + points[1] * (3.0f * t * s * s) + points[2] * (3.0f * t * t * s) +
                   points[3] * (t * t * t);
    }
}

cAnimator::cAnimator() = default;

// Leaves the follower list first, so ForgetEndObject cannot reach a destroyed animator. The
// particle effect is deleted here because it may hold a pointer to the member m_particleMask,
// which must outlive it. The target object belongs to the animator and is destroyed with it, while
// sound, graphics and controllers are given back through Release.
cAnimator::~cAnimator() {
    StopFollowing(this);
    delete m_particleEffect;
    m_particleEffect = nullptr;
    if (m_targetObject) DestroyObject(m_targetObject);
    m_targetObject = nullptr;
    if (m_startSound) m_startSound->Release();
    m_startSound = nullptr;
    if (m_targetGraphics) m_targetGraphics->Release();
    m_targetGraphics = nullptr;
    if (m_startController) m_startController->Release();
    if (m_endController) m_endController->Release();
    m_startController = m_endController = nullptr;
}

// --- The animator file ---

void cAnimator::Load(const std::string& path) {
    // The completed path is used again below, so both controllers are looked up in the same file
    // as the animator.
    const std::string file = path.empty() ? path : GetScriptHost().CompleteAssetPath(path);
    const cXmlDocument& document = GetControllerFile(file);
    const PG50::TiXmlNode* node = XmlFindNode(document.GetDocument(), "root");
    const PG50::TiXmlElement* root = node ? node->ToElement() : nullptr;
    if (!root) {
        PG50::pfWriteDbg("Animator file %s has no root", path.c_str());
        return;
    }
    XmlGetFloat(root, "duration", m_duration);
    XmlGetFloat(root, "spin", m_spin);
    // The flag takes effect in UpdateTarget, which runs when a target is set.
    XmlGetBool(root, m_particlesMaskTarget, "particles_mask_target");
    std::string text;
    if (XmlGetString(root, "particle_system", text) && !text.empty()) SetParticleSystem(text);
    if (XmlGetString(root, "start_sound", text) && !text.empty()) {
        if (m_startSound) m_startSound->Release();
        m_startSound = nullptr;
        // Kept without owner: the animator lets go of it when destroyed.
        if (cSoundManager* sounds = GetSoundManager()) m_startSound = sounds->PlaySound(text, true);
    }
    std::string id;
    if (const PG50::TiXmlElement* start = root->FirstChildElement("StartController")) {
        id.clear();
        XmlGetString(start, "id", id);
        SetStartController(file, id);
    }
    if (const PG50::TiXmlElement* end = root->FirstChildElement("EndController")) {
        // Emptied again so that an EndController without an id does not look up the start
        // controller's.
        id.clear();
        XmlGetString(end, "id", id);
        SetEndController(file, id);
    }
    // The file's points are all kept; the curve uses the first four.
    ReadPoints(root->FirstChildElement("PositionSpline"), [this](const PG50::TVec2& point) {
        m_positionPath.push_back(point);
        // The first point also places the animator at once, so it stands at the start of its path
        // before the first update.
        if (m_positionPath.size() == 1) PlaceOnPoint(point);
    });
    ReadPoints(root->FirstChildElement("ScaleSpline"), [this](const PG50::TVec2& point) {
        m_scalePath.push_back(point);
        if (m_scalePath.size() == 1) SetScale(point);
    });
}

// --- What moves ---

void cAnimator::SetTargetGraphics(cGraphics* graphics) {
    if (graphics == m_targetGraphics) return;
    // The new reference is taken before the old one is given up. Passing null drops the graphics
    // but keeps the last centre and base offset.
    if (graphics) graphics->AddRef();
    if (m_targetGraphics) m_targetGraphics->Release();
    m_targetGraphics = graphics;
    if (graphics) {
        // The size is read just below, so the graphics must be loaded by then. A 64 x 32 picture
        // gives the centre (32, 16), which serves as pivot and as offset for path points.
        if (!graphics->IsLoaded()) graphics->Load();
        m_centre = PG50::TVec2(float(graphics->GetWidth()) * 0.5f, float(graphics->GetHeight()) * 0.5f);
        m_baseOffset = m_centre;
        SetPivot(m_centre);
    }
    UpdateTarget();
}

void cAnimator::SetTargetObject(cObject* object, bool useBounds) {
    if (object == m_targetObject) return;
    if (m_targetObject) {
        cObject* previous = m_targetObject;
        // The member is cleared before the destruction, so code that runs during it does not find
        // a half-destroyed target here.
        m_targetObject = nullptr;
        DestroyObject(previous);
    }
    m_targetObject = object;
    if (object) {
        object->SetEnabledTree(false);
        // Taken out of its parent because the animator now updates, draws and finally destroys the
        // object itself.
        if (cObject* parent = object->GetParent()) parent->RemoveChild(object);
        PG50::TVec2 centre = object->GetPivot();
        // A pivot of (0, 0) counts as not set, and half the size of the bounds or of the first
        // graphics replaces it. With neither at hand the centre stays (0, 0).
        if (centre == PG50::TVec2(0.0f, 0.0f)) {
            if (useBounds) {
                const PG50::TRect& bounds = object->GetBoundingRect();
                centre = PG50::TVec2(float(bounds.Width()) * 0.5f, float(bounds.Height()) * 0.5f);
            } else if (const cGraphics* first = object->GetGraphicsAt(0)) {
                centre = PG50::TVec2(float(first->GetWidth()) * 0.5f, float(first->GetHeight()) * 0.5f);
            }
        }
        m_centre = centre;
        m_baseOffset = centre;
        SetPivot(centre);
        object->SetModal(false);
        if (!object->IsVisible()) object->SetVisible(true, 0.0f, false);
    }
    UpdateTarget();
}

void cAnimator::UpdateTarget() {
    // The old mask is detached before the early returns, so the effect does not go on using the
    // previous target's picture.
    m_particleMask.Clear();
    if (m_particleEffect) m_particleEffect->SetMask(nullptr);
    if (!m_particlesMaskTarget) return;
    cGraphics* mask = m_targetObject ? m_targetObject->GetGraphicsAt(0) : nullptr;
    if (!mask) mask = m_targetGraphics;
    if (mask) {
        mask->Load();
        // A mask needs a texture. Text graphics can have theirs rendered on demand; graphics still
        // without one give no mask.
        if (!mask->GetTexture() && mask->HasTextGraphic()) mask->RenderTextTexture();
        if (!mask->GetTexture()) mask = nullptr;
    }
    m_particleMask.SetGraphics(mask);
    if (mask && m_particleEffect) m_particleEffect->SetMask(&m_particleMask);
}

// --- The path ---

void cAnimator::PlaceOnPoint(const PG50::TVec2& point) {
    // Path points leave out the target's centre, which is added here: with a base offset of (32,
    // 16), point (100, 50) gives position (132, 66).
    SetPosition(point + m_baseOffset);
}

void cAnimator::AddPositionPoint(const PG50::TVec2& point) {
    // Points beyond the limit are dropped silently.
    if (m_positionPath.size() >= kMaxPathPoints) return;
    m_positionPath.push_back(point);
    if (m_positionPath.size() == 1) PlaceOnPoint(point);
}

void cAnimator::AddScalePoint(const PG50::TVec2& point) {
    if (m_scalePath.size() >= kMaxPathPoints) return;
    m_scalePath.push_back(point);
    if (m_scalePath.size() == 1) SetScale(point);
}

void cAnimator::SetEndObject(cObject* object, const PG50::TVec2& offset) {
    // The offset is stored before the comparison, so calling again with the same object still
    // changes it.
    m_endOffset = offset;
    if (object == m_endObject) return;
    m_endObject = object;
    // Removing before adding keeps an animator in the list at most once. A null object just ends
    // the following.
    StopFollowing(this);
    if (object) g_following.push_back(this);
}

void cAnimator::ForgetEndObject(const cObject* object) {
    if (!object) return;
    // Pointers are cleared first and the list is shortened afterwards, so it does not change while
    // being walked. A path keeps the last end point it was given.
    for (cAnimator* animator : g_following) {
        if (animator->m_endObject == object) animator->m_endObject = nullptr;
    }
    g_following.erase(std::remove_if(g_following.begin(), g_following.end(),
                                     [](const cAnimator* animator) { return !animator->m_endObject; }),
                      g_following.end());
}

// --- Effects and controllers ---

void cAnimator::SetParticleSystem(const std::string& name) {
    // The old effect goes even when the manager is absent, which leaves the animator without
    // particles.
    delete m_particleEffect;
    m_particleEffect = nullptr;
    cParticlesManager* particles = GetAppParticlesManager();
    if (particles) m_particleEffect = particles->CreateEffect(name);
    // A new effect knows nothing of the mask UpdateTarget prepared earlier, so it is attached
    // again.
    if (m_particleEffect && m_particleMask.graphics) m_particleEffect->SetMask(&m_particleMask);
}

void cAnimator::ReplaceController(cTransformController*& slot, const std::string& file, const std::string& id) {
    if (slot) slot->Release();
    slot = ::GetController(file, id);
    // With no controller found the slot stays null, and Update passes over that phase.
    if (!slot) return;
    slot->SetTarget(this);
    // The path places the animator; the controller only scales, turns and
    // fades it.
    slot->ClearTrack(kPropertyPivot);
    slot->ClearTrack(kPropertyPosition);
}

void cAnimator::SetStartController(const std::string& file, const std::string& id) {
    ReplaceController(m_startController, file, id);
}

void cAnimator::SetEndController(const std::string& file, const std::string& id) {
    ReplaceController(m_endController, file, id);
}

float cAnimator::GetStartControllerDuration() const {
    return m_startController ? m_startController->GetLength() : 0.0f;
}

float cAnimator::GetEndControllerDuration() const {
    return m_endController ? m_endController->GetLength() : 0.0f;
}

// --- Running ---

void cAnimator::Reset() {
    m_state = kStateStart;
    m_time = 0.0f;
    if (m_particleEffect) m_particleEffect->Restart();
    if (m_startController) m_startController->SetTime(0.0f);
    if (m_endController) m_endController->SetTime(0.0f);
    if (m_startSound) m_startSound->Start();
    // Both paths are emptied, so the caller has to add points again before the next run. Targets,
    // controllers and the end object stay.
    m_positionPath.clear();
    m_scalePath.clear();
    ResetTransform();
    // Set after ResetTransform, so the target's centre is the pivot whatever that call leaves
    // behind.
    SetPivot(m_centre);
}

// Runs the states start, path, end and finished in turn. Without a running start controller the
// path begins in the same update. With duration 1 and steps of 0.4 the time goes 0.4, 0.8, then is
// cut from 1.2 to 1.0; that third step sets the end state, but pathMoved holds the end controller
// back until the next update, so the last path position is drawn first.
void cAnimator::Update(float dt) {
    if (m_state == kStateStart) {
        if (m_startController && m_startController->Update(dt)) {
            if (!m_positionPath.empty()) PlaceOnPoint(m_positionPath.front());
        } else {
            m_state = kStatePath;
        }
    }
    bool pathMoved = false;
    if (m_state == kStatePath) {
        // A duration of 0 fails this test at time 0, so the division below is not reached with it.
        if (m_duration > m_time) {
            m_time += dt;
            if (m_time >= m_duration) {
                m_state = kStateEnd;
                m_time = m_duration;
            }
            float t = m_time / m_duration;
            t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
            if (!m_positionPath.empty()) m_position = EvaluateBezier(m_positionPath, t) + m_baseOffset;
            if (!m_scalePath.empty()) m_scale = EvaluateBezier(m_scalePath, t);
            if (m_spin != 0.0f) m_rotation += dt * m_spin;
            // Position, scale and rotation were written directly to the members, so the cached
            // matrix has to be marked stale here.
            m_matrixValid = false;
            pathMoved = true;
        } else {
            // Also with duration 0: the end controller starts in this update.
            m_state = kStateEnd;
        }
    }
    if (m_state == kStateEnd && !pathMoved) {
        if (m_endController && m_endController->Update(dt)) {
            if (!m_positionPath.empty()) PlaceOnPoint(m_positionPath.back());
            // The controller's scale multiplies the path's last one: 0.5 on a last point of 2
            // gives 1. Without scale keys m_scale still holds the earlier result, and multiplying
            // would compound it on every update.
            if (m_endController->GetKeyCount(kPropertyScale) > 0 && !m_scalePath.empty()) {
                const PG50::TVec2& last = m_scalePath.back();
                SetScale(PG50::TVec2(last.x * m_scale.x, last.y * m_scale.y));
            }
        } else if (!m_particleEffect || m_particleEffect->GetLiveParticles() <= 0) {
            m_state = kStateFinished;
        }
    }

    // The last path point follows the end object, taken from the translation row of its world
    // matrix: (300, 200) with offset (0, -10) gives (300, 190). This comes after the curve was
    // evaluated, so the new point counts from the next update.
    if (m_endObject && !m_positionPath.empty()) {
        const PG50::TMat3& world = m_endObject->GetWorldMatrix();
        m_positionPath.back() = PG50::TVec2(world.m[2][0], world.m[2][1]) + m_endOffset;
    }
    if (m_particleEffect) m_particleEffect->Update(dt, m_position.x, m_position.y, m_state != kStateEnd);
    // The target has no parent to update it any more, so the animator passes the time on.
    if (m_targetObject) m_targetObject->Update(dt);
    if (m_targetGraphics) {
        if (!m_targetGraphics->IsLoaded()) m_targetGraphics->Load();
        m_targetGraphics->Update(dt, false);
    }
}

void cAnimator::Draw(bool particlesOnTop) {
    // What is drawn later lies on top. Masked particles go over the target whatever the caller
    // asks.
    if (particlesOnTop || m_particlesMaskTarget) {
        DrawTarget();
        DrawEffect();
    } else {
        DrawEffect();
        DrawTarget();
    }
}

void cAnimator::DrawTarget() {
    if (m_targetGraphics) m_targetGraphics->DrawWithTransform(GetMatrix(), 0xFFFFFFFFu, m_opacity);
    if (m_targetObject) {
        // The object takes over the animator's transform anew at each draw, whereas the graphics
        // above receive matrix and opacity as arguments.
        m_targetObject->CopyTransform(*this);
        m_targetObject->Draw();
    }
}

void cAnimator::DrawEffect() {
    if (m_particleEffect) m_particleEffect->Render();
}
