// Sprite-file bitmaps: the record written from pixels under every compression method and read back
// through LoadImageFromSprFile, the alpha reduction, the DXT1 threshold, the alpha pack decoded
// into images of other formats, and what a failing pack does.
//
// Tolerances, for the 32 x 32 smooth picture of SmoothPicture, as the largest difference of one
// channel (compressed packs that stay compressed are compared through the pixel converter):
//   TGA, PNG, QIMG of 32-bit codes, JPEG 2000 at rate 0, PNG alpha packs: exact;
//   JPEG at quality 90: 8 per colour channel; a JPEG alpha pack at quality 90: 4;
//   QIMG at 16 bits: half a step of the stored bits (8 for 5 or 6 bits, 17 for 4 bits), no dithering;
//   DXT3 and DXT5: 16 per colour channel; DXT3 alpha 9 (4 bits), DXT5 alpha 4;
//   DXT1: alpha exactly 0 or 255 by the threshold, colour of opaque pixels 16;
//   PVRTC: the mean difference of every channel below 12 at 4 bits per pixel and 16 at 2 bits.
#include "SprTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/images/BitmapIO.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
using AnimSDK::CAnimBitmap;
using AnimSDK::CAnimFile;
using AnimSDK::CCompressionProfile;
using CBitmapIO::CImage;
using SprTest::Bytes;
using SprTest::CByteStream;
using SprTest::CRawWriter;
using SprTest::RGBA;

// The record of the picture under the settings.
Bytes WriteRecord(const CImage& picture, const CCompressionProfile& settings)
{
    CAnimFile document;
    CCompressionProfile* profile = document.AddDefaultProfile();
    *profile = settings;
    CAnimBitmap* bitmap = SprTest::AddBitmap(document, picture, profile);
    CRawWriter writer;
    bitmap->Serialize(writer.Archive());
    return writer.Take();
}

// Reads a record and decodes its packs, as a sprite file does; the pixels as they come.
CImage ReadRecord(const Bytes& record, CCompressionProfile* profileOut = nullptr)
{
    CAnimFile document;
    CAnimBitmap* bitmap = document.CreateBitmap();
    bitmap->SetProfile(document.AddDefaultProfile());
    document.AddBitmap(bitmap);
    CByteStream stream(record);
    Engine::CArchive archive(stream.File(), false);
    bitmap->Serialize(archive);
    EXPECT_EQ(stream.File().Tell(), stream.File().GetSize());
    bitmap->LoadImageFromSprFile(stream.File());
    if (profileOut)
        *profileOut = *bitmap->GetProfile();
    CImage image;
    bitmap->ReleaseImageTo(image);
    return image;
}

// The largest difference of one channel (0 red .. 3 alpha) over the pixels where `where` holds.
template <class WHERE>
int ChannelDifference(const CImage& a, const CImage& b, int channel, WHERE where)
{
    const std::vector<uint32_t> pa = SprTest::Pixels(a);
    const std::vector<uint32_t> pb = SprTest::Pixels(b);
    if (pa.size() != pb.size() || !b.IsStandard32())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < pa.size(); ++i)
        if (where(pa[i]))
        {
            const int difference = int((pa[i] >> (8 * channel)) & 255) - int((pb[i] >> (8 * channel)) & 255);
            worst = std::max(worst, std::abs(difference));
        }
    return worst;
}

int ChannelDifference(const CImage& a, const CImage& b, int channel)
{
    return ChannelDifference(a, b, channel, [](uint32_t) { return true; });
}

double MeanDifference(const CImage& a, const CImage& b, int channel)
{
    const std::vector<uint32_t> pa = SprTest::Pixels(a);
    const std::vector<uint32_t> pb = SprTest::Pixels(b);
    double sum = 0.0;
    for (size_t i = 0; i < pa.size(); ++i)
        sum += std::abs(int((pa[i] >> (8 * channel)) & 255) - int((pb[i] >> (8 * channel)) & 255));
    return pa.empty() ? 0.0 : sum / double(pa.size());
}

CCompressionProfile Settings(int imageMethod, int alphaMethod, int quality = 90)
{
    CCompressionProfile p;
    p.m_nImageMethod = imageMethod;
    p.m_nAlphaMethod = alphaMethod;
    p.m_nImageQuality = quality;
    p.m_nAlphaQuality = quality;
    p.m_nColourDither = 0;
    return p;
}

