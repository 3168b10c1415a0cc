// The software driver's textures: the copy made at the first upload (and the source's pixels
// freed when asked), the refusal of a source without pixels, UpdateRect converting only its
// rectangle in place, re-creation from a new picture, and the row table grown for tall textures.
#include "DriverTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/graphics/software/RasterTables.h"

#include <string>

using namespace DriverTest;
using Engine::Graphics::STextureDescription;

namespace
{

// Each test gets a driver already started in a 64 x 48 window, so m_pGraphics can create textures
// from the first line of the test.
class SoftwareTextures : public CDriverTest
{
protected:
    void SetUp() override
    {
        CDriverTest::SetUp();
        // The base SetUp runs first; the ASSERT stops the test here if the driver cannot start,
        // before any texture call.
        ASSERT_TRUE(Start(WindowParams(64, 48)));
    }

    // Reads the texel at (x, y) of the texture's own copy as four bytes in memory order, rows
    // packed at width * 4 bytes; in a 5-wide copy, (2, 1) starts at byte (1 * 5 + 2) * 4 = 28. The
    // copy must exist.
    static uint32_t CopyTexel(const CHardwareTexture_SFTW& texture, int x, int y)
    {
        const CBitmap& copy = *texture.GetCopy();
        uint32_t texel;
        std::memcpy(&texel, copy.GetPixels() + (size_t(y) * copy.GetWidth() + x) * 4, 4);
        return texel;
    }

    // Stores an ARGB value into the source in R, G, B, A byte order, so 0x12345678 becomes the
    // bytes 34 56 78 12; the UpdateRect checks expect CopyTexel to give back the same ARGB value,
    // so the conversion into the copy reorders these bytes.
    static void WriteSource(CBitmap& bitmap, int x, int y, uint32_t argb)
    {
        uint8_t* p = bitmap.GetPixels() + (size_t(y) * bitmap.GetWidth() + x) * 4;
        p[0] = uint8_t(argb >> 16);
        p[1] = uint8_t(argb >> 8);
        p[2] = uint8_t(argb);
        p[3] = uint8_t(argb >> 24);
    }

