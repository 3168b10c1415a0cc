/*
 * Tests the CBitmap pixel container: sizing with Create and its size checks and log messages, the
 * red/blue swap and its flag, moving pixel blocks in with TakePixels and out with GivePixels,
 * writing a 24-bit BMP, loading a TGA from memory, and turning stored format codes into pixel
 * format descriptors. Each test gets its bitmap from NewBitmap, fills it from a CImage built by
 * the test-support helpers, then checks width, height, the pixel pointer and the pixel words.
 * Tests that log or write files work inside a CTestFolder.
 */
#include "ImageTestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryFile.h"
#include "engine/images/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace Engine::Graphics;
using CBitmapIO::CImage;
using namespace Tests;

namespace
{
// A bitmap made with new, as shared objects are, held for the test.
Engine::ref_ptr<CBitmap> NewBitmap()
{
    return Engine::ref_ptr<CBitmap>(new CBitmap);
}

// Reads the block as width × height 32-bit words with no row padding, so it only fits bitmaps in a
// four-byte format; a 0 x 0 bitmap gives an empty vector.
std::vector<uint32_t> BitmapPixels(const CBitmap& bitmap)
{
    const uint32_t* p = reinterpret_cast<const uint32_t*>(bitmap.GetPixels());
    // Both sides are widened to size_t before multiplying, so the count is not formed in int.
    return std::vector<uint32_t>(p, p + size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()));
}

// Little-endian field read, lowest byte first: the bytes 0x50 0 0 0 give 80.
uint32_t LE32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}
uint32_t LE16(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8);
}
} // namespace

// A new bitmap has no pixel block, a 0 x 0 size, no swap flag and the standard 32-bit format.
TEST(Bitmap, StartsEmptyInTheStandardFormat)
{
    auto bitmap = NewBitmap();
    EXPECT_EQ(bitmap->GetWidth(), 0);
    EXPECT_EQ(bitmap->GetHeight(), 0);
    EXPECT_EQ(bitmap->GetPixels(), nullptr);
    EXPECT_FALSE(bitmap->IsSwapped());
    EXPECT_EQ(bitmap->GetPixelFormat(), g_PixelFormatStandard32);
}

TEST(Bitmap, CreateAllocatesOrLogsAndLeavesTheBitmapAsItWas)
{
    CTestFolder folder;
    const std::string logPath = folder.File("create.log");
    // The log goes to a file in the test folder, so the messages from failed Create calls can be
    // looked for afterwards.
    Engine::CLog::GetInstance().Init(logPath.c_str());
    auto bitmap = NewBitmap();
    // A 0 x 0 size is accepted and leaves both sizes at 0.
    EXPECT_TRUE(bitmap->Create(0, 0));
    EXPECT_EQ(bitmap->GetWidth(), 0);
    EXPECT_EQ(bitmap->GetHeight(), 0);
    ASSERT_TRUE(bitmap->Create(3, 2));
    EXPECT_EQ(bitmap->GetWidth(), 3);
    EXPECT_EQ(bitmap->GetHeight(), 2);
    ASSERT_NE(bitmap->GetPixels(), nullptr);
    // 3 × 2 pixels × 4 bytes = 24.
    EXPECT_EQ(bitmap->GetPixelBytes(), 24u);
    // The pointer is kept so each failed Create can be shown to neither free nor replace the
    // existing block.
    const uint8_t* before = bitmap->GetPixels();
    // 20000 x 20000 x 4 does not fit in 32 bits; 16384 x 16385 is above the pixel cap.
    for (auto size : {std::pair{20000, 20000}, std::pair{16384, 16385}, std::pair{-1, 4}, std::pair{65536, 65536}})
    {
        // Every rejected size leaves the 3 x 2 size and the same block.
        EXPECT_FALSE(bitmap->Create(size.first, size.second));
        EXPECT_EQ(bitmap->GetWidth(), 3);
        EXPECT_EQ(bitmap->GetPixels(), before);
    }
    // The expected texts are searched only after the log is initialised again with no path.
    Engine::CLog::GetInstance().Init(nullptr);
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    // 1600000000 is 20000 × 20000 × 4, the byte count of the first rejected size.
    EXPECT_NE(text.str().find("Engine::Graphics::CBitmap::Create() : Can't allocate 1600000000 bytes!"), std::string::npos)
        << text.str();
    // -16 is -1 × 4 × 4, from the (-1, 4) case.
    EXPECT_NE(text.str().find("Can't allocate -16 bytes!"), std::string::npos);
}

