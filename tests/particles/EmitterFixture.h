#pragma once
// Running emitters for the particle tests: an effect file written with the effect-file writer,
// loaded by a library over the recording device, and one emitter made from it.

#include "particles/ZeltFile.h"
#include "particles/ZeltParticleLibrary.h"

#include "tests/particles/FakeDevice.h"
#include "tools/ZeltWriter.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ZeltTest
{

using ZeltParticles::CZeltLayer;
using ZeltParticles::CZeltParticle;
using ZeltParticles::CZeltParticleEmitter;

// A point emitter named "e" whose scales and zoom are 1, with one layer: life 50 (one second),
// size 1, opacity 1, speed 0, rate 0, every over-life curve 1, white.
inline ZeltWrite::SEmitter PlainEmitter()
{
    ZeltWrite::SEmitter emitter;
    emitter.m_Name = "e";
    for (int c : {CZeltParticleEmitter::LIFE_SCALE, CZeltParticleEmitter::SIZE_SCALE, CZeltParticleEmitter::RATE_SCALE,
                  CZeltParticleEmitter::SPIN_SCALE, CZeltParticleEmitter::SPEED_SCALE,
                  CZeltParticleEmitter::OPACITY_SCALE, CZeltParticleEmitter::NOISE_SCALE,
                  CZeltParticleEmitter::WEIGHT_SCALE, CZeltParticleEmitter::PARTICLE_ZOOM,
                  CZeltParticleEmitter::WIND_SCALE, CZeltParticleEmitter::ORBIT_SCALE,
                  CZeltParticleEmitter::ATTRACTION_SCALE, CZeltParticleEmitter::MESH_SPIN_SCALE})
        emitter.m_Curves[c] = ZeltWrite::Constant(1);
    ZeltWrite::SLayer layer;
    layer.m_Curves[CZeltLayer::LIFE] = ZeltWrite::Constant(50);
    layer.m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(1);
    layer.m_Curves[CZeltLayer::OPACITY] = ZeltWrite::Constant(1);
    for (int c : {CZeltLayer::SIZE_OVER_LIFE, CZeltLayer::NOISE_OVER_LIFE, CZeltLayer::SPEED_OVER_LIFE,
                  CZeltLayer::SPIN_OVER_LIFE, CZeltLayer::WEIGHT_OVER_LIFE, CZeltLayer::WIND_FACTOR_OVER_LIFE,
                  CZeltLayer::OPACITY_OVER_LIFE, CZeltLayer::ORBIT_OVER_LIFE, CZeltLayer::ATTRACTION_OVER_LIFE,
                  CZeltLayer::MESH_SPIN_OVER_LIFE})
        layer.m_Curves[c] = ZeltWrite::Constant(1);
    layer.m_Color.m_Keys.push_back({0, {1, 1, 1, 1}});
    emitter.m_Layers.push_back(layer);
    return emitter;
}

inline ZeltWrite::SLayer& FirstLayer(ZeltWrite::SEmitter& emitter) { return emitter.m_Layers[0]; }

// A shape of the given frames, and the first layer of an emitter drawing it.
inline ZeltWrite::SShape Shape(uint32_t id, std::vector<ZeltWrite::SFrame> frames)
{
    ZeltWrite::SShape shape;
    shape.m_nID = id;
    shape.m_Frames = std::move(frames);
    return shape;
}
inline void DrawShape(ZeltWrite::SEmitter& emitter, uint32_t id)
{
    FirstLayer(emitter).m_bHasShape = true;
    FirstLayer(emitter).m_nShapeID = id;
}

class CEmitterFixture
{
public:
    CEmitterFixture() { m_Library.Init(&m_Device); }

    // Loads a file holding `emitters` (and `shapes`) and makes an instance of the first.
    CZeltParticleEmitter& Load(std::vector<ZeltWrite::SEmitter> emitters, std::vector<ZeltWrite::SShape> shapes = {})
    {
        ZeltWrite::SFile file;
        file.m_Emitters = std::move(emitters);
        file.m_Shapes = std::move(shapes);
        return Load(file);
    }
    CZeltParticleEmitter& Load(const ZeltWrite::SFile& file)
    {
        m_pEmitter.reset();
        CMemoryStream stream(ZeltWrite::Write(file));
        m_pFile.reset(static_cast<ZeltParticles::CZeltFile*>(m_Library.LoadZeltFileFromStream(&stream)));
        m_pFile->CreateTextures();
        m_pEmitter.reset(m_pFile->CreateEmitter(file.m_Emitters[0].m_Name.c_str()));
        return *m_pEmitter;
    }

    CZeltParticleEmitter& Emitter() { return *m_pEmitter; }
    CZeltLayer& Layer(int index = 0) { return m_pEmitter->GetLayer(index); }
    // The particles of a layer, oldest first (birth order).
    std::vector<CZeltParticle*> Particles(int layer = 0)
    {
        std::vector<CZeltParticle*> found;
        for (CZeltParticle* p = Layer(layer).GetOldest(); p; p = p->m_pPrev)
            found.push_back(p);
        return found;
    }

    CFakeDevice m_Device;
    ZeltParticles::CZeltParticleLibrary m_Library{ZeltParticles::IZeltParticleLibrary::FLAG_DEVICE_DECODES_IMAGES};
    std::unique_ptr<ZeltParticles::CZeltFile> m_pFile;
    std::unique_ptr<CZeltParticleEmitter> m_pEmitter;
};

// Seeds the process-wide generator, which the library draws from, and a copy that predicts it.
class CSeededGenerator
{
public:
    explicit CSeededGenerator(uint32_t seed) : m_Prediction(seed) { Engine::CRandom::GetInstance().Seed(seed); }
    uint32_t Next() { return m_Prediction.Next(); }
    float Unit() { return m_Prediction.NextUnitFloat(); }
    float Signed() { return Unit() * 2 - 1; }

private:
    Engine::CRandom m_Prediction;
};

} // namespace ZeltTest
