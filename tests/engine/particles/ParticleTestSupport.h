#pragma once
// Doubles and fixtures of the particle adapter tests: a recording driver that makes memory vertex
// buffers and counting textures and shows its wanted render states, image files made by the
// engine's TGA writer, and a data folder mounted in data-folder mode for effect files written by
// the effect-file writer of tools/.

#include "engine/core/FileManager.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/support/SparkEffect.h"
#include "tests/support/TGAFile.h"
#include "tests/support/TestFolder.h"
#include "tools/ZeltWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ParticleTest
{

// A driver double with vertex buffers in memory, which it notes; while `s_bRefuseVertexBuffers`
// is set it makes none.
template <class BASE>
class CWithMemoryVertexBuffers : public BASE
{
public:
    using BASE::BASE;

    Engine::ref_ptr<Engine::Graphics::CVertexBuffer> CreateVertexBuffer(int count, int stride, int flags,
                                                                        bool dynamic) override
    {
        this->calls.push_back(GraphicsTest::Text("CreateVertexBuffer(%d,%d,0x%X,%d)", count, stride, flags, dynamic));
        if (s_bRefuseVertexBuffers)
            return nullptr;
        return new Tests::CNullVertexBuffer(this, count, stride);
    }

    static inline bool s_bRefuseVertexBuffers = false;
};

// The texture driver with vertex buffers in memory; it notes the textures bound.
class CParticleGraphics : public CWithMemoryVertexBuffers<GraphicsTest::CTextureGraphics>
{
public:
    using CWithMemoryVertexBuffers::CWithMemoryVertexBuffers;

    void SetTextureFromTexture(int stage, const Engine::ref_ptr<Engine::Graphics::CTexture>& texture) override
    {
        calls.push_back(GraphicsTest::Text("SetTextureFromTexture(%d,%s)", stage, texture ? "texture" : "none"));
    }

    // The values the state cache will send before the next draw.
    int WantedBlendSource() const { return m_Wanted.m_nBlendSource; }
    int WantedBlendDest() const { return m_Wanted.m_nBlendDest; }
    int WantedSwitch(int state) const { return m_Wanted.m_Switches[state]; }
    std::vector<int> WantedFilters() const
    {
        return {m_Wanted.m_nMinFilter, m_Wanted.m_nMagFilter, m_Wanted.m_nMipFilter};
    }
};

using TestSupport::TGAFile;

// An emitter `name` whose one layer bursts one particle of `life` fiftieths of a second when it
// starts: it stays where it is born, size 0.5 (half extents of half its frame), opaque, axis-
// aligned, blended by its alpha, white. With a life of 0 the layer emits nothing.
inline ZeltWrite::SEmitter OneParticleEmitter(const char* name, float life)
{
    ZeltWrite::SLayer layer;
    layer.m_nFlags = 1; // burst
    layer.m_nBurstCount = 1;
    layer.m_nRotationMode = 2; // fixed, angle 0
    layer.m_bSourceAlpha = true;
    layer.m_Color.m_Keys = {ZeltWrite::SColorKey{}};
    // Layer curves in the reader's order: life, size 0.5, opacity 1, every over-life factor 1.
    const struct
    {
        int m_nCurve;
        float m_fValue;
    } layerValues[] = {{0, life}, {1, 0.5f}, {5, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1},
                       {17, 1},   {21, 1},   {22, 1}, {32, 1}, {33, 1}, {37, 1}};
    for (const auto& value : layerValues)
        layer.m_Curves[value.m_nCurve] = ZeltWrite::Constant(value.m_fValue);

    ZeltWrite::SEmitter emitter;
    emitter.m_Name = name;
    emitter.m_Layers.push_back(layer);
    // Emitter curves: every scale 1 (life, size, rate, spin, speed, opacity, noise, weight, zoom,
    // wind, spare, orbit, attraction, mesh spin); angle, spread, shape and tint blend 0.
    for (int curve : {0, 1, 2, 3, 4, 5, 6, 9, 10, 14, 15, 16, 17, 18})
        emitter.m_Curves[curve] = ZeltWrite::Constant(1);
    return emitter;
}

// A data folder mounted as the file manager's only folder while the fixture lives.
class CDataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Data.GetPath().c_str());
    }
    void TearDown() override { Engine::CFileManager::GetInstance().Clear(); }

    void WriteEffect(const std::string& name, const ZeltWrite::SFile& file) const
    {
        m_Data.Write(name, ZeltWrite::Write(file));
    }

    Tests::CTestFolder m_Data;
};

} // namespace ParticleTest
