// Drawing place files: sprite objects queue one transformed sprite (or a matrix-mode command when
// their transform needs it) with the colour, flags, scale and source their settings give; layers
// draw their objects in order with the layer's sort flag and flush before Zelt and mesh objects;
// hidden objects and the children of hidden groups draw nothing.
#include "PlaceFileTestSupport.h"

#include "engine/core/Color.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/placefile/PlaceMeshObject.h"
#include "placesdk/PlaceCameraObject.h"
#include "placesdk/PlaceRect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

using namespace PlaceFileTest;
using Engine::Graphics::CDrawCommand;
using Engine::Graphics::CSpriteBatch;
using Engine::Graphics::PlaceFile::CPlaceSpriteObject;

class PlaceDrawing : public CPlaceFileFixture
{
protected:
    // A file of one layer "l" holding the objects described after the sprite library.
    ref_ptr<CPlaceFile> LoadObjects(const std::string& objects, const char* name = "place/draw.place")
    {
        // The description puts the sprite library "spr/tiles.spr" (written by the fixture's SetUp)
        // and the sprites "wall" and "both" ahead of layer "l", so the appended object lines all
        // land in that layer.
        WriteData(name, WritePlace("file spr/tiles.spr\nsprite wall\nsprite both\nlayer l\n" + objects));
        return Load(name);
    }
    // The commands queued by drawing the object "o" at the offset into a fresh batch.
    std::vector<CDrawCommand> Queued(CPlaceFile& file, float x = 0.0f, float y = 0.0f, float alpha = 1.0f,
                                     bool ignoreHidden = false, const char* object = "o")
    {
        // The static_cast takes the named object to be a sprite object; the caller must name one.
        auto& sprite = static_cast<CPlaceSpriteObject&>(file.GetLayer("l").GetObject(object));
        // A fresh batch for every call, so no sort setting or command from an earlier call carries
        // over.
        CSpriteBatch batch(m_pGraphics.get());
        sprite.DrawToBatch(batch, x, y, ignoreHidden, alpha);
        std::vector<CDrawCommand> queued;
        // The commands are copied out of the render queue before the flush, so the returned vector
        // keeps them after the queue has sent them on.
        for (int i = 0; i < m_pGraphics->Queue().GetQueuedCount(); ++i)
            queued.push_back(*m_pGraphics->Queue().GetCommand(i));
        // The flush is what reaches the graphics double's DrawPrimitive, which fills `quads`;
        // tests that measure quads rely on this call.
        m_pGraphics->Queue().Flush(&batch, false);
        return queued;
    }
};

// Each case appends its settings to the same sprite line. The flags are compared with the top bit
// masked off, so the comparison ignores whatever that bit carries.
TEST_F(PlaceDrawing, SpriteFlagsFollowTheObjectsBlendFlipFilterAndTilingSettings)
{
    const struct
    {
        const char* m_pSettings;
        uint32_t m_nFlags;
    } cases[] = {
        {"", 0x8 | 0x40},
        {"blend=1", 0x8 | 0x200},
        {"blend=2", 0x8 | 0x80},
        {"blend=3", 0x8 | 0x100},
        {"blend=4", 0x8 | 0x400},
        // Another mode names no blending: the batch's default applies.
        {"blend=7", 0x8 | 0x40},
        // Opaque objects draw without blending whatever their mode.
        {"blend=2 opaque", 0x8 | 0x400},
        {"flipx", 0x8 | 0x1 | 0x40},
        {"flipy filter", 0x8 | 0x2 | 0x4 | 0x40},
        {"tile=2,3 flipx", 0x1 | 0x800 | 0x1000 | 0x40},
    };
    for (const auto& c : cases)
    {
        // Every case writes the same file name; the RemoveAllObjects at the end of the loop
        // empties the manager so the next Load reads the rewritten bytes.
        ref_ptr<CPlaceFile> file = LoadObjects(std::string("object sprite o at=10,20 size=8,4 sprite=wall ") + c.m_pSettings);
        const std::vector<CDrawCommand> queued = Queued(*file);
        // ASSERT stops the whole test at the first case that queues nothing, since queued[0] would
        // not exist.
        ASSERT_FALSE(queued.empty()) << c.m_pSettings;
        EXPECT_EQ(queued[0].m_nFlags & 0x7FFFFFFFu, c.m_nFlags) << c.m_pSettings;
        m_pManager->RemoveAllObjects();
    }
}