TEST(AnimBitmap, EveryMethodReadsBackWithinItsTolerance)
{
    const CImage picture = SprTest::SmoothPicture(32, 32);
    struct SCase
    {
        const char* m_pName;
        CCompressionProfile m_Settings;
        int m_Colour[3]; // per channel tolerance
        int m_nAlpha;
        // The pixel format the image pack decodes to before any alpha pack.
        bool m_bStaysCompressed;
    };
    auto with = [](CCompressionProfile p, auto change) {
        change(p);
        return p;
    };
    const SCase cases[] = {
        {"TGA", Settings(1, 0), {0, 0, 0}, 0, false},
        {"TGA (4)", Settings(4, 0), {0, 0, 0}, 0, false},
        {"PNG with alpha", Settings(6, 0), {0, 0, 0}, 0, false},
        {"PNG colour, PNG alpha pack", Settings(3, 7), {0, 0, 0}, 0, false},
        {"PNG colour, PNG alpha pack (9)", Settings(3, 9), {0, 0, 0}, 0, false},
        {"JPEG, JPEG alpha pack", Settings(5, 8), {8, 8, 8}, 4, false},
        {"JPEG (2), PNG alpha pack", Settings(2, 7), {8, 8, 8}, 0, false},
        {"JPEG 2000 lossless, alpha lossless", Settings(15, 16, 0), {0, 0, 0}, 0, false},
        {"QIMG standard", Settings(17, 0), {0, 0, 0}, 0, false},
        {"QIMG RGBA8888 (alpha in byte 0)", with(Settings(17, 0), [](auto& p) { p.m_nFormatCode = 7; }), {0, 0, 0}, 0,
         false},
        {"QIMG BGR888, PNG alpha pack", with(Settings(17, 7), [](auto& p) { p.m_nFormatCode = 1; }), {0, 0, 0}, 0,
         false},
        {"QIMG BGR565, PNG alpha pack", with(Settings(17, 7), [](auto& p) { p.m_nFormatCode = 4; }), {8, 4, 8}, 0,
         false},
        {"QIMG ABGR4444", with(Settings(17, 0), [](auto& p) { p.m_nFormatCode = 2; }), {17, 17, 17}, 17, false},
        {"DXT3", with(Settings(10, 0), [](auto& p) { p.m_nDXTVariant = 2; }), {16, 16, 16}, 9, true},
        {"DXT5", with(Settings(10, 0), [](auto& p) { p.m_nDXTVariant = 4; }), {16, 16, 16}, 4, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        const CImage decoded = ReadRecord(WriteRecord(picture, c.m_Settings));
        ASSERT_EQ(decoded.m_nWidth, 32);
        ASSERT_EQ(decoded.m_nHeight, 32);
        EXPECT_EQ(decoded.m_PixelFormat.IsCompressed(), c.m_bStaysCompressed);
        CImage standard = decoded.Clone();
        ASSERT_TRUE(AnimSDK::ConvertToStandard32(standard));
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LE(ChannelDifference(picture, standard, channel), c.m_Colour[channel]) << "channel " << channel;
        EXPECT_LE(ChannelDifference(picture, standard, 3), c.m_nAlpha);
    }
}

TEST(AnimBitmap, PVRTCPacksStayCompressedAndDecodeCloseToThePicture)
{
    const CImage picture = SprTest::SmoothPicture(32, 32);
    for (int fourBits : {1, 0})
    {
        SCOPED_TRACE(fourBits ? "4 bits per pixel" : "2 bits per pixel");
        CCompressionProfile settings = Settings(18, 0);
        settings.m_nPVRTC4Bits = fourBits;
        CImage decoded = ReadRecord(WriteRecord(picture, settings));
        EXPECT_EQ(decoded.m_PixelFormat.m_nCompression, Engine::Graphics::PIXEL_COMPRESSION_PVRTC);
        ASSERT_TRUE(AnimSDK::ConvertToStandard32(decoded));
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_LT(MeanDifference(picture, decoded, channel), fourBits ? 12.0 : 16.0) << "channel " << channel;
    }
}

TEST(AnimBitmap, DXT1ThresholdsTheAlphaOfACopy)
{
    // Alpha runs over the columns: 0, 99, 100, 127, 128, 200, 255, 255.
    const uint8_t alphas[8] = {0, 99, 100, 127, 128, 200, 255, 255};
    CImage picture = SprTest::MakeImage(8, 8, [&](int x, int) { return RGBA(200, 120, 40, alphas[x]); });
    for (int threshold : {128, 100})
    {
        SCOPED_TRACE(testing::Message() << "threshold " << threshold);
        CAnimFile document;
        CCompressionProfile* profile = document.AddDefaultProfile();
        *profile = Settings(10, 0);
        profile->m_nAlphaThreshold = threshold;
        CAnimBitmap* bitmap = SprTest::AddBitmap(document, picture, profile);
        void* block = nullptr;
        int size = 0;
        ASSERT_TRUE(bitmap->CompressImage(*profile, block, size));
        // The bitmap keeps its alphas.
        EXPECT_EQ(SprTest::Pixels(bitmap->GetImage()), SprTest::Pixels(picture));

        CImage decoded;
        ASSERT_TRUE(CBitmapIO::LoadFromMemory(block, size, decoded, false, true, true));
        free(block);
        const std::vector<uint32_t> pixels = SprTest::Pixels(decoded);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const uint32_t pixel = pixels[size_t(y * 8 + x)];
                const uint32_t expected = alphas[x] >= threshold ? 255u : 0u;
                ASSERT_EQ(pixel >> 24, expected) << "x " << x;
                if (expected == 255)
                {
                    EXPECT_LE(std::abs(int(pixel & 255) - 200), 16);
                }
            }
    }
}

