/*
 * Plays keyframe tracks for pivot, position, scale, rotation and opacity onto a target
 * transformation. Keys come from XML or from AddKey; Update moves the one play time the tracks
 * share, and ApplyToTarget writes the value of each track that has keys. Every track keeps a
 * cursor, the index of the key last passed in the playing direction, so evaluation only walks on
 * from there; a jump in time therefore needs ResetKeyCursors. Scale and opacity keys are
 * percentages, scaled by 0.01 on their way to the target.
 */
#include "scene/transform_controller.h"

#include <algorithm>
#include <cmath>

#include "core/xml_document.h"
#include "scene/controller_library.h"
#include "scene/transformation.h"

namespace {

// Track elements of a controller file's Transform, in track order.
const char* const kTrackElements[cTransformController::kTrackCount] = {"AnchorPoint", "Position", "Scale", "Rotation",
                                                                       "Opacity"};

// The part of t past whole lengths (t - length * trunc(t / length)); 0 for a
// length of 0, where every position is the same one.
float WrapTime(float t, float length) {
    // The negated test also turns a NaN length into 0. With a length of 2, t = 5 gives 1 and t =
    // -0.5 stays -0.5, since fmod keeps the sign of t.
    if (!(length > 0.0f)) return 0.0f;
    return std::fmod(t, length);
}

// Interpolation factor between two key times; the later key wins when they
// share a time.
bool Factor(float time, float from, float to, float& l) {
    const float span = to - from;
    // Avoids a division by zero; l stays unset and the caller takes a key's value as it is.
    if (span == 0.0f) return false;
    l = (time - from) / span;
    return true;
}

PG50::TVec2 KeyValue(const stControllerKey& key) {
    return {key.x, key.y};
}

}  // namespace

cTransformController::cTransformController() {
    for (stControllerTrack& track : m_tracks) track.keys.reserve(4);
}

void cTransformController::Reset() {
    m_refCount = 1;
    m_source.clear();
    m_id.clear();
    m_time = 0.0f;
    m_length = 0.0f;
    m_speed = 1.0f;
    m_loop = m_paused = m_reverse = m_append = m_spline = false;
    m_blendingMode = 0;
    m_target = nullptr;
    for (stControllerTrack& track : m_tracks) {
        track.cursor = 0;
        track.keys.clear();
        track.splinePoints.clear();
        track.splineStep = 0.0f;
    }
}

// Appends to the keys already held, so a used controller needs Reset first. Keys are stored in
// file order without sorting, so the file must list them by rising time: the cursor walk and the
// length both rely on it.
void cTransformController::LoadFromXml(const PG50::TiXmlNode* object) {
    if (!object) return;
    std::string blending;
    if (XmlGetString(object, "BlendingMode", blending) && !blending.empty()) {
        // Any other non-empty text gives 0; a missing or empty value leaves the mode as it was.
        m_blendingMode = blending == "add" ? 2 : blending == "multiply" ? 4 : 0;
    }
    const PG50::TiXmlNode* transform = XmlFindNode(object, "Transform");
    if (!transform) return;
    for (int t = 0; t < kTrackCount; ++t) {
        const PG50::TiXmlNode* element = XmlFindNode(transform, kTrackElements[t]);
        if (!element) continue;
        stControllerTrack& track = m_tracks[t];
        track.keys.reserve(track.keys.size() + size_t(XmlCountChildren(element, nullptr, "key")));
        for (const PG50::TiXmlElement* k = element->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
            stControllerKey key;
            XmlGetFloat(k, "time", key.time);
            XmlGetFloat(k, "x", key.x);
            XmlGetFloat(k, "y", key.y);
            track.keys.push_back(key);
            track.splinePoints.push_back({key.x, key.y});
        }
        if (track.keys.empty()) continue;
        // Spline points are spread evenly over 0..1 whatever their key times: four points give a
        // step of 0.25.
        track.splineStep = 1.0f / float(track.splinePoints.size());
        track.cursor = m_reverse ? int(track.keys.size()) - 1 : 0;
        // The length is shared, so it follows the track that ends last; shorter tracks hold their
        // end key until then.
        if (track.keys.back().time > m_length) m_length = track.keys.back().time;
    }
}

// --- Playing ---

