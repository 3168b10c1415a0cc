// A library's bitmaps decoded on worker threads: the textures are made in document order from the
// same pixels as when the loading thread decodes alone, and a damaged bitmap among them fails as
// it does then, after the textures of the bitmaps before it.
#include "tests/engine/sprites/SprFileFixture.h"

#include "engine/core/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Engine::ref_ptr;
using Engine::Graphics::SprFile::CSprFile;
using SprTest::RGBA;

constexpr int BITMAPS = 9;

// Nine bitmaps of their own sizes and pictures (the texture calls show the order), in three
// encodings: PNG with alpha, PNG colour with a PNG alpha pack, JPEG with a PNG alpha pack. Each is
// cut by one sprite that keeps its pixels.
SprTest::Bytes ManyBitmapsLibrary()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* lossless = SprTest::AddLosslessProfile(document);
    AnimSDK::CCompressionProfile* packed = document.AddDefaultProfile();
    packed->m_nImageMethod = AnimSDK::IMAGE_METHOD_PNG_COLOUR;
    packed->m_nAlphaMethod = AnimSDK::ALPHA_METHOD_PNG;
    AnimSDK::CCompressionProfile* lossy = document.AddDefaultProfile();
    lossy->m_nImageMethod = AnimSDK::IMAGE_METHOD_JPEG;
    lossy->m_nAlphaMethod = AnimSDK::ALPHA_METHOD_PNG;
    AnimSDK::CCompressionProfile* profiles[] = {lossless, packed, lossy};
    for (int i = 0; i < BITMAPS; ++i)
    {
        const int width = 8 + 4 * i, height = 24 - 2 * i;
        const CBitmapIO::CImage picture = SprTest::MakeImage(width, height, [i](int x, int y) {
            return RGBA(uint32_t(x * 7 + i * 20) & 0xFF, uint32_t(y * 9) & 0xFF, uint32_t(i * 25),
                        x < 3 ? 255 : uint32_t(40 + 10 * i + y));
        });
        AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(document, picture, profiles[i % 3]);
        const std::string name = "sprite" + std::to_string(i);
        AnimSDK::CAnimSprite* sprite = SprTest::AddSprite(document, name.c_str(), {SprTest::Piece(bitmap, 0, 0, 3, 2)});
        sprite->m_bFreePixels = false;
    }
    return SprTest::WriteLibrary(document);
}

// The library with the image pack of one bitmap made unreadable (its first bytes name no format).
SprTest::Bytes WithDamagedBitmap(SprTest::Bytes bytes, int damaged)
{
    SprTest::CByteStream stream(bytes);
    AnimSDK::CAnimFile document;
    SprTest::ReadLibrary(stream, document);
    const size_t offset = size_t(document.GetBitmap(damaged)->GetImagePackOffset());
    for (size_t k = 0; k < 4; ++k)
        bytes[offset + k] = 0;
    return bytes;
}

// What a load leaves: the texture calls, then per bitmap its decoded pixels and whether the
// sprite's piece is transparent.
struct CLoadResult
{
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<bool> transparent;
    std::string error;
};

class BitmapDecodeQueue : public SprTest::CSprFileFixture
{
protected:
    void TearDown() override
    {
        CSprFile::SetDecodeWorkers(-1);
        SprTest::CSprFileFixture::TearDown();
    }

    CLoadResult Load(const char* path, int workers)
    {
        CSprFile::SetDecodeWorkers(workers);
        const size_t before = TextureCalls().size();
        CLoadResult result;
        try
        {
            ref_ptr<CSprFile> file = m_pSprFiles->LoadSprFile(path, false);
            for (int i = 0; i < file->GetBitmapCount(); ++i)
            {
                const Engine::Graphics::CBitmap& image = *file->GetBitmap(i)->GetDecodedImage();
                result.pixels.emplace_back(image.GetPixels(), image.GetPixels() + image.GetPixelBytes());
                const AnimSDK::CAnimSprite& sprite = *file->GetDocument().GetSprite(i);
                result.transparent.push_back(sprite.m_Frames[0].m_Pieces[0].m_bHasTransparency);
            }
            m_pSprFiles->ReleaseSprFile(file.Get());
        }
        catch (const Engine::CException& error)
        {
            result.error = error.GetMessage().GetString();
        }
        const std::vector<std::string> calls = TextureCalls();
        result.calls.assign(calls.begin() + std::ptrdiff_t(before), calls.end());
        return result;
    }
};

TEST_F(BitmapDecodeQueue, WorkersGiveTheSamePixelsAndTheDocumentsUploadOrder)
{
    WriteData("spr/many.spr", ManyBitmapsLibrary());
    const CLoadResult alone = Load("spr/many.spr", 0);
    ASSERT_EQ(alone.error, "");
    ASSERT_EQ(alone.calls.size(), size_t(BITMAPS));
    for (int i = 0; i < BITMAPS; ++i)
    {
        const std::string size = GraphicsTest::Text("CreateHardwareTexture(%dx%d,", 8 + 4 * i, 24 - 2 * i);
        EXPECT_EQ(alone.calls[size_t(i)].rfind(size, 0), 0u) << alone.calls[size_t(i)];
    }
    // Decoding ahead of the uploads by any number of workers, several times over.
    for (int workers : {1, 3, 8})
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(std::to_string(workers) + " workers, round " + std::to_string(round));
            const CLoadResult threaded = Load("spr/many.spr", workers);
            EXPECT_EQ(threaded.error, "");
            EXPECT_EQ(threaded.calls, alone.calls);
            EXPECT_EQ(threaded.pixels, alone.pixels);
            EXPECT_EQ(threaded.transparent, alone.transparent);
        }
}

TEST_F(BitmapDecodeQueue, ADamagedBitmapFailsAfterTheTexturesBeforeIt)
{
    for (int damaged : {0, 4, BITMAPS - 1})
    {
        SCOPED_TRACE("bitmap " + std::to_string(damaged));
        WriteData("spr/damaged.spr", WithDamagedBitmap(ManyBitmapsLibrary(), damaged));
        const CLoadResult alone = Load("spr/damaged.spr", 0);
        EXPECT_EQ(alone.error, "AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error");
        EXPECT_EQ(alone.calls.size(), size_t(damaged));
        for (int workers : {1, 3})
        {
            const CLoadResult threaded = Load("spr/damaged.spr", workers);
            EXPECT_EQ(threaded.error, alone.error) << workers << " workers";
            EXPECT_EQ(threaded.calls, alone.calls) << workers << " workers";
        }
        EXPECT_EQ(m_pSprFiles->GetObjectCount(), 0);
    }
}

} // namespace