TEST(AnimBitmap, ReduceAlphaBitsKeepsTheTopBitsAndFillsBelowWithTheLowestKept)
{
    const struct
    {
        int m_nBits;
        uint8_t m_nAlpha;
        uint8_t m_nExpected;
    } cases[] = {
        {4, 0x9A, 0x9F}, {4, 0x8A, 0x80}, {4, 0x00, 0x00}, {4, 0xFF, 0xFF}, {8, 0x9A, 0x9A}, {8, 0x01, 0x01},
        {1, 0x80, 0xFF}, {1, 0x7F, 0x00}, {1, 0xFF, 0xFF}, {0, 0xFF, 0x00}, {0, 0x9A, 0x00}, {7, 0x03, 0x03},
        {7, 0x02, 0x03}, {7, 0x04, 0x04}, {6, 0x05, 0x07}, {2, 0x5A, 0x7F}, {2, 0x9A, 0x80},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bits " << c.m_nBits << " alpha " << int(c.m_nAlpha));
        CAnimFile document;
        CImage picture = SprTest::MakeImage(2, 1, [&](int, int) { return RGBA(1, 2, 3, c.m_nAlpha); });
        CAnimBitmap* bitmap = SprTest::AddBitmap(document, picture, nullptr);
        bitmap->ReduceAlphaBits(c.m_nBits);
        for (uint32_t pixel : SprTest::Pixels(bitmap->GetImage()))
            EXPECT_EQ(pixel, RGBA(1, 2, 3, c.m_nExpected));
    }
}

TEST(AnimBitmap, TheAlphaPackCarriesTheReducedAlphaAndLeavesTheBitmap)
{
    CImage picture = SprTest::MakeImage(2, 1, [](int x, int) { return RGBA(9, 9, 9, x == 0 ? 0x9A : 0x8A); });
    CAnimFile document;
    CCompressionProfile* profile = document.AddDefaultProfile();
    *profile = Settings(3, 7);
    profile->m_nAlphaBits = 4;
    CAnimBitmap* bitmap = SprTest::AddBitmap(document, picture, profile);
    void* block = nullptr;
    int size = 0;
    ASSERT_TRUE(bitmap->CompressAlpha(*profile, block, size));
    EXPECT_EQ(SprTest::Pixels(bitmap->GetImage()), SprTest::Pixels(picture));
    CImage grey;
    ASSERT_TRUE(CBitmapIO::LoadFromMemory(block, size, grey, false, false, false));
    free(block);
    EXPECT_EQ(SprTest::Pixels(grey), (std::vector<uint32_t>{RGBA(0x9F, 0x9F, 0x9F), RGBA(0x80, 0x80, 0x80)}));

    // The record stores the profile's alpha bits, and reading stores them into the reader's profile.
    CCompressionProfile read;
    const CImage decoded = ReadRecord(WriteRecord(picture, *profile), &read);
    EXPECT_EQ(read.m_nAlphaBits, 4);
    EXPECT_EQ(SprTest::Pixels(decoded), (std::vector<uint32_t>{RGBA(9, 9, 9, 0x9F), RGBA(9, 9, 9, 0x80)}));
}

