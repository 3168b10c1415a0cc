// Sprite files and their instances: shared and created instances, the instance pool, instances
// that outlive a cleared or destroyed file (run under ASan), textures made at once or by the delayed
// loader, a file whose name is not lower case, and frames rendered into bitmaps.
#include "SprFileFixture.h"

#include "engine/core/Exception.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpritePool.h"
#include "engine/sprites/AnimSprite.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

namespace
{

using Engine::ref_ptr;
using Engine::Graphics::CBitmap;
using Engine::Graphics::CSprite;
using Engine::Graphics::SprFile::CAnimSprite;
using Engine::Graphics::SprFile::CSprFile;
using SprTest::RGBA;

// Adds a helper that copies a rendered bitmap's pixels into a vector, so whole canvases can be
// compared in one expectation.
class SprFileInstances : public SprTest::CSprFileFixture
{
protected:
    // Copies width × height 32-bit values, so it relies on the bitmap holding 4 bytes per pixel
    // with no row padding; the casts make the product a size_t before multiplying.
    static std::vector<uint32_t> Pixels(const CBitmap& bitmap)
    {
        std::vector<uint32_t> pixels(size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()));
        memcpy(pixels.data(), bitmap.GetPixels(), pixels.size() * 4);
        return pixels;
    }
};

TEST_F(SprFileInstances, SharedInstancesPerNameAndNewOnesOnRequest)
{
    // The second argument is false, so textures are made during the load; the delayed tests below
    // pass true.
    ref_ptr<CSprFile> tiles = m_pSprFiles->LoadSprFile("spr/tiles.spr", false);
    CSprite* wall = tiles->GetSprite("wall");
    // Asking again by name, by char pointer or by CString, gives back the same shared instance and
    // does not make a new one.
    EXPECT_EQ(tiles->GetSprite("wall"), wall);
    EXPECT_EQ(tiles->GetSpriteByString(Engine::CString("wall")), wall);
    EXPECT_NE(tiles->GetSprite("floor"), wall);
    EXPECT_TRUE(wall->HasAnimation());
    EXPECT_EQ(wall->GetSprFile(), tiles.Get());
    EXPECT_EQ(tiles->GetSprite("both")->GetFrameCount(), 2);
    // Shared instances are not in the list of live instances.
    EXPECT_TRUE(tiles->GetLiveSprites().empty());

    CAnimSprite& both = tiles->FindAnimSprite("both");
    ref_ptr<CSprite> first = both.CreateSprite();
    ref_ptr<CSprite> second = both.CreateSprite();
    EXPECT_NE(first.Get(), second.Get());
    // Created instances are listed in the order they were made, and an instance leaves the list as
    // soon as its last reference goes.
    EXPECT_EQ(tiles->GetLiveSprites(), (std::vector<CSprite*>{first.Get(), second.Get()}));
    first.Reset();
    EXPECT_EQ(tiles->GetLiveSprites(), (std::vector<CSprite*>{second.Get()}));

    EXPECT_TRUE(tiles->HasAnimSprite("floor"));
    // Names are compared with case: "Floor" is not "floor", and the error repeats the name exactly
    // as it was asked for.
    EXPECT_FALSE(tiles->HasAnimSprite("Floor"));
    EXPECT_EQ(Tests::ThrownMessage([&] { tiles->GetSprite("Floor"); }), "Can't find anim sprite 'Floor'");
    // A null name is reported as an empty name instead of failing some other way.
    EXPECT_EQ(Tests::ThrownMessage([&] { tiles->FindAnimSprite(nullptr); }), "Can't find anim sprite ''");
}

