// A library's bitmaps decoded on worker threads: the textures are made in document order from the
// same pixels as when the loading thread decodes alone, and a damaged bitmap among them fails as
// it does then, after the textures of the bitmaps before it. The same holds for a library read
// ahead before its load (SprFileReadAhead.h), whose load also logs what it logs without; a file
// missing, damaged or changed since it was read ahead loads as without a read-ahead. However it
// is decoded, at once or by the delayed loader, a damaged bitmap's line names the library, where
// it was found and the bitmap, just before its exception.
#include "tests/engine/sprites/SprFileFixture.h"

#include "engine/core/Exception.h"
#include "engine/sprites/SprFileReadAhead.h"
#include "tests/engine/images/PNGChunks.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Engine::ref_ptr;
using Engine::Graphics::SprFile::CSprFile;
using Engine::Graphics::SprFile::CSprFileReadAhead;
using SprTest::RGBA;

constexpr int BITMAPS = 9;

// PNG colour with a PNG alpha pack.
AnimSDK::CCompressionProfile* AddPackedProfile(AnimSDK::CAnimFile& document)
{
    AnimSDK::CCompressionProfile* packed = document.AddDefaultProfile();
    packed->m_nImageMethod = AnimSDK::IMAGE_METHOD_PNG_COLOUR;
    packed->m_nAlphaMethod = AnimSDK::ALPHA_METHOD_PNG;
    return packed;
}

// Nine bitmaps of their own sizes and pictures (the texture calls show the order), in three
// encodings: PNG with alpha, PNG colour with a PNG alpha pack, JPEG with a PNG alpha pack. Each is
// cut by one sprite that keeps its pixels.
SprTest::Bytes ManyBitmapsLibrary()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* lossless = SprTest::AddLosslessProfile(document);
    AnimSDK::CCompressionProfile* packed = AddPackedProfile(document);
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

enum class Damage
{
    FORMAT,     // its first bytes name no format
    DATA_CHECK, // a PNG whose rows decode and whose data check, after the last row, fails
};

// The library with the image pack of one bitmap damaged.
SprTest::Bytes WithDamagedBitmap(SprTest::Bytes bytes, int damaged, Damage damage = Damage::FORMAT)
{
    SprTest::CByteStream stream(bytes);
    AnimSDK::CAnimFile document;
    SprTest::ReadLibrary(stream, document);
    const AnimSDK::CAnimBitmap& bitmap = *document.GetBitmap(damaged);
    const size_t offset = size_t(bitmap.GetImagePackOffset());
    if (damage == Damage::DATA_CHECK)
    {
        EXPECT_TRUE(Tests::FailPNGDataCheckApart(bytes.data() + offset, size_t(bitmap.GetImagePackSize())));
        return bytes;
    }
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
    // The log lines of the load.
    std::vector<std::string> log;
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
        Tests::CLogCapture log;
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
        result.log = log.Lines();
        return result;
    }

    // Reads the files ahead with `workers` and hands the read-ahead to the sprite-file manager;
    // the number of files read ahead. The start logs nothing.
    int ReadAhead(const std::vector<Engine::CString>& names, int workers)
    {
        CSprFile::SetDecodeWorkers(workers);
        auto readAhead = std::make_unique<CSprFileReadAhead>();
        {
            Tests::CLogCapture log;
            readAhead->Start(names);
            EXPECT_EQ(log.Lines(), std::vector<std::string>());
        }
        const int count = readAhead->GetCount();
        m_pSprFiles->SetReadAhead(std::move(readAhead));
        return count;
    }
    int ReadAheadLeft() const { return m_pSprFiles->GetReadAhead() ? m_pSprFiles->GetReadAhead()->GetCount() : 0; }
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

// Decoded by workers during the load or read ahead before it.
TEST_F(BitmapDecodeQueue, ADamagedBitmapFailsAfterTheTexturesBeforeIt)
{
    for (int damaged : {0, 4, BITMAPS - 1})
    {
        SCOPED_TRACE("bitmap " + std::to_string(damaged));
        WriteData("spr/damaged.spr", WithDamagedBitmap(ManyBitmapsLibrary(), damaged));
        const CLoadResult alone = Load("spr/damaged.spr", 0);
        EXPECT_EQ(alone.error, "AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error");
        EXPECT_EQ(alone.calls.size(), size_t(damaged));
        for (bool readAhead : {false, true})
            for (int workers : {0, 1, 3})
            {
                SCOPED_TRACE(std::to_string(workers) + (readAhead ? " workers, read ahead" : " workers"));
                if (readAhead)
                {
                    ASSERT_EQ(ReadAhead({"spr/damaged.spr"}, workers), 1);
                }
                const CLoadResult threaded = Load("spr/damaged.spr", workers);
                EXPECT_EQ(threaded.error, alone.error);
                EXPECT_EQ(threaded.calls, alone.calls);
                EXPECT_EQ(threaded.log, alone.log);
            }
        EXPECT_EQ(m_pSprFiles->GetObjectCount(), 0);
    }
}