TEST(AnimBitmap, WithoutAnAlphaMethodTheRecordHasAnEmptyAlphaPack)
{
    const CImage picture = SprTest::SmoothPicture(4, 4);
    const Bytes record = WriteRecord(picture, Settings(6, 0));
    void* block = nullptr;
    int size = 0;
    ASSERT_TRUE(CBitmapIO::SavePNG(picture, block, size, true, CBitmapIO::CHANNEL_COLOUR));
    CRawWriter expected;
    expected.DWord(uint32_t(size));
    expected.Raw(block, size_t(size));
    expected.DWord(0);
    expected.DWord(8);
    free(block);
    EXPECT_EQ(record, expected.Take());
}

TEST(AnimBitmap, AnAlphaPackGoesIntoStandardPixelsWhateverTheImagePackKept)
{
    // Image packs that do not decode to standard pixels: DXT, PVRTC, 16-bit and 24-bit QIMG, and
    // QIMG with alpha in byte 0. The alpha pack keeps 2 bits, so its alpha differs from any the
    // image pack could bring.
    const CImage picture = SprTest::SmoothPicture(32, 32);
    auto settings = [](int method, auto change) {
        CCompressionProfile p = Settings(method, 7);
        p.m_nAlphaBits = 2;
        change(p);
        return p;
    };
    const struct
    {
        const char* m_pName;
        CCompressionProfile m_Settings;
    } cases[] = {
        {"DXT1", settings(10, [](auto&) {})},
        {"DXT5", settings(10, [](auto& p) { p.m_nDXTVariant = 4; })},
        {"PVRTC", settings(18, [](auto& p) { p.m_nPVRTC4Bits = 1; })},
        {"QIMG BGR888", settings(17, [](auto& p) { p.m_nFormatCode = 1; })},
        {"QIMG BGR565", settings(17, [](auto& p) { p.m_nFormatCode = 4; })},
        {"QIMG ABGR1555", settings(17, [](auto& p) { p.m_nFormatCode = 3; })},
        {"QIMG RGBA8888", settings(17, [](auto& p) { p.m_nFormatCode = 7; })},
    };
    CAnimFile reference;
    CAnimBitmap* reduced = SprTest::AddBitmap(reference, picture, nullptr);
    reduced->ReduceAlphaBits(2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        const CImage decoded = ReadRecord(WriteRecord(picture, c.m_Settings));
        ASSERT_TRUE(decoded.IsStandard32());
        EXPECT_EQ(ChannelDifference(reduced->GetImage(), decoded, 3), 0);
    }
    // The default alpha method, a JPEG pack, over DXT1's one bit of alpha.
    const CImage decoded = ReadRecord(WriteRecord(picture, Settings(10, 8)));
    ASSERT_TRUE(decoded.IsStandard32());
    EXPECT_LE(ChannelDifference(picture, decoded, 3), 4);
}

// A record with a PNG image pack and the given bytes as its alpha pack.
Bytes RecordWithAlphaPack(const CImage& picture, const Bytes& alphaPack)
{
    void* block = nullptr;
    int size = 0;
    EXPECT_TRUE(CBitmapIO::SavePNG(picture, block, size, true, CBitmapIO::CHANNEL_COLOUR));
    CRawWriter w;
    w.DWord(uint32_t(size));
    w.Raw(block, size_t(size));
    free(block);
    w.DWord(uint32_t(alphaPack.size()));
    w.Raw(alphaPack);
    w.DWord(8);
    return w.Take();
}

