#pragma once
// Fixtures of the place-file tests: the registration pass of this test program (scene classes,
// custom property values, mesh-modifier bases, the mesh modifiers, a test modifier and test
// wrappers), a data folder mounted in data-folder mode with the sprite library "spr/tiles.spr" of
// the sprite-file tests, place files written by the place-file builder of tools/ (optionally
// edited through the place SDK before they are written), and a graphics double whose render queue
// is set up, whose textures are counted and whose vertex buffers are memory.

#include "engine/core/Archive.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/graphics/Graphics.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/Scene.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/PlaceObject.h"
#include "tests/engine/graphics/RenderQueueTestSupport.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tests/engine/sprites/SprFileFixture.h"
#include "tests/support/TestFolder.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PlaceFileTest
{

using Engine::ref_ptr;
using Engine::Graphics::PlaceFile::CPlaceFile;
using Engine::Graphics::PlaceFile::CPlaceFileManager;

// A mesh modifier that fills a one-triangle mesh at x = its value and notes its calls in Log().
class CTestModifier : public PlaceSDK::CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t CHUNK_ID = 0x7E58;
    explicit CTestModifier(PlaceSDK::CPlaceMeshObject* meshObject) : CPlaceBaseMeshModifier(meshObject) {}

    void EnumSprites(SprSDK::CSprSpriteVisitor&) override {}
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    void Apply(double time, double step) override;
    void Invalidate() override { Log().push_back("invalidate"); }
    void OnSplineChanged() override {}
    Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() override { return nullptr; }

    float m_fValue = 0.0f;
    static std::vector<std::string>& Log();
};

// The wrapper of point objects in these tests ("CAniPointObject"): one float property "X", the
// position x of its place object. After its animatable body it stores the object's ID and finds
// the object again through the published document when it is read.
class CPointWrapper : public Engine::Scene::CAnimatable
{
public:
    explicit CPointWrapper(Engine::Scene::IAnimatableTarget* target);
    void DeleteAllReferences() override;
    bool Serialize(Engine::CArchive& archive, uint32_t version) override;
    void SetX(float x);
    float GetX() const;

    PlaceSDK::CPlaceObject* m_pObject;
};

// The bytes of a place file of the builder's description, edited before it is written.
std::string WritePlace(const std::string& description, const PlaceBuild::PlaceEdit& edit = nullptr);

// The graphics double: 800 x 600, the render queue set up, textures counted, vertex and index
// buffers in memory; draw calls are noted in `calls` and the quads drawn kept in `quads`.
class CPlaceGraphics : public ParticleTest::CParticleGraphics
{
public:
    CPlaceGraphics();
    ~CPlaceGraphics() override;
    Engine::ref_ptr<Engine::Graphics::CVertexBuffer> CreateVertexBuffer(int count, int stride, int flags,
                                                                        bool dynamic) override;
    Engine::ref_ptr<Engine::Graphics::CIndexBuffer> CreateIndexBuffer(int format, int count, bool dynamic) override;
    void DrawPrimitive(int type, const ref_ptr<Engine::Graphics::CVertexBuffer>& vertices, int first, int count,
                       const ref_ptr<Engine::Graphics::CIndexBuffer>& indices) override;
    Engine::Graphics::CRenderQueue& Queue() { return m_RenderQueue; }
    void SetCulling(bool cull) { m_bCullOffScreenSprites = cull; }

    // The four corners of every quad drawn.
    std::vector<std::vector<Engine::Graphics::SQuadVertex>> quads;
    // The vertex buffer's bytes at the last indexed draw.
    std::vector<uint8_t> meshVertices;
};

// A data folder with "spr/tiles.spr", mounted while the fixture lives, and a graphics object with
// its place-file manager.
class CPlaceFileFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteData(const std::string& name, const std::string& bytes) const { m_Data.Write(name, bytes); }
    ref_ptr<CPlaceFile> Load(const char* name, bool delayed = false) { return m_pManager->LoadPlaceFile(name, delayed); }

    Tests::CTestFolder m_Data;
    GraphicsTest::CRecordingApplication m_Application;
    Engine::CWindow m_Window{&m_Application};
    std::unique_ptr<CPlaceGraphics> m_pGraphics;
    ref_ptr<CPlaceFileManager> m_pManager;
};

} // namespace PlaceFileTest
