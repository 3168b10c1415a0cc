// The lookup tables, the path choice from the processor's MMX feature, the texture row table,
// and drawing without allocation.
#include "RasterModel.h"
#include "RasterPaths.h"
#include "SpriteVertices.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "engine/graphics/software/PrimitiveDispatch.h"
#include "engine/graphics/software/RasterTables.h"
#include "platform/kernel/SystemInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace Engine::Graphics;
using namespace RasterModel;

// Counts the allocations of this test program while a test asks for it.
namespace
{
// Set only around the drawing calls under test, so gtest's own allocations and each test's setup
// are never counted.
std::atomic<bool> g_bCounting{false};
std::atomic<int> g_nAllocations{0};

// Every replaced operator new ends here. A zero-byte request asks malloc for one byte so that a
// distinct non-null pointer comes back, and a failed malloc throws bad_alloc as the throwing forms
// require.
void* CountedAllocation(size_t size)
{
    if (g_bCounting)
        ++g_nAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(size_t size)
{
    return CountedAllocation(size);
}
void* operator new[](size_t size)
{
    return CountedAllocation(size);
}
// The nothrow form counts through the same path and turns bad_alloc into nullptr.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return CountedAllocation(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
// Each delete form frees with std::free to match the malloc in CountedAllocation; the sized forms
// ignore the size.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace
{

TEST(RasterTables, HoldTheirDefinedEntries)
{
    InitRasterTables();
    EXPECT_EQ(g_SatTable[0], 0);
    EXPECT_EQ(g_SatTable[254], 254);
    EXPECT_EQ(g_SatTable[255], 255);
    // Indices above 255 exist and clamp to 255.
    EXPECT_EQ(g_SatTable[511], 255);
    EXPECT_EQ(g_MulTable[255][255], 255);
    for (int a = 0; a < 256; ++a)
        EXPECT_EQ(g_MulTable[a][0], 0) << a;
    EXPECT_EQ(g_MulTable[200][128], 100); // 200 x 129 / 256 = 100.8
    EXPECT_EQ(g_MulTable[128][200], 100); // 128 x 201 / 256 = 100.5
    // Worked: 1 x 255 / 256 is 0.996, which truncates to 0.
    EXPECT_EQ(g_MulTable[1][254], 0);
}

TEST(RasterTables, HiddenMmxSelectsTheTablePath)
{
    CPathGuard guard;
    // Hiding MMX is followed by InitRasterTables, which reads the feature again to choose the
    // path; the guard puts the choice back when the test ends.
    Platform::SetCpuMmxHidden(true);
    InitRasterTables();
    EXPECT_EQ(GetRasterPath(), ERasterPath::Table);
    // MMX is unhidden and the tables rebuilt so that later tests see the real processor.
    Platform::SetCpuMmxHidden(false);
    InitRasterTables();
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(GetRasterPath(), ERasterPath::Packed);
    // The packed path's factor tables: four equal words of 512 - 2i, 2 (i + 1) and i + 1.
    EXPECT_EQ(g_InvAlpha2Table[0], 0x0200020002000200u);
    // Entry 255 gives 2 x (255 + 1) = 512 = 0x200 in each word; entry 7 below gives 7 + 1 = 8.
    EXPECT_EQ(g_Alpha2Table[255], 0x0200020002000200u);
    EXPECT_EQ(g_AlphaTable[7], 0x0008000800080008u);
    EXPECT_TRUE(PackedKernelsSupported(EPackedKernels::Sse2));
#else
    EXPECT_EQ(GetRasterPath(), ERasterPath::Table) << "other processors report no MMX";
#endif
    EXPECT_TRUE(PackedKernelsSupported(EPackedKernels::Portable));
}

TEST(RasterTables, TheTablePathGivesItsOwnAlphaResultWhenMmxIsHidden)
{
    CPathGuard guard;
    Platform::SetCpuMmxHidden(true);
    InitRasterTables();
    CImage image(1, 1);
    image.At(0, 0) = Pixel(100, 100, 100, 100);
    // A fully clear black source in Alpha mode; on the table path the three colour bytes stay at
    // 100 and the top byte becomes 0.
    FillRect(image.Target(), 0, 0, 1, 1, EBlendMode::Alpha, Pixel(0, 0, 0, 0));
    Platform::SetCpuMmxHidden(false);
    InitRasterTables();
    // The pixel is read after the real path is restored, but it was drawn while only the table
    // path was selected.
    EXPECT_EQ(image.At(0, 0), Pixel(100, 100, 100, 0)) << "the packed path would give 99 in every byte";
}

TEST(RasterTables, TheRowTableGrowsWhenATallTextureIsMadeAndOnlyThen)
{
    InitRasterTables();
    // One row more than the table holds, so the first draw must be refused.
    const int rows = GetTextureRowCapacity() + 1;
    EXPECT_GE(rows, 2049);
    CTexels tall{1, rows, std::vector<uint32_t>(size_t(rows), 0xFF123456u)};
    CImage image(4, 4);
    const CImage untouched = image;
    // Corner c's v equals the texture height, so the triangle samples down the whole tall column.
    const CRasterPoint a{0, 0, 0, 0}, b{4, 0, 1, 0}, c{0, 4, 0, float(rows)};
    DrawTriangle(image.Target(), tall.Source(), a, b, c, EBlendMode::Copy, RASTER_NO_MODULATION);
    EXPECT_EQ(image.FirstDifference(untouched), "") << "taller than the table: not drawn";
    EXPECT_EQ(GetTextureRowCapacity(), rows - 1) << "drawing never grows the table";

    // The table grows only through this explicit reservation, after which the same draw succeeds.
    ASSERT_TRUE(ReserveTextureRows(rows));
    EXPECT_GE(GetTextureRowCapacity(), rows);
    DrawTriangle(image.Target(), tall.Source(), a, b, c, EBlendMode::Copy, RASTER_NO_MODULATION);
    EXPECT_EQ(image.At(0, 0), 0xFF123456u);
    EXPECT_FALSE(ReserveTextureRows(MAX_TEXTURE_SIZE));
}

TEST(RasterTables, DrawingAllocatesNothing)
{
    CPathGuard guard;
    const CTexels texture{64, 64, std::vector<uint32_t>(64 * 64, 0x80FFFFFFu)};
    const CRasterTexture source = texture.Source();
    CImage image(700, 64);
    // The quad and its buffers are built before counting starts, so only allocations made inside
    // the routines and DrawPrimitives count.
    std::vector<CSpriteVertex> quad;
    AddQuad(quad, 0, 0, 600, 60, 0xFFFFFFFFu);
    const CPrimitiveBuffers buffers = Buffers(quad);
    const std::vector<CPathCase> paths = AvailablePaths();
    for (const CPathCase& path : paths)
    {
        path.Select();
        // The count is reset for each path so that a failure names the path that allocated.
        g_nAllocations = 0;
        g_bCounting = true;
        for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode)
        {
            FillRect(image.Target(), 0, 0, 700, 64, EBlendMode(mode), 0x80402010u);
            BlitRect(image.Target(), source, 1, 1, 65, 65, 0, 0, EBlendMode(mode), 0x80808080u);
            StretchRect(image.Target(), source, 0, 0, 700, 64, 0, 0, 64 << 16, 64 << 16, EBlendMode(mode),
                        RASTER_NO_MODULATION);
            DrawTriangle(image.Target(), source, {0, 0, 0, 0}, {700, 10, 64, 0}, {5, 64, 0, 64}, EBlendMode(mode),
                         0x40FFFFFFu);
            DrawPrimitives(image.Target(), &source, PRIM_QUAD_LIST, 0, 1, buffers, EBlendMode(mode));
            DrawPrimitives(image.Target(), &source, PRIM_TRIANGLE_LIST, 0, 1, buffers, EBlendMode(mode));
        }
        g_bCounting = false;
        EXPECT_EQ(g_nAllocations, 0) << path.name;
    }
}

TEST(RasterTables, TheDriversDrawCallAllocatesNothing)
{
    // Setting up the render target, bitmap, texture and buffers allocates, so all of it happens
    // before counting begins.
    CGraphics_SFTW graphics(nullptr);
    graphics.SetRenderTarget(graphics.CreateRenderTarget(256, 128, nullptr));
    Engine::ref_ptr<CBitmap> bitmap = new CBitmap();
    ASSERT_TRUE(bitmap->Create(32, 32));
    STextureDescription description;
    description.m_pBitmap = bitmap;
    Engine::ref_ptr<CTexture> texture = new CTexture(graphics.CreateHardwareTexture(description).Get());
    std::vector<CSpriteVertex> quads;
    AddQuad(quads, 0, 0, 32, 32, 0xFFFFFFFFu);
    AddQuad(quads, 10, 5, 200, 120, 0x80FFFFFFu, 0.25f, 0, 1, 1);
    Engine::ref_ptr<CVertexBuffer> vertices = graphics.CreateVertexBuffer(int(quads.size()), 28, SPRITE_FLAGS, true);
    vertices->Lock(0, int(quads.size()) * 28, true);
    std::memcpy(vertices->GetLockedPointer(), quads.data(), quads.size() * 28);
    vertices->Unlock();
    Engine::ref_ptr<CIndexBuffer> indices = graphics.CreateIndexBuffer(INDEX_FORMAT_32, 6, false);
    for (int i = 0; i < 6; ++i)
        static_cast<uint32_t*>(indices->GetLockedPointer())[i] = uint32_t(i);
    graphics.SetTextureFromTexture(0, texture);
    graphics.SetBlendPair(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    graphics.EnableAlphaBlend();

    g_nAllocations = 0;
    g_bCounting = true;
    // Two quads drawn as a quad list without indices, then the same six vertices drawn as two
    // indexed triangles.
    graphics.DrawPrimitive(PRIM_QUAD_LIST, vertices, 0, 2, nullptr);
    graphics.DrawPrimitive(PRIM_TRIANGLE_LIST, vertices, 0, 2, indices);
    g_bCounting = false;
    EXPECT_EQ(g_nAllocations, 0);
    graphics.SetTextureFromTexture(0, nullptr);
    graphics.SetRenderTarget(nullptr);
}

} // namespace
