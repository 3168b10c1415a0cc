// The editable mesh modifier: its chunk written and read back, texture positions mapped into the
// sprite's piece, applying twice, and the chunks it refuses.
#include "ModifierTestSupport.h"

#include "placesdk/modifiers/EditableMeshModifier.h"

#include <gtest/gtest.h>

namespace
{

using namespace PlaceSDK;
using ModifierTest::Bytes;
using ModifierTest::SMeshDocument;
using PlaceTest::ThrownMessage;
using SprTest::CRawWriter;

// Builds a mesh vertex at depth 0.5, so the tests can check that Apply passes z through untouched.
SPlaceMeshVertex Vertex(float x, float y, uint32_t color, float u, float v)
{
    SPlaceMeshVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0.5f;
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// One triangle over three vertices, with a distinct colour and texture position on each so each
// field can be traced through Apply. Vertex 2 sits at (0.5, 0.5) in texture space.
void FillTriangle(CPlaceEditableMeshModifier& modifier)
{
    modifier.GetVertices() = {Vertex(0, 0, 0xFF0000FF, 0, 0), Vertex(10, 0, 0x80FFFFFF, 1, 0), Vertex(0, 10, 0xFFFFFFFF, 0.5f, 0.5f)};
    modifier.GetIndices() = {0, 1, 2};
}

// The expected values fit u' = 0.25 + 0.5u and v' = 0.5v for this piece sprite. Vertex 1 (u 1)
// gives 0.75, and vertex 2 (0.5, 0.5) gives (0.5, 0.25).
TEST(EditableMeshModifier, AppliesTheMeshInThePieceRectangle)
{
    SMeshDocument document;
    auto* modifier = document.AddModifier<CPlaceEditableMeshModifier>();
    FillTriangle(*modifier);
    SprSDK::CSprSprite* sprite = document.AddPieceSprite("piece", 8, 4, 2, 0, 6, 2);
    modifier->SetSprite(sprite);
    SPlaceMesh& mesh = document.Mesh()->GetMesh();
    // A second pass must give the same mesh, so Apply rebuilds from the stored vertices each time.
    // If it remapped its own output, vertex 2's v would become 0.125 and vertex 1's u would become
    // 0.625.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        modifier->Apply(0.0, 0.0);
        ASSERT_EQ(mesh.m_Vertices.size(), 3u);
        EXPECT_EQ(mesh.m_Indices, (std::vector<uint16_t>{0, 1, 2}));
        ASSERT_EQ(mesh.m_Subsets.size(), 1u);
        EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 1);
        // The single subset takes the bitmap of the first piece of frame 0.
        EXPECT_EQ(mesh.m_Subsets[0].m_pBitmap, sprite->m_pAnimSprite->m_Frames[0].m_Pieces[0].m_pBitmap);
        EXPECT_EQ(mesh.m_Vertices[2].u, 0.5f);
        EXPECT_EQ(mesh.m_Vertices[2].v, 0.25f);
        EXPECT_EQ(mesh.m_Vertices[1].u, 0.75f);
        EXPECT_EQ(mesh.m_Vertices[1].x, 10.0f);
        EXPECT_EQ(mesh.m_Vertices[1].z, 0.5f);
        EXPECT_EQ(mesh.m_Vertices[1].color, 0x80FFFFFFu);
        // The stored mesh is not changed by applying.
        EXPECT_EQ(modifier->GetVertices()[2].u, 0.5f);
    }

    // Without a sprite the stored coordinates pass unchanged and the entry has no bitmap.
    modifier->SetSprite(nullptr);
    // With the sprite cleared, vertex 2 keeps its stored v of 0.5.
    modifier->Apply(0.0, 0.0);
    EXPECT_EQ(mesh.m_Vertices[2].v, 0.5f);
    EXPECT_EQ(mesh.m_Subsets[0].m_pBitmap, nullptr);

    // An empty modifier: an empty mesh with one entry of 0 triangles.
    modifier->GetVertices().clear();
    modifier->GetIndices().clear();
    // Three stale subsets are planted first, so the check below shows that Apply replaces the list
    // with exactly one entry rather than keeping or appending.
    mesh.m_Subsets.resize(3, SPlaceMeshSubset{4, nullptr});
    modifier->Apply(0.0, 0.0);
    EXPECT_TRUE(mesh.m_Vertices.empty());
    EXPECT_TRUE(mesh.m_Indices.empty());
    ASSERT_EQ(mesh.m_Subsets.size(), 1u);
    EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 0);
}

