// One running copy of an emitter: its live particles, its emission clock,
// and the quads it hands to the device.
#pragma once

#include <memory>
#include <vector>

#include "particles/emitter_description.h"
#include "particles/library_core.h"

namespace PyroParticles {

class CEmitterInstance final : public IPyroEmitterInstance {
public:
    CEmitterInstance(std::shared_ptr<stLibraryCore> core, std::shared_ptr<const CEmitterDescription> emitter);

    void Restart() override;
    void Render() override;
    void Advance(float time, float dt) override;
    void Update(float time, float dt, float x, float y, float z, bool emit) override;
    int GetNumParticles() const override { return int(m_particles.size()); }
    void SetTransform(const float matrix[3][4]) override;
    void SetAirVector(float x, float y, float z) override;
    void SetColor(float r, float g, float b, float a) override;
    void SetEmissionCallback(TEmissionCallback callback, void* user) override;
    void SetPositionCallback(TPositionCallback callback, void* user) override;
    void Stop() override;

    const std::vector<CParticle>& GetParticles() const { return m_particles; }

private:
    void Emit(int count, float x, float y, float z);
    void SpawnOffset(float& x, float& y);
    // Writes up to count quads of the particles from first on into the
    // vertices; answers how many it wrote.
    uint32_t BuildQuads(PyroGraphics::CVertex* vertices, size_t first, uint32_t count) const;

    std::shared_ptr<stLibraryCore> m_core;
    std::shared_ptr<const CEmitterDescription> m_emitter;
    std::vector<CParticle> m_particles;

    // Effect space to device space: x' = x m00 + y m10 + m20, y' = x m01 + y m11 + m21.
    float m_m00 = 1.0f, m_m01 = 0.0f, m_m10 = 0.0f, m_m11 = 1.0f, m_m20 = 0.0f, m_m21 = 0.0f;
    float m_airX = 0.0f, m_airY = 0.0f;
    float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    // The emission clock: seconds into the current cycle, the fraction of a
    // particle owed, whether the cycle's burst is still to come.
    float m_cycleTime = 0.0f;
    float m_owed = 0.0f;
    bool m_burstDue = true;
    bool m_stopped = false;

    TEmissionCallback m_emissionCallback = nullptr;
    void* m_emissionUser = nullptr;
    TPositionCallback m_positionCallback = nullptr;
    void* m_positionUser = nullptr;
};

}  // namespace PyroParticles
