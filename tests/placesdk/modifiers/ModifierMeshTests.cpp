// The mesh helpers: exact array sizes, the grid builder's indices, running sums and limits, and the
// texture rectangle of a sprite's first piece.
#include "ModifierTestSupport.h"

#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/ModifierMesh.h"

#include <gtest/gtest.h>

namespace
{

using namespace PlaceSDK;
using ModifierTest::SMeshDocument;

// The two setters size each array to exactly the count asked for, with capacity equal to size.
// Shrinking from 7 to 3 therefore drops the capacity to 3 but keeps the elements that remain, as
// index 2 still holding 42 shows.
TEST(ModifierMesh, ArraysHoldExactlyTheirCount)
{
    SPlaceMesh mesh;
    ModifierMesh::SetMeshIndexCount(mesh, 7);
    ModifierMesh::SetMeshVertexCount(mesh, 5);
    EXPECT_EQ(mesh.m_Indices.size(), 7u);
    EXPECT_EQ(mesh.m_Indices.capacity(), 7u);
    EXPECT_EQ(mesh.m_Vertices.capacity(), 5u);
    mesh.m_Indices[2] = 42;
    ModifierMesh::SetMeshIndexCount(mesh, 3);
    EXPECT_EQ(mesh.m_Indices.capacity(), 3u);
    EXPECT_EQ(mesh.m_Indices[2], 42);
    // 0 frees the storage.
    ModifierMesh::SetMeshIndexCount(mesh, 0);
    ModifierMesh::SetMeshVertexCount(mesh, 0);
    EXPECT_EQ(mesh.m_Indices.data(), nullptr);
    EXPECT_EQ(mesh.m_Vertices.data(), nullptr);

    // ClearMesh releases the vertex storage and the subset storage too. After the subsets were
    // resized to 2, their capacity is back to 0.
    ModifierMesh::SetMeshVertexCount(mesh, 4);
    mesh.m_Subsets.resize(2);
    ModifierMesh::ClearMesh(mesh);
    EXPECT_EQ(mesh.m_Vertices.data(), nullptr);
    EXPECT_TRUE(mesh.m_Vertices.empty());
    EXPECT_EQ(mesh.m_Subsets.capacity(), 0u);
}

// A 10 by 10 grid has (10 + 1) x (10 + 1) = 121 vertices, stored row by row with 11 per row. It
// has 10 x 10 cells x 6 = 600 indices.
TEST(ModifierMesh, GridTenByTen)
{
    SPlaceMesh mesh;
    ASSERT_TRUE(ModifierMesh::BuildGrid(mesh, 1.0f, 1.0f, 10, 10, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_EQ(mesh.m_Vertices.size(), 121u);
    ASSERT_EQ(mesh.m_Indices.size(), 600u);
    // A cell whose top-left vertex is a gives the triangles (a, a + 12, a + 11) and (a, a + 1, a +
    // 12), that is a + columns + 2 and a + columns + 1. For the first cell a = 0.
    EXPECT_EQ(std::vector<uint16_t>(mesh.m_Indices.begin(), mesh.m_Indices.begin() + 6),
              (std::vector<uint16_t>{0, 12, 11, 0, 1, 12}));
    // The last cell: a = 9 x 11 + 9.
    EXPECT_EQ(std::vector<uint16_t>(mesh.m_Indices.end() - 6, mesh.m_Indices.end()),
              (std::vector<uint16_t>{108, 120, 119, 108, 109, 120}));
    // Vertex 11 opens the second row. x is back at 0 and y is one step of 1 / 10. u and v equal x
    // and y because the texture runs from 0 to 1, and the colour is all ones.
    const SPlaceMeshVertex& v11 = mesh.m_Vertices[11];
    EXPECT_EQ(v11.x, 0.0f);
    EXPECT_EQ(v11.y, 0.1f);
    EXPECT_EQ(v11.z, 0.0f);
    EXPECT_EQ(v11.u, 0.0f);
    EXPECT_EQ(v11.v, 0.1f);
    EXPECT_EQ(v11.color, 0xFFFFFFFFu);
    // Running single-precision sums: column 5 exact, column 10 one step past 1.
    EXPECT_EQ(mesh.m_Vertices[5].x, 0.5f);
    // 1.0000001f shows that x comes from adding 0.1f once per column rather than from multiplying
    // column by step.
    EXPECT_EQ(mesh.m_Vertices[10].x, 1.0000001f);
    EXPECT_NE(mesh.m_Vertices[10].x, 1.0f);
    // Rows are summed the same way, so the last vertex's y matches the last column's x.
    EXPECT_EQ(mesh.m_Vertices[120].y, mesh.m_Vertices[10].x);
}

TEST(ModifierMesh, GridShapesAndLimits)
{
    struct SCase
    {
        int m_nColumns, m_nRows;
        size_t m_nVertices;
        std::vector<uint16_t> m_Indices;
        bool m_bBuilt;
    };
    // Zero columns or zero rows still give a line of vertices but no triangles: 3 x 0 gives 4
    // vertices and 0 x 2 gives 3. Negative counts fail. 255 x 255 gives 256 x 256 = 65536
    // vertices, the most that 16-bit indices can address. 256 x 255 would need 257 x 256 and is
    // refused, as are counts at the int maximum.
    const SCase cases[] = {
        {1, 1, 4, {0, 3, 2, 0, 1, 3}, true},
        {2, 1, 6, {0, 4, 3, 0, 1, 4, 1, 5, 4, 1, 2, 5}, true},
        {3, 0, 4, {}, true},
        {0, 2, 3, {}, true},
        {-2, -2, 0, {}, false},
        {-1, 5, 0, {}, false},
        {255, 255, 65536, {}, true},
        {256, 255, 0, {}, false},
        {0x7FFFFFFF, 0x7FFFFFFF, 0, {}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nColumns << " x " << c.m_nRows);
        SPlaceMesh mesh;
        ModifierMesh::SetMeshVertexCount(mesh, 9);
        ModifierMesh::SetMeshIndexCount(mesh, 9);
        // Each mesh starts with 9 vertices and 9 indices. A build replaces them, and a refused
        // build leaves both arrays empty rather than stale.
        EXPECT_EQ(ModifierMesh::BuildGrid(mesh, 2.0f, 3.0f, c.m_nColumns, c.m_nRows, 1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f),
                  c.m_bBuilt);
        EXPECT_EQ(mesh.m_Vertices.size(), c.m_nVertices);
        // The 65536-vertex case has 255 x 255 x 6 = 390150 indices. Its list is not spelled out,
        // so only the bound check below covers it.
        if (!c.m_Indices.empty() || c.m_nVertices < 1000)
        {
            EXPECT_EQ(mesh.m_Indices, c.m_Indices);
        }
        for (uint16_t index : mesh.m_Indices)
            ASSERT_LT(index, mesh.m_Vertices.size());
    }

    // No rows: one row of columns + 1 vertices along y0.
    SPlaceMesh row;
    // With 0 rows, x steps by width / columns = 3 / 3 = 1 from x0 = 1, while y stays at y0 = 2 and
    // v at its start of 0.25. The height of 5 plays no part.
    ModifierMesh::BuildGrid(row, 3.0f, 5.0f, 3, 0, 1.0f, 2.0f, 0.0f, 0.25f, 1.0f, 1.0f);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(row.m_Vertices[size_t(c)].x, 1.0f + float(c));
        EXPECT_EQ(row.m_Vertices[size_t(c)].y, 2.0f);
        EXPECT_EQ(row.m_Vertices[size_t(c)].v, 0.25f);
    }
}

// The rectangle comes from the first piece of the first frame, normalized by its bitmap size. That
// piece's bitmap goes into the given subset entry of the modifier's mesh.
TEST(ModifierMesh, SpriteTextureRectangle)
{
    SMeshDocument document;
    auto* modifier = document.AddModifier<CPlaceEditableMeshModifier>();
    SPlaceMesh& mesh = document.Mesh()->GetMesh();
    mesh.m_Subsets.resize(2);
    AnimSDK::CAnimBitmap marker(nullptr);

    SprSDK::CSprSprite* noFrames = document.AddSprite("spr/mesh.spr", "none", 0);
    SprSDK::CSprSprite* noPiece = document.AddSprite("spr/mesh.spr", "bare", 1);
    // An 8 by 4 bitmap with a piece from (2, 0) to (6, 2) gives 2/8, 0/4, 6/8, 2/4 = 0.25, 0,
    // 0.75, 0.5.
    SprSDK::CSprSprite* piece = document.AddPieceSprite("piece", 8, 4, 2, 0, 6, 2);
    // With a bitmap side of 0, the rectangle comes out all zeros while the bitmap is still set.
    SprSDK::CSprSprite* flat = document.AddPieceSprite("flat", 0, 0, 2, 0, 6, 2);
    // A second piece and frame do not count.
    piece->m_pAnimSprite->m_Frames[0].m_Pieces.push_back(AnimSDK::CAnimFramePiece::Cut(&marker, 0, 0, 1, 1));
    piece->m_pAnimSprite->m_Frames.emplace_back(piece->m_pAnimSprite);

    struct SCase
    {
        const char* m_Name;
        SprSDK::CSprSprite* m_pSprite;
        float m_Rect[4];
        bool m_bBitmap;
    };
    const SCase cases[] = {
        {"no sprite", nullptr, {0, 0, 1, 1}, false},
        {"no frame", noFrames, {0, 0, 1, 1}, false},
        {"no piece", noPiece, {0, 0, 1, 1}, false},
        {"piece", piece, {0.25f, 0, 0.75f, 0.5f}, true},
        {"bitmap side 0", flat, {0, 0, 0, 0}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // The entry is reset every round to 7 triangles and the marker bitmap. Each case then
        // shows that the call replaces the bitmap, with null when there is no piece, and leaves
        // the triangle count alone.
        mesh.m_Subsets[1] = SPlaceMeshSubset{7, &marker};
        // Filling with -1 shows that every case writes all four values, the cases without a piece
        // included, which get the full 0, 0, 1, 1.
        float rect[4] = {-1, -1, -1, -1};
        ModifierMesh::GetSpriteTexRect(c.m_pSprite, rect, modifier, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rect[i], c.m_Rect[i]) << i;
        EXPECT_EQ(mesh.m_Subsets[1].m_pBitmap != nullptr, c.m_bBitmap);
        EXPECT_NE(mesh.m_Subsets[1].m_pBitmap, &marker);
        EXPECT_EQ(mesh.m_Subsets[1].m_nTriangles, 7);
    }
    // Without a rectangle only the entry is written.
    ModifierMesh::GetSpriteTexRect(piece, nullptr, modifier, 0);
    EXPECT_EQ(mesh.m_Subsets[0].m_pBitmap, piece->m_pAnimSprite->m_Frames[0].m_Pieces[0].m_pBitmap);
}

} // namespace