// The smallest and largest x and y of the corners of the quads.
Engine::Geometry::CRectF Extent(const std::vector<std::vector<Engine::Graphics::SQuadVertex>>& quads)
{
    // The box starts inverted, so the first corner sets all four edges; with no quads it stays
    // inverted.
    Engine::Geometry::CRectF box(1e9f, 1e9f, -1e9f, -1e9f);
    for (const auto& quad : quads)
    {
        for (const auto& corner : quad)
        {
            box.left = std::min(box.left, corner.x);
            box.top = std::min(box.top, corner.y);
            box.right = std::max(box.right, corner.x);
            box.bottom = std::max(box.bottom, corner.y);
        }
    }
    return box;
}

// Each case gives a quad count and the area covered after drawing at offset (3, 5).
TEST_F(PlaceDrawing, SpritesCoverTheirRectangleAtTheOffsetWhateverTheirScaleAndTiling)
{
    const struct
    {
        const char* m_pSettings;
        size_t m_nQuads;
        Engine::Geometry::CRectF m_Covered;
    } cases[] = {
        // 8 x 4 pixels about (10, 20), drawn at (3, 5).
        {"at=10,20 size=8,4", 1, {9.0f, 23.0f, 17.0f, 27.0f}},
        // Pivot at the top-left corner: the rectangle hangs from the position.
        {"at=10,20 size=8,4 pivot=0,0", 1, {13.0f, 25.0f, 21.0f, 29.0f}},
        // Scale enlarges the rectangle about the pivot.
        {"at=0,0 size=4,4 scale=2,3", 1, {-1.0f, -1.0f, 7.0f, 11.0f}},
        // Tiling: the frame repeats every frame / tile pixels, 4 across and 3 down.
        {"at=0,0 size=8,4 pivot=0,0 tile=2,3", 12, {3.0f, 5.0f, 11.0f, 9.0f}},
    };
    // Traced: an 8 x 4 rectangle centred on (10, 20) spans 6..14 by 18..22, and the offset moves
    // it to 9..17 by 23..27. With scale 2, 3, the 4 x 4 rectangle becomes 8 x 12 about the origin,
    // -4..4 by -6..6, then -1..7 by -1..11. Tiled, 12 quads cover the same 8 x 4 area as one
    // would.
    for (const auto& c : cases)
    {
        ref_ptr<CPlaceFile> file = LoadObjects(std::string("object sprite o sprite=wall ") + c.m_pSettings);
        // Cleared per case so Extent measures only this draw.
        m_pGraphics->quads.clear();
        Queued(*file, 3.0f, 5.0f);
        SCOPED_TRACE(c.m_pSettings);
        EXPECT_EQ(m_pGraphics->quads.size(), c.m_nQuads);
        const Engine::Geometry::CRectF box = Extent(m_pGraphics->quads);
        EXPECT_NEAR(box.left, c.m_Covered.left, 1e-3f);
        EXPECT_NEAR(box.top, c.m_Covered.top, 1e-3f);
        EXPECT_NEAR(box.right, c.m_Covered.right, 1e-3f);
        EXPECT_NEAR(box.bottom, c.m_Covered.bottom, 1e-3f);
        m_pManager->RemoveAllObjects();
    }
}

