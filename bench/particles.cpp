// The particle library per 10,000 particles (one iteration handles 10,000; the "particles"
// counter is particles a second):
//  - update: Move (ageing, over-life curves, colour, frames, weight) and Prepare (speed, wind,
//    noise, orbit) of an emitter holding 10,000 particles, without births;
//  - steady: the same emitter emitting 10,000 a second with a life of one second, one frame of
//    1/60 s per iteration (births and deaths through the pool), counted per particle held;
//  - draw: RenderAll of the 10,000 particles as quads through a device whose vertex buffer copies
//    what is written and whose draws do nothing.
#include "particles/ZeltFile.h"
#include "particles/ZeltParticleLibrary.h"
#include "tools/ZeltWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ZeltParticles;

namespace
{

constexpr int PARTICLES = 10000;

class CBenchBuffer : public ZeltGraphics::IVertexBuffer2
{
public:
    explicit CBenchBuffer(int bytes) : m_Bytes(size_t(bytes)) {}
    int Restore() override { return 0; }
    int Invalidate() override { return 0; }
    int Write(const void* data, int offset, int count, bool) override
    {
        std::memcpy(m_Bytes.data() + offset, data, size_t(count));
        return 0;
    }

private:
    std::vector<uint8_t> m_Bytes;
};

class CBenchDevice : public ZeltGraphics::IDevice
{
public:
    int SetBlend(bool, bool) override { return 0; }
    int SetBlendFunc(int, int) override { return 0; }
    int CreateVertexBuffer(ZeltGraphics::IVertexBuffer2** buffer, int vertexCount, int stride, uint32_t,
                           int) override
    {
        *buffer = new CBenchBuffer(vertexCount * stride);
        return 0;
    }
    int CreateTexture(ZeltGraphics::ITexture**, ZeltGraphics::CBitmap*, uint32_t) override { return -1; }
    int CreateBitmap(ZeltGraphics::CBitmap**, void*, int, int, uint32_t) override { return -1; }
    int SetTransform(const float[3][4]) override { return 0; }
    int SetTexture(int, ZeltGraphics::ITexture*) override { return 0; }
    int Draw(ZeltGraphics::IVertexBuffer2*, int, int quadCount, int) override
    {
        m_nQuads += quadCount;
        return 0;
    }
    bool UsesSwappedRedBlue() override { return false; }

