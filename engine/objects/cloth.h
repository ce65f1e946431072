// cCloth: the scene object kind "cloth" (class code 11). Its image (the last
// graphic that is not a particle system, hidden) is drawn as a grid that
// moves like cloth: every free point falls by Verlet integration under
// gravity, stretched links pull their points together, anchored sides hold,
// and a pointer moving close to free points pushes them along ("OnDragged").
//
// Positions are in the image's local pixels; the vertices are those positions
// through the image's world matrix. The cloth moves in ticks of the game's
// usual 16 ms: each tick runs `simulation_steps` passes, each over the whole
// tick (raising the count moves the cloth further per tick), each followed by
// one pass over the links. A frame runs as many ticks as its step holds, the
// rest carried to the next frame, so long and uneven frames move the cloth
// as a run of 16 ms frames would.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/grid_mesh.h"
#include "scene/object.h"

class cCloth : public cObject {
public:
    // Anchor bits of `anchor_side`.
    enum EAnchor : uint32_t { kAnchorTop = 1, kAnchorRight = 2, kAnchorBottom = 4, kAnchorLeft = 8 };
    // More passes per frame than this count as this many.
    static constexpr int32_t kMaxSimulationSteps = 1000;
    // No link is let out longer than this many times its rest length, nor
    // pressed shorter than the least.
    static constexpr float kMostStretch = 1.5f;
    static constexpr float kLeastLength = 0.7f;
    // Points moved per frame (points times passes), and so per settling at
    // load: the largest grid once. A grid and a pass count each within their
    // bounds would otherwise ask for seconds a frame; fewer passes keep it.
    static constexpr uint64_t kMaxPointSteps = cGridMesh::kMaxPoints;
    // The cloth's time step, in seconds, and the most ticks one frame runs
    // (the application's longest step with the time carried over from the
    // frame before needs 3); time beyond them is dropped. A frame also runs
    // no more ticks than kMaxPointSteps allows, but always one.
    static constexpr float kTick = 0.016f;
    static constexpr int kMostTicks = 4;

    struct stPoint {
        PG50::TVec2 position;
        PG50::TVec2 previous;
        PG50::TVec2 acceleration;
        // 0 holds the point still.
        float weight = 0.0f;
    };
    struct stLink {
        uint32_t a = 0;
        uint32_t b = 0;
        float rest = 0.0f;
    };

    cCloth();

    // The base object first; then the grid, the simulation's attributes and
    // the `gravity` child; then the image is chosen and hidden and the
    // arrays made.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // The base hook, then the mesh laid out over the image and settled.
    void OnLoaded() override;
    // The simulation's passes (none in the cutscene screen for a step of
    // 0.1 s or more), then the base update.
    void Update(float dt) override;
    // The mesh (alpha = the object's world alpha), then the base drawing.
    void Draw() override;
    // The base copy; from another cloth its settings too, with the image
    // chosen again and the mesh rebuilt.
    void CopyFrom(const cObject& source) override;

    // The bits of the side words ("top", "right", "bottom", "left") found
    // anywhere in the text.
    static uint32_t ParseAnchorSides(const std::string& text);

    uint32_t GetGridWidth() const { return m_gridWidth; }
    uint32_t GetGridHeight() const { return m_gridHeight; }
    uint32_t GetAnchorSides() const { return m_anchorSides; }
    int32_t GetSimulationSteps() const { return m_simulationSteps; }
    const PG50::TVec2& GetGravity() const { return m_gravity; }
    cGraphics* GetImage() const { return m_image; }
    const std::vector<stPoint>& GetPoints() const { return m_points; }
    const std::vector<stLink>& GetLinks() const { return m_links; }
    const cGridMesh& GetMesh() const { return m_mesh; }

private:
    void ChooseImage();
    void CreateArrays();
    // Lays the points out evenly over the image, anchors them, measures the
    // links and settles the grid with `simulation_steps` passes of step 0.
    void BuildMesh();
    // The pointer's way in one tick, on the screen; off: no push.
    struct stPush {
        bool on = false;
        PG50::TVec2 from;
        PG50::TVec2 to;
    };
    // The frame's ticks, with the pointer's way since the last tick shared
    // out among them.
    void Simulate(float dt);
    // One pass over a step: the push, Verlet, the vertices; "OnDragged" when
    // the pointer pushed a point.
    void Integrate(float dt, const stPush& push);
    // The vertices from the points through the image's world matrix.
    void PlaceVertices(const PG50::TMat3& world);
    // One pass over the links: a stretched link gives 1 / L of its stretch
    // back, and none stays longer than kMostStretch or shorter than
    // kLeastLength times its rest length.
    void SatisfyConstraints();
    // The passes of that many ticks, for the work counters.
    void CountSteps(int ticks) const;
    bool InCutsceneState() const;

    uint32_t m_gridWidth = cGridMesh::kDefaultSide;
    uint32_t m_gridHeight = cGridMesh::kDefaultSide;
    PG50::TVec2 m_gravity{0.0f, 1.0f};
    float m_elasticity = 0.5f;
    int32_t m_simulationSteps = 10;
    float m_snapDistance = 10.0f;
    float m_reactionForce = 1.0f;
    uint32_t m_anchorSides = kAnchorTop;
    std::vector<stPoint> m_points;
    std::vector<stLink> m_links;
    cGridMesh m_mesh;
    // One of the object's graphics, not owned.
    cGraphics* m_image = nullptr;
    // Frame time not yet run in ticks; may dip below 0 by a little, since a
    // tick runs when it is nearly due.
    float m_pending = 0.0f;
    // Where the pointer stood on the screen at the first of the frames since
    // the last tick that ran none; known only after such a frame.
    bool m_pushFromKnown = false;
    PG50::TPoint m_pushFrom;
    // The world matrix the vertices were placed with.
    PG50::TMat3 m_placedWith;
};