// The pivot is the top-left corner, so that corner sits at (10, 20) + (3, 5) = (13, 25). Turning
// keeps the distances from the pivot to the corners: 0, 4, 8 and sqrt(8² + 4²) = sqrt(80). Sorting
// makes the check independent of corner order.
TEST_F(PlaceDrawing, ATurnedSpriteTurnsAboutThePositionOfItsObject)
{
    ref_ptr<CPlaceFile> file = LoadObjects("object sprite o sprite=wall at=10,20 size=8,4 pivot=0,0 angle=0.5\n");
    m_pGraphics->quads.clear();
    Queued(*file, 3.0f, 5.0f);
    ASSERT_EQ(m_pGraphics->quads.size(), 1u);
    std::vector<float> distances;
    for (const auto& corner : m_pGraphics->quads[0])
        distances.push_back(std::hypot(corner.x - 13.0f, corner.y - 25.0f));
    std::sort(distances.begin(), distances.end());
    const float expected[4] = {0.0f, 4.0f, 8.0f, std::sqrt(80.0f)};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(distances[size_t(i)], expected[i], 1e-3f) << i;
    // Turned: no edge is axis-aligned any more.
    const auto& quad = m_pGraphics->quads[0];
    // Equal distances would also hold with no turn at all; this checks that the edge between the
    // first two corners is no longer level.
    EXPECT_GT(std::fabs(quad[0].y - quad[1].y), 1.0f);
}