TEST_F(SprFileInstances, ThePoolGrowsBySixteenAndReusesSlots)
{
    ref_ptr<CSprFile> tiles = m_pSprFiles->LoadSprFile("spr/tiles.spr", true);
    CAnimSprite& wall = tiles->FindAnimSprite("wall");
    std::vector<ref_ptr<CSprite>> held;
    for (int i = 0; i < 16; ++i)
        held.push_back(wall.CreateSprite());
    // Slots come in blocks of 16: 16 instances fill the first block, and the 17th adds a second
    // block, giving 32 slots.
    EXPECT_EQ(tiles->GetSpritePool().GetSlotCount(), 16);
    held.push_back(wall.CreateSprite());
    EXPECT_EQ(tiles->GetSpritePool().GetSlotCount(), 32);
    EXPECT_EQ(tiles->GetSpritePool().GetLiveCount(), 17);
    held.clear();
    EXPECT_EQ(tiles->GetSpritePool().GetLiveCount(), 0);
    // All 32 slots become reusable once the holders go, including the 15 that were never used.
    EXPECT_EQ(tiles->GetSpritePool().GetReusableCount(), 32);
    for (int i = 0; i < 32; ++i)
        held.push_back(wall.CreateSprite());
    EXPECT_EQ(tiles->GetSpritePool().GetSlotCount(), 32);

    // A weak reference keeps a destroyed instance's slot from reuse until it goes.
    held.resize(31);
    Engine::weak_ptr<CSprite> watcher;
    {
        // Held is down to 31, so this instance takes the 32nd slot; when it goes, the weak
        // reference pins that slot and no slot is reusable.
        ref_ptr<CSprite> last = wall.CreateSprite();
        watcher = last.Get();
    }
    EXPECT_FALSE(watcher.IsAlive());
    EXPECT_EQ(tiles->GetSpritePool().GetReusableCount(), 0);
    held.push_back(wall.CreateSprite());
    // With every slot taken or pinned, one more instance needs a third block: 32 + 16 = 48 slots.
    EXPECT_EQ(tiles->GetSpritePool().GetSlotCount(), 48);
    watcher.Reset();
    // Dropping the weak reference frees the pinned slot: 48 slots − 32 held = 16 reusable.
    EXPECT_EQ(tiles->GetSpritePool().GetReusableCount(), 16);
}

TEST_F(SprFileInstances, InstancesThatHoldersKeepOutliveClearAndTheFile)
{
    ref_ptr<CSprFile> tiles = m_pSprFiles->LoadSprFile("spr/tiles.spr", false);
    ref_ptr<CSprite> created = tiles->FindAnimSprite("both").CreateSprite();
    ref_ptr<CSprite> shared = tiles->GetSprite("wall");
    ref_ptr<CSprite> other = tiles->FindAnimSprite("floor").CreateSprite();
    // The weak reference is kept until after the file is gone, so the pool still has a pinned slot
    // from a destroyed instance.
    Engine::weak_ptr<CSprite> watcher(other);
    other.Reset();

    // Clear cuts every instance off the file, created and shared alike, but leaves them alive for
    // their holders; each then reports no frames, pieces or anim sprite.
    tiles->Clear();
    for (CSprite* sprite : {created.Get(), shared.Get()})
    {
        EXPECT_GT(sprite->GetRefCount(), 0);
        EXPECT_EQ(sprite->GetSprFile(), nullptr);
        EXPECT_EQ(sprite->GetAnimSprite(), nullptr);
        EXPECT_EQ(sprite->GetFrameCount(), 0);
        EXPECT_EQ(sprite->GetPieceCount(0), 0);
        EXPECT_EQ(sprite->GetAnimFrame(0), nullptr);
    }
    EXPECT_TRUE(tiles->GetLiveSprites().empty());
    EXPECT_EQ(tiles->GetBitmapCount(), 0);

    // The file goes while both instances are held; each goes later, the pool with the last.
    m_pSprFiles->ReleaseSprFile(tiles.Get());
    // The manager's use and this reference are both dropped here, so the file goes while both
    // instances are still held; using them afterwards must not touch freed memory.
    tiles.Reset();
    EXPECT_EQ(created->GetFrameCount(), 0);
    created.Reset();
    watcher.Reset();
    EXPECT_EQ(shared->GetFrameCount(), 0);
    shared.Reset();
}

TEST_F(SprFileInstances, DestroyingAFileLeavesHeldInstancesWithoutFrames)
{
    ref_ptr<CSprite> created;
    Engine::weak_ptr<CSprite> retired;
    {
        ref_ptr<CSprFile> tiles = m_pSprFiles->LoadSprFile("spr/tiles.spr", true);
        created = tiles->FindAnimSprite("wall").CreateSprite();
        ref_ptr<CSprite> gone = tiles->FindAnimSprite("floor").CreateSprite();
        retired = gone.Get();
        // After this release, the test's reference is the file's last one, so the file is
        // destroyed at the closing brace.
        m_pSprFiles->ReleaseSprFile(tiles.Get());
    }
    EXPECT_EQ(m_pSprFiles->GetObjectCount(), 0);
    EXPECT_TRUE(created->HasAnimation());
    EXPECT_EQ(created->GetSprFile(), nullptr);
    EXPECT_EQ(created->GetFrameCount(), 0);
    Engine::Graphics::SSpritePiece piece;
    EXPECT_FALSE(created->GetPiece(0, 0, piece));
    // With no frames, selecting the last frame leaves the frame index at 0.
    created->SelectLastFrame();
    EXPECT_EQ(created->GetFrame(), 0);
    created.Reset();
    retired.Reset();
}