TEST(AnimBitmap, ABadAlphaPackKeepsTheImageAndIsLogged)
{
    const CImage picture = SprTest::SmoothPicture(8, 8);
    void* block = nullptr;
    int size = 0;
    // A grey picture of another size, and bytes that are no picture at all.
    ASSERT_TRUE(CBitmapIO::SavePNG(SprTest::SmoothPicture(4, 4), block, size, false, CBitmapIO::CHANNEL_ALPHA));
    const Bytes wrongSize(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    free(block);
    for (const Bytes& pack : {wrongSize, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}})
    {
        Tests::CLogCapture log;
        const CImage decoded = ReadRecord(RecordWithAlphaPack(picture, pack));
        EXPECT_EQ(SprTest::Pixels(decoded), SprTest::Pixels(picture));
        EXPECT_TRUE(
            log.Contains("AnimSDK::CAnimBitmap::LoadImageFromSprFile(...) : FAILED : Can't decode the alpha pack"))
            << log.Text();
    }
}

TEST(AnimBitmap, LoadingFailuresThrowTheirMessages)
{
    const CImage picture = SprTest::SmoothPicture(4, 4);
    Bytes notAnImage = RecordWithAlphaPack(picture, {});
    // Spoil the image pack's first bytes.
    notAnImage[4] = 'X';
    notAnImage[5] = 'Y';
    CRawWriter empty;
    empty.DWord(0);
    empty.DWord(0);
    empty.DWord(8);
    Bytes truncated = RecordWithAlphaPack(picture, {});
    truncated.resize(20);
    const struct
    {
        const char* m_pName;
        Bytes m_Record;
        const char* m_pMessage;
    } cases[] = {
        {"no image pack", empty.Take(), "AnimSDK::CAnimBitmap::LoadImageFromSprFile - m_ImagePackSize < 0"},
        {"not an image", notAnImage, "AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        try
        {
            ReadRecord(c.m_Record);
            ADD_FAILURE() << "no exception";
        }
        catch (const Engine::CException& error)
        {
            EXPECT_STREQ(error.GetMessage().GetString(), c.m_pMessage);
        }
    }
    // A pack longer than the rest of the file fails while the record is read.
    CAnimFile document;
    CAnimBitmap* bitmap = document.CreateBitmap();
    document.AddBitmap(bitmap);
    CByteStream stream(truncated);
    Engine::CArchive archive(stream.File(), false);
    try
    {
        bitmap->Serialize(archive);
        ADD_FAILURE() << "no exception";
    }
    catch (const Engine::CException& error)
    {
        EXPECT_NE(strstr(error.GetMessage().GetString(), "Archive serialization error: Cannot read"), nullptr)
            << error.GetMessage().GetString();
    }
}

TEST(AnimBitmap, SavingFailuresThrowTheirMessages)
{
    const CImage picture = SprTest::SmoothPicture(12, 12);
    CCompressionProfile pvrOfAnOddSize = Settings(18, 0);
    const struct
    {
        const char* m_pName;
        CCompressionProfile m_Settings;
        const char* m_pMessage;
    } cases[] = {
        {"unknown image method", Settings(7, 0),
         "CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap"},
        {"PVR of a side that is no power of two", pvrOfAnOddSize,
         "CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap"},
        {"unknown alpha method", Settings(6, 5),
         "CAnimBitmap::Serialize::CompressAlpha(...) : FAILED : Unable to save bitmap"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        try
        {
            WriteRecord(picture, c.m_Settings);
            ADD_FAILURE() << "no exception";
        }
        catch (const Engine::CException& error)
        {
            EXPECT_STREQ(error.GetMessage().GetString(), c.m_pMessage);
        }
    }
}

TEST(AnimBitmap, SetSizeAndCopyPixelsFrom)
{
    CAnimFile document;
    CAnimBitmap* a = document.CreateBitmap();
    document.AddBitmap(a);
    ASSERT_TRUE(a->SetSize(3, 2));
    EXPECT_EQ(SprTest::Pixels(a->GetImage()), std::vector<uint32_t>(6, 0u));
    a->GetPixels()[4] = 77;
    CAnimBitmap* b = document.CreateBitmap();
    document.AddBitmap(b);
    ASSERT_TRUE(b->CopyPixelsFrom(*a));
    EXPECT_EQ(b->GetWidth(), 3);
    EXPECT_EQ(b->GetHeight(), 2);
    EXPECT_EQ(SprTest::Pixels(b->GetImage()), SprTest::Pixels(a->GetImage()));
    EXPECT_FALSE(a->SetSize(-1, 5));
    EXPECT_FALSE(a->HasPixels());
}

} // namespace
