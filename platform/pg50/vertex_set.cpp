/*
 * Builds a quad's four flat, single-colour vertices, pairing each corner with its texture
 * coordinate.
 */
#include "pg50/vertex_set.h"

namespace PG50 {

void CreateVertsFromRect(TTransformedLitVert out[4], const TVec2 corners[4], const TVec2& uvTopLeft,
                         const TVec2& uvBottomRight, TColor32 color) {
    // Texture corners (0,0) and (1,1) give (0,0), (1,0), (1,1), (0,1).
    const TVec2 uvs[4] = {uvTopLeft, {uvBottomRight.x, uvTopLeft.y}, uvBottomRight, {uvTopLeft.x, uvBottomRight.y}};
    for (int i = 0; i < 4; ++i) {
        out[i].pos = TVec3(corners[i].x, corners[i].y, 0.0f);
        out[i].color = color;
        out[i].uv = uvs[i];
    }
}

}  // namespace PG50
