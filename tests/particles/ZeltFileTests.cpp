/*
 * Writes files with the effect-file writer, loads them through a library over the recording
 * device, and checks three things: the parsed scene, shapes and emitter definitions; the mesh
 * vertex buffers built while loading; and the exact message of each refusal. Each test gets a
 * fresh library that is initialised over the device in SetUp and shut down in TearDown. Load wraps
 * the bytes in a memory stream, and LoadError turns a thrown message into the result. Buffer
 * counts always include one buffer the library holds itself, so counts of live buffers show which
 * meshes the loader released.
 */
#include "particles/ZeltFile.h"
#include "particles/ZeltParticleLibrary.h"

#include "tests/particles/FakeDevice.h"
#include "tests/support/TestFolder.h"
#include "tools/ZeltWriter.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace ZeltParticles;

namespace
{

// An empty string stands in for a null message, so the comparisons never build a string from a
// null pointer.
std::string MessageOf(const CZeltException& e) { return e.GetExceptionMessage() ? e.GetExceptionMessage() : ""; }

// A file with one of everything: an image, a material with both maps, a textured triangle pair,
// a mesh reference, two shapes (one unused) and an emitter whose layer has a sub-emitter.
ZeltWrite::SFile RichFile()
{
    ZeltWrite::SFile file;
    file.m_Images.push_back({7, "image", "PNGBYTES"});
    ZeltWrite::SMaterial material;
    // This value matches the object's m_nMaterialID of 30 below, and the test expects the object
    // to resolve to this material.
    material.m_Values[0] = 30;
    material.m_bHasMap[0] = material.m_bHasMap[1] = true;
    material.m_Maps[0].m_nImageID = 99; // resolves to nothing
    material.m_Maps[1].m_nImageID = 7;
    file.m_Materials.push_back(material);
    ZeltWrite::SGeomObject object;
    object.m_nID = 40;
    // Four corners of a unit square and two triangles, so the mesh buffer holds six vertices.
    object.m_Vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    object.m_Faces = {0, 1, 2, 0, 2, 3};
    // Channel 0's coordinates equal the x and y of each vertex, so the buffer test can compare u
    // and v with the position.
    object.m_Channels.push_back({{0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3}});
    object.m_nMaterialID = 30;
    file.m_Objects.push_back(object);
    // Reference 50 points at object 40 with a scale of 2, 3 and 4.
    file.m_MeshReferences.push_back({50, 40, {2, 3, 4}});
    file.m_MeshReferences.push_back({51, 999, {1, 1, 1}}); // no such object
    ZeltWrite::SShape used;
    used.m_nID = 3;
    used.m_Frames = {{"A", 16, 8}, {"BB", 32, 32}};
    used.m_nLoopCount = 2;
    used.m_fFrameRate = 12.5f;
    used.m_bPingPong = true;
    ZeltWrite::SShape unused;
    unused.m_nID = 4;
    file.m_Shapes = {used, unused};
    ZeltWrite::SEmitter sub;
    sub.m_Name = "spark";
    sub.m_nTrigger = 1;
    ZeltWrite::SLayer subLayer;
    subLayer.m_bHasShape = true;
    subLayer.m_nShapeID = 3;
    sub.m_Layers.push_back(subLayer);
    ZeltWrite::SEmitter emitter;
    emitter.m_Name = "Fire";
    // Index 0 reads back as LIFE_SCALE and index 18 as MESH_SPIN_SCALE.
    emitter.m_Curves[0] = ZeltWrite::Constant(2.5f);
    emitter.m_Curves[18] = ZeltWrite::Constant(-1);
    emitter.m_Wind[0] = 3;
    emitter.m_Wind[1] = 4;
    emitter.m_Tint[0] = 0.5f;
    emitter.m_nParticlesPerPulse = 9;
    emitter.m_bBothDirections = true;
    // Type 2 reads back as SHAPE_CIRCLE, and the 3D flags of 3 make Is3D true.
    emitter.m_nShapeType = 2;
    emitter.m_n3DFlags = 3;
    emitter.m_fTimeOffset = 1.25f;
    ZeltWrite::SLayer layer;
    layer.m_bHasShape = true;
    layer.m_nShapeID = 77; // no such shape
    layer.m_bAdditive = true;
    layer.m_nFlags = 5;
    layer.m_Color.m_Keys.push_back({0, {1, 0.5f, 0.25f, 1}});
    layer.m_Color.m_nRepeatCount = 2;
    layer.m_Curves[0] = ZeltWrite::Constant(1);
    // Layer curve 37 reads back as MESH_SPIN_OVER_LIFE.
    layer.m_Curves[37] = ZeltWrite::Constant(6);
    layer.m_Curves[0].m_bSmooth = true;
    layer.m_SubEmitters.push_back(sub);
    // The loaded mesh weight is 5, the sum of the second fields 2 and 3. Identifier 52 has no
    // reference, so that mesh resolves to null.
    layer.m_Meshes = {{50, 2, 1.5f, true}, {52, 3, 1, false}};
    layer.m_nBurstCount = 11;
    layer.m_Pivot[0] = 0.25f;
    layer.m_Pivot[1] = 0.75f;
    emitter.m_Layers.push_back(layer);
    // Left with an empty name, which loads as a null name and is never found by name.
    ZeltWrite::SEmitter unnamed;
    file.m_Emitters = {emitter, unnamed};
    return file;
}

class ZeltFileTest : public ::testing::Test
{
protected:
    // The library is made with flags 0 and initialised over the device before any load; TearDown
    // calls Done on it.
    void SetUp() override { m_pLibrary.reset(new CZeltParticleLibrary(0)); m_pLibrary->Init(&m_Device); }
    void TearDown() override { m_pLibrary->Done(); }

