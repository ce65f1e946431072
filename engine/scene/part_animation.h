// cPartAnimation: a rig that animates an object made of named parts (a
// character's arms and head, the pieces of a machine). The rig file lists the
// parts, each with its parent part and a keyframe controller in the
// controller-file format ("root/objects/object" elements with "id", "Parent",
// BlendingMode and the Transform key lists).
//
// Bound to a scene object, the rig drives the object's graphics named like the
// parts: each takes its matrix and opacity from its part (the graphic's
// override matrix and opacity), and a part's matrix is composed with its
// parent part's, so moving an arm moves the hand. An object without graphics
// gets one disabled image graphic per part whose picture lies next to the rig
// file.
//
// An object owns at most one rig, made by cObject::PlayHierarchyAnimation and
// advanced by the object's update; "OnAnimationEnd" fires on the object when
// a rig that does not loop reaches its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "scene/transformation.h"

class cGraphics;
class cObject;
class cTransformController;

struct stAnimationPart {
    std::string id;
    // The parent part's id as the file gives it; empty for a top part.
    std::string parentId;
    // The part's own placement; its attached controller is the part's
    // keyframe controller.
    cTransformation transformation;
    // The first part whose id equals parentId; null for a top part (also
    // when no part has that id, or when the link would close a cycle).
    stAnimationPart* parent = nullptr;
    // The local matrix times the parent part's world matrix; a bound graphic
    // reads it (and the opacity) at every draw.
    PG50::TMat3 worldMatrix;
    float opacity = 1.0f;
};

class cPartAnimation {
public:
    // Reads the rig file (Load).
    explicit cPartAnimation(const std::string& source);
    // Unbinds and frees the parts.
    virtual ~cPartAnimation();
    cPartAnimation(const cPartAnimation&) = delete;
    cPartAnimation& operator=(const cPartAnimation&) = delete;

    // Reads "root/objects": one part per `object` element, in file order. A
    // file without that node or without any `object` element leaves the rig
    // empty (length 0). Each part starts in its first pose.
    void Load(const std::string& source);
    // Lets go of the graphics of the object bound before, then drives the new
    // object's graphics named like the parts (or makes them when the object
    // has none) and records the rig as the object's part animation. Null only
    // unbinds.
    void Bind(cObject* object);
    // Advances the rig by dt times the speed; nothing while paused or once
    // time has reached the length. At the length a looping rig wraps, another
    // stops there and fires "OnAnimationEnd" on its object (the last thing it
    // does: a handler may replace the rig).
    void Update(float dt);
    // Moves the rig and every part controller to time t (each wrapped into
    // its own length; a part without keys takes 0). A time that is not a
    // finite number counts as 0.
    void SetTime(float t);
    // The rig's and every part controller's loop flag.
    void SetLoop(bool loop);

    const std::string& GetSource() const { return m_source; }
    float GetTime() const { return m_time; }
    float GetLength() const { return m_length; }
    bool IsLooping() const { return m_loop; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    // The stop request of the "StopAnimation" action; playing again clears it.
    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    cObject* GetOwner() const { return m_owner; }
    size_t GetPartCount() const { return m_parts.size(); }
    const stAnimationPart& GetPart(size_t index) const { return *m_parts[index]; }
    // The first part of that id; null when none.
    const stAnimationPart* FindPart(const std::string& id) const;

private:
    // Drops parent links that would close a cycle and orders the parts so
    // every parent comes before its children.
    void LinkParents();
    // Every part's world matrix and opacity from its transformation.
    void UpdateParts();
    // Makes one disabled image graphic per part whose picture lies next to
    // the rig file.
    void CreateGraphics(cObject* object);
    void DriveGraphics(cObject* object, stAnimationPart& part, cGraphics* graphics);
    void Unbind();

    std::string m_source;
    float m_time = 0.0f;
    float m_speed = 1.0f;
    float m_length = 0.0f;
    bool m_loop = false;
    bool m_paused = false;
    cObject* m_owner = nullptr;
    std::vector<std::unique_ptr<stAnimationPart>> m_parts;
    // Parts with every parent before its children, for the matrix pass.
    std::vector<stAnimationPart*> m_order;
    // The graphics driven now, each with one reference of the rig, so a
    // graphic never keeps a pointer into a rig that is gone.
    std::vector<cGraphics*> m_driven;
};