bool cTransformController::IsFinished() const {
    // The comparisons are strict: a play time exactly on either end does not yet count as
    // finished.
    return m_reverse ? m_time < 0.0f : m_time > m_length;
}

bool cTransformController::IsEmpty() const {
    for (const stControllerTrack& track : m_tracks) {
        if (!track.keys.empty()) return false;
    }
    return true;
}

bool cTransformController::Update(float dt) {
    // Without keys there is nothing to play: it ends at once rather than
    // holding its owner in a running state forever.
    if (IsEmpty()) return false;
    // A paused controller still reports that it is running, unless it had already finished.
    if (m_paused || IsFinished()) return !IsFinished();

    bool running = true;
    if (m_reverse) {
        m_time -= dt * m_speed;
    } else {
        m_time += dt * m_speed;
    }
    if (IsFinished()) {
        if (m_loop) {
            // A long frame may step past several lengths, in either direction.
            const float wrapped = WrapTime(m_time, m_length);
            // With a length of 2, playing forward to 2.5 goes on at 0.5, and playing in reverse to
            // -0.5 goes on at 2 - 0.5 = 1.5.
            m_time = m_reverse && wrapped < 0.0f ? m_length + wrapped : wrapped;
            // Evaluation moves cursors only in the playing direction, so after a wrap they would
            // stay stuck at the far end.
            ResetKeyCursors();
        } else {
            // Stops exactly on the end, so the target receives the final key values however far
            // the frame overshot.
            m_time = m_reverse ? 0.0f : m_length;
            running = false;
        }
    }
    ApplyToTarget();
    // Only after the end values are applied is the time moved outside the range. IsFinished then
    // holds, and later updates return false without writing to the target again.
    if (!running) m_time = m_reverse ? -1.0f : m_length + 1.0f;
    return running;
}

// A track without keys leaves its property of the target alone, so a controller may animate
// position only. An opacity key of 50 sets 0.5.
void cTransformController::ApplyToTarget() {
    if (!m_target) return;
    cTransformation& target = *m_target;
    if (!m_tracks[kPropertyOpacity].keys.empty()) target.SetOpacity(EvaluateTrack(kPropertyOpacity).x * 0.01f);
    if (!m_tracks[kPropertyPivot].keys.empty()) target.SetPivot(EvaluateTrack(kPropertyPivot));
    if (!m_tracks[kPropertyPosition].keys.empty()) target.SetPosition(EvaluateTrack(kPropertyPosition));
    if (!m_tracks[kPropertyScale].keys.empty()) target.SetScale(EvaluateTrack(kPropertyScale) * 0.01f);
    if (!m_tracks[kPropertyRotation].keys.empty()) target.SetRotation(EvaluateTrack(kPropertyRotation).x);
}

// Here t counts from the start of play in either direction. Past the length it wraps (t = 5 with a
// length of 2 gives 1), a t equal to the length is kept, and a negative one becomes 0. The target
// is not written until the next update or ApplyToTarget.
void cTransformController::SetTime(float t) {
    float time;
    if (t > m_length) {
        time = WrapTime(t, m_length);
    } else {
        time = t < 0.0f ? 0.0f : t;
    }
    // In reverse, play starts at the length: t = 0.5 with a length of 2 puts the play time at 1.5.
    m_time = m_reverse ? m_length - time : time;
    ResetKeyCursors();
}

void cTransformController::ResetKeyCursors() {
    for (stControllerTrack& track : m_tracks) {
        const int count = int(track.keys.size());
        track.cursor = 0;
        if (count <= 1) continue;
        if (m_reverse) {
            // The first later key at or after the play position; the last key
            // when the play position lies beyond this track's keys.
            track.cursor = count - 1;
            for (int i = 1; i < count; ++i) {
                if (track.keys[size_t(i)].time >= m_time) {
                    track.cursor = i;
                    break;
                }
            }
        } else {
            // Stops at the last key before the play time. With keys at 0, 1 and 2 and a time of
            // 1.5 the cursor is 1, where the reverse branch gives 2: each is the key that play has
            // just left.
            for (int i = 1; i < count && track.keys[size_t(i)].time < m_time; ++i) track.cursor = i;
        }
    }
}

