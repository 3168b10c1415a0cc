// The sprite-library builder: libraries built from pictures and descriptions, across the
// compression methods and several profiles, read back through the engine with identical pixels or
// within the lossy methods' tolerances; and the descriptions it refuses.
//
// Tolerances (largest difference of one channel, on the smooth 32 x 32 picture; packs that stay
// compressed are compared through the pixel converter): TGA, PNG, 32-bit QIMG and lossless JPEG
// 2000: exact; JPEG at quality 90 with a PNG alpha pack: 8 on colour, alpha exact; DXT5: 16 on
// colour and 4 on alpha; 16-bit QIMG BGR565 with a PNG alpha pack: 8 on colour, alpha exact;
// PVRTC at 4 bits per pixel: mean difference below 12.
#include "tools/SprLibraryBuilder.h"

#include "engine/core/Exception.h"
#include "engine/core/StdioFile.h"
#include "engine/images/BitmapIO.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
using CBitmapIO::CImage;

void WritePNG(const Tests::CTestFolder& folder, const std::string& name, const CImage& picture)
{
    void* block = nullptr;
    int size = 0;
    ASSERT_TRUE(CBitmapIO::SavePNG(picture, block, size, true, CBitmapIO::CHANNEL_COLOUR));
    folder.Write(name, std::string(static_cast<char*>(block), size_t(size)));
    free(block);
}

int Difference(uint32_t a, uint32_t b, int channel)
{
    return std::abs(int((a >> (8 * channel)) & 255) - int((b >> (8 * channel)) & 255));
}

// Fixture whose members are filled by Build and read by Decoded, so Decoded is only valid after a
// successful Build in the same test; BuildError works on its own files and touches neither member.
class SprLibraryBuilder : public ::testing::Test
{
protected:
    // Builds the description (written as "lib.xml") into "lib.spr" and reads it back; the packs
    // stay readable through the stream.
    void Build(const std::string& xml)
    {
        m_Folder.Write("lib.xml", xml);
        SprBuild::BuildFile(m_Folder.File("lib.xml"), m_Folder.File("lib.spr"));
        const std::string bytes = Read("lib.spr");
        // The stream is kept as a member rather than a local because Decoded later loads pixel
        // packs from m_Stream->File(), long after Build has returned.
        m_Stream = std::make_unique<SprTest::CByteStream>(SprTest::Bytes(bytes.begin(), bytes.end()));
        m_Document = std::make_unique<AnimSDK::CAnimFile>();
        SprTest::ReadLibrary(*m_Stream, *m_Document);
    }
    std::string Read(const std::string& name) const { return Tests::CTestFolder::Read(m_Folder.File(name)); }

    // Bitmap `index` decoded and brought to standard pixels.
    CImage Decoded(int index)
    {
        // The bitmap pointer is dereferenced unchecked, so `index` must be below GetBitmapCount().
        AnimSDK::CAnimBitmap& bitmap = *m_Document->GetBitmap(index);
        bitmap.LoadImageFromSprFile(m_Stream->File());
        // The clone is converted rather than the bitmap's own image, so converting here leaves the
        // document's bitmap as it was loaded; EXPECT rather than ASSERT still returns the image
        // after a failed conversion.
        CImage image = bitmap.GetImage().Clone();
        EXPECT_TRUE(AnimSDK::ConvertToStandard32(image));
        return image;
    }

    // Returns the thrown CException's message, or an empty string when the build succeeds, so an
    // accepted description fails the caller's comparison; exceptions of other types pass straight
    // out.
    std::string BuildError(const std::string& xml)
    {
        m_Folder.Write("bad.xml", xml);
        try
        {
            SprBuild::BuildFile(m_Folder.File("bad.xml"), m_Folder.File("bad.spr"));
        }
        catch (const Engine::CException& error)
        {
            EXPECT_FALSE(std::filesystem::exists(m_Folder.File("bad.spr"))) << "a refused library was left";
            return error.GetMessage().GetString();
        }
        return "";
    }

    Tests::CTestFolder m_Folder;
    std::unique_ptr<SprTest::CByteStream> m_Stream;
    std::unique_ptr<AnimSDK::CAnimFile> m_Document;
};