    std::unique_ptr<CZeltFile> Load(const std::string& bytes)
    {
        ZeltTest::CMemoryStream stream(bytes);
        // The stream lives only for this call. The cast relies on the library returning a
        // CZeltFile, and the caller owns the result.
        return std::unique_ptr<CZeltFile>(static_cast<CZeltFile*>(m_pLibrary->LoadZeltFileFromStream(&stream)));
    }
    // A file that does load is destroyed at once. Only CZeltException is caught, so other
    // exceptions propagate, and "(loaded)" marks that nothing was thrown.
    std::string LoadError(const std::string& bytes)
    {
        try
        {
            Load(bytes);
        }
        catch (const CZeltException& e)
        {
            return MessageOf(e);
        }
        return "(loaded)";
    }

    ZeltTest::CFakeDevice m_Device;
    std::unique_ptr<CZeltParticleLibrary> m_pLibrary;
};

} // namespace

TEST_F(ZeltFileTest, AWrittenFileReadsBackWithItsDefinitionsShapesAndScene)
{
    auto file = Load(ZeltWrite::Write(RichFile()));
    const CZeltSceneBlock& scene = file->GetScene();
    ASSERT_EQ(scene.m_Images.size(), 1u);
    EXPECT_EQ(std::string(scene.m_Images[0]->m_Bytes.begin(), scene.m_Images[0]->m_Bytes.end()), "PNGBYTES");
    ASSERT_EQ(scene.m_Materials.size(), 1u);
    // Map 0 names image 99, which does not exist, so it resolves to null instead of failing the
    // load.
    EXPECT_EQ(scene.m_Materials[0]->m_Maps[0].m_pImage, nullptr);
    EXPECT_EQ(scene.m_Materials[0]->m_Maps[1].m_pImage, scene.m_Images[0].get());
    auto* object = static_cast<const CZeltAse::CGeomObject*>(scene.m_Objects[0].get());
    EXPECT_EQ(object->m_pMaterial, scene.m_Materials[0].get());
    EXPECT_EQ(scene.m_MeshReferences[0]->m_pObject, object);
    EXPECT_EQ(scene.m_MeshReferences[0]->m_Scale[2], 4);
    EXPECT_EQ(scene.m_MeshReferences[1]->m_pObject, nullptr);

    ASSERT_EQ(file->GetShapeCount(), 2);
    const CZeltShape& shape = file->GetShape(0);
    ASSERT_EQ(shape.m_Frames.size(), 2u);
    // A frame's first field becomes its bytes, so "BB" gives two.
    EXPECT_EQ(shape.m_Frames[1].m_Bytes.size(), 2u);
    EXPECT_EQ(shape.m_Frames[0].m_fWidth, 16);
    EXPECT_EQ(shape.m_nLoopCount, 2u);
    EXPECT_EQ(shape.m_fFrameRate, 12.5f);
    EXPECT_TRUE(shape.m_bPingPong);
    EXPECT_FALSE(shape.m_bReverse);

    ASSERT_EQ(file->GetEmitterCount(), 2);
    const CZeltParticleEmitter* fire = file->FindEmitter("Fire");
    ASSERT_EQ(fire, file->GetEmitter(0));
    EXPECT_EQ(fire->m_Curves[CZeltParticleEmitter::LIFE_SCALE].m_Keys[0].m_fValue, 2.5f);
    EXPECT_EQ(fire->m_Curves[CZeltParticleEmitter::MESH_SPIN_SCALE].m_Keys[0].m_fValue, -1);
    EXPECT_EQ(fire->m_Wind[1], 4);
    EXPECT_EQ(fire->m_Tint[0], 0.5f);
    EXPECT_EQ(fire->m_nParticlesPerPulse, 9);
    EXPECT_TRUE(fire->m_bBothDirections);
    EXPECT_FALSE(fire->m_bReverseDirection);
    EXPECT_EQ(fire->m_nShapeType, CZeltParticleEmitter::SHAPE_CIRCLE);
    EXPECT_TRUE(fire->Is3D());
    EXPECT_EQ(fire->GetTimeOffset(), 1.25f);
    ASSERT_EQ(fire->m_Layers.size(), 1u);
    const CZeltLayer& layer = *fire->m_Layers[0];
    // Shape 77 does not exist, which leaves the layer without a shape instead of refusing the
    // file.
    EXPECT_EQ(layer.m_pShape, nullptr);
    EXPECT_TRUE(layer.m_bAdditive);
    EXPECT_EQ(layer.m_nFlags, 5u);
    EXPECT_EQ(layer.m_ColorCurve.m_Keys[0].m_Color[2], 0.25f);
    EXPECT_EQ(layer.m_ColorCurve.m_nRepeatCount, 2);
    EXPECT_TRUE(layer.m_Curves[CZeltLayer::LIFE].m_bSmooth);
    EXPECT_EQ(layer.m_Curves[CZeltLayer::MESH_SPIN_OVER_LIFE].m_Keys[0].m_fValue, 6);
    ASSERT_EQ(layer.m_Meshes.size(), 2u);
    EXPECT_EQ(layer.m_Meshes[0].m_pMesh, scene.m_MeshReferences[0].get());
    EXPECT_EQ(layer.m_Meshes[1].m_pMesh, nullptr); // no reference with that identifier
    EXPECT_EQ(layer.m_nMeshWeight, 5u);
    EXPECT_EQ(layer.m_nBurstCount, 11u);
    EXPECT_EQ(layer.m_Pivot[1], 0.75f);
    ASSERT_EQ(layer.m_SubEmitters.size(), 1u);
    const CZeltParticleEmitter& sub = *layer.m_SubEmitters[0];
    EXPECT_STREQ(sub.GetName(), "spark");
    EXPECT_EQ(sub.m_pParentLayer, &layer);
    EXPECT_EQ(sub.m_nTrigger, 1u);
    EXPECT_EQ(sub.m_Layers[0]->m_pShape, &file->GetShape(0));
    // The shape is reached only through the sub-emitter's layer; the unused shape is not reached
    // at all.
    EXPECT_TRUE(fire->UsesShape(&file->GetShape(0)));
    EXPECT_FALSE(fire->UsesShape(&file->GetShape(1)));
}

