// cDistortion: the scene object kind "distortion" (class code 15). Its image
// (the last graphic that is not a particle system) is drawn as a still grid
// whose inner vertices' texture coordinates circle, each with a phase of its
// own, so the picture ripples. The image stays visible for its own update
// (a video keeps playing) but takes no pointer hits; give the object an
// `area` to make it clickable.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/grid_mesh.h"
#include "scene/object.h"

class cDistortion : public cObject {
public:
    struct stGridPoint {
        float x = 0.0f;
        float y = 0.0f;
        // Radians, kept within one turn.
        float phase = 0.0f;
    };

    cDistortion();

    // The base object first; then the grid, `radius` and `distortion_speed`;
    // then the image is chosen and disabled and the arrays made.
    void LoadFromXml(cXmlDocument* document, const PG50::TiXmlElement* element) override;
    // The base hook, then the grid laid out over the image with random phases.
    void OnLoaded() override;
    // The ripple, then the base update.
    void Update(float dt) override;
    // The mesh (a video's new picture uploaded first), then the base drawing
    // with the image left out.
    void Draw() override;

    cGraphics* GetImage() const { return m_image; }
    const std::vector<stGridPoint>& GetGridPoints() const { return m_points; }
    const cGridMesh& GetMesh() const { return m_mesh; }
    float GetRadius() const { return m_radius; }
    float GetSpeed() const { return m_speed; }

private:
    // Advances the phases and writes the vertices: positions through the
    // image's world matrix, texture coordinates over the image quad, the inner
    // ones moved round their circle.
    void Animate(float dt);

    uint32_t m_gridWidth = cGridMesh::kDefaultSide;
    uint32_t m_gridHeight = cGridMesh::kDefaultSide;
    // In source pixels.
    float m_radius = 0.0f;
    // Radians per second.
    float m_speed = 1.0f;
    std::vector<stGridPoint> m_points;
    cGridMesh m_mesh;
    // One of the object's graphics, not owned.
    cGraphics* m_image = nullptr;
};