// One bitmap per table row plus a PVRTC bitmap, all from one picture, each held to the tolerance
// its row gives.
TEST_F(SprLibraryBuilder, LibrariesOfEveryMethodReadBackWithinTheirTolerances)
{
    const CImage picture = SprTest::SmoothPicture(32, 32);
    WritePNG(m_Folder, "images/picture.png", picture);
    // Per row: the profile's attribute text, the largest allowed difference on colour and on
    // alpha, and whether the loaded pixel format should still be compressed.
    const struct
    {
        const char* m_pProfile;
        int m_nColour;
        int m_nAlpha;
        bool m_bCompressed;
    } profiles[] = {
        {R"(name="tga" image_method="1" alpha_method="0")", 0, 0, false},
        {R"(name="png" image_method="6" alpha_method="0")", 0, 0, false},
        {R"(name="png+png" image_method="3" alpha_method="9")", 0, 0, false},
        {R"(name="jpeg+png" image_method="5" image_quality="90" alpha_method="7")", 8, 0, false},
        {R"(name="j2k" image_method="15" image_quality="0" alpha_method="16" alpha_quality="0")", 0, 0, false},
        {R"(name="qimg" image_method="17" format_code="7" alpha_method="0")", 0, 0, false},
        {R"(name="565" image_method="17" format_code="4" colour_dither="0" alpha_method="7")", 8, 0, false},
        {R"(name="dxt5" image_method="10" dxt_variant="4" alpha_method="0")", 16, 4, true},
    };
    // 0x1017 (4119) and 0x1016 (4118) lie inside the ranges the refusal test expects, 4118 upward
    // and 0 to 4120.
    std::string xml = "<sprlib sprite_version=\"0x1017\" file_version=\"0x1016\">\n";
    for (const auto& p : profiles)
        xml += std::string("  <profile ") + p.m_pProfile + "/>\n";
    // PVRTC stays outside the table because it is judged by a mean difference per channel, not by
    // a maximum.
    xml += "  <profile name=\"pvrtc\" image_method=\"18\" pvrtc_4bits=\"1\" alpha_method=\"0\"/>\n";
    // The profile name is cut from the row's text: substr from 6 skips `name="` and stops at the
    // next quote, so `name="tga" ...` gives "tga"; bitmap bi therefore links to row i.
    for (size_t i = 0; i < std::size(profiles); ++i)
        xml += "  <bitmap name=\"b" + std::to_string(i) + "\" image=\"images/picture.png\" profile=\"" +
               std::string(profiles[i].m_pProfile).substr(6, std::string(profiles[i].m_pProfile).find('"', 6) - 6) +
               "\"/>\n";
    xml += "  <bitmap name=\"pvrtc\" image=\"images/picture.png\" profile=\"pvrtc\"/>\n";
    xml += "</sprlib>\n";
    Build(xml);

    // Eight table rows plus the PVRTC profile and bitmap make nine of each.
    ASSERT_EQ(m_Document->GetProfileCount(), int(std::size(profiles)) + 1);
    ASSERT_EQ(m_Document->GetBitmapCount(), int(std::size(profiles)) + 1);
    const std::vector<uint32_t> expected = SprTest::Pixels(picture);
    for (size_t i = 0; i < std::size(profiles); ++i)
    {
        SCOPED_TRACE(profiles[i].m_pProfile);
        // Profiles are numbered in list order and each bitmap links to its own.
        EXPECT_EQ(m_Document->GetProfile(int(i))->m_nID, 1001 + int(i));
        EXPECT_EQ(m_Document->GetBitmap(int(i))->GetProfile(), m_Document->GetProfile(int(i)));
        // Loading first exposes the stored pixel format for the compression check; FreePixels then
        // lets Decoded load the pack again from the stream.
        m_Document->GetBitmap(int(i))->LoadImageFromSprFile(m_Stream->File());
        EXPECT_EQ(m_Document->GetBitmap(int(i))->GetPixelFormat().IsCompressed(), profiles[i].m_bCompressed);
        m_Document->GetBitmap(int(i))->FreePixels();
        const std::vector<uint32_t> decoded = SprTest::Pixels(Decoded(int(i)));
        ASSERT_EQ(decoded.size(), expected.size());
        // Both are maxima over every pixel: colour over bytes 0 to 2, alpha over byte 3.
        int colour = 0;
        int alpha = 0;
        for (size_t p = 0; p < expected.size(); ++p)
        {
            for (int channel = 0; channel < 3; ++channel)
                colour = std::max(colour, Difference(expected[p], decoded[p], channel));
            alpha = std::max(alpha, Difference(expected[p], decoded[p], 3));
        }
        EXPECT_LE(colour, profiles[i].m_nColour);
        EXPECT_LE(alpha, profiles[i].m_nAlpha);
    }
    // The PVRTC bitmap comes after the table rows, so its index is the table size, 8; each
    // channel's differences over the 32 x 32 = 1024 pixels are summed and divided by 1024.
    const std::vector<uint32_t> pvrtc = SprTest::Pixels(Decoded(int(std::size(profiles))));
    for (int channel = 0; channel < 4; ++channel)
    {
        double sum = 0;
        for (size_t p = 0; p < expected.size(); ++p)
            sum += Difference(expected[p], pvrtc[p], channel);
        EXPECT_LT(sum / double(expected.size()), 12.0) << "PVRTC channel " << channel;
    }
}