TEST_F(ZeltFileTest, LookupsMissOutsideTheRangeOnCaseAndForUnnamedDefinitions)
{
    auto file = Load(ZeltWrite::Write(RichFile()));
    EXPECT_EQ(file->GetEmitter(-1), nullptr);
    EXPECT_EQ(file->GetEmitter(2), nullptr);
    EXPECT_EQ(file->FindEmitter("fire"), nullptr);
    EXPECT_EQ(file->FindEmitter(""), nullptr); // the second definition has an empty name
    EXPECT_EQ(file->GetEmitter(1)->GetName(), nullptr);
    EXPECT_EQ(file->FindEmitter("spark"), nullptr); // sub-emitters are not definitions of the file
}

TEST_F(ZeltFileTest, MeshBuffersHoldTheFacesWithChannelZeroCoordinates)
{
    auto file = Load(ZeltWrite::Write(RichFile()));
    // The library's own buffer first, then the one mesh that resolved to an object.
    ASSERT_EQ(m_Device.m_Buffers.size(), 2u);
    const ZeltTest::CFakeVertexBuffer& mesh = *m_Device.m_Buffers[1];
    EXPECT_EQ(mesh.m_nVertexCount, 6);
    EXPECT_EQ(mesh.m_nStride, 24);
    EXPECT_EQ(mesh.m_nFlags, 0x10009u);
    // Each vertex takes 24 bytes: three floats of position, a 32-bit colour and two floats of
    // texture coordinates.
    ASSERT_EQ(mesh.m_Bytes.size(), 6u * 24);
    float expected[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int v = 0; v < 6; ++v)
    {
        float vertex[6];
        std::memcpy(vertex, &mesh.m_Bytes[size_t(v) * 24], 24);
        uint32_t color;
        // The colour is read bitwise, because it is stored as an integer in a float slot.
        std::memcpy(&color, &vertex[3], 4);
        EXPECT_EQ(vertex[0], expected[v][0]);
        EXPECT_EQ(vertex[1], expected[v][1]);
        EXPECT_EQ(color, 0xFFFFFFFFu);
        EXPECT_EQ(vertex[4], expected[v][0]); // u equals x in this fixture
        EXPECT_EQ(vertex[5], expected[v][1]);
    }
    file.reset();
    // Releasing the file frees its mesh buffer, which leaves only the library's own.
    EXPECT_EQ(m_Device.m_nLiveBuffers, 1);
}