// Traced: the anchor is at (100, 50), so the sprite's world centre is (110, 70), and the offset
// makes it (113, 75). The 4 x 4 frame is stretched to 8 x 4, which gives x scale 2 and y scale 1,
// hence {2, 0, 113, 0, 1, 75}.
TEST_F(PlaceDrawing, AnObjectWhoseParentHasAPartnerIsDrawnThroughItsWorldMatrix)
{
    ref_ptr<CPlaceFile> file =
        LoadObjects("object point anchor at=100,50\nobject sprite o at=10,20 size=8,4 sprite=wall parent=anchor\n");
    const std::vector<CDrawCommand> queued = Queued(*file, 3.0f, 5.0f);
    ASSERT_FALSE(queued.empty());
    const CDrawCommand& command = queued[0];
    EXPECT_TRUE(command.m_nFlags & Engine::Graphics::DRAW_MATRIX);
    EXPECT_EQ(command.m_nFlags & 0x7FFFFFFFu, 0x8u | 0x40u);
    // The 4 x 4 frame, centred, scaled to 8 x 4 and placed at the world centre plus the offset.
    const float expected[6] = {2.0f, 0.0f, 113.0f, 0.0f, 1.0f, 75.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(command.m_Matrix[i], expected[i], 1e-4f) << i;
    // Drawn a second time with quads cleared: the matrix command still yields one quad per corner
    // set, covering 113 ± 4 by 75 ± 2.
    m_pGraphics->quads.clear();
    Queued(*file, 3.0f, 5.0f);
    const Engine::Geometry::CRectF box = Extent(m_pGraphics->quads);
    EXPECT_NEAR(box.left, 109.0f, 1e-3f);
    EXPECT_NEAR(box.top, 73.0f, 1e-3f);
    EXPECT_NEAR(box.right, 117.0f, 1e-3f);
    EXPECT_NEAR(box.bottom, 77.0f, 1e-3f);

    // A scale orientation other than none takes the same path without a parent.
    ref_ptr<CPlaceFile> oriented = LoadObjects("object sprite o at=10,20 size=8,4 sprite=wall\n", "place/oriented.place");
    // Set on the loaded file's own object after loading, so the next draw reads the changed rect.
    oriented->GetLayer("l").GetObject("o").GetObject()->GetRect().m_ScaleOrientation = {0.5f, 0.5f, 0.5f, 0.5f};
    const std::vector<CDrawCommand> turned = Queued(*oriented);
    ASSERT_FALSE(turned.empty());
    EXPECT_TRUE(turned[0].m_nFlags & Engine::Graphics::DRAW_MATRIX);
}

// The expected alpha byte is the packed alpha times the argument, rounded. For 4.0 the product
// passes 255 and clamps; for -1.0 it clamps to 0 and nothing is queued. The low three bytes of the
// colour stay as packed.
TEST_F(PlaceDrawing, ColourAlphaIsScaledByTheAlphaArgumentAndAlphaZeroDrawsOnlyWhenOpaque)
{
    ref_ptr<CPlaceFile> file = LoadObjects("object sprite o at=10,20 size=4,4 sprite=wall color=1,0.5,0,0.5\n"
                                           "object sprite clear sprite=wall size=4,4 color=1,1,1,0\n"
                                           "object sprite solid sprite=wall size=4,4 color=1,1,1,0 opaque\n"
                                           "object sprite none sprite=wall size=4,4 color=1,1,1,0 blend=4\n"
                                           "object sprite hidden sprite=wall size=4,4 hidden\n");
    const uint32_t packed = Engine::CColor(1.0f, 0.5f, 0.0f, 0.5f).PackRGBA();
    const struct
    {
        float m_fAlpha;
        uint32_t m_nAlphaByte;
    } alphas[] = {
        {1.0f, uint32_t((packed >> 24) * 1.0f + 0.5f)},
        {0.5f, uint32_t((packed >> 24) * 0.5f + 0.5f)},
        {4.0f, 255},
        // Clamped to 0: not drawn at all.
        {-1.0f, 0},
    };
    for (const auto& a : alphas)
    {
        const std::vector<CDrawCommand> queued = Queued(*file, 0.0f, 0.0f, a.m_fAlpha);
        // Nothing is queued exactly when the expected alpha byte is 0.
        ASSERT_EQ(queued.empty(), a.m_nAlphaByte == 0) << a.m_fAlpha;
        if (!queued.empty())
        {
            // All corner colours of the command carry the same value.
            for (uint32_t corner : queued[0].m_Colors)
                EXPECT_EQ(corner, (packed & 0xFFFFFFu) | (a.m_nAlphaByte << 24)) << a.m_fAlpha;
        }
    }
    // An alpha of 0 without the opaque setting draws nothing; "solid" and "none" show the settings
    // under which it still draws.
    EXPECT_TRUE(Queued(*file, 0, 0, 1.0f, false, "clear").empty());
    EXPECT_FALSE(Queued(*file, 0, 0, 1.0f, false, "solid").empty());
    EXPECT_FALSE(Queued(*file, 0, 0, 1.0f, false, "none").empty());
    // Hidden objects are skipped unless ignoreHidden is true.
    EXPECT_TRUE(Queued(*file, 0, 0, 1.0f, false, "hidden").empty());
    EXPECT_FALSE(Queued(*file, 0, 0, 1.0f, true, "hidden").empty());
}

// The layer holds sprite "a", hidden group "g" with "inner", group "shown" with "b", hidden sprite
// "c", point "p", and a mesh inserted at position 1. Only a, the mesh and b draw.
TEST_F(PlaceDrawing, ALayerFlushesBeforeZeltAndMeshObjectsAndSkipsHiddenObjectsAndGroups)
{
    WriteData("place/layer.place",
              WritePlace("file spr/tiles.spr\nsprite wall\nlayer l\nobject sprite a sprite=wall size=4,4\n"
                         "object group g hidden\nobject sprite inner sprite=wall size=4,4\nend\n"
                         "object group shown\nobject sprite b sprite=wall size=4,4\nend\n"
                         "object sprite c sprite=wall size=4,4 hidden\nobject point p\n",
                         [](PlaceSDK::CPlaceDoc& document, Engine::Scene::CScene&) {
                             // The CTestModifier fills the mesh with one triangle, which gives the
                             // indexed draw below.
                             auto* mesh = document.GetFactory()->CreateMeshObject(&document);
                             mesh->m_Name = "m";
                             document.GetFactory()->InsertIntoLayer(mesh, document.GetLayer(0), 1);
                             document.GetFactory()->AddModifier(mesh, new CTestModifier(mesh));
                         }));
    ref_ptr<CPlaceFile> file = Load("place/layer.place");
    m_pGraphics->calls.clear();
    // The layer draws itself through its own path; afterwards the queue must be empty, so the
    // layer flushes at its end.
    file->GetLayer("l").Draw(0.0f, 0.0f, 1.0f);
    std::vector<std::string> draws;
    for (const std::string& call : m_pGraphics->calls)
    {
        // rfind(prefix, 0) == 0 is a starts-with test.
        if (call.rfind("DrawPrimitive", 0) == 0)
            draws.push_back(call);
    }
    // Sprite "a" flushed as one quad before the mesh's indexed triangle, then sprite "b".
    EXPECT_EQ(draws, (std::vector<std::string>{"DrawPrimitive(7,0,1,plain)", "DrawPrimitive(4,0,1,indexed)",
                                               "DrawPrimitive(7,1,1,plain)"}));
    EXPECT_EQ(m_pGraphics->Queue().GetQueuedCount(), 0);
}

// The file "place/unsorted.place" has a layer without the sort keyword, and "place/sorted.place"
// has one with it. Each is drawn into batches with both sort settings.
TEST_F(PlaceDrawing, TheLayersSortFlagRulesTheBatchOnlyWhileTheLayerDraws)
{
    ref_ptr<CPlaceFile> sorted = LoadObjects("object sprite o sprite=wall size=4,4\n", "place/unsorted.place");
    WriteData("place/sorted.place", WritePlace("file spr/tiles.spr\nsprite wall\nlayer l sort\nobject sprite o "
                                               "sprite=wall size=4,4\n"));
    ref_ptr<CPlaceFile> sortedLayer = Load("place/sorted.place");
    for (bool own : {false, true})
    {
        for (CPlaceFile* file : {sorted.Get(), sortedLayer.Get()})
        {
            CSpriteBatch batch(m_pGraphics.get());
            // The batch's own flag is set before the earlier command is queued.
            batch.SetSort(own);
            // A command queued before the layer goes out first, with the batch's own flag.
            batch.DrawColored(0xFFFFFFFFu, static_cast<CPlaceSpriteObject&>(file->GetLayer("l").GetObject("o")).GetSprite(),
                              0.0f, 0.0f);
            m_pGraphics->calls.clear();
            file->GetLayer("l").DrawToBatch(batch, 0.0f, 0.0f, 1.0f);
            // After the layer has drawn, the batch has its own flag back.
            EXPECT_EQ(batch.GetSort(), own);
            EXPECT_EQ(m_pGraphics->Queue().GetQueuedCount(), 0);
            int flushes = 0;
            for (const std::string& call : m_pGraphics->calls)
                flushes += call.rfind("DrawPrimitive", 0) == 0;
            // The layer's own flag different from the batch's: the earlier command is flushed
            // apart from the layer's; otherwise both go in one flush.
            EXPECT_EQ(flushes, own != file->GetLayer("l").GetLayer()->m_bSort ? 2 : 1);
        }
    }
}

// Camera "view" lists c then a; layer b is not listed, so only two quads are drawn, in document
// order: a, then c.
TEST_F(PlaceDrawing, ACameraDrawsTheLayersItListsInDocumentOrder)
{
    WriteData("place/camera.place",
              WritePlace("file spr/tiles.spr\nsprite wall\nlayer a\nobject sprite sa sprite=wall at=2,2 size=4,4\n"
                         "layer b\nobject sprite sb sprite=wall at=102,2 size=4,4\n"
                         "layer c\nobject sprite sc sprite=wall at=202,2 size=4,4\n"
                         "layer d\nobject camera view layers=c,a\n"));
    ref_ptr<CPlaceFile> file = Load("place/camera.place");
    auto& camera = static_cast<PlaceSDK::CPlaceCameraObject&>(*file->GetLayer("d").GetObject("view").GetObject());
    ASSERT_EQ(camera.GetLayers().size(), 2u);
    m_pGraphics->quads.clear();
    m_pGraphics->calls.clear();
    CSpriteBatch batch(m_pGraphics.get());
    // Rendered at x offset 10: sprite "sa" at 2 with a width of 4 starts at 0 + 10 = 10, and "sc"
    // at 202 starts at 200 + 10 = 210. The test expects each quad's first corner on its left edge.
    file->GetRenderFromCameraCallback().Render(batch, camera, 10.0f, 0.0f, 1.0f);
    ASSERT_EQ(m_pGraphics->quads.size(), 2u);
    EXPECT_NEAR(m_pGraphics->quads[0][0].x, 10.0f, 1e-3f);
    EXPECT_NEAR(m_pGraphics->quads[1][0].x, 210.0f, 1e-3f);
    // Flushed after each layer.
    int draws = 0;
    for (const std::string& call : m_pGraphics->calls)
        draws += call.rfind("DrawPrimitive", 0) == 0;
    EXPECT_EQ(draws, 2);
}

// Two draws create the vertex and index buffers once each and draw twice.
TEST_F(PlaceDrawing, MeshesKeepTheirBuffersAndTintTheirVertexColoursByTheObjectColour)
{
    WriteData("place/mesh.place",
              WritePlace("layer l\n", [](PlaceSDK::CPlaceDoc& document, Engine::Scene::CScene&) {
                  auto* mesh = document.GetFactory()->CreateMeshObject(&document);
                  mesh->m_Name = "m";
                  // The colour is packed on the document object before the file is written, so the
                  // loaded mesh reads it back.
                  mesh->SetPackedColor(0x80FF8040u);
                  document.GetFactory()->InsertIntoLayer(mesh, document.GetLayer(0), -1);
                  auto* modifier = new CTestModifier(mesh);
                  modifier->m_fValue = 7.0f;
                  document.GetFactory()->AddModifier(mesh, modifier);
              }));
    ref_ptr<CPlaceFile> file = Load("place/mesh.place");
    auto& mesh = static_cast<Engine::Graphics::PlaceFile::CPlaceMeshObject&>(file->GetLayer("l").GetObject("m"));
    m_pGraphics->calls.clear();
    for (int i = 0; i < 2; ++i)
        mesh.Draw(0.0f, 0.0f, false, 1.0f);
    EXPECT_EQ(m_pGraphics->Starting("CreateVertexBuffer"), (std::vector<std::string>{"CreateVertexBuffer(3,24,0x29,1)"}));
    EXPECT_EQ(m_pGraphics->Starting("CreateIndexBuffer"), (std::vector<std::string>{"CreateIndexBuffer(2,3,1)"}));
    EXPECT_EQ(m_pGraphics->Starting("DrawPrimitive"),
              (std::vector<std::string>{"DrawPrimitive(4,0,1,indexed)", "DrawPrimitive(4,0,1,indexed)"}));
    // The test reads 24 bytes per vertex: three floats of position at offset 0 and a packed colour
    // at offset 12.
    ASSERT_EQ(m_pGraphics->meshVertices.size(), 3u * 24u);
    for (int vertex = 0; vertex < 3; ++vertex)
    {
        float position[3];
        uint32_t color = 0;
        std::memcpy(position, m_pGraphics->meshVertices.data() + vertex * 24, sizeof(position));
        std::memcpy(&color, m_pGraphics->meshVertices.data() + vertex * 24 + 12, sizeof(color));
        // The modifier's value 7 sets x, and the vertex number sets y.
        EXPECT_FLOAT_EQ(position[0], 7.0f);
        EXPECT_FLOAT_EQ(position[1], float(vertex));
        // White vertices times the object colour, channel by channel.
        EXPECT_EQ(color, mesh.GetObject()->GetPackedColor()) << vertex;
    }
    // Half the alpha: the colour's alpha byte halves too.
    mesh.Draw(0.0f, 0.0f, false, 0.5f);
    uint32_t half = 0;
    std::memcpy(&half, m_pGraphics->meshVertices.data() + 12, sizeof(half));
    EXPECT_NEAR(double(half >> 24), double(mesh.GetObject()->GetPackedColor() >> 24) / 2.0, 1.0);
    // Hidden: nothing.
    mesh.GetObject()->m_bHidden = true;
    m_pGraphics->calls.clear();
    mesh.Draw(0.0f, 0.0f, false, 1.0f);
    EXPECT_TRUE(m_pGraphics->Starting("DrawPrimitive").empty());
}

} // namespace
