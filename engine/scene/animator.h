// cAnimator: moves one thing along a short Bezier path: a graphic (shared) or
// an object (owned), optionally with a particle effect that travels with it
// and a sound that starts with it. Item flights to the inventory, a diary or a
// panel slot, and effects flying to goals, are animators.
//
// An animator file ("root") gives the duration, spin, particle system, start
// sound, a start and an end keyframe controller (read from the same file
// through the controller library) and position and scale paths of up to four
// points; callers usually add the points at run time.
//
// It runs a small state machine: 0 start controller, 1 path, 2 end
// controller, 3 finished. The caller reads the state and deletes the animator
// when it is done with it.
//
// The animator's own transformation is the animated one: path points are in
// the caller's space, and the target is drawn with the animator's matrix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/particle_effect.h"
#include "scene/particle_mask.h"
#include "pg50/math.h"
#include "scene/transformation.h"

class cGraphics;
class cObject;
class cPlayingSound;
class cTransformController;

class cAnimator : public cTransformation {
public:
    enum EState : int32_t {
        kStateStart = 0,
        kStatePath = 1,
        kStateEnd = 2,
        kStateFinished = 3,
    };
    // Points a path takes at run time; the curve uses at most these.
    static constexpr size_t kMaxPathPoints = 4;

    // Empty paths, duration 0, state 0, no target, effect, controllers or
    // sound.
    cAnimator();
    // Deletes the effect and the target object, lets go of the start sound,
    // the target graphic and the controllers.
    ~cAnimator() override;
    cAnimator(const cAnimator&) = delete;
    cAnimator& operator=(const cAnimator&) = delete;

    // Reads an animator file; a missing file leaves the animator as it is.
    // The file is read once, into the controller library, as its
    // controllers are (see controller_library.h).
    void Load(const std::string& path);

    // --- What moves ---

    // Shares the graphic (one reference), loading it when needed; the centre
    // and the base offset become half its size. Null lets go of the old one.
    void SetTargetGraphics(cGraphics* graphics);
    // Takes the object out of its parent and owns it, disabled with its
    // subtree, not modal, shown at once; the object held before is deleted.
    // The centre is the object's pivot, or when that is (0, 0) half the size
    // of its bounding rectangle (useBounds) or of its first graphic.
    void SetTargetObject(cObject* object, bool useBounds);
    cGraphics* GetTargetGraphics() const { return m_targetGraphics; }
    cObject* GetTargetObject() const { return m_targetObject; }

    // --- The path ---

    // Appends a point while the path has fewer than four; the first point also
    // places the animator (position = point + base offset).
    void AddPositionPoint(const PG50::TVec2& point);
    // Appends a scale point while the path has fewer than four; the first
    // also sets the scale.
    void AddScalePoint(const PG50::TVec2& point);
    const std::vector<PG50::TVec2>& GetPositionPath() const { return m_positionPath; }
    const std::vector<PG50::TVec2>& GetScalePath() const { return m_scalePath; }

    // Half the target's size; the pivot of the animated transformation.
    const PG50::TVec2& GetCentre() const { return m_centre; }
    // Added to every position point; the target setters make it the centre,
    // so the points say where the target's top-left corner goes. A caller
    // that gives centre points sets it to (0, 0) after choosing the target.
    const PG50::TVec2& GetBaseOffset() const { return m_baseOffset; }
    void SetBaseOffset(const PG50::TVec2& offset) { m_baseOffset = offset; }

    // While set, the last position point follows the object's world position
    // plus the offset at every update, so a flight lands on a moving or late
    // placed destination. Not owned; a destroyed object is forgotten.
    void SetEndObject(cObject* object, const PG50::TVec2& offset);
    cObject* GetEndObject() const { return m_endObject; }
    const PG50::TVec2& GetEndOffset() const { return m_endOffset; }

    // --- Effects and controllers ---

    // Replaces the particle effect by a new one for the name (none when the
    // particles manager makes none).
    void SetParticleSystem(const std::string& name);
    // A pooled controller of the file's element with that id, animating the
    // animator's scale, rotation and opacity (its pivot and position keys are
    // dropped: the path places the animator).
    void SetStartController(const std::string& file, const std::string& id);
    void SetEndController(const std::string& file, const std::string& id);

    // --- Running ---

    // Rewinds for another run: state 0, the effect, the controllers and the
    // start sound from the start, both paths empty, the transformation back
    // to its defaults with the centre as pivot. Callers add new points.
    void Reset();
    // One frame of the state machine, then the effect, the target and the
    // end object.
    void Update(float dt);
    // The target and the effect; the effect last when particlesOnTop or with
    // particles_mask_target, else first.
    void Draw(bool particlesOnTop);

    int32_t GetState() const { return m_state; }
    // Tests and owners that cancel a flight.
    void SetState(int32_t state) { m_state = state; }
    bool IsFinished() const { return m_state == kStateFinished; }
    float GetTime() const { return m_time; }
    float GetDuration() const { return m_duration; }
    // The lengths of the start and end controllers; 0 without one.
    float GetStartControllerDuration() const;
    float GetEndControllerDuration() const;
    float GetSpin() const { return m_spin; }
    bool IsParticlesMaskTarget() const { return m_particlesMaskTarget; }
    cParticleEffect* GetParticleEffect() const { return m_particleEffect; }
    cTransformController* GetStartController() const { return m_startController; }
    cTransformController* GetEndController() const { return m_endController; }
    cPlayingSound* GetStartSound() const { return m_startSound; }
    // A number the owner keeps with the animator (a chip's kind, say).
    int32_t GetTag() const { return m_tag; }
    void SetTag(int32_t tag) { m_tag = tag; }

    // The scene object's destructor: every animator following the object
    // forgets it.
    static void ForgetEndObject(const cObject* object);

private:
    // The particle mask follows the target: every new particle on the
    // target's opaque pixels (only with particles_mask_target).
    void UpdateTarget();
    void ReplaceController(cTransformController*& slot, const std::string& file, const std::string& id);
    void PlaceOnPoint(const PG50::TVec2& point);
    void DrawTarget();
    void DrawEffect();

    int32_t m_state = kStateStart;
    float m_time = 0.0f;
    float m_duration = 0.0f;
    std::vector<PG50::TVec2> m_positionPath;
    std::vector<PG50::TVec2> m_scalePath;
    float m_spin = 0.0f;
    bool m_particlesMaskTarget = false;
    cGraphics* m_targetGraphics = nullptr;
    PG50::TVec2 m_centre{0.0f, 0.0f};
    PG50::TVec2 m_baseOffset{0.0f, 0.0f};
    cObject* m_targetObject = nullptr;
    cParticleEffect* m_particleEffect = nullptr;
    stSceneParticleMask m_particleMask;
    cTransformController* m_startController = nullptr;
    cTransformController* m_endController = nullptr;
    cObject* m_endObject = nullptr;
    PG50::TVec2 m_endOffset{0.0f, 0.0f};
    cPlayingSound* m_startSound = nullptr;
    int32_t m_tag = 0;
};

// The point at t (0..1) of the Bezier curve through the first four points:
// one point is itself, two a line, three a quadratic and four a cubic curve.
// (0, 0) for no point.
PG50::TVec2 EvaluateBezier(const std::vector<PG50::TVec2>& points, float t);
