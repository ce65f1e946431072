// cTransformation: the 2D placement every scene node, graphic and effect
// carries (position, scale, pivot, skew, rotation, opacity), its cached local
// matrix, and at most one attached keyframe controller.
//
// Units: position and pivot in game pixels, scale as a factor (1 = natural
// size), skew and rotation in degrees, opacity 0..1. Matrices follow the
// row-vector convention of PG50::TMat3: the local matrix takes a local point
// to the parent's space, the pivot landing on the position.
//
// Every write to position, scale, pivot, skew or rotation marks the matrix
// stale; it is rebuilt by the next GetMatrix. A derived scene object uses the
// same flag to guard its world matrix.
#pragma once

#include <string>

#include "pg50/math.h"
#include "pg50/xml.h"

class cSaveArchive;
class cTransformController;

// The properties a run-time animation can drive; also the controller's track
// numbers and the property numbers of saved custom keys.
enum ETransformProperty : int {
    kPropertyPivot = 0,
    kPropertyPosition = 1,
    kPropertyScale = 2,
    kPropertyRotation = 3,
    kPropertyOpacity = 4,
    kPropertyCount = 5
};

class cTransformation {
public:
    cTransformation() = default;
    // Returns the attached controller to the pool.
    virtual ~cTransformation();
    // Each transformation holds its own reference to its controller.
    cTransformation(const cTransformation&) = delete;
    cTransformation& operator=(const cTransformation&) = delete;

    // The cached local matrix, rebuilt first when it is stale. Scene objects
    // and graphics answer their world matrix instead.
    virtual const PG50::TMat3& GetMatrix();

    // Saved state: the placement and a controller from a controller file
    // (SaveState/LoadState), and a run-time controller as "custom" keys
    // (SaveCustomController/LoadCustomController), every key the prefix
    // followed by its name. Readers leave a field whose key is absent.
    virtual void SaveState(cSaveArchive& record, const std::string& prefix);
    virtual void LoadState(cSaveArchive& record, const std::string& prefix);
    virtual void SaveCustomController(cSaveArchive& record, const std::string& prefix);
    virtual void LoadCustomController(cSaveArchive& record, const std::string& prefix);
    // Rebuilds the local matrix: translate by -pivot, scale, rotate, skew,
    // then translate by the position; marks it valid.
    void UpdateMatrix();

    // Reads the children of a `transform` element (position, scale, rotation,
    // pivot, skew, opacity); a missing attribute keeps its field.
    void LoadFromXml(const PG50::TiXmlNode* element);

    // Attaches a controller (taking over the caller's reference), releasing
    // the one attached before. Without append it starts at time 0; with
    // append its keys are made relative to the present placement so the
    // animation continues from here. Null only releases. Answers the new
    // controller-running flag: attached and opacity above 0.
    bool AttachController(cTransformController* controller, bool append);

    // Copies pivot, position, scale, rotation, opacity and skew; not the
    // controller.
    void CopyTransform(const cTransformation& source);
    // Back to the defaults and no controller; skew is kept.
    void ResetTransform();

    // Animates one property (ETransformProperty) of the target from its
    // present value to (x, y) over `time` seconds on a pooled controller; with
    // `relative` the value is an offset from the present one. Scale and
    // opacity values are in percent (100 = 1.0), rotation in degrees (x only).
    // A time of 0 sets the value at once. Each call restarts the target's
    // controller at time 0 and replaces only this property's keys, so several
    // properties can run together.
    static void AnimateProperty(cTransformation* target, int property, float time, bool relative, bool spline,
                                bool reverse, float x, float y);

    const PG50::TVec2& GetPosition() const { return m_position; }
    void SetPosition(const PG50::TVec2& position) {
        m_position = position;
        m_matrixValid = false;
    }
    const PG50::TVec2& GetScale() const { return m_scale; }
    void SetScale(const PG50::TVec2& scale) {
        m_scale = scale;
        m_matrixValid = false;
    }
    const PG50::TVec2& GetPivot() const { return m_pivot; }
    void SetPivot(const PG50::TVec2& pivot) {
        m_pivot = pivot;
        m_matrixValid = false;
    }
    const PG50::TVec2& GetSkew() const { return m_skew; }
    void SetSkew(const PG50::TVec2& skew) {
        m_skew = skew;
        m_matrixValid = false;
    }
    float GetRotation() const { return m_rotation; }
    void SetRotation(float degrees) {
        m_rotation = degrees;
        m_matrixValid = false;
    }
    float GetOpacity() const { return m_opacity; }
    // Stores the value clamped to 0..1 (NaN gives 0).
    void SetOpacity(float opacity);

    bool IsMatrixValid() const { return m_matrixValid; }
    void InvalidateMatrix() { m_matrixValid = false; }
    // The local matrix as last built, without rebuilding it.
    const PG50::TMat3& GetLocalMatrix() const { return m_localMatrix; }

    cTransformController* GetController() const { return m_controller; }
    // Set when a controller was attached while the opacity was above 0; the
    // owner advances the controller while it is visible or this is set.
    bool IsControllerRunning() const { return m_controllerRunning; }
    void SetControllerRunning(bool running) { m_controllerRunning = running; }

protected:
    // The eight placement keys.
    void SavePlacement(cSaveArchive& record, const std::string& prefix) const;
    void LoadPlacement(const cSaveArchive& record, const std::string& prefix);
    // Returns the attached controller to the pool and forgets it.
    void ReleaseController();

    bool m_matrixValid = false;
    PG50::TVec2 m_position{0.0f, 0.0f};
    PG50::TVec2 m_scale{1.0f, 1.0f};
    PG50::TVec2 m_pivot{0.0f, 0.0f};
    PG50::TVec2 m_skew{0.0f, 0.0f};
    float m_rotation = 0.0f;
    float m_opacity = 1.0f;
    PG50::TMat3 m_localMatrix;
    bool m_controllerRunning = false;
    cTransformController* m_controller = nullptr;
};