TEST_F(SprFileInstances, DelayedTexturesHoldTheSamePixelsAsImmediateOnes)
{
    ref_ptr<CSprFile> now = m_pSprFiles->LoadSprFile("spr/tiles.spr", false);
    const std::vector<uint8_t> immediate =
        GraphicsTest::FakeOf(now->GetBitmap(0)->GetTexture()->GetHardwareTexture())->m_Uploaded;
    // The 8 × 4 bitmap at 4 bytes per pixel gives 128 uploaded bytes.
    ASSERT_EQ(immediate.size(), 8u * 4 * 4);
    m_pSprFiles->ReleaseSprFile(now.Get());
    now.Reset();

    ref_ptr<CSprFile> later = m_pSprFiles->LoadSprFile("spr/tiles.spr", true);
    EXPECT_FALSE(later->GetBitmap(0)->HasLiveTexture());
    ref_ptr<Engine::IDelayedLoader> loader = m_pSprFiles->CreateDelayedLoader();
    loader->Begin();
    // The library has one bitmap, so there are two items: one decode item and one texture item.
    ASSERT_EQ(loader->GetItemCount(), 2);
    for (int i = 0; i < loader->GetItemCount(); ++i)
        loader->LoadItem(i);
    loader->End();
    ASSERT_TRUE(later->GetBitmap(0)->HasLiveTexture());
    EXPECT_EQ(GraphicsTest::FakeOf(later->GetBitmap(0)->GetTexture()->GetHardwareTexture())->m_Uploaded, immediate);
    // "floor" keeps the pixels and asks for mip maps.
    EXPECT_EQ(TextureCalls().back(), "CreateHardwareTexture(8x4,mip 1,free 0,alpha 8,dither 1/0)");
}

TEST_F(SprFileInstances, AFileWhoseNameIsNotLowerCaseIsReopenedByItsResourceName)
{
    WriteData("spr/Mixed.SPR", SprTest::TilesLibrary());
    ref_ptr<CSprFile> mixed = m_pSprFiles->LoadSprFile("spr/Mixed.SPR", true);
    // The resource name is stored in lower case, while the file on disk keeps its mixed-case name.
    EXPECT_STREQ(mixed->GetResourceName().GetString(), "spr/mixed.spr");
    ref_ptr<Engine::IDelayedLoader> loader = m_pSprFiles->CreateDelayedLoader();
    loader->Begin();
    for (int i = 0; i < loader->GetItemCount(); ++i)
        loader->LoadItem(i);
    loader->End();
    EXPECT_TRUE(mixed->GetBitmap(0)->HasLiveTexture());
    // Reloading works from that lower-case name and uploads once more; with the delayed loader's
    // upload, that makes 2 uploads.
    EXPECT_EQ(m_pSprFiles->ReloadBitmaps(false, nullptr, nullptr), 1);
    EXPECT_EQ(GraphicsTest::FakeOf(mixed->GetBitmap(0)->GetTexture()->GetHardwareTexture())->m_nUploads, 2);
}

TEST_F(SprFileInstances, AFrameRendersIntoATransparentCanvas)
{
    ref_ptr<CSprFile> tiles = m_pSprFiles->LoadSprFile("spr/tiles.spr", false);
    ref_ptr<CBitmap> target = new CBitmap();
    tiles->FindAnimSprite("both").GenerateBitmap(0, *target);
    ASSERT_EQ(target->GetWidth(), 8);
    ASSERT_EQ(target->GetHeight(), 4);
    const std::vector<uint32_t> pixels = Pixels(*target);
    EXPECT_EQ(pixels[0], RGBA(255, 0, 0));
    // Row 3, column 7 (3 × 8 + 7 = 31) is the bottom-right pixel. Its alpha of 128 is copied as it
    // is, not blended onto the transparent canvas.
    EXPECT_EQ(pixels[3 * 8 + 7], RGBA(0, 0, 255, 128));

    // The second frame's canvas is the frame's size: the piece's place decides.
    tiles->FindAnimSprite("both").GenerateBitmap(1, *target);
    EXPECT_EQ(target->GetWidth(), 4);
    // 4 × 4 gives 16 pixels, all red.
    EXPECT_EQ(Pixels(*target), std::vector<uint32_t>(16, RGBA(255, 0, 0)));

    // The pixels of a bitmap whose sprites all let them go are not in memory any more.
    WriteData("spr/free.spr", [] {
        AnimSDK::CAnimFile document;
        AnimSDK::CAnimBitmap* bitmap =
            SprTest::AddBitmap(document, SprTest::SmoothPicture(4, 4), SprTest::AddLosslessProfile(document));
        SprTest::AddSprite(document, "gone", {SprTest::Piece(bitmap, 0, 0, 4, 4)});
        return SprTest::WriteLibrary(document);
    }());
    // "gone" keeps the default of freeing pixels, so after this immediate load its bitmap has no
    // decoded image to render from.
    ref_ptr<CSprFile> free = m_pSprFiles->LoadSprFile("spr/free.spr", false);
    EXPECT_EQ(Tests::ThrownMessage([&] { free->FindAnimSprite("gone").GenerateBitmap(0, *target); }),
              "Graphics::SprFile::CAnimSprite::GenerateBitmap(...) : FAILED : No bitmap image, sprite name = 'gone'");
    // There is only one frame, and the frame index is checked before the image, so this error
    // names the missing frame instead.
    EXPECT_EQ(Tests::ThrownMessage([&] { free->FindAnimSprite("gone").GenerateBitmap(1, *target); }),
              "Graphics::SprFile::CAnimSprite::GenerateBitmap(...) : FAILED : No frame 1, sprite name = 'gone'");
}