TEST(EditableMeshModifier, ChunkRoundTrip)
{
    SMeshDocument document;
    auto* source = document.AddModifier<CPlaceEditableMeshModifier>();
    FillTriangle(*source);
    // Each vertex takes 24 bytes: six 4-byte fields x, y, z, colour, u and v.
    const Bytes bytes = ModifierTest::WriteModifier(*source);
    // Header (12), sprite, N, 3 x 24, M, 3 x 2.
    ASSERT_EQ(bytes.size(), 12u + 4 + 4 + 72 + 4 + 6);
    // The first two bytes are the chunk id 0x21F3 in little-endian order, the same id RawChunk
    // uses for a valid chunk.
    EXPECT_EQ(bytes[0], 0xF3);
    EXPECT_EQ(bytes[1], 0x21);

    CPlaceEditableMeshModifier read(document.Mesh());
    ASSERT_TRUE(ModifierTest::ReadModifier(read, bytes));
    ASSERT_EQ(read.GetVertices().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const SPlaceMeshVertex& a = source->GetVertices()[i];
        const SPlaceMeshVertex& b = read.GetVertices()[i];
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.color == b.color && a.u == b.u && a.v == b.v) << i;
    }
    EXPECT_EQ(read.GetIndices(), source->GetIndices());
    // No sprite was set, so the sprite field reads back as null.
    EXPECT_EQ(read.GetSprite(), nullptr);
}

// A raw chunk: id, sprite 0, `vertices` vertices, the indices; the counts as given.
Bytes RawChunk(uint32_t id, uint32_t vertexCount, uint32_t vertices, uint32_t indexCount, const std::vector<uint16_t>& indices)
{
    // The counts are written independently of the data that follows, so a chunk can claim more
    // vertices or indices than it holds. Each vertex is six zero dwords.
    CRawWriter writer;
    writer.ChunkHeader(id, 257);
    writer.DWord(0);
    writer.DWord(vertexCount);
    for (uint32_t i = 0; i < vertices * 6; ++i)
        writer.DWord(0);
    writer.DWord(indexCount);
    for (uint16_t index : indices)
        writer.Word(index);
    return writer.Take();
}

TEST(EditableMeshModifier, RefusedChunks)
{
    SMeshDocument document;
    struct SCase
    {
        const char* m_Name;
        Bytes m_Bytes;
        const char* m_Message;
    };
    // Each chunk alters one field of an otherwise valid layout. Index 3 is out of range for three
    // vertices. A count of 0x10000000 vertices at 24 bytes each far exceeds the bytes present. The
    // short chunk fails inside the archive itself: 4 bytes are read for the id, then only 2 remain
    // for the version.
    const SCase cases[] = {
        {"wrong id", RawChunk(0x21F4, 0, 0, 0, {}), "Can't read modifier chunk"},
        {"index equal to N", RawChunk(0x21F3, 3, 3, 3, {0, 1, 3}), "Can't read modifier chunk"},
        {"vertex count beyond the stream", RawChunk(0x21F3, 0x10000000, 1, 0, {}), "Can't read modifier chunk"},
        {"index count beyond the stream", RawChunk(0x21F3, 1, 1, 0x7FFFFFFF, {0}), "Can't read modifier chunk"},
        {"short", Bytes{0xF3, 0x21, 0, 0, 1, 1}, "Archive serialization error: Cannot read 4 bytes, 2 readed"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        CPlaceEditableMeshModifier modifier(document.Mesh());
        EXPECT_EQ(ThrownMessage([&] { ModifierTest::ReadModifier(modifier, c.m_Bytes); }), c.m_Message);
    }
    // The same layout with valid values reads successfully, so each refusal above comes from its
    // altered field.
    CPlaceEditableMeshModifier good(document.Mesh());
    EXPECT_TRUE(ModifierTest::ReadModifier(good, RawChunk(0x21F3, 3, 3, 3, {0, 1, 2})));
}

} // namespace
