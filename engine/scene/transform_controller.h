// cTransformController: a keyframe animation of one cTransformation along
// five tracks (pivot, position, scale, rotation, opacity).
//
// Key units: pivot and position in game pixels; scale and opacity in percent
// (100 = 1.0), converted when applied; rotation in degrees. Rotation and
// opacity use only x. Keys are meant to be in ascending time; AddKey keeps
// them so.
//
// Controllers are pooled (controller_library.h): the owner gives its reference
// back with Release, and a controller whose count reaches 0 is reset and kept
// for the next request. "Ended" is a state of the play position (beyond the
// length, or below 0 when reversed), not a flag: SetTime starts it again.
#pragma once

#include <string>
#include <vector>

#include "pg50/math.h"
#include "pg50/xml.h"
#include "scene/transformation.h"

struct stControllerKey {
    float time = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

struct stControllerTrack {
    // The key at or before the play position (at or after it when reversed);
    // kept between frames so the search only moves one way.
    int cursor = 0;
    std::vector<stControllerKey> keys;
    // The keys' (x, y) for Catmull-Rom interpolation, in the order they came.
    std::vector<PG50::TVec2> splinePoints;
    // 1 / number of spline points; 0 when there are none.
    float splineStep = 0.0f;
};

// One point of a path for PlayOnObject.
struct stControllerPoint {
    float x = 0.0f;
    float y = 0.0f;
    float time = 0.0f;
};

class cTransformController {
public:
    // Track numbers are the ETransformProperty values.
    static constexpr int kTrackCount = kPropertyCount;

    cTransformController();
    cTransformController(const cTransformController&) = delete;
    cTransformController& operator=(const cTransformController&) = delete;

    // --- Ownership ---

    // One more owner.
    void AddRef() { ++m_refCount; }
    // One owner less; at 0 the controller goes back to the pool (or is
    // destroyed once the library is freed). Do not use it after the last
    // release.
    void Release();
    int GetRefCount() const { return m_refCount; }
    // Everything back to the state of a new controller.
    void Reset();

    // Fills the tracks from a controller file's `object` element: its
    // BlendingMode and the `key` children of Transform/AnchorPoint, Position,
    // Scale, Rotation and Opacity. Keys are appended to the present tracks.
    void LoadFromXml(const PG50::TiXmlNode* object);

    // --- Playing ---

    // Advances by dt seconds (times the speed) and writes the values at the
    // new play position into the target. False once the animation has ended:
    // a controller that is not looping and has passed its end (the last
    // values are written that time), one already ended (nothing written), or
    // one without keys.
    bool Update(float dt);
    // The play position: t wrapped into 0..length (negative gives 0); when
    // reversed, measured back from the length.
    void SetTime(float t);
    float GetTime() const { return m_time; }
    // The largest last-key time seen; it only grows while keys are added.
    float GetLength() const { return m_length; }
    void ResetKeyCursors();
    void SetReversed(bool reversed);
    bool IsReversed() const { return m_reverse; }
    // Switching it on rebuilds every track's spline points from its keys.
    void SetSpline(bool spline);
    bool IsSpline() const { return m_spline; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLooping() const { return m_loop; }
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetSpeed() const { return m_speed; }
    // Reversed: time < 0; else time > length.
    bool IsFinished() const;
    // No track has keys.
    bool IsEmpty() const;

    cTransformation* GetTarget() const { return m_target; }
    // Not owned.
    void SetTarget(cTransformation* target) { m_target = target; }
    bool IsAppended() const { return m_append; }
    void SetAppended(bool append) { m_append = append; }
    // 2 for "add", 4 for "multiply", else 0.
    int GetBlendingMode() const { return m_blendingMode; }
    const std::string& GetSource() const { return m_source; }
    const std::string& GetId() const { return m_id; }
    void SetSource(const std::string& source, const std::string& id) {
        m_source = source;
        m_id = id;
    }

    // --- Keys ---

    int GetKeyCount(int track) const;
    // The key's x, y and time; with spline on, the spline point's x and y and
    // time untouched. False (nothing written) for a bad track or index.
    bool GetKey(int track, int index, float& x, float& y, float& time) const;
    // The key's time from the key list, spline or not; false for a bad track
    // or index.
    bool GetKeyTime(int track, int index, float& time) const;
    // Inserts a key before the first one at or after its time.
    void AddKey(int track, float time, float x, float y);
    void ClearTrack(int track);
    // An empty position track gets the key (0; x, y); else the first position
    // key takes x and y.
    void SetStartPosition(float x, float y);
    // The last position key takes x and y (and the last spline point with
    // spline on); nothing when there is none.
    void SetEndPosition(float x, float y);
    // The last position key's (x, y); (0, 0) without position keys.
    PG50::TVec2 GetEndPosition() const;
    // The last position key minus the one at the cursor; (0, 0) when empty.
    PG50::TVec2 GetRemainingMove() const;
    // Scales every scale key (and its spline point with spline on).
    void MultiplyScaleKeys(float factor);

    // Attaching with append: takes this controller's values at the play
    // position off the target's fields, then adds the target's resulting
    // fields to every key, so the animation runs relative to where the target
    // stood.
    void SubtractFromTarget();
    void MakeKeysRelative();

    // Moves a transformation along points (x, y, time) from where it stands:
    // one point is a position animation (AnimateProperty); more give the
    // target's controller (a new one when it has none) a fresh position track.
    static void PlayOnObject(cTransformation* object, const std::vector<stControllerPoint>& points);

    // The value of a track at the play position; moves its cursor.
    PG50::TVec2 EvaluateTrack(int track);

private:
    static bool IsValidTrack(int track) { return track >= 0 && track < kTrackCount; }
    // Catmull-Rom through the track's spline points, u in 0..1.
    static PG50::TVec2 EvaluateSpline(const stControllerTrack& track, float u);
    void RebuildSplinePoints(stControllerTrack& track);
    void ApplyToTarget();

    int m_refCount = 1;
    std::string m_source;
    std::string m_id;
    float m_time = 0.0f;
    float m_length = 0.0f;
    float m_speed = 1.0f;
    bool m_loop = false;
    bool m_paused = false;
    bool m_reverse = false;
    bool m_append = false;
    bool m_spline = false;
    int m_blendingMode = 0;
    cTransformation* m_target = nullptr;
    stControllerTrack m_tracks[kTrackCount];
};