TEST_F(SprFileInstances, RenderedFramesAreConvertedClippedAndSkipInvalidPieces)
{
    // Pieces: one reaching past the bitmap's right edge, one placed partly outside the canvas, one
    // starting left of the bitmap, one without a bitmap. Pixels are compared by their kind: red,
    // blue or transparent black (DXT1 moves colours a little).
    const CBitmapIO::CImage picture =
        SprTest::MakeImage(8, 4, [](int x, int) { return x < 4 ? RGBA(200, 0, 0) : RGBA(0, 0, 200); });
    // Reads red from the low byte, blue from bits 16–23 and alpha from the top byte. The loose
    // thresholds absorb the colour shift of lossy methods, and anything else shows as '?'.
    const auto kinds = [](const std::vector<uint32_t>& pixels) {
        std::string text;
        for (uint32_t pixel : pixels)
        {
            const uint32_t red = pixel & 0xFF, blue = (pixel >> 16) & 0xFF, alpha = pixel >> 24;
            if (pixel == 0)
                text += '_';
            else if (alpha == 255 && red > 150 && blue < 50)
                text += 'R';
            else
                text += alpha == 255 && blue > 150 && red < 50 ? 'B' : '?';
        }
        return text;
    };
    // The same frame is checked for each image method; only QIMG gets format code 1, and the trace
    // labels failures with the method.
    for (int method : {AnimSDK::IMAGE_METHOD_PNG_ALPHA, AnimSDK::IMAGE_METHOD_DDS, AnimSDK::IMAGE_METHOD_QIMG})
    {
        SCOPED_TRACE(method);
        AnimSDK::CAnimFile document;
        AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
        profile->m_nImageMethod = method;
        profile->m_nFormatCode = method == AnimSDK::IMAGE_METHOD_QIMG ? 1 : 0;
        AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(document, picture, profile);
        // Source columns 4–12 reach past the 8-wide bitmap and are clipped to 4–8, which gives the
        // four blue columns in rows 0–1.
        AnimSDK::CAnimSprite* sprite = SprTest::AddSprite(document, "odd", {SprTest::Piece(bitmap, 4, 0, 12, 2, 0, 0)});
        // Pixels must stay decoded after the immediate load, or GenerateBitmap would throw as it
        // does for "gone".
        sprite->m_bFreePixels = false;
        AnimSDK::CAnimFrame& frame = sprite->m_Frames[0];
        frame.m_nWidth = 6;
        frame.m_nHeight = 4;
        // Placed at column 4 with a width of 4, this piece is clipped by the 6-wide canvas to
        // columns 4–5 of rows 2–3.
        frame.m_Pieces.push_back(SprTest::Piece(bitmap, 0, 2, 4, 4, 4, 2));
        // Clipping the source's left edge from −2 to 0 moves the destination from −1 to 1, which
        // leaves a single red pixel at row 3, column 1.
        frame.m_Pieces.push_back(SprTest::Piece(bitmap, -2, 2, 1, 3, -1, 3));
        frame.m_Pieces.push_back(SprTest::Piece(nullptr, 0, 0, 4, 4, 0, 0));
        WriteData("spr/odd.spr", SprTest::WriteLibrary(document));

        ref_ptr<CSprFile> odd = m_pSprFiles->LoadSprFile("spr/odd.spr", false);
        ref_ptr<CBitmap> target = new CBitmap();
        odd->FindAnimSprite("odd").GenerateBitmap(0, *target);
        ASSERT_EQ(target->GetWidth(), 6);
        EXPECT_EQ(kinds(Pixels(*target)), "BBBB__"
                                          "BBBB__"
                                          "____RR"
                                          "_R__RR");
        // Releasing the file lets the next pass load the rewritten library; while it is held,
        // loading the same name returns the file already loaded.
        m_pSprFiles->ReleaseSprFile(odd.Get());
    }
}

} // namespace