TEST_F(SprLibraryBuilder, SpritesFramesAndStripsAreBuiltAsDescribed)
{
    // Red follows x and green follows y, so every 16 x 16 cell of the 64 x 32 sheet differs from
    // the others.
    WritePNG(m_Folder, "sheet.png",
             SprTest::MakeImage(64, 32, [](int x, int y) { return SprTest::RGBA(uint32_t(x), uint32_t(y), 9, 255); }));
    Build(R"(<sprlib>
  <bitmap name="sheet" image="sheet.png"/>
  <sprite name="walk" fps="12" loops="2" reverse="yes" pingpong="1" free_pixels="false" mipmaps="true">
    <strip bitmap="sheet" width="16" height="16" count="6" columns="4"/>
  </sprite>
  <sprite name="button">
    <frame width="40" height="20">
      <piece bitmap="sheet" left="0" top="0" right="16" bottom="16" x="2" y="3"/>
      <piece bitmap="sheet" left="16" top="16" right="48" bottom="32" x="18"/>
    </frame>
  </sprite>
</sprlib>)");
    // No profile element: the default profile, under id 1001.
    ASSERT_EQ(m_Document->GetProfileCount(), 1);
    EXPECT_EQ(m_Document->GetProfile(0)->m_nID, 1001);
    EXPECT_EQ(m_Document->GetProfile(0)->m_nImageMethod, 5);

    // FindSprite's result is dereferenced unchecked, so a missing sprite ends the test with a
    // crash rather than a failure.
    const AnimSDK::CAnimSprite& walk = *m_Document->FindSprite("walk");
    EXPECT_EQ(walk.m_Playback.m_fFramesPerSecond, 12.0f);
    EXPECT_EQ(walk.m_Playback.m_nLoopCount, 2);
    EXPECT_TRUE(walk.m_Playback.m_bReverse);
    EXPECT_TRUE(walk.m_Playback.m_bPingPong);
    EXPECT_FALSE(walk.m_bFreePixels);
    EXPECT_TRUE(walk.m_bMipmaps);
    ASSERT_EQ(walk.GetFrameCount(), 6);
    // Six 16 x 16 cells over four columns: frame f starts at ((f % 4) * 16, (f / 4) * 16), so
    // frame 5 gives (16, 16) on the second row.
    const int corners[6][2] = {{0, 0}, {16, 0}, {32, 0}, {48, 0}, {0, 16}, {16, 16}};
    for (int f = 0; f < 6; ++f)
    {
        const AnimSDK::CAnimFramePiece& piece = walk.m_Frames[size_t(f)].m_Pieces[0];
        EXPECT_EQ(piece.m_nLeft, corners[f][0]) << f;
        EXPECT_EQ(piece.m_nTop, corners[f][1]) << f;
        EXPECT_EQ(piece.m_nRight - piece.m_nLeft, 16);
        EXPECT_EQ(walk.m_Frames[size_t(f)].m_nWidth, 16);
    }
    // The second piece gives no y and only its right edge is checked; its bitmap index is 0
    // because "sheet" is the library's only bitmap.
    const AnimSDK::CAnimFrame& frame = m_Document->FindSprite("button")->m_Frames.at(0);
    EXPECT_EQ(frame.m_nWidth, 40);
    ASSERT_EQ(frame.m_Pieces.size(), 2u);
    EXPECT_EQ(frame.m_Pieces[0].m_nX, 2);
    EXPECT_EQ(frame.m_Pieces[0].m_nY, 3);
    EXPECT_EQ(frame.m_Pieces[1].m_nRight, 48);
    EXPECT_EQ(frame.GetPieceBitmapIndex(1), 0);
}