// One bitmap cut by five sprites, one cut by none.
SprTest::Bytes SharedBitmapLibrary()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    AnimSDK::CAnimBitmap* shared = SprTest::AddBitmap(document, SprTest::SmoothPicture(8, 8), profile);
    SprTest::AddBitmap(document, SprTest::SmoothPicture(4, 4), profile);
    for (const char* name : {"s0", "s1", "s2", "s3", "s4"})
        SprTest::AddSprite(document, name, {SprTest::Piece(shared, 0, 0, 4, 4)});
    return SprTest::WriteLibrary(document);
}

// A smooth bitmap cut by "calm", then two of noise whose PNG image packs fill several IDAT chunks:
// one with its alpha, cut by "noise", one without, with an alpha pack of its own, cut by "grain".
SprTest::Bytes NoisyBitmapsLibrary()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* lossless = SprTest::AddLosslessProfile(document);
    AnimSDK::CCompressionProfile* packed = AddPackedProfile(document);
    AnimSDK::CAnimBitmap* calm = SprTest::AddBitmap(document, SprTest::SmoothPicture(8, 8), lossless);
    uint32_t state = 99;
    const auto noise = [&state](int, int) {
        state = state * 1103515245u + 12345u;
        return state >> 1;
    };
    AnimSDK::CAnimBitmap* noisy = SprTest::AddBitmap(document, SprTest::MakeImage(64, 64, noise), lossless);
    AnimSDK::CAnimBitmap* grainy = SprTest::AddBitmap(document, SprTest::MakeImage(64, 64, noise), packed);
    SprTest::AddSprite(document, "calm", {SprTest::Piece(calm, 0, 0, 8, 8)});
    SprTest::AddSprite(document, "noise", {SprTest::Piece(noisy, 0, 0, 64, 64)});
    SprTest::AddSprite(document, "grain", {SprTest::Piece(grainy, 0, 0, 64, 64)});
    return SprTest::WriteLibrary(document);
}

TEST_F(BitmapDecodeQueue, ADamagedBitmapIsNamedWithItsLibraryJustBeforeItsException)
{
    const std::string message = "AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error";
    const struct
    {
        SprTest::Bytes m_Library;
        int m_nDamaged;
        const char* m_pUsers; // what the line says cuts from the bitmap
        Damage m_Damage;
    } cases[] = {
        {ManyBitmapsLibrary(), 4, "'sprite4'", Damage::FORMAT},
        {SharedBitmapLibrary(), 0, "'s0', 's1', 's2' and 2 more", Damage::FORMAT},
        {SharedBitmapLibrary(), 1, "no sprite", Damage::FORMAT},
        {NoisyBitmapsLibrary(), 1, "'noise'", Damage::DATA_CHECK},
        {NoisyBitmapsLibrary(), 2, "'grain'", Damage::DATA_CHECK},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("bitmap ") + std::to_string(c.m_nDamaged) + ", " + c.m_pUsers +
                     (c.m_Damage == Damage::DATA_CHECK ? ", data check" : ""));
        const SprTest::Bytes damaged = WithDamagedBitmap(c.m_Library, c.m_nDamaged, c.m_Damage);
        WriteData("spr/damaged.spr", damaged);
        SprTest::CByteStream stream(damaged);
        AnimSDK::CAnimFile document;
        SprTest::ReadLibrary(stream, document);
        const std::string fault = "FAILED : 'spr/damaged.spr' in folder '" + m_Data.GetPath() + "' : bitmap " +
                                  std::to_string(c.m_nDamaged) + " (image pack at offset " +
                                  std::to_string(document.GetBitmap(c.m_nDamaged)->GetImagePackOffset()) +
                                  ", cut by " + c.m_pUsers + ") : " + message;

        // Loaded at once, decoded by the loading thread, by workers or read ahead.
        for (bool readAhead : {false, true})
            for (int workers : {0, 1, 3})
            {
                SCOPED_TRACE(std::to_string(workers) + (readAhead ? " workers, read ahead" : " workers"));
                if (readAhead)
                {
                    ASSERT_EQ(ReadAhead({"spr/damaged.spr"}, workers), 1);
                }
                const CLoadResult loaded = Load("spr/damaged.spr", workers);
                EXPECT_EQ(loaded.error, message);
                ASSERT_FALSE(loaded.log.empty());
                EXPECT_EQ(loaded.log.back(), "CSprFile::CreateTextures(...) : " + fault);
                EXPECT_EQ(std::count_if(loaded.log.begin(), loaded.log.end(),
                                        [](const std::string& line) { return line.find("FAILED") != std::string::npos; }),
                          1);
            }

        // Loaded delayed, decoded by the delayed loader's items.
        ref_ptr<CSprFile> delayed = m_pSprFiles->LoadSprFile("spr/damaged.spr", true);
        ref_ptr<Engine::IDelayedLoader> loader = m_pSprFiles->CreateDelayedLoader();
        loader->Begin();
        Tests::CLogCapture log;
        std::string error;
        for (int item = 0; item < loader->GetItemCount() && error.empty(); ++item)
        {
            try
            {
                loader->LoadItem(item);
            }
            catch (const Engine::CException& thrown)
            {
                error = thrown.GetMessage().GetString();
            }
        }
        loader->End();
        EXPECT_EQ(error, message);
        EXPECT_EQ(log.LastLine(), "CSprFile::ReloadImage(...) : " + fault) << log.Text();
        m_pSprFiles->ReleaseSprFile(delayed.Get());
    }
}

