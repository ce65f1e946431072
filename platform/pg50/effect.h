// Render effects: the state vertex draws take from the renderer. The renderer
// has one effect, its default 2D effect, which is also its current effect.
#pragma once

#include <boost/shared_ptr.hpp>

#include "pg50/draw_params.h"

namespace PG50 {

class TTexture;

class TEffect {
public:
    virtual ~TEffect() = default;

    // One of EBlendMode; other values draw as kBlendNormal.
    void SetBlendMode(int mode) { m_blendMode = mode; }
    int GetBlendMode() const { return m_blendMode; }

private:
    int m_blendMode = kBlendNormal;
};

class TBasicEffect : public TEffect {
public:
    // Texture-map modes per axis.
    enum EMapMode { kMapNormal = 0, kMapRepeat = 1 };

    // The texture vertex draws sample; none draws the vertex colours alone.
    // The effect holds a reference until another texture (or none) is set.
    void SetTexture(const boost::shared_ptr<TTexture>& texture) { m_texture = texture; }
    const boost::shared_ptr<TTexture>& GetTexture() const { return m_texture; }

    // kMapRepeat tiles texture coordinates outside 0..1; kMapNormal (and any
    // other value) clamps them to the edge texels.
    void SetTextureMapMode(int modeU, int modeV) { m_mapU = modeU; m_mapV = modeV; }
    int GetTextureMapModeU() const { return m_mapU; }
    int GetTextureMapModeV() const { return m_mapV; }

private:
    boost::shared_ptr<TTexture> m_texture;
    int m_mapU = kMapNormal;
    int m_mapV = kMapNormal;
};

}  // namespace PG50