    int64_t m_nQuads = 0;
};

class CMemoryStream : public IZeltFileIO
{
public:
    explicit CMemoryStream(std::string bytes) : m_Bytes(std::move(bytes)) {}
    int Read(void* buffer, int size) override
    {
        int count = std::min(size, int(m_Bytes.size()) - m_nPosition);
        std::memcpy(buffer, m_Bytes.data() + m_nPosition, size_t(count));
        m_nPosition += count;
        return count;
    }
    int Write(const void*, int) override { return 0; }
    int Seek(int offset, int origin) override
    {
        m_nPosition = (origin == 0 ? 0 : origin == 1 ? m_nPosition : int(m_Bytes.size())) + offset;
        return 0;
    }
    int Tell() override { return m_nPosition; }

private:
    std::string m_Bytes;
    int m_nPosition = 0;
};

// A fire-like emitter: a circle, particles that rise, spin, grow and fade with noise and orbit,
// a three-key colour curve and a four-frame animated shape.
std::string EffectFile(float life, float rate)
{
    ZeltWrite::SFile file;
    ZeltWrite::SShape shape;
    shape.m_nID = 1;
    shape.m_Frames.assign(4, {"frame", 32, 32});
    shape.m_fFrameRate = 12;
    file.m_Shapes.push_back(shape);
    ZeltWrite::SEmitter emitter;
    emitter.m_Name = "fire";
    for (int c = 0; c < ZeltWrite::EMITTER_CURVES; ++c)
        emitter.m_Curves[c] = ZeltWrite::Constant(1);
    emitter.m_Curves[CZeltParticleEmitter::EMISSION_ANGLE] = ZeltWrite::Constant(-1.57f);
    emitter.m_Curves[CZeltParticleEmitter::EMISSION_SPREAD] = ZeltWrite::Constant(0.8f);
    emitter.m_Curves[CZeltParticleEmitter::SHAPE_SIZE] = ZeltWrite::Constant(40);
    emitter.m_Curves[CZeltParticleEmitter::TINT_BLEND] = ZeltWrite::Constant(0.2f);
    emitter.m_nShapeType = CZeltParticleEmitter::SHAPE_CIRCLE;
    emitter.m_Wind[0] = 5;
    ZeltWrite::SLayer layer;
    layer.m_bHasShape = true;
    layer.m_nShapeID = 1;
    layer.m_nRotationMode = CZeltLayer::ROTATE_RANDOM;
    layer.m_Color.m_Keys = {{0, {1, 1, 0.5f, 1}}, {0.5f, {1, 0.4f, 0, 1}}, {1, {0.3f, 0, 0, 1}}};
    layer.m_Curves[CZeltLayer::LIFE] = ZeltWrite::Constant(life * 50);
    layer.m_Curves[CZeltLayer::RATE] = ZeltWrite::Constant(rate);
    layer.m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(0.5f);
    layer.m_Curves[CZeltLayer::SIZE_VARIATION] = ZeltWrite::Constant(0.3f);
    layer.m_Curves[CZeltLayer::SPEED] = ZeltWrite::Constant(60);
    layer.m_Curves[CZeltLayer::SPIN] = ZeltWrite::Constant(1);
    layer.m_Curves[CZeltLayer::OPACITY] = ZeltWrite::Constant(1);
    layer.m_Curves[CZeltLayer::NOISE] = ZeltWrite::Constant(50);
    layer.m_Curves[CZeltLayer::WIND_FACTOR] = ZeltWrite::Constant(1);
    layer.m_Curves[CZeltLayer::ORBIT] = ZeltWrite::Constant(0.2f);
    layer.m_Curves[CZeltLayer::WEIGHT] = ZeltWrite::Constant(-0.01f);
    for (int c : {CZeltLayer::SPEED_OVER_LIFE, CZeltLayer::SPIN_OVER_LIFE, CZeltLayer::NOISE_OVER_LIFE,
                  CZeltLayer::WIND_FACTOR_OVER_LIFE, CZeltLayer::WEIGHT_OVER_LIFE, CZeltLayer::ORBIT_OVER_LIFE,
                  CZeltLayer::ATTRACTION_OVER_LIFE, CZeltLayer::MESH_SPIN_OVER_LIFE})
        layer.m_Curves[c] = ZeltWrite::Constant(1);
    layer.m_Curves[CZeltLayer::SIZE_OVER_LIFE] = {{{0, 0.5f}, {0.3f, 1}, {1, 1.5f}}, true};
    layer.m_Curves[CZeltLayer::OPACITY_OVER_LIFE] = {{{0, 0}, {0.1f, 1}, {0.7f, 1}, {1, 0}}, false};
    emitter.m_Layers.push_back(layer);
    file.m_Emitters.push_back(emitter);
    return ZeltWrite::Write(file);
}

// A library over the bench device with the effect loaded and one emitter made from it.
struct CScene
{
    CScene(float life, float rate) : m_Library(IZeltParticleLibrary::FLAG_DEVICE_DECODES_IMAGES)
    {
        m_Library.Init(&m_Device);
        CMemoryStream stream(EffectFile(life, rate));
        m_pFile.reset(static_cast<CZeltFile*>(m_Library.LoadZeltFileFromStream(&stream)));
        m_pEmitter.reset(m_pFile->CreateEmitter("fire"));
    }
    // Emits for `seconds` in frames of 1/60 s.
    void Run(float seconds, bool emit)
    {
        for (; m_fTime < seconds; m_fTime += STEP)
            Frame(emit);
    }
    // 10,000 particles born at once (in four steps, under the births-per-step cap) that live for
    // 1000 s, looked at 200 s into their life (past the fade-in of their opacity).
    void Fill()
    {
        for (int i = 0; i < 4; ++i)
            m_pEmitter->Move(0, 0.25f, 400, 500, 0, true);
        m_fTime = 200;
        m_pEmitter->Move(m_fTime, STEP, 400, 500, 0, false);
    }
    void Frame(bool emit)
    {
        m_pEmitter->Prepare(m_fTime, STEP);
        m_pEmitter->Move(m_fTime, STEP, 400, 500, 0, emit);
    }

    static constexpr float STEP = 1.0f / 60;
    CBenchDevice m_Device;
    CZeltParticleLibrary m_Library;
    std::unique_ptr<CZeltFile> m_pFile;
    std::unique_ptr<CZeltParticleEmitter> m_pEmitter;
    float m_fTime = 0;
};

void SetRate(benchmark::State& state, int held)
{
    state.counters["particles"] = benchmark::Counter(double(state.iterations()) * held, benchmark::Counter::kIsRate);
    state.counters["held"] = held;
}

// Frames of an emitter holding 10,000 particles: long-lived ones only updated, or ones of a
// second's life born and dying while it emits.
void BM_Frames(benchmark::State& state, bool steady)
{
    CScene scene(steady ? 1.0f : 1000.0f, PARTICLES);
    if (steady)
        scene.Run(1.5f, true);
    else
        scene.Fill();
    int held = scene.m_pEmitter->GetParticleCount();
    for (auto _ : state)
    {
        scene.Frame(steady);
        scene.m_fTime += CScene::STEP;
    }
    SetRate(state, held);
}
BENCHMARK_CAPTURE(BM_Frames, update, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frames, steady, true)->Unit(benchmark::kMicrosecond);

void BM_Draw(benchmark::State& state)
{
    CScene scene(1000, PARTICLES);
    scene.Fill();
    int drawn = 0;
    for (auto _ : state)
        drawn = scene.m_pEmitter->RenderAll();
    SetRate(state, drawn);
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMicrosecond);

} // namespace