void cTransformController::SetReversed(bool reversed) {
    if (reversed == m_reverse) return;
    m_reverse = reversed;
    for (stControllerTrack& track : m_tracks) {
        // The play time is kept. The cursor goes to the end where the new direction starts, and
        // the next evaluation walks it to the play time.
        if (track.keys.size() > 1) track.cursor = reversed ? int(track.keys.size()) - 1 : 0;
    }
}

void cTransformController::SetSpline(bool spline) {
    if (spline == m_spline) return;
    m_spline = spline;
    if (!spline) return;
    // Some key edits made while the spline is off, such as SetEndPosition, change the keys alone,
    // so the points are taken afresh from them.
    for (stControllerTrack& track : m_tracks) {
        if (!track.keys.empty()) RebuildSplinePoints(track);
    }
}

void cTransformController::RebuildSplinePoints(stControllerTrack& track) {
    track.splinePoints.clear();
    for (const stControllerKey& key : track.keys) track.splinePoints.push_back({key.x, key.y});
    track.splineStep = track.splinePoints.empty() ? 0.0f : 1.0f / float(track.splinePoints.size());
}

// Evaluates one track at the play time and moves its cursor on the way, which is why it is not
// const. An invalid or empty track gives a default vector. Outside the track's keys the nearest
// end key holds.
PG50::TVec2 cTransformController::EvaluateTrack(int index) {
    if (!IsValidTrack(index)) return {};
    stControllerTrack& track = m_tracks[index];
    const std::vector<stControllerKey>& keys = track.keys;
    const int count = int(keys.size());
    if (count == 0) return {};
    int& cursor = track.cursor;
    cursor = std::clamp(cursor, 0, count - 1);

    const stControllerKey* neighbour = nullptr;
    if (!m_reverse) {
        while (cursor + 1 < count && keys[size_t(cursor + 1)].time < m_time) ++cursor;
        const stControllerKey& key = keys[size_t(cursor)];
        if (key.time > m_time || cursor + 1 >= count) return KeyValue(key);
        neighbour = &keys[size_t(cursor + 1)];
        float l = 0.0f;
        // Both keys lie at the play time itself, so the later one in the list is the value.
        if (!Factor(m_time, key.time, neighbour->time, l)) return KeyValue(*neighbour);
        // For keys of 100 at time 1 and 200 at time 3, time 1.5 gives l = 0.25 and a value of 125.
        if (!m_spline) return KeyValue(key) + (KeyValue(*neighbour) - KeyValue(key)) * l;
        // The spline takes its position as a fraction of the whole length. With a length of 4 and
        // keys at 1 and 3, time 2 gives 0.25 + (0.75 - 0.25) * 0.5 = 0.5.
        const float from = key.time / m_length;
        return EvaluateSpline(track, from + (neighbour->time / m_length - from) * l);
    }
    while (cursor - 1 >= 0 && keys[size_t(cursor - 1)].time > m_time) --cursor;
    // The mirror of the forward case: the neighbour is the earlier key, and l grows as time falls.
    // Between keys at 3 and 1, time 2.5 gives (2.5 - 3) / (1 - 3) = 0.25.
    const stControllerKey& key = keys[size_t(cursor)];
    if (key.time < m_time || cursor == 0) return KeyValue(key);
    neighbour = &keys[size_t(cursor - 1)];
    float l = 0.0f;
    // The key at the cursor is the later of the two.
    if (!Factor(m_time, key.time, neighbour->time, l)) return KeyValue(key);
    if (!m_spline) return KeyValue(key) + (KeyValue(*neighbour) - KeyValue(key)) * l;
    const float from = key.time / m_length;
    return EvaluateSpline(track, from + (neighbour->time / m_length - from) * l);
}

