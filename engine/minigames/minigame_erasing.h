// cMinigameErasing: the player rubs a picture away with a brush carried on
// the pointer. Every frame the pointer moves, the pixels of the picture's
// texture under the circular brush lose opacity, falling off linearly from
// the centre. The puzzle is solved when the given share of the pixels that
// were opaque at capture has been erased completely. The erase mask and the
// alpha captured from the texture are the model; the texture's alpha shows
// it. The mask is not saved: a loaded game captures the picture afresh.
#pragma once

#include <cstdint>
#include <vector>

#include "minigames/minigame_state.h"
#include "pg50/math.h"

class cGraphics;

class cMinigameErasing : public cMinigameState {
public:
    // Its "ShowHint" is the play screen's, whatever the panel does.
    cMinigameErasing();

    int GetId() const override { return GAME_STATE_MINIGAME_ERASING; }
    // Settings and the capture on the first entry; the mask again on later
    // entries of a running puzzle (the texture may have been reloaded).
    void OnEnter() override;
    // The base frame, then a brush pass while the pointer moves with the
    // brush on it.
    void Update(float dt) override;
    void Reset() override;

    // The graphic's region into both buffers: mask 255, the alpha as it is;
    // the opaque pixels counted.
    void CaptureAlpha(cGraphics* graphic);
    // One erase step of the brush centred on the point (game pixels).
    void Brush(const PG50::TPoint& point);
    // The texture's alpha from the captured alpha and the mask.
    void ApplyMask();

    const std::vector<uint8_t>& GetMask() const { return m_mask; }
    const std::vector<uint8_t>& GetCapturedAlpha() const { return m_capturedAlpha; }
    uint32_t GetErasedCount() const { return m_erasedCount; }
    uint32_t GetTargetCount() const { return m_targetCount; }
    uint32_t GetOpaqueCount() const { return m_opaqueCount; }
    float GetBrushRadius() const { return m_brushRadius; }
    void SetBrushRadius(float radius) { m_brushRadius = radius; }
    void SetBrushOpacity(float opacity) { m_brushOpacity = opacity; }
    bool IsStroking() const { return m_stroking; }
    cObject* GetImage() const { return m_image; }
    // The picture to erase, as the level's "image" names it (for a picture
    // built in code; the capture is the caller's).
    void SetImage(cObject* image) { m_image = image; }
    cObject* GetBrushObject() const { return m_brush; }

protected:
    void OnControllerGoing(const cGameController* controller) override;

private:
    // The image's first graphic, or none.
    cGraphics* ImageGraphic() const;
    // The region of the graphic's texture that the buffers mirror.
    PG50::TRect Region(cGraphics* graphic) const;
    // The buffers no longer match the texture's region: capture again.
    bool RegionChanged(cGraphics* graphic) const;
    void SetProgress(float fraction);

    cObject* m_brush = nullptr;
    cObject* m_image = nullptr;
    GUI::cCooldown* m_progress = nullptr;
    float m_brushRadius = 1.0f;
    float m_brushOpacity = 1.0f;
    uint32_t m_erasedCount = 0;
    uint32_t m_targetCount = 0;
    uint32_t m_opaqueCount = 0;
    int32_t m_visiblePercents = 0;
    bool m_stroking = false;
    PG50::TPoint m_lastPointer{INT32_MIN, INT32_MIN};
    bool m_pointerKnown = false;
    PG50::TRect m_region;
    std::vector<uint8_t> m_mask;
    std::vector<uint8_t> m_capturedAlpha;
};