TEST_F(BitmapDecodeQueue, AFileReadAheadLoadsAsWithoutIt)
{
    WriteData("spr/many.spr", ManyBitmapsLibrary());
    const CLoadResult alone = Load("spr/many.spr", 0);
    ASSERT_EQ(alone.error, "");
    for (int workers : {0, 1, 3, 8})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        // Named as a caller may name it: the resource name is what counts.
        ASSERT_EQ(ReadAhead({"SPR\\Many.spr"}, workers), 1);
        const CLoadResult ahead = Load("spr/many.spr", workers);
        EXPECT_EQ(ReadAheadLeft(), 0) << "the load took the read-ahead";
        EXPECT_EQ(ahead.error, "");
        EXPECT_EQ(ahead.calls, alone.calls);
        EXPECT_EQ(ahead.pixels, alone.pixels);
        EXPECT_EQ(ahead.transparent, alone.transparent);
        EXPECT_EQ(ahead.log, alone.log);
    }
}

// Files the read-ahead leaves out, and a file changed after it was read ahead: each load goes as
// without a read-ahead (same error, same textures and log; the changed file's own pixels).
TEST_F(BitmapDecodeQueue, AFileMissingDamagedOrChangedSinceTheReadAheadLoadsAsWithoutIt)
{
    const SprTest::Bytes many = ManyBitmapsLibrary();
    SprTest::Bytes cut(many.begin(), many.begin() + std::ptrdiff_t(many.size() / 2));
    SprTest::Bytes badMagic = many;
    badMagic[0] ^= 0xFF;
    // Another library, whose bitmaps lie elsewhere.
    const SprTest::Bytes moved = SprTest::TilesLibrary();
    const struct
    {
        const char* m_pCase;
        bool m_bPresent;
        SprTest::Bytes m_Before; // the file when read ahead (absent: not written)
        SprTest::Bytes m_After;  // the file when loaded (empty: missing)
        int m_nReadAhead;        // files the read-ahead opens
    } cases[] = {
        {"missing", false, {}, {}, 0},
        {"cut short", true, cut, cut, 1},
        {"not a library", true, badMagic, badMagic, 1},
        {"replaced by another library", true, many, moved, 1},
        {"cut short after the read-ahead", true, many, cut, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pCase);
        const std::string path = m_Data / "spr/changing.spr";
        std::filesystem::remove(path);
        if (c.m_bPresent)
            WriteData("spr/changing.spr", c.m_Before);
        ASSERT_EQ(ReadAhead({"spr/changing.spr"}, 3), c.m_nReadAhead);
        if (!c.m_After.empty())
            WriteData("spr/changing.spr", c.m_After);
        else
            std::filesystem::remove(path);
        const CLoadResult ahead = Load("spr/changing.spr", 3);
        EXPECT_EQ(ReadAheadLeft(), 0);
        m_pSprFiles->SetReadAhead(nullptr);
        const CLoadResult alone = Load("spr/changing.spr", 0);
        EXPECT_EQ(ahead.error, alone.error);
        EXPECT_EQ(ahead.calls, alone.calls);
        EXPECT_EQ(ahead.pixels, alone.pixels);
        EXPECT_EQ(ahead.log, alone.log);
    }
}

// The read-ahead serves one immediate load of its file: a delayed load reads the file itself and
// leaves it, a second load after the first was released decodes again; what no load took goes
// with the read-ahead, its workers ended.
TEST_F(BitmapDecodeQueue, AReadAheadServesOneImmediateLoadAndWhatIsLeftGoes)
{
    WriteData("spr/many.spr", ManyBitmapsLibrary());
    ASSERT_EQ(ReadAhead({"spr/many.spr", "spr/tiles.spr", "spr/many.spr", "spr/none.spr"}, 3), 2);
    {
        ref_ptr<CSprFile> delayed = m_pSprFiles->LoadSprFile("spr/tiles.spr", true);
        EXPECT_EQ(ReadAheadLeft(), 2);
        m_pSprFiles->ReleaseSprFile(delayed.Get());
    }
    const CLoadResult first = Load("spr/many.spr", 3);
    EXPECT_EQ(ReadAheadLeft(), 1);
    const CLoadResult second = Load("spr/many.spr", 3);
    EXPECT_EQ(ReadAheadLeft(), 1);
    EXPECT_EQ(second.pixels, first.pixels);
    EXPECT_EQ(second.calls, first.calls);
    m_pSprFiles->SetReadAhead(nullptr);
    EXPECT_EQ(m_pSprFiles->GetReadAhead(), nullptr);
}

} // namespace
