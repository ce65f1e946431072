// cAppearMaskEffect: a picture appears out of sparkles, or dissolves into
// them. Each sparkle is a small rotating glint sprite flying between a random
// point on a ring around the picture and a random opaque pixel of a mask
// picture, fading in and out, drawn additively with the owner graphic's world
// matrix. When every sparkle has lived its life the effect has ended; its
// graphic then fires "OnEffectEnd" and deletes it.
//
// Coordinates are the mask picture's pixels; times in seconds.
#pragma once

#include <cstdint>
#include <vector>

#include "pg50/math.h"
#include "pg50/texture.h"
#include "pg50/xml.h"

struct stGlintParticle {
    // Starts negative: the sparkle waits until it reaches 0.
    float time = 0.0f;
    float lifetime = 0.0f;
    float startX = 0.0f, startY = 0.0f;
    float endX = 0.0f, endY = 0.0f;
    float currentX = 0.0f, currentY = 0.0f;
    float scale = 1.0f;
    // Degrees, and degrees per second.
    float rotation = 0.0f;
    float rotationSpeed = 0.0f;
};

class cAppearMaskEffect {
public:
    // More sparkles than this are not made (one debug line).
    static constexpr int32_t kMaxGlints = 100000;
    // The shortest life a sparkle gets, so a duration under its start delay
    // still ends.
    static constexpr float kMinLifetime = 0.01f;

    cAppearMaskEffect();

    // Reads an `appear_mask` element: mask and glint (paths, completed like
    // every graphics path), appear, duration, radius, scale, glints_number.
    void Load(const PG50::TiXmlNode* element);
    // Starts (or restarts) the effect with a fresh cloud of sparkles.
    void Spawn();
    // Moves every sparkle on; ends the effect once every one has passed its
    // lifetime (the sparkle list is then emptied).
    void Update(float dt);
    // Draws the sparkles that have started, with the matrix set last.
    void Draw();

    bool IsEnded() const { return m_ended; }
    float GetElapsed() const { return m_elapsed; }
    void SetMatrix(const PG50::TMat3& matrix) { m_matrix = matrix; }

    bool IsAppearing() const { return m_appear; }
    float GetDuration() const { return m_duration; }
    int32_t GetGlintsNumber() const { return m_glintsNumber; }
    const std::vector<stGlintParticle>& GetSparkles() const { return m_sparkles; }
    const PG50::TTextureRef& GetMaskTexture() const { return m_mask; }
    const PG50::TTextureRef& GetGlintTexture() const { return m_glint; }

    // The sparkle's opacity at its present time: fading in over the first 15 %
    // of its life and out over the last 30 %.
    static float SparkleAlpha(const stGlintParticle& sparkle);

private:
    PG50::TTextureRef m_mask;
    PG50::TTextureRef m_glint;
    bool m_ended = false;
    bool m_appear = true;
    float m_elapsed = 0.0f;
    float m_duration = 3.0f;
    float m_radius = 800.0f;
    float m_scale = 1.0f;
    int32_t m_glintsNumber = 1000;
    PG50::TMat3 m_matrix;
    std::vector<stGlintParticle> m_sparkles;
};