// A uniform Catmull-Rom curve: it passes through its points, and each stretch is shaped by the
// points on both sides. Key times do not space the points, so a point need not be reached at its
// own key's time.
PG50::TVec2 cTransformController::EvaluateSpline(const stControllerTrack& track, float u) {
    const std::vector<PG50::TVec2>& points = track.splinePoints;
    const int n = int(points.size());
    if (n == 0) return {};
    const float step = track.splineStep > 0.0f ? track.splineStep : 1.0f / float(n);
    // Outside 0..1 (keys before 0 or past the length, NaN) the ends hold.
    if (!(u > 0.0f)) u = 0.0f;
    if (u > 1.0f) u = 1.0f;
    // With four points, u = 0.375 gives stretch 1 and t = 0.5, halfway between points 1 and 2.
    // From u = 0.75 on, the last point holds.
    const int b = std::min(int(u / step), n);
    // The last stretch rests on the last point instead of bending away
    // towards the one before it.
    if (b >= n - 1) return points[size_t(n - 1)];
    const float t = (u - step * float(b)) / step;
    // The first and last stretches lack an outer neighbour, so the end point stands in for it.
    auto at = [&](int i) { return points[size_t(std::clamp(i, 0, n - 1))]; };
    const float t2 = t * t;
    const float t3 = t2 * t;
    return at(b - 1) * (0.5f * (-t + 2.0f * t2 - t3)) + at(b) * (0.5f * (2.0f - 5.0f * t2 + 3.0f * t3)) +
           at(b + 1) * (0.5f * (t + 4.0f * t2 - 3.0f * t3)) + at(b + 2) * (0.5f * (t3 - t2));
}

// --- Keys ---

int cTransformController::GetKeyCount(int track) const {
    return IsValidTrack(track) ? int(m_tracks[track].keys.size()) : 0;
}

bool cTransformController::GetKey(int track, int index, float& x, float& y, float& time) const {
    if (!IsValidTrack(track) || index < 0) return false;
    const stControllerTrack& t = m_tracks[track];
    // Spline points carry no time, so time keeps whatever the caller put there; GetKeyTime reads
    // it from the keys in either mode.
    if (m_spline) {
        if (size_t(index) >= t.splinePoints.size()) return false;
        x = t.splinePoints[size_t(index)].x;
        y = t.splinePoints[size_t(index)].y;
        return true;
    }
    if (size_t(index) >= t.keys.size()) return false;
    const stControllerKey& key = t.keys[size_t(index)];
    x = key.x;
    y = key.y;
    time = key.time;
    return true;
}

bool cTransformController::GetKeyTime(int track, int index, float& time) const {
    if (!IsValidTrack(track) || index < 0 || size_t(index) >= m_tracks[track].keys.size()) return false;
    time = m_tracks[track].keys[size_t(index)].time;
    return true;
}

void cTransformController::AddKey(int track, float time, float x, float y) {
    if (!IsValidTrack(track)) return;
    stControllerTrack& t = m_tracks[track];
    // Keeps the keys in rising time, as the cursor walk needs. A key at an already used time goes
    // in front of the one there.
    auto place = std::find_if(t.keys.begin(), t.keys.end(), [&](const stControllerKey& k) { return k.time >= time; });
    t.keys.insert(place, stControllerKey{time, x, y});
    t.cursor = 0;
    t.splinePoints.push_back({x, y});
    t.splineStep = 1.0f / float(t.splinePoints.size());
    if (time > m_length) m_length = time;
}

void cTransformController::ClearTrack(int track) {
    if (!IsValidTrack(track)) return;
    stControllerTrack& t = m_tracks[track];
    t.keys.clear();
    t.splinePoints.clear();
    t.cursor = 0;
    t.splineStep = 0.0f;
}

void cTransformController::SetStartPosition(float x, float y) {
    stControllerTrack& t = m_tracks[kPropertyPosition];
    // An empty track gets its first key here, at time 0, whereas SetEndPosition does nothing
    // without keys.
    if (t.keys.empty()) {
        AddKey(kPropertyPosition, 0.0f, x, y);
        return;
    }
    t.keys.front().x = x;
    t.keys.front().y = y;
}

void cTransformController::SetEndPosition(float x, float y) {
    stControllerTrack& t = m_tracks[kPropertyPosition];
    if (t.keys.empty()) return;
    t.keys.back().x = x;
    t.keys.back().y = y;
    // While the spline is on, evaluation reads the points and not the keys, so the end has to move
    // in both.
    if (m_spline && !t.splinePoints.empty()) t.splinePoints.back() = {x, y};
}

PG50::TVec2 cTransformController::GetEndPosition() const {
    const stControllerTrack& t = m_tracks[kPropertyPosition];
    return t.keys.empty() ? PG50::TVec2() : KeyValue(t.keys.back());
}

