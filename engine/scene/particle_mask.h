// stSceneParticleMask: the particle mask of the scene's graphics and
// animators. The mask graphic is held by one reference while it is the mask;
// the target object is found again by name at each read, from the current
// location's root, so a target destroyed meanwhile is never read.
#pragma once

#include <string>

#include "media/particle_effect.h"

struct stSceneParticleMask : public stParticleMask {
    stSceneParticleMask() = default;
    ~stSceneParticleMask() override;
    stSceneParticleMask(const stSceneParticleMask&) = delete;
    stSceneParticleMask& operator=(const stSceneParticleMask&) = delete;

    // Replaces the mask graphic (null clears it).
    void SetGraphics(cGraphics* mask);
    // Clears the graphic, the target and its name, and move_into.
    void Clear();

    // The mask graphic's texture, source rectangle (the atlas rectangle of an
    // atlas image, the current frame's of an animation) and world matrix;
    // false unless it is loaded and has a texture.
    bool ReadPicture(stParticleMaskPicture& picture) const override;
    // The target's bounding rectangle; false when it has no name or is not
    // found now.
    bool ReadTargetRect(PG50::TRect& rect) const override;

    std::string targetName;
};