TEST_F(SprLibraryBuilder, DescriptionsTheEngineCouldNotReadAreRefused)
{
    WritePNG(m_Folder, "p.png", SprTest::SmoothPicture(12, 12));
    // A null message means only the prefix is checked, since the missing-image message goes on
    // past that prefix. In the version cases, 0x1015 is 4117, one below 4118, and 0x1019 is 4121,
    // one above 4120. In the strip case, the second 8-pixel frame ends at 16, past the 12-pixel
    // bitmap, whether laid across or down.
    const struct
    {
        const char* m_pXml;
        const char* m_pMessage;
    } cases[] = {
        {R"(<sprlib sprite_version="0x1015"/>)",
         "sprbuild : FAILED : <sprlib> has 'sprite_version' = '0x1015', not a number from 4118 to 4294967295"},
        {R"(<sprlib file_version="0x1019"/>)",
         "sprbuild : FAILED : <sprlib> has 'file_version' = '0x1019', not a number from 0 to 4120"},
        {R"(<library/>)", "sprbuild : FAILED : <library> is not <sprlib>"},
        {R"(<sprlib><profile name="a" image_mode="5"/></sprlib>)",
         "sprbuild : FAILED : <profile name=a> has the unknown attribute 'image_mode'"},
        {R"(<sprlib><profile name="a"/><profile name="a"/></sprlib>)",
         "sprbuild : FAILED : <profile name=a> repeats a profile name"},
        {R"(<sprlib><bitmap name="b" image="p.png" profile="x"/></sprlib>)",
         "sprbuild : FAILED : <bitmap name=b> names a profile that no earlier <profile> has"},
        {R"(<sprlib><bitmap name="b" image="none.png"/></sprlib>)", nullptr},
        {R"(<sprlib><sprite name="s"><frame width="4" height="4">
              <piece bitmap="x" left="0" top="0" right="1" bottom="1"/></frame></sprite></sprlib>)",
         "sprbuild : FAILED : <piece> names a bitmap that no earlier <bitmap> has"},
        {R"(<sprlib><bitmap name="b" image="p.png"/>
              <sprite name="s"><strip bitmap="b" width="8" height="8" count="2"/></sprite></sprlib>)",
         "sprbuild : FAILED : <strip> reaches outside its 12x12 bitmap"},
        // What the engine's writer refuses: a PVR of a side that is no power of two.
        {R"(<sprlib><profile name="pvr" image_method="18"/><bitmap name="b" image="p.png"/></sprlib>)",
         "CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap"},
    };
    for (const auto& c : cases)
    {
        const std::string message = BuildError(c.m_pXml);
        if (c.m_pMessage)
            EXPECT_EQ(message, c.m_pMessage) << c.m_pXml;
        else
            EXPECT_EQ(message.rfind("sprbuild : FAILED : Can't open the image '", 0), 0u) << message;
    }
}

TEST_F(SprLibraryBuilder, TheWrapperCarriesTheAskedVersions)
{
    AnimSDK::CAnimFile document;
    SprTest::AddLosslessProfile(document);
    Engine::CMemoryFile file;
    // Arguments are the sprite version and then the file version: the file version appears at
    // offset 4, the sprite version inside the "spr" chunk.
    SprBuild::WriteSprFile(document, file, 0x1020, 0x1002);
    const uint8_t* bytes = file.GetBuffer();
    // Reads a little-endian 32-bit word at byte offset `at`.
    auto word = [&](int at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(word(0), 0x6D696E61u);
    EXPECT_EQ(word(4), 0x1002u);
    // Word 16 holds a byte count to skip past offset 20; the next chunk's tag, sprite version and
    // size follow there. With skipped = 0 they sit at 20, 24 and 28, and the size is the file size
    // minus 32.
    const uint32_t skipped = word(16);
    EXPECT_EQ(word(20 + int(skipped)), 0x00727073u);
    EXPECT_EQ(word(24 + int(skipped)), 0x1020u);
    // The "spr" chunk holds the rest of the file.
    EXPECT_EQ(word(28 + int(skipped)), uint32_t(file.GetSize()) - 32 - skipped);

    Engine::CMemoryFile other;
    // Each call puts one version just outside the bounds the description checks use: sprite
    // version 4117 below 4118, then file version 4121 above 4120.
    EXPECT_THROW(SprBuild::WriteSprFile(document, other, 0x1015, 0x1018), Engine::CException);
    EXPECT_THROW(SprBuild::WriteSprFile(document, other, 0x1016, 0x1019), Engine::CException);
}

} // namespace