TEST(Bitmap, SwapRedBlueTwiceRestoresPixelsAndFlag)
{
    auto bitmap = NewBitmap();
    // On an empty bitmap the swap has no pixels to touch and only toggles the flag.
    bitmap->SwapRedBlue();
    EXPECT_TRUE(bitmap->IsSwapped());
    bitmap->SwapRedBlue();
    EXPECT_FALSE(bitmap->IsSwapped());

    CImage image = MakeImage(2, 1, {RGBA(1, 2, 3, 4), RGBA(250, 0, 9, 255)});
    // TakePixels moves the image's block into the bitmap and leaves the image with a null pointer.
    bitmap->TakePixels(image);
    EXPECT_EQ(image.m_pPixels, nullptr);
    bitmap->SwapRedBlue();
    // Red and blue trade places while green and alpha stay: RGBA(1, 2, 3, 4) becomes RGBA(3, 2, 1,
    // 4).
    EXPECT_EQ(BitmapPixels(*bitmap), (std::vector<uint32_t>{RGBA(3, 2, 1, 4), RGBA(9, 0, 250, 255)}));
    EXPECT_TRUE(bitmap->IsSwapped());
    bitmap->SwapRedBlue();
    EXPECT_EQ(BitmapPixels(*bitmap), (std::vector<uint32_t>{RGBA(1, 2, 3, 4), RGBA(250, 0, 9, 255)}));
    EXPECT_FALSE(bitmap->IsSwapped());
}

// GivePixels hands over the block pointer itself, so the target's address must equal the giver's
// old one.
TEST(Bitmap, GivenPixelsMoveWithoutACopyAndLeaveTheGiverSizedButEmpty)
{
    auto giver = NewBitmap();
    CImage image = MakeImage(2, 1, {RGBA(1, 2, 3, 4), RGBA(250, 0, 9, 255)});
    giver->TakePixels(image);
    giver->SwapRedBlue();
    const uint8_t* block = giver->GetPixels();
    auto target = NewBitmap();
    ASSERT_TRUE(target->Create(7, 7)); // its own pixels are freed for the given ones
    giver->GivePixels(*target);

    EXPECT_EQ(target->GetPixels(), block);
    EXPECT_EQ(target->GetWidth(), 2);
    EXPECT_EQ(target->GetHeight(), 1);
    EXPECT_EQ(target->GetPixelBytes(), 8u);
    // The giver was swapped, yet the target reports no swap: the flag does not go with the pixels.
    EXPECT_FALSE(target->IsSwapped());
    EXPECT_EQ(BitmapPixels(*target), (std::vector<uint32_t>{RGBA(3, 2, 1, 4), RGBA(9, 0, 250, 255)}));
    EXPECT_EQ(giver->GetPixels(), nullptr);
    EXPECT_EQ(giver->GetPixelBytes(), 0u);
    // The giver keeps its 2 x 1 size and format but no longer has a block or a byte count.
    EXPECT_EQ(giver->GetWidth(), 2);
    EXPECT_EQ(giver->GetHeight(), 1);
    EXPECT_EQ(giver->GetPixelFormat(), g_PixelFormatStandard32);
}