// The distance is measured from the key at the cursor and not from the interpolated position: with
// x keys 0, 10 and 30 and the cursor on the second, 20 remains.
PG50::TVec2 cTransformController::GetRemainingMove() const {
    const stControllerTrack& t = m_tracks[kPropertyPosition];
    if (t.keys.empty()) return {};
    const int cursor = std::clamp(t.cursor, 0, int(t.keys.size()) - 1);
    return KeyValue(t.keys.back()) - KeyValue(t.keys[size_t(cursor)]);
}

void cTransformController::MultiplyScaleKeys(float factor) {
    stControllerTrack& t = m_tracks[kPropertyScale];
    for (size_t i = 0; i < t.keys.size(); ++i) {
        t.keys[i].x *= factor;
        t.keys[i].y *= factor;
        if (m_spline && i < t.splinePoints.size()) t.splinePoints[i] = KeyValue(t.keys[i]);
    }
}

// Takes each track's value at the play time off the target, the tracks without keys aside. Scale
// and opacity are subtracted in percent: an opacity of 0.8 less a key value of 30 leaves 0.5.
void cTransformController::SubtractFromTarget() {
    if (!m_target) return;
    cTransformation& target = *m_target;
    if (!m_tracks[kPropertyOpacity].keys.empty()) {
        target.SetOpacity((target.GetOpacity() * 100.0f - EvaluateTrack(kPropertyOpacity).x) * 0.01f);
    }
    if (!m_tracks[kPropertyPivot].keys.empty()) target.SetPivot(target.GetPivot() - EvaluateTrack(kPropertyPivot));
    if (!m_tracks[kPropertyPosition].keys.empty()) {
        target.SetPosition(target.GetPosition() - EvaluateTrack(kPropertyPosition));
    }
    if (!m_tracks[kPropertyScale].keys.empty()) {
        target.SetScale((target.GetScale() * 100.0f - EvaluateTrack(kPropertyScale)) * 0.01f);
    }
    if (!m_tracks[kPropertyRotation].keys.empty()) {
        target.SetRotation(target.GetRotation() - EvaluateTrack(kPropertyRotation).x);
    }
    target.InvalidateMatrix();
}

// Turns keys written as offsets into absolute ones by adding the target's present values. Each
// call adds them again, so it belongs once after the keys are loaded.
void cTransformController::MakeKeysRelative() {
    if (!m_target) return;
    const cTransformation& target = *m_target;
    // In track order, as the loop pairs them by index, and in key units: a scale of 1.5 adds 150
    // to each scale key.
    const PG50::TVec2 offsets[kTrackCount] = {target.GetPivot(),
                                              target.GetPosition(),
                                              target.GetScale() * 100.0f,
                                              {target.GetRotation(), 0.0f},
                                              {target.GetOpacity() * 100.0f, 0.0f}};
    for (int i = 0; i < kTrackCount; ++i) {
        stControllerTrack& t = m_tracks[i];
        if (t.keys.empty()) continue;
        for (stControllerKey& key : t.keys) {
            key.x += offsets[i].x;
            key.y += offsets[i].y;
        }
        if (m_spline) RebuildSplinePoints(t);
    }
}

// Moves the object through the points, whose times all count from the start of the move. A single
// point is left to AnimateProperty; more become position keys that begin at the object's present
// position.
void cTransformController::PlayOnObject(cTransformation* object, const std::vector<stControllerPoint>& points) {
    if (!object || points.empty()) return;
    if (points.size() == 1) {
        const stControllerPoint& p = points.front();
        cTransformation::AnimateProperty(object, kPropertyPosition, p.time, false, false, false, p.x, p.y);
        return;
    }
    if (!object->GetController()) object->AttachController(NewTransformController(), false);
    cTransformController* controller = object->GetController();
    controller->SetTime(0.0f);
    controller->SetLoop(false);
    controller->SetPaused(false);
    // Only the position track is replaced; keys of the other tracks in a controller already
    // attached stay and play again from time 0.
    controller->ClearTrack(kPropertyPosition);
    controller->SetSpline(false);
    controller->SetReversed(false);
    const PG50::TVec2 from = object->GetPosition();
    controller->AddKey(kPropertyPosition, 0.0f, from.x, from.y);
    for (const stControllerPoint& p : points) controller->AddKey(kPropertyPosition, p.time, p.x, p.y);
}