    // Creates the texture through the graphics object; the static_cast assumes the software driver
    // made it, and the returned ref_ptr keeps it alive for the test.
    ref_ptr<CHardwareTexture_SFTW> Upload(CBitmap* bitmap, bool freePixels)
    {
        STextureDescription description;
        description.m_pBitmap = bitmap;
        description.m_bFreeBitmapPixels = freePixels;
        ref_ptr<CHardwareTexture> texture = m_pGraphics->CreateHardwareTexture(description);
        return static_cast<CHardwareTexture_SFTW*>(texture.Get());
    }
};

// Returns the message of the engine exception that creation throws, or "no exception" if it
// succeeds; a successfully created texture is dropped at once.
std::string UploadFailure(CGraphics& graphics, CBitmap* bitmap)
{
    STextureDescription description;
    description.m_pBitmap = bitmap;
    try
    {
        graphics.CreateHardwareTexture(description);
    }
    catch (const Engine::CException& exception)
    {
        return exception.GetMessage().GetString();
    }
    return "no exception";
}

TEST_F(SoftwareTextures, TheFirstUploadCopiesTheSourceAndFreesItsPixelsWhenAsked)
{
    ref_ptr<CBitmap> kept = MakeBitmap(5, 3, PatternTexel);
    ref_ptr<CHardwareTexture_SFTW> keptTexture = Upload(kept.Get(), false);
    // With m_bFreeBitmapPixels false the source keeps its pixels.
    EXPECT_NE(kept->GetPixels(), nullptr);

    ref_ptr<CBitmap> freed = MakeBitmap(5, 3, PatternTexel);
    ref_ptr<CHardwareTexture_SFTW> freedTexture = Upload(freed.Get(), true);
    // Freeing drops the pixels but keeps the size, which the later refusal messages report.
    EXPECT_EQ(freed->GetPixels(), nullptr);
    EXPECT_EQ(freed->GetWidth(), 5);
    EXPECT_EQ(freed->GetHeight(), 3);

    // A kept source is the caller's: changing it later leaves the texture as it was.
    WriteSource(*kept, 2, 1, 0x12345678);
    // Both textures must hold their own swapped copy of the original pattern, whether or not the
    // source still has pixels or was changed since.
    for (const CHardwareTexture_SFTW* texture : {keptTexture.Get(), freedTexture.Get()})
    {
        ASSERT_NE(texture->GetCopy(), nullptr);
        EXPECT_TRUE(texture->GetSwap());
        EXPECT_TRUE(texture->GetCopy()->IsSwapped());
        EXPECT_EQ(texture->GetCopy()->GetWidth(), 5);
        EXPECT_EQ(texture->GetCopy()->GetHeight(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(CopyTexel(*texture, x, y), PatternTexel(x, y));
    }
}

TEST_F(SoftwareTextures, ASourceWithoutPixelsOrTooLargeIsRefusedAtTheFirstUpload)
{
    // Taken before the refused uploads so the count at the end shows they left no device object
    // behind.
    const size_t objects = m_pGraphics->GetDeviceObjectManager().GetCount();
    ref_ptr<CBitmap> empty = new CBitmap();
    // The message carries the bitmap's size: (0, 0) for an empty bitmap and for a null pointer
    // alike.
    EXPECT_EQ(UploadFailure(*m_pGraphics, empty.Get()),
              "Graphics::CHardwareTexture_SFTW::CreateFromBitmap(...) : Bitmap is not loaded (0, 0)");
    EXPECT_EQ(UploadFailure(*m_pGraphics, nullptr),
              "Graphics::CHardwareTexture_SFTW::CreateFromBitmap(...) : Bitmap is not loaded (0, 0)");
    // A bitmap whose pixels an earlier upload freed.
    ref_ptr<CBitmap> used = MakeBitmap(4, 3, PatternTexel);
    Upload(used.Get(), true);
    // A second upload of the freed bitmap is refused, the message showing the size the bitmap
    // kept, (4, 3).
    EXPECT_EQ(UploadFailure(*m_pGraphics, used.Get()),
              "Graphics::CHardwareTexture_SFTW::CreateFromBitmap(...) : Bitmap is not loaded (4, 3)");
    // A texture the rasteriser cannot address is refused as well.
    ref_ptr<CBitmap> wide = MakeBitmap(Engine::Graphics::MAX_TEXTURE_SIZE, 1, PatternTexel);
    // The message is expected to give the width as 32768.
    EXPECT_EQ(UploadFailure(*m_pGraphics, wide.Get()),
              "Graphics::CHardwareTexture_SFTW::CreateFromBitmap(...) : FAILED : Texture too large (32768, 1)");
    // Expected to equal the starting count, so the texture from the dropped Upload result is not
    // counted either.
    EXPECT_EQ(m_pGraphics->GetDeviceObjectManager().GetCount(), objects);
}

TEST_F(SoftwareTextures, UpdateRectConvertsOnlyItsRectangleInPlace)
{
    // Rectangles are (left, top, right, bottom) with right and bottom exclusive, so {7, 5, 8, 6}
    // is the single pixel (7, 5); {-3, 4, 20, 9} is clipped to the 8 x 6 picture as {0, 4, 8, 6},
    // rows 4 and 5 only; empty and outside rectangles change nothing, {0, 0, 0, 0} containing no
    // point.
    struct
    {
        const char* name;
        Engine::Geometry::CRect rect;
        // The part that must change, in source coordinates.
        Engine::Geometry::CRect changed;
    } const cases[] = {
        {"inner block", {2, 1, 5, 4}, {2, 1, 5, 4}},
        {"whole picture", {0, 0, 8, 6}, {0, 0, 8, 6}},
        {"reaching past the edges", {-3, 4, 20, 9}, {0, 4, 8, 6}},
        {"one pixel at the far corner", {7, 5, 8, 6}, {7, 5, 8, 6}},
        {"empty", {3, 3, 3, 5}, {0, 0, 0, 0}},
        {"outside", {9, 0, 12, 6}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ref_ptr<CBitmap> source = MakeBitmap(8, 6, PatternTexel);
        // A fresh source and texture per case, so one case's update cannot carry into the next.
        ref_ptr<CHardwareTexture_SFTW> texture = Upload(source.Get(), false);
        // The source changes everywhere; only the rectangle may reach the copy.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                WriteSource(*source, x, y, ~PatternTexel(x, y) | 0xFF000000u);
        // Every source texel now differs from the pattern in its colour bits while alpha is forced
        // to 0xFF, so any texel converted outside the rectangle would show.
        texture->UpdateRect(c.rect);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool inside = c.changed.Contains(Engine::Geometry::CPoint(x, y));
                // Inside the rectangle the copy must hold the new value, everywhere else the
                // original pattern.
                EXPECT_EQ(CopyTexel(*texture, x, y), inside ? (~PatternTexel(x, y) | 0xFF000000u) : PatternTexel(x, y))
                    << x << "," << y;
            }
    }
}

TEST_F(SoftwareTextures, UpdateRectNeedsTheSourcePixels)
{
    ref_ptr<CBitmap> source = MakeBitmap(4, 4, PatternTexel);
    // Uploaded with freePixels true, so the source has no pixels left for UpdateRect to read.
    ref_ptr<CHardwareTexture_SFTW> texture = Upload(source.Get(), true);
    try
    {
        texture->UpdateRect(Engine::Geometry::CRect(0, 0, 2, 2));
        ADD_FAILURE() << "no exception";
    }
    catch (const Engine::CException& exception)
    {
        // The message names UpdateRect and the source's kept size, (4, 4).
        EXPECT_STREQ(exception.GetMessage().GetString(),
                     "Graphics::CHardwareTexture_SFTW::UpdateRect(...) : Bitmap is not loaded (4, 4)");
    }
    // The failed update leaves the copy as it was.
    EXPECT_EQ(CopyTexel(*texture, 1, 1), PatternTexel(1, 1));
}

TEST_F(SoftwareTextures, ReleasingAndRestoringTheDeviceObjectsKeepsTheCopy)
{
    ref_ptr<CBitmap> source = MakeBitmap(6, 6, PatternTexel);
    ref_ptr<CHardwareTexture_SFTW> texture = Upload(source.Get(), true);
    // The copy survives a release and both restore calls although the source's pixels were freed,
    // so the restore works without them.
    m_pGraphics->GetDeviceObjectManager().ReleaseAll();
    m_pGraphics->GetDeviceObjectManager().RestoreAll(0);
    m_pGraphics->GetDeviceObjectManager().RestoreAll(1);
    ASSERT_NE(texture->GetCopy(), nullptr);
    EXPECT_EQ(CopyTexel(*texture, 5, 5), PatternTexel(5, 5));
}

TEST_F(SoftwareTextures, RecreateMakesTheCopyFromTheNewPicture)
{
    ref_ptr<CBitmap> first = MakeBitmap(4, 4, PatternTexel);
    ref_ptr<CHardwareTexture_SFTW> texture = Upload(first.Get(), true);
    STextureDescription description;
    description.m_pBitmap = MakeBitmap(3, 2, [](int, int) { return Argb(0x40, 1, 2, 3); });
    // Recreate takes the new description's bitmap: the copy gets its 3 x 2 size and its texels,
    // alpha 0x40 included.
    texture->Recreate(description);
    ASSERT_NE(texture->GetCopy(), nullptr);
    EXPECT_EQ(texture->GetCopy()->GetWidth(), 3);
    EXPECT_EQ(texture->GetCopy()->GetHeight(), 2);
    EXPECT_EQ(CopyTexel(*texture, 2, 1), Argb(0x40, 1, 2, 3));
}

TEST_F(SoftwareTextures, ATallTextureGrowsTheRowTableWhenItIsMade)
{
    // One hundred rows beyond the row table's current capacity, so making this texture has to grow
    // it.
    const int rows = Engine::Graphics::GetTextureRowCapacity() + 100;
    ref_ptr<CBitmap> tall = MakeBitmap(2, rows, PatternTexel);
    ref_ptr<CHardwareTexture_SFTW> texture = Upload(tall.Get(), true);
    EXPECT_GE(Engine::Graphics::GetTextureRowCapacity(), rows);
}

} // namespace