// Each 3-pixel row has 9 bytes and is padded to 12; two rows give 24 bytes after the 54-byte
// headers, and the file ends with two more zero bytes, 80 in all.
TEST(Bitmap, SaveToBMPWritesTheWallpaperLayout)
{
    CTestFolder folder;
    auto bitmap = NewBitmap();
    // Bottom row first in the file; each row blue, green, red, then padding to 12 bytes.
    CImage image = MakeImage(3, 2, {RGBA(1, 2, 3), RGBA(4, 5, 6), RGBA(7, 8, 9), RGBA(10, 11, 12), RGBA(13, 14, 15),
                                     RGBA(16, 17, 18)});
    bitmap->TakePixels(image);
    const std::string path = folder.File("wall.bmp");
    ASSERT_TRUE(bitmap->SaveToBMP(path.c_str()));
    const Bytes file = ReadFileBytes(path);
    // 80 = 54 header bytes + 24 row bytes + 2 trailing bytes.
    ASSERT_EQ(file.size(), 80u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(LE32(file, 2), 80u);
    EXPECT_EQ(LE32(file, 6), 0u);
    EXPECT_EQ(LE32(file, 10), 54u);
    EXPECT_EQ(LE32(file, 14), 40u);
    EXPECT_EQ(LE16(file, 18), 3u);
    EXPECT_EQ(LE16(file, 20), 0u);
    EXPECT_EQ(LE16(file, 22), 2u);
    EXPECT_EQ(LE16(file, 24), 0u);
    EXPECT_EQ(LE16(file, 26), 1u);
    EXPECT_EQ(LE16(file, 28), 24u);
    EXPECT_EQ(LE32(file, 30), 0u);
    // The image size field is 26: the 24 row bytes plus the 2 trailing bytes.
    EXPECT_EQ(LE32(file, 34), 26u);
    // The horizontal and vertical resolution fields are fixed values, not taken from the bitmap.
    EXPECT_EQ(LE32(file, 38), 2834u);
    EXPECT_EQ(LE32(file, 42), 2834u);
    EXPECT_EQ(LE32(file, 46), 0u);
    EXPECT_EQ(LE32(file, 50), 0u);
    const Bytes rows(file.begin() + 54, file.end());
    // The first stored row is the image's bottom row (10 to 18), written as blue, green, red.
    const Bytes expected = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0, 0, 0};
    EXPECT_EQ(rows, expected);

    // ImageMagick reads it back to the same colours.
    const std::string raw = folder.File("wall.rgb");
    // The external converter reads the file back into raw RGB, top row first, so the bytes must
    // come out in the order the pixels were made.
    ASSERT_EQ(RunTool({ConvertTool(), path, "-depth", "8", "rgb:" + raw}), 0);
    EXPECT_EQ(ReadFileBytes(raw), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST(Bitmap, SaveToBMPRefusesWhatItCannotWrite)
{
    CTestFolder folder;
    auto bitmap = NewBitmap();
    CImage image = MakeImage(1, 1, {RGBA(1, 2, 3)});
    bitmap->TakePixels(image);
    // A path inside folders that do not exist cannot be opened, so the save fails.
    EXPECT_FALSE(bitmap->SaveToBMP(folder.File("missing/folder/x.bmp").c_str()));

    // 16-bit pixels (a QIMG image) are not the standard format.
    CImage packed;
    // The two-byte block comes from malloc and is handed to the image with Assign, then moved into
    // the bitmap.
    uint8_t* two = static_cast<uint8_t*>(malloc(2));
    two[0] = two[1] = 0xFF;
    packed.Assign(1, 1, two, 2, g_PixelFormatBGR565);
    bitmap->TakePixels(packed);
    EXPECT_FALSE(bitmap->SaveToBMP(folder.File("packed.bmp").c_str()));
}

// A TGA made in memory from a pattern is read through a CMemoryFile.
TEST(Bitmap, LoadFromFileTakesTheImageAndKeepsTheSwappedFlag)
{
    CImage source = MakePattern(5, 4);
    void* block = nullptr;
    int size = 0;
    ASSERT_TRUE(CBitmapIO::SaveTGA(source, block, size));
    Bytes tga = MemoryBlock(block, size);

    auto bitmap = NewBitmap();
    // The swap flag is set before loading to show that a load does not clear it.
    bitmap->SwapRedBlue();
    Engine::CMemoryFile file(tga.data(), int(tga.size()));
    ASSERT_TRUE(bitmap->LoadFromFile(file));
    EXPECT_EQ(bitmap->GetWidth(), 5);
    EXPECT_EQ(bitmap->GetHeight(), 4);
    EXPECT_TRUE(bitmap->IsSwapped());
    EXPECT_EQ(bitmap->GetPixelFormat(), g_PixelFormatStandard32);
    // The loaded pixels are the source pattern's pixels in the standard format.
    EXPECT_EQ(BitmapPixels(*bitmap), Pixels(source));

    // A file that is no image leaves the bitmap as it was.
    char junk[] = "not an image at all";
    Engine::CMemoryFile bad(junk, int(sizeof(junk)));
    const uint8_t* before = bitmap->GetPixels();
    EXPECT_FALSE(bitmap->LoadFromFile(bad));
    // The failed load keeps the earlier 5 x 4 block and size.
    EXPECT_EQ(bitmap->GetPixels(), before);
    EXPECT_EQ(bitmap->GetWidth(), 5);
}

// Codes 0 to 7 each give a fixed bit count and channel masks; the expected descriptor is built
// from the same masks with FromMasks, so both routes must agree.
TEST(PixelFormatCodes, FromFormatCodeNamesTheStoredFormats)
{
    struct Case
    {
        int code;
        int32_t bits;
        uint32_t r, g, b, a;
    };
    const Case cases[] = {
        {0, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, {1, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0},
        {2, 16, 0x000F, 0x00F0, 0x0F00, 0xF000},                 {3, 16, 0x001F, 0x03E0, 0x7C00, 0x8000},
        {4, 16, 0x001F, 0x07E0, 0xF800, 0},                      {5, 16, 0xF800, 0x07C0, 0x003E, 0x0001},
        {6, 16, 0xF000, 0x0F00, 0x00F0, 0x000F},                 {7, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
    };
    for (const Case& c : cases)
    {
        CPixelFormat expected;
        expected.m_nBitsPerPixel = c.bits;
        expected.FromMasks(c.r, c.g, c.b, c.a);
        CPixelFormat format;
        format.FromFormatCode(c.code);
        EXPECT_EQ(format, expected) << c.code;
    }
    // Code 0 is exactly the standard 32-bit descriptor.
    EXPECT_EQ([] { CPixelFormat f; f.FromFormatCode(0); return f; }(), g_PixelFormatStandard32);
    // A code outside 0 to 7 resets even a filled descriptor to a default one with 0 bits per
    // pixel.
    for (int code : {8, -1, 100})
    {
        CPixelFormat format = g_PixelFormatStandard32;
        format.FromFormatCode(code);
        EXPECT_EQ(format, CPixelFormat()) << code;
        EXPECT_EQ(format.m_nBitsPerPixel, 0);
    }
}