TEST_F(ZeltFileTest, FacesWithoutTextureCoordinatesGetZero)
{
    ZeltWrite::SFile source = RichFile();
    // Three indices cover only the first triangle, so the second triangle's vertices get zero
    // coordinates.
    source.m_Objects[0].m_Channels[0].m_Faces.resize(3); // channel 0 covers the first face only
    ZeltWrite::SFile noChannel = RichFile();
    noChannel.m_Objects[0].m_Channels.clear();
    for (const ZeltWrite::SFile* variant : {&source, &noChannel})
    {
        // This drops the previous iteration's buffer pointer, which dangles once its file is
        // freed, so the new mesh lands at index 1.
        m_Device.m_Buffers.resize(1);
        auto file = Load(ZeltWrite::Write(*variant));
        const ZeltTest::CFakeVertexBuffer& mesh = *m_Device.m_Buffers.at(1);
        float last[6];
        // Vertex 5 is the corner (0, 1, 0) of the second triangle, so y is 1 while u and v are 0.
        std::memcpy(last, &mesh.m_Bytes[5 * 24], 24);
        EXPECT_EQ(last[1], 1);
        EXPECT_EQ(last[4], 0);
        EXPECT_EQ(last[5], 0);
    }
}

// The cases cover a wrong magic, a version one below and a version one above; each gets its own
// message.
TEST_F(ZeltFileTest, MagicVersionAndTrailingDataAreRefusedWithTheirMessages)
{
    struct
    {
        uint32_t m_nMagic;
        uint32_t m_nVersion;
        const char* m_pMessage;
    } cases[] = {
        {0x584C455A, 0x24000, "Invalid .zelt file ID"},
        {0x544C455A, 0x23FFF, "File was saved using old Zelt editor. Please, update this .zelt file."},
        {0x544C455A, 0x24001,
         "File was saved using new Zelt editor. Please, make sure your are using SDK from the same distribution."},
    };
    for (const auto& c : cases)
    {
        ZeltWrite::SFile file = RichFile();
        file.m_nMagic = c.m_nMagic;
        file.m_nVersion = c.m_nVersion;
        EXPECT_EQ(LoadError(ZeltWrite::Write(file)), c.m_pMessage);
    }
    // Extra bytes after a valid file are refused. A stream has no path, so the message ends in a
    // space with nothing quoted.
    EXPECT_EQ(LoadError(ZeltWrite::Write(RichFile()) + "more"), "Invalid or corrupted .zelt file ");
}

TEST_F(ZeltFileTest, EveryTruncationIsTheArchiveErrorAndReleasesWhatWasRead)
{
    const std::string bytes = ZeltWrite::Write(RichFile());
    // Every prefix is tried, from empty to one byte short, and each must fail as a read error, not
    // with some other message.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        std::string message = LoadError(bytes.substr(0, length));
        ASSERT_EQ(message.rfind("Archive serialization error: Cannot read ", 0), 0u) << length << ": " << message;
    }
    // Meshes made before a late truncation are released with the half-read file.
    EXPECT_EQ(m_Device.m_nLiveBuffers, 1);
}

TEST_F(ZeltFileTest, MalformedMeshesAndObjectsAreRefused)
{
    struct
    {
        const char* m_pWhat;
        void (*m_Break)(ZeltWrite::SFile&);
        const char* m_pMessage;
    } cases[] = {
        {"vertex index", [](ZeltWrite::SFile& f) { f.m_Objects[0].m_Faces[4] = 4; },
         "Invalid .zelt mesh: vertex index 4 of 4"},
        {"texture vertex index", [](ZeltWrite::SFile& f) { f.m_Objects[0].m_Channels[0].m_Faces[0] = 0xFFFFFFFF; },
         "Invalid .zelt mesh: texture vertex index 4294967295 of 4"},
        {"129 channels", [](ZeltWrite::SFile& f) { f.m_Objects[0].m_Channels.resize(129); },
         "Invalid .zelt mesh: 129 texture channels (at most 128)"},
        {"object type", [](ZeltWrite::SFile& f) { f.m_Objects[0].m_nType = 2; },
         "Invalid .zelt file: unknown scene object type 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pWhat);
        ZeltWrite::SFile file = RichFile();
        c.m_Break(file);
        EXPECT_EQ(LoadError(ZeltWrite::Write(file)), c.m_pMessage);
    }
    ZeltWrite::SFile most = RichFile();
    // 128 channels, the stated limit, still load.
    most.m_Objects[0].m_Channels.resize(128);
    EXPECT_NO_THROW(Load(ZeltWrite::Write(most)));
}

TEST_F(ZeltFileTest, SubEmittersNestOnlyToALimit)
{
    // Each pass wraps the emitter so far as the sub-emitter of a new parent's layer, so depth n
    // gives n levels below the top, and depth 0 gives a bare emitter.
    auto nested = [](int depth) {
        ZeltWrite::SEmitter emitter;
        for (int level = 0; level < depth; ++level)
        {
            ZeltWrite::SLayer layer;
            layer.m_SubEmitters.push_back(emitter);
            ZeltWrite::SEmitter parent;
            parent.m_Layers.push_back(layer);
            emitter = parent;
        }
        ZeltWrite::SFile file;
        file.m_Emitters.push_back(emitter);
        return ZeltWrite::Write(file);
    };
    EXPECT_NO_THROW(Load(nested(CZeltFile::MAX_NESTING)));
    // The limit is accepted and one level more is refused.
    EXPECT_EQ(LoadError(nested(CZeltFile::MAX_NESTING + 1)), "Invalid .zelt file: sub-emitters nested deeper than 32 levels");
}

TEST_F(ZeltFileTest, MeshesNeedADevice)
{
    // This library is never initialised with a device, so building the first mesh throws.
    CZeltParticleLibrary bare(0);
    ZeltTest::CMemoryStream stream(ZeltWrite::Write(RichFile()));
    try
    {
        delete bare.LoadZeltFileFromStream(&stream);
        FAIL() << "loaded";
    }
    catch (const CZeltException& e)
    {
        EXPECT_EQ(MessageOf(e), "Unable to create mesh vertex buffer: the particle library has no device");
    }
}

TEST_F(ZeltFileTest, DeviceFailuresWhileBuildingMeshes)
{
    // The result is copied into each buffer when it is made, so it must be set before the load;
    // the buffer is created, then its write fails.
    m_Device.m_nWriteResult = -3;
    EXPECT_EQ(LoadError(ZeltWrite::Write(RichFile())), "Can't copy buffer data to mesh vertex buffer");
    // Creation now fails first, even though writes would still fail too; the graphics exception
    // carries the device's code.
    m_Device.m_nCreateResult = -5;
    try
    {
        Load(ZeltWrite::Write(RichFile()));
        FAIL() << "loaded";
    }
    catch (const ZeltGraphics::CZeltGraphicsException& e)
    {
        EXPECT_EQ(MessageOf(e), "Unable to create mesh vertex buffer");
        EXPECT_EQ(e.GetResultCode(), -5);
    }
}

TEST_F(ZeltFileTest, FilesByPathNameThePathInTheirMessages)
{
    Tests::CTestFolder folder;
    // Names holding format directives check that paths appear literally in the messages.
    const std::string good = folder / "fx%d.zelt";
    folder.Write("fx%d.zelt", ZeltWrite::Write(RichFile()));
    // Files by path go through the file manager: in data-folder mode without folders it opens the path.
    Engine::CFileManager& manager = Engine::CFileManager::GetInstance();
    // The file manager is a process-wide instance, so it is cleared here and again at the end of
    // the test.
    manager.Clear();
    manager.SetDataFolderMode(true);
    std::unique_ptr<IZeltFile> file(m_pLibrary->LoadZeltFile(good.c_str()));
    EXPECT_EQ(file->GetEmitterCount(), 2);

    folder.Write("long%s.zelt", ZeltWrite::Write(RichFile()) + "tail");
    try
    {
        delete m_pLibrary->LoadZeltFile((folder / "long%s.zelt").c_str());
        FAIL() << "loaded";
    }
    catch (const CZeltException& e)
    {
        // When the file has a path, the corrupted-file message quotes it.
        EXPECT_EQ(MessageOf(e), "Invalid or corrupted .zelt file '" + folder / "long%s.zelt" + "'");
    }
    try
    {
        delete m_pLibrary->LoadZeltFile((folder / "none%n.zelt").c_str());
        FAIL() << "loaded";
    }
    catch (const CZeltException& e)
    {
        EXPECT_EQ(MessageOf(e), "Unable to open .zelt file '" + folder / "none%n.zelt" + "'");
    }
    // Reading errors of a file opened by path reach the caller as the engine's exception.
    std::string bytes = ZeltWrite::Write(RichFile());
    folder.Write("short.zelt", bytes.substr(0, bytes.size() - 1));
    // A read error from a path-opened file arrives as Engine::CException instead of
    // CZeltException.
    EXPECT_THROW(delete m_pLibrary->LoadZeltFile((folder / "short.zelt").c_str()), Engine::CException);
    // The first file is still held by file; the meshes of the long and short files were released.
    EXPECT_EQ(m_Device.m_nLiveBuffers, 2); // the library's and the first file's mesh
    manager.Clear();
}
