// The sprite library format and the AnimSDK document: libraries written by the engine read back
// whole; fixtures of the older versions (written here, field by field) read as their version says;
// the format's errors, counts that cannot fit, profile links; the frame-index rule, texture
// coordinates and the transparency of pieces.
#include "SprTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/images/BitmapIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <string>

namespace
{
using AnimSDK::CAnimBitmap;
using AnimSDK::CAnimFile;
using AnimSDK::CAnimFrame;
using AnimSDK::CAnimFramePiece;
using AnimSDK::CAnimSprite;
using AnimSDK::CCompressionProfile;
using CBitmapIO::CImage;
using SprTest::Bytes;
using SprTest::CByteStream;
using SprTest::CRawWriter;
using SprTest::RGBA;

// The message of what reading the bytes throws, or "" when it reads.
std::string ReadError(const Bytes& bytes, const char* fileName = "spr/test.spr")
{
    // The file name is set before reading because the reader's messages quote it, as the
    // 'spr/test.spr' texts expected in later tests show.
    CByteStream stream(bytes);
    CAnimFile document;
    document.SetFileName(fileName);
    // Only Engine::CException is caught; any other exception leaves this helper and fails the
    // calling test.
    try
    {
        SprTest::ReadLibrary(stream, document);
    }
    catch (const Engine::CException& error)
    {
        return error.GetMessage().GetString();
    }
    // Callers compare against "" to confirm that a library reads, as the first check of
    // FormatErrorsThrowTheirMessages does.
    return "";
}

// Encodes the picture as PNG, copies the encoded block into Bytes and releases the block with
// free; the EXPECT records a failed encode without stopping the test.
Bytes PNGPack(const CImage& picture)
{
    void* block = nullptr;
    int size = 0;
    EXPECT_TRUE(CBitmapIO::SavePNG(picture, block, size, true, CBitmapIO::CHANNEL_COLOUR));
    Bytes bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    free(block);
    return bytes;
}

// A bitmap record with a PNG image pack, no alpha pack and the alpha bits.
void BitmapRecord(CRawWriter& w, const CImage& picture, uint32_t alphaBits = 8)
{
    // Writes the pack size, the pack bytes, a zero alpha-pack size and the alpha bits; the chunked
    // libraries put the bitmap's profile id word in front of this record themselves.
    const Bytes pack = PNGPack(picture);
    w.DWord(uint32_t(pack.size()));
    w.Raw(pack);
    w.DWord(0);
    w.DWord(alphaBits);
}

// A plain sprite record (sprite versions up to 0x1015) without frames after the count.
void PlainSpriteHead(CRawWriter& w, const char* name, uint32_t frames, uint32_t flags = 1)
{
    // Writes the name, frames per second, loop count, reverse and ping-pong flags, the flags word
    // and the frame count: the six words that TheWrittenLayoutHasTheNewestChunks skips after the
    // name.
    w.String(name);
    w.Float(15.0f);
    w.DWord(0);
    w.Bool(false);
    w.Bool(false);
    w.DWord(flags);
    w.DWord(frames);
}

TEST(AnimFile, ALibraryWrittenByTheEngineReadsBackWhole)
{
    // The two pictures differ pixel by pixel, so a bitmap read back in the wrong order fails the
    // pixel comparison below.
    const CImage first = SprTest::MakeImage(16, 8, [](int x, int y) { return RGBA(x * 10, y * 20, 7, 255 - x); });
    const CImage second = SprTest::MakeImage(4, 4, [](int x, int y) { return RGBA(x, y, 200, 255); });

    CAnimFile document;
    CCompressionProfile* png = SprTest::AddLosslessProfile(document);
    png->m_Name = "png";
    CCompressionProfile* tga = document.AddDefaultProfile();
    tga->m_Name = "tga";
    tga->m_nImageMethod = AnimSDK::IMAGE_METHOD_TGA;
    tga->m_nAlphaMethod = AnimSDK::ALPHA_METHOD_NONE;
    tga->m_nAlphaThreshold = 90;
    // Ids in memory need not be the file's: the writer links bitmaps by position.
    png->m_nID = 7;
    tga->m_nID = 3;
    CAnimBitmap* a = SprTest::AddBitmap(document, first, tga);
    CAnimBitmap* b = SprTest::AddBitmap(document, second, png);
    // The third bitmap reuses the second picture with the tga profile, so one profile is linked
    // from two bitmaps.
    SprTest::AddBitmap(document, second, tga);

    CAnimSprite* walk = document.CreateSprite();
    walk->m_Name = "walk";
    walk->m_Playback.m_fFramesPerSecond = 12.5f;
    walk->m_Playback.m_nLoopCount = 3;
    walk->m_Playback.m_bReverse = true;
    walk->m_Playback.m_bPingPong = true;
    walk->m_bFreePixels = false;
    walk->m_bMipmaps = true;
    CAnimFrame frame(walk);
    frame.m_nWidth = 20;
    frame.m_nHeight = 9;
    // SprTest::Piece takes the bitmap, then left, top, right, bottom and the x, y position, as the
    // check of the second piece below confirms.
    frame.m_Pieces.push_back(SprTest::Piece(a, 0, 0, 16, 8, 1, 1));
    CAnimFramePiece shaped = SprTest::Piece(b, 1, 1, 3, 4, 17, 2);
    shaped.m_ShapeEntries.push_back({{1.5f, -2.0f, 3.25f, 0.0f}});
    // The indices are out of order on purpose, so the check below proves their order is kept.
    shaped.m_ShapeIndices = {0, 2, 1};
    frame.m_Pieces.push_back(shaped);
    // A frame with no pieces must survive the round trip as a frame, not be dropped.
    CAnimFrame empty(walk);
    walk->m_Frames = {frame, empty};
    document.AddSprite(walk);
    // The idle sprite's piece uses b, so its bitmap index reads back as 1.
    SprTest::AddSprite(document, "idle", {SprTest::Piece(b, 0, 0, 4, 4)});

    // Reading the library does not decode pixels: each bitmap is decoded by a later
    // LoadImageFromSprFile call on the same file.
    CByteStream stream(SprTest::WriteLibrary(document));
    CAnimFile back;
    SprTest::ReadLibrary(stream, back);

    // The reader numbers profiles from 1001 in list order, so the in-memory ids 7 and 3 are gone,
    // while bitmap links still come back right because they follow position.
    ASSERT_EQ(back.GetProfileCount(), 2);
    EXPECT_EQ(back.GetProfile(0)->m_nID, 1001);
    EXPECT_STREQ(back.GetProfile(0)->m_Name.GetString(), "png");
    EXPECT_EQ(back.GetProfile(1)->m_nID, 1002);
    EXPECT_STREQ(back.GetProfile(1)->m_Name.GetString(), "tga");
    EXPECT_EQ(back.GetProfile(1)->m_nAlphaThreshold, 90);
    ASSERT_EQ(back.GetBitmapCount(), 3);
    // Bitmap a used tga, the second profile added, so it links to profile 1; b links to profile 0.
    EXPECT_EQ(back.GetBitmap(0)->GetProfile(), back.GetProfile(1));
    EXPECT_EQ(back.GetBitmap(1)->GetProfile(), back.GetProfile(0));
    EXPECT_EQ(back.GetBitmap(2)->GetProfile(), back.GetProfile(1));
    const CImage* pictures[] = {&first, &second, &second};
    for (int i = 0; i < 3; ++i)
    {
        back.GetBitmap(i)->LoadImageFromSprFile(stream.File());
        EXPECT_EQ(SprTest::Pixels(back.GetBitmap(i)->GetImage()), SprTest::Pixels(*pictures[i])) << "bitmap " << i;
    }

    ASSERT_EQ(back.GetSpriteCount(), 2);
    const CAnimSprite& w = *back.FindSprite("walk");
    EXPECT_EQ(w.m_Playback.m_fFramesPerSecond, 12.5f);
    EXPECT_EQ(w.m_Playback.m_nLoopCount, 3);
    EXPECT_TRUE(w.m_Playback.m_bReverse);
    EXPECT_TRUE(w.m_Playback.m_bPingPong);
    EXPECT_FALSE(w.m_bFreePixels);
    EXPECT_TRUE(w.m_bMipmaps);
    ASSERT_EQ(w.GetFrameCount(), 2);
    const CAnimFrame& f = w.m_Frames[0];
    EXPECT_EQ(f.m_nWidth, 20);
    EXPECT_EQ(f.m_nHeight, 9);
    ASSERT_EQ(f.m_Pieces.size(), 2u);
    // GetPieceBitmapIndex gives the bitmap's position in the document: a is 0, b is 1.
    EXPECT_EQ(f.GetPieceBitmapIndex(0), 0);
    EXPECT_EQ(f.GetPieceBitmapIndex(1), 1);
    const CAnimFramePiece& p = f.m_Pieces[1];
    EXPECT_EQ(std::vector<int>({p.m_nLeft, p.m_nTop, p.m_nRight, p.m_nBottom, p.m_nX, p.m_nY}),
              std::vector<int>({1, 1, 3, 4, 17, 2}));
    EXPECT_TRUE(p.m_bEnabled);
    ASSERT_EQ(p.m_ShapeEntries.size(), 1u);
    // Only the third value of the shape entry is compared; 3.25 is exact in a float, so equality
    // is fine.
    EXPECT_EQ(p.m_ShapeEntries[0].m_Values[2], 3.25f);
    EXPECT_EQ(p.m_ShapeIndices, (std::vector<int32_t>{0, 2, 1}));
    EXPECT_TRUE(w.m_Frames[1].m_Pieces.empty());
    EXPECT_EQ(back.FindSprite("idle")->m_Frames[0].GetPieceBitmapIndex(0), 1);
}

TEST(AnimFile, TheWrittenLayoutHasTheNewestChunks)
{
    CAnimFile document;
    CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    CAnimBitmap* bitmap = SprTest::AddBitmap(document, SprTest::SmoothPicture(2, 2), profile);
    CAnimBitmap stray(&document); // in no list: written as bitmap -1
    SprTest::AddSprite(document, "s", {SprTest::Piece(bitmap, 0, 0, 2, 2), SprTest::Piece(&stray, 0, 0, 1, 1)});
    CRawWriter writer;
    // Write is called on the archive directly, and the first chunk read below is the library
    // chunk, so these bytes carry no file header.
    document.Write(writer.Archive());
    const Bytes bytes = writer.Take();

    CByteStream stream(bytes);
    Engine::CArchive archive(stream.File(), false);
    Engine::CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    // Library chunk version 0x1002 carries a profile list; version 0x1001 does not, as the
    // plain-version test shows.
    EXPECT_EQ(header.m_nID, 0x1413u);
    EXPECT_EQ(header.m_nVersion, 0x1002u);
    archive.ReadChunkHeader(header);
    EXPECT_EQ(header.m_nID, 0xE140u);
    EXPECT_EQ(header.m_nVersion, 0x1001u);
    // One profile follows, each in a chunk of its own.
    EXPECT_EQ(archive.ReadDWord(), 1u);
    archive.ReadChunkHeader(header);
    EXPECT_EQ(header.m_nID, 0x1001u);
    EXPECT_EQ(header.m_nVersion, 0x1019u);
    // The profile's body is skipped by the size in its header.
    stream.File().Skip(int(header.m_nSize));
    EXPECT_EQ(archive.ReadDWord(), 1u);    // bitmaps
    EXPECT_EQ(archive.ReadDWord(), 1001u); // its profile id
    const uint32_t imagePack = archive.ReadDWord();
    stream.File().Skip(int(imagePack));
    EXPECT_EQ(archive.ReadDWord(), 0u); // no alpha pack
    EXPECT_EQ(archive.ReadDWord(), 8u); // alpha bits
    archive.ReadChunkHeader(header);
    EXPECT_EQ(header.m_nID, 0x1100u);
    EXPECT_EQ(header.m_nVersion, 0x1001u);
    // A chunk's size counts the bytes after its header, and the sprite list is written last, so
    // its size runs to the end of the bytes.
    EXPECT_EQ(header.m_nSize, uint32_t(bytes.size() - stream.File().Tell()));
    EXPECT_EQ(archive.ReadDWord(), 1u);
    archive.ReadChunkHeader(header);
    EXPECT_EQ(header.m_nID, 0x1202u);
    EXPECT_EQ(header.m_nVersion, 0x101u);
    // Sprite chunk 0x1202 version 0x101 begins with the name and the same six words that
    // PlainSpriteHead writes.
    Engine::CString name;
    archive.ReadString(name);
    stream.File().Skip(4 * 6); // playback, flags, frame count
    archive.ReadChunkHeader(header);
    // Frames are written as chunk 0xCCCC version 4, the newest form with shape lists.
    EXPECT_EQ(header.m_nID, 0xCCCCu);
    EXPECT_EQ(header.m_nVersion, 4u);
    // Skips the frame's width and height.
    stream.File().Skip(8);
    EXPECT_EQ(archive.ReadDWord(), 1u); // one piece per frame
    EXPECT_EQ(archive.ReadDWord(), 0u); // bitmap 0
    // Skips the piece's rectangle and position, six words.
    stream.File().Skip(6 * 4);
    EXPECT_EQ(archive.ReadDWord(), 1u); // enabled
    EXPECT_EQ(archive.ReadDWord(), 0u); // reserved
    EXPECT_EQ(archive.ReadDWord(), 0u); // reserved
    EXPECT_EQ(archive.ReadDWord(), 0u); // no shape entries
    EXPECT_EQ(archive.ReadDWord(), 0u); // no shape indices
    // SprTest::AddSprite puts each piece in a frame of its own, so the stray piece opens the
    // second frame chunk.
    archive.ReadChunkHeader(header);
    // Skips the width, height and piece count.
    stream.File().Skip(12);
    // A bitmap not in the document's list is written as index -1.
    EXPECT_EQ(int32_t(archive.ReadDWord()), -1); // the stray bitmap
}

TEST(AnimFile, APlainVersionWithoutProfilesReadsGridFramesAndGetsTheDefaultProfile)
{
    // Sprite version 0x1015 (records without chunks, grid frames), library version 0x1001 (no
    // profile list, no profile ids).
    const CImage picture = SprTest::MakeImage(20, 16, [](int x, int y) { return RGBA(x, y, 1, 255); });
    CRawWriter w;
    // The second argument is the sprite version, 0x1015, which selects records without chunks.
    w.FileHeader(0x1018, 0x1015);
    w.ChunkHeader(0x1413, 0x1001);
    w.DWord(1);
    // With no profile list, the reader builds the default profile and gives it this bitmap's alpha
    // bits, so m_nAlphaBits reads back as 5.
    BitmapRecord(w, picture, 5);
    w.ChunkHeader(0x1100, 0x1001);
    w.DWord(1);
    // Flags 3 read back with both m_bFreePixels and m_bMipmaps set.
    PlainSpriteHead(w, "grid", 1, 3);
    // The grid form: frame width and height, columns, rows, a spare word, then one cell per column
    // and row.
    w.DWord(20); // width
    w.DWord(16); // height
    w.DWord(2);  // columns
    w.DWord(2);  // rows
    w.DWord(99); // not used
    // Top, left, bottom, right.
    const int cells[4][4] = {{0, 0, 8, 10}, {0, 10, 8, 20}, {8, 0, 16, 10}, {8, 10, 16, 20}};
    for (const auto& cell : cells)
    {
        // Each cell begins with its bitmap index, 0 here, as the m_pBitmap check shows.
        w.DWord(0);
        for (int value : cell)
            w.Int(value);
    }
    CByteStream stream(w.Take());
    CAnimFile document;
    SprTest::ReadLibrary(stream, document);

    ASSERT_EQ(document.GetProfileCount(), 1);
    EXPECT_EQ(document.GetProfile(0)->m_nID, 1001);
    EXPECT_EQ(document.GetProfile(0)->m_nAlphaBits, 5);
    ASSERT_EQ(document.GetBitmapCount(), 1);
    EXPECT_EQ(document.GetBitmap(0)->GetProfile(), document.GetProfile(0));
    document.GetBitmap(0)->LoadImageFromSprFile(stream.File());
    EXPECT_EQ(SprTest::Pixels(document.GetBitmap(0)->GetImage()), SprTest::Pixels(picture));

    const CAnimSprite& sprite = *document.FindSprite("grid");
    EXPECT_TRUE(sprite.m_bFreePixels);
    EXPECT_TRUE(sprite.m_bMipmaps);
    ASSERT_EQ(sprite.GetFrameCount(), 1);
    const std::vector<CAnimFramePiece>& pieces = sprite.m_Frames[0].m_Pieces;
    ASSERT_EQ(pieces.size(), 4u);
    // Each cell's piece is placed at its own left and top: cell {0, 10, 8, 20} gives the position
    // (10, 0).
    const int positions[4][2] = {{0, 0}, {10, 0}, {0, 8}, {10, 8}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pieces[size_t(i)].m_nX, positions[i][0]) << i;
        EXPECT_EQ(pieces[size_t(i)].m_nY, positions[i][1]) << i;
        // Left from cell[1] and bottom from cell[2] confirm the top, left, bottom, right order of
        // the cell words.
        EXPECT_EQ(pieces[size_t(i)].m_nLeft, cells[i][1]) << i;
        EXPECT_EQ(pieces[size_t(i)].m_nBottom, cells[i][2]) << i;
        EXPECT_EQ(pieces[size_t(i)].m_pBitmap, document.GetBitmap(0));
        EXPECT_TRUE(pieces[size_t(i)].m_bEnabled);
    }
}

TEST(AnimFile, ChunkedSpritesReadEveryFrameVersion)
{
    // Sprite version 0x1016 with the old six-word profiles: their ids come from the file.
    const CImage picture = SprTest::MakeImage(8, 8, [](int x, int y) { return RGBA(x, y, 3, 255); });
    CRawWriter w;
    // File version 0x1017 with sprite version 0x1016, the first version with chunked sprites.
    w.FileHeader(0x1017, 0x1016);
    w.ChunkHeader(0x1413, 0x1002);
    w.ChunkHeader(0xE140, 0x1001);
    w.DWord(2);
    for (uint32_t id : {2001u, 2002u})
    {
        // The old profile chunk 0xE071 version 1 holds six words with the id first; the next two
        // read into m_nSecondSize and m_nFirstSize, so 64 comes back as the second size and 32 as
        // the first.
        w.ChunkHeader(0xE071, 1);
        for (uint32_t value : {id, 64u, 32u, 8u, 6u, 0u})
            w.DWord(value);
    }
    // Two bitmaps, each preceded by the id of its profile: bitmap 0 names 2002, which is profile
    // 1, and its alpha bits of 3 are expected on that profile.
    w.DWord(2);
    w.DWord(2002);
    BitmapRecord(w, picture, 3);
    w.DWord(2001);
    BitmapRecord(w, picture);
    w.ChunkHeader(0x1100, 0x1001);
    w.DWord(1);
    w.ChunkHeader(0x1202, 0x101);
    PlainSpriteHead(w, "versions", 4);
    // Frame version 1: the grid form inside a chunk.
    w.ChunkHeader(0xAAAA, 1);
    // Width 8, height 8, one column, one row and the spare word, then one cell: bitmap 1 with top
    // 0, left 0, bottom 8, right 8.
    for (uint32_t value : {8u, 8u, 1u, 1u, 0u})
        w.DWord(value);
    for (int value : {1, 0, 0, 8, 8})
        w.Int(value);
    // Versions 2, 3 and 4: pieces, then the enabled flag, then the shape lists.
    for (uint32_t version : {2u, 3u, 4u})
    {
        w.ChunkHeader(0xCCCC, version);
        w.DWord(8);
        w.DWord(8);
        // Two pieces per frame.
        w.DWord(2);
        for (int piece = 0; piece < 2; ++piece)
        {
            // The first word is the bitmap index, so piece 1 names bitmap 1; then come top, left,
            // bottom, right, x and y.
            for (int value : {piece, 1, 2, 3, 4, 5, 6})
                w.Int(value);
            if (version >= 3)
            {
                w.Bool(false); // read as enabled all the same
                // The word after the flag; its value 77 is never checked.
                w.DWord(77);
            }
            if (version >= 4)
            {
                // Version 4 adds a second zero word, then one shape entry of four floats and two
                // shape indices.
                w.DWord(0);
                w.DWord(1);
                for (float value : {0.5f, 1.5f, 2.5f, 3.5f})
                    w.Float(value);
                w.DWord(2);
                w.Int(4);
                w.Int(-4);
            }
        }
    }
    CByteStream stream(w.Take());
    CAnimFile document;
    SprTest::ReadLibrary(stream, document);
    // The read must end exactly at the end of the bytes, so each frame version's layout is checked
    // in full, not just the values that come back.
    EXPECT_EQ(stream.File().Tell(), stream.File().GetSize());

    ASSERT_EQ(document.GetProfileCount(), 2);
    EXPECT_EQ(document.GetProfile(0)->m_nID, 2001);
    EXPECT_EQ(document.GetProfile(0)->m_nFirstSize, 32);
    EXPECT_EQ(document.GetProfile(0)->m_nSecondSize, 64);
    // Bitmap 0 names id 2002, so it links to the second profile in the list.
    EXPECT_EQ(document.GetBitmap(0)->GetProfile(), document.GetProfile(1));
    EXPECT_EQ(document.GetBitmap(1)->GetProfile(), document.GetProfile(0));
    EXPECT_EQ(document.GetProfile(1)->m_nAlphaBits, 3);

    const CAnimSprite& sprite = *document.FindSprite("versions");
    ASSERT_EQ(sprite.GetFrameCount(), 4);
    ASSERT_EQ(sprite.m_Frames[0].m_Pieces.size(), 1u);
    EXPECT_EQ(sprite.m_Frames[0].GetPieceBitmapIndex(0), 1);
    for (int frame = 1; frame < 4; ++frame)
    {
        // Frame i was written with frame version i + 1.
        SCOPED_TRACE(testing::Message() << "frame version " << frame + 1);
        const std::vector<CAnimFramePiece>& pieces = sprite.m_Frames[size_t(frame)].m_Pieces;
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(sprite.m_Frames[size_t(frame)].GetPieceBitmapIndex(1), 1);
        const CAnimFramePiece& p = pieces[1];
        EXPECT_EQ(std::vector<int>({p.m_nTop, p.m_nLeft, p.m_nBottom, p.m_nRight, p.m_nX, p.m_nY}),
                  std::vector<int>({1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(p.m_bEnabled);
        // Only the version 4 frame carries shape lists; older versions read with both lists empty.
        EXPECT_EQ(p.m_ShapeEntries.size(), frame == 3 ? 1u : 0u);
        EXPECT_EQ(p.m_ShapeIndices, frame == 3 ? std::vector<int32_t>({4, -4}) : std::vector<int32_t>());
    }
}

// A minimal library with the given magic, file version and chunk ids, and the profile id its bitmap names.
Bytes SmallLibrary(uint32_t magic = 0x6D696E61, uint32_t fileVersion = 0x1018, uint32_t sprId = 0x00727073,
                   uint32_t libraryId = 0x1413, uint32_t profileId = 0x1001, uint32_t spriteId = 0x1202,
                   uint32_t bitmapProfileId = 1001)
{
    CRawWriter w;
    w.DWord(magic);
    w.DWord(fileVersion);
    // An empty leading chunk of size 0; the last check of the counts test gives it a size that
    // cannot fit.
    w.ChunkHeader(1, 1, 0);
    w.ChunkHeader(sprId, 0x1016);
    w.ChunkHeader(libraryId, 0x1002);
    w.ChunkHeader(0xE140, 0x1001);
    w.DWord(1);
    CCompressionProfile profile;
    // A default-constructed profile is the only entry in the profile list.
    profile.Serialize(w.Archive());
    // Patch the profile record's chunk id: after magic, version, four chunk headers and the count.
    Bytes bytes = w.Take();
    // That is 4 + 4 + 4 * 12 + 4 = 60, because each chunk header is 12 bytes: the leading,
    // sprite-part, library and profile-list chunks come before the count.
    const size_t profileAt = 4 + 4 + 4 * 12 + 4;
    memcpy(&bytes[profileAt], &profileId, 4);
    // A fresh writer, seeded with the patched bytes, appends the rest of the library.
    CRawWriter rest;
    rest.Raw(bytes);
    rest.DWord(1);
    // 1001 is the id the lone profile reads with; any other id names a profile the file lacks, as
    // the last error case shows.
    rest.DWord(bitmapProfileId);
    BitmapRecord(rest, SprTest::SmoothPicture(2, 2));
    rest.ChunkHeader(0x1100, 0x1001);
    rest.DWord(1);
    rest.ChunkHeader(spriteId, 0x101);
    // A sprite with zero frames ends the library, so its frame count is the last word.
    PlainSpriteHead(rest, "s", 0);
    return rest.Take();
}

TEST(AnimFile, FormatErrorsThrowTheirMessages)
{
    // The unchanged library must read, so each case below fails only because of its one change.
    ASSERT_EQ(ReadError(SmallLibrary()), "");
    Bytes truncated = SmallLibrary();
    // Dropping the last byte cuts the final frame-count word to three bytes, which gives the
    // short-read message.
    truncated.resize(truncated.size() - 1);
    const struct
    {
        const char* m_pName;
        Bytes m_Bytes;
        std::string m_Message;
    } cases[] = {
        {"magic", SmallLibrary(0x6D696E62), ".spr File ID is Wrong"},
        {"file version 0x1019", SmallLibrary(0x6D696E61, 0x1019), ".spr File Version does not Supported"},
        {"spr chunk", SmallLibrary(0x6D696E61, 0x1018, 0x00727074), ".spr SPR Part of File ID is Wrong"},
        {"library chunk", SmallLibrary(0x6D696E61, 0x1018, 0x00727073, 0x1414), "SPR File ID is Wrong"},
        {"profile chunk", SmallLibrary(0x6D696E61, 0x1018, 0x00727073, 0x1413, 0x1002), "File Format not Supported"},
        {"sprite chunk", SmallLibrary(0x6D696E61, 0x1018, 0x00727073, 0x1413, 0x1001, 0x1203), "Sprite Loading ERROR!"},
        {"short read", truncated, "Archive serialization error: Cannot read 4 bytes, 3 readed"},
        {"unknown profile id", SmallLibrary(0x6D696E61, 0x1018, 0x00727073, 0x1413, 0x1001, 0x1202, 1005),
         "AnimSDK::CAnimFile::Read() : FAILED : 'spr/test.spr' : bitmap 0 refers to the compression profile 1005, "
         "which the file does not hold"},
    };
    // Each case changes one value and expects the exact message the reader throws for it.
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(c.m_Bytes), c.m_Message) << c.m_pName;
}

TEST(AnimFile, CountsAndSizesThatCannotFitAreRefusedBeforeAnythingIsReserved)
{
    // Each case: the words after the file header up to the count, then nothing more.
    auto head = [](CRawWriter& w) {
        // The file header, library chunk and profile-list chunk; the next word is the profile
        // count.
        w.FileHeader(0x1018, 0x1016);
        w.ChunkHeader(0x1413, 0x1002);
        w.ChunkHeader(0xE140, 0x1001);
    };
    auto untilSprites = [&](CRawWriter& w) {
        head(w);
        w.DWord(0); // profiles
        w.DWord(0); // bitmaps
        w.ChunkHeader(0x1100, 0x1001);
    };
    auto untilFrames = [&](CRawWriter& w) {
        untilSprites(w);
        // One sprite follows.
        w.DWord(1);
        w.ChunkHeader(0x1202, 0x101);
        // The sprite declares one frame, so the frame chunk that follows is read.
        PlainSpriteHead(w, "s", 1);
    };
    struct SCase
    {
        const char* m_pName;
        std::function<void(CRawWriter&)> m_Write;
        const char* m_pWhat;
    };
    // Each count is far beyond what the bytes after it can hold, since the stream ends right after
    // it; the reader must refuse it with a 'need more than the' message naming the list, rather
    // than reserve room for it.
    const SCase cases[] = {
        {"profiles", [&](CRawWriter& w) { head(w); w.DWord(0x7FFFFFFF); }, "profiles"},
        {"bitmaps", [&](CRawWriter& w) { head(w); w.DWord(0); w.DWord(0xFFFFFFFF); }, "bitmaps"},
        {"sprites", [&](CRawWriter& w) { untilSprites(w); w.DWord(0x10000000); }, "sprites"},
        {"frames",
         [&](CRawWriter& w) {
             untilSprites(w);
             w.DWord(1);
             w.ChunkHeader(0x1202, 0x101);
             PlainSpriteHead(w, "s", 0xFFFFFFFF);
         },
         "frames"},
        {"pieces",
         [&](CRawWriter& w) {
             untilFrames(w);
             w.ChunkHeader(0xCCCC, 2);
             // Width 1, height 1, then 0x40000000 pieces with no bytes left for them.
             for (uint32_t value : {1u, 1u, 0x40000000u})
                 w.DWord(value);
         },
         "pieces"},
        // Columns times rows overflows 64 bits once multiplied by a cell's size.
        {"grid cells",
         [&](CRawWriter& w) {
             untilFrames(w);
             w.ChunkHeader(0xCCCC, 1);
             // 0xFFFFFFFF times 0xFFFFFFFF is 2^64 - 2^33 + 1, just under 2^64, so any cell size
             // above one byte overflows the product.
             for (uint32_t value : {1u, 1u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u})
                 w.DWord(value);
         },
         "grid cells"},
        {"shape entries", [&](CRawWriter& w) {
             // One piece of seven zero words (bitmap index and six rectangle words), then the
             // enabled flag, two zero words and a shape-entry count; 0x20000000 entries of 16
             // bytes need 2^33 bytes with 8 left.
             untilFrames(w); w.ChunkHeader(0xCCCC, 4); w.DWord(1); w.DWord(1); w.DWord(1);
             for (int i = 0; i < 7; ++i) w.DWord(0);
             w.DWord(1); w.DWord(0); w.DWord(0); w.DWord(0x20000000); w.DWord(0); w.DWord(0); }, "shape entries"},
        {"shape indices", [&](CRawWriter& w) {
             untilFrames(w); w.ChunkHeader(0xCCCC, 4); w.DWord(1); w.DWord(1); w.DWord(1);
             for (int i = 0; i < 7; ++i) w.DWord(0);
             // 0x7FFFFFFF four-byte indices need about 8 GiB, and no bytes follow the count.
             w.DWord(1); w.DWord(0); w.DWord(0); w.DWord(0); w.DWord(0x7FFFFFFF); }, "shape indices"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CRawWriter w;
        c.m_Write(w);
        const std::string message = ReadError(w.Take());
        // rfind with position 0 tests that the message starts with the reader's prefix and the
        // file name.
        EXPECT_EQ(message.rfind("AnimSDK::CAnimFile::Read() : FAILED : 'spr/test.spr' : ", 0), 0u) << message;
        EXPECT_NE(message.find(std::string(" ") + c.m_pWhat + " need more than the "), std::string::npos) << message;
    }

    // Pack sizes and the leading chunk's size are short reads of what is left.
    CRawWriter pack;
    head(pack);
    pack.DWord(1);
    CCompressionProfile().Serialize(pack.Archive());
    pack.DWord(1);
    pack.DWord(1001);
    // An image pack size of 0xFFFFFFF0, which is 4294967280, is not refused as a count; it becomes
    // a short read of the 16 bytes left.
    pack.DWord(0xFFFFFFF0);
    for (int i = 0; i < 4; ++i)
        pack.DWord(0);
    EXPECT_NE(ReadError(pack.Take()).find("Archive serialization error: Cannot read 4294967280 bytes"),
              std::string::npos);
    CRawWriter leading;
    leading.DWord(0x6D696E61);
    leading.DWord(0x1018);
    // The leading chunk claims 0x7FFFFFF0 bytes with nothing after its header.
    leading.ChunkHeader(1, 1, 0x7FFFFFF0);
    EXPECT_NE(ReadError(leading.Take()).find("bytes of the leading chunk need more than the 0 bytes left"),
              std::string::npos);
}

// Duplicate names are both kept; GetSprite(0) still returns the first, but FindSprite returns the
// later one and matches case-sensitively.
TEST(AnimFile, ALaterSpriteOfTheSameNameIsFoundByName)
{
    CAnimFile document;
    CAnimSprite* first = SprTest::AddSprite(document, "twin", {});
    CAnimSprite* second = SprTest::AddSprite(document, "twin", {});
    EXPECT_EQ(document.GetSpriteCount(), 2);
    EXPECT_EQ(document.GetSprite(0), first);
    EXPECT_EQ(document.FindSprite("twin"), second);
    EXPECT_EQ(document.FindSprite("Twin"), nullptr);
}

TEST(AnimFile, DefaultProfilesTakeTheFirstFreeId)
{
    CAnimFile document;
    // A bitmap added with no profile takes the first default profile added afterwards.
    CAnimBitmap* orphan = document.CreateBitmap();
    document.AddBitmap(orphan);
    CCompressionProfile* first = document.AddDefaultProfile();
    EXPECT_EQ(orphan->GetProfile(), first);
    first->m_nID = 1002;
    // Ids are taken from 1001 upward, skipping ids in use: with 1002 taken, the next default gets
    // 1001 and the one after gets 1003.
    EXPECT_EQ(document.AddDefaultProfile()->m_nID, 1001);
    EXPECT_EQ(document.AddDefaultProfile()->m_nID, 1003);
}

TEST(AnimPlayback, FrameIndexFollowsTheRule)
{
    AnimSDK::CAnimPlayback pingPongOnce;
    pingPongOnce.m_nLoopCount = 1;
    pingPongOnce.m_bPingPong = true;
    // (k + 0.5) / 15 s for k = 0 .. 15: forward, back, then finished even on backward passes.
    const int expected[16] = {0, 1, 2, 3, 3, 2, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(pingPongOnce.GetFrameIndex((k + 0.5) / 15.0, 4), expected[k]) << "k " << k;

    AnimSDK::CAnimPlayback endless;
    AnimSDK::CAnimPlayback reverse;
    reverse.m_bReverse = true;
    reverse.m_nLoopCount = 2;
    AnimSDK::CAnimPlayback reversePingPong = pingPongOnce;
    reversePingPong.m_bReverse = true;
    // Infinite times check the 64-bit clamp in the cases below.
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* m_pName;
        const AnimSDK::CAnimPlayback* m_pPlayback;
        double m_fTime;
        int m_nFrames;
        int m_nExpected;
    } cases[] = {
        {"no frames", &endless, 1.0, 0, -1},
        {"one frame", &endless, 100.0, 1, 0},
        {"one frame, finished loops do not matter", &pingPongOnce, 100.0, 1, 0},
        {"endless wraps", &endless, 10.0 / 15, 4, 2},
        {"reverse", &reverse, 0.5 / 15, 4, 3},
        {"reverse, second pass", &reverse, 5.5 / 15, 4, 2},
        {"reverse, finished", &reverse, 8.5 / 15, 4, -1},
        {"reverse ping-pong on the way back", &reversePingPong, 4.5 / 15, 4, 0},
        {"reverse ping-pong finished", &reversePingPong, 8.5 / 15, 4, -1},
        // Frame numbers: clamped to 64 bits, NaN 0, then modulo 2^32.
        {"NaN is frame 0", &pingPongOnce, std::nan(""), 4, 0},
        {"a negative time counts from the top", &endless, -1.5 / 15, 4, 3},
        {"a negative time is past any loop", &pingPongOnce, -1.5 / 15, 4, -1},
        {"down to -1 is frame 0", &pingPongOnce, -0.5 / 15, 4, 0},
        {"beyond 64 bits", &endless, inf, 4, 3},
        {"below 64 bits", &endless, -inf, 4, 0},
        {"2^32 frames wraps to 0", &endless, 4294967296.0 / 15, 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.m_pPlayback->GetFrameIndex(c.m_fTime, c.m_nFrames), c.m_nExpected) << c.m_pName;
}

TEST(AnimFramePiece, TexCoordsDivideTheRectangleByTheBitmap)
{
    CAnimFile document;
    // The 64 by 32 picture is decoded and added with no profile.
    CAnimBitmap* wide = SprTest::AddBitmap(document, SprTest::SmoothPicture(64, 32), nullptr);
    CAnimBitmap* undecoded = document.CreateBitmap();
    document.AddBitmap(undecoded);
    const struct
    {
        CAnimBitmap* m_pBitmap;
        int m_Rect[4];
        float m_Expected[4];
    } cases[] = {
        {wide, {16, 0, 48, 32}, {0.25f, 0.0f, 0.75f, 1.0f}},
        {wide, {0, 8, 64, 16}, {0.0f, 0.25f, 1.0f, 0.5f}},
        {undecoded, {16, 0, 48, 32}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {nullptr, {1, 2, 3, 4}, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        const CAnimFramePiece piece = SprTest::Piece(c.m_pBitmap, c.m_Rect[0], c.m_Rect[1], c.m_Rect[2], c.m_Rect[3]);
        // The -1 start values show that GetTexCoords writes all four outputs, zeros included.
        float u0 = -1, v0 = -1, u1 = -1, v1 = -1;
        piece.GetTexCoords(u0, v0, u1, v1);
        EXPECT_EQ(std::vector<float>({u0, v0, u1, v1}),
                  std::vector<float>(std::begin(c.m_Expected), std::end(c.m_Expected)));
    }
}

TEST(AnimFramePiece, TransparencyIsKnownOnceThePixelsAreDecoded)
{
    // Columns 0-7 opaque, 8-15 cut out (0 or 255), 16-23 translucent (128 in one pixel).
    const CImage picture = SprTest::MakeImage(24, 8, [](int x, int y) {
        if (x < 8)
            return RGBA(10, 20, 30, 255);
        if (x < 16)
            return RGBA(10, 20, 30, (x + y) % 2 ? 255 : 0);
        return RGBA(10, 20, 30, x == 20 && y == 3 ? 128 : 255);
    });
    CCompressionProfile settings;
    settings.m_nImageMethod = AnimSDK::IMAGE_METHOD_PNG_ALPHA;
    settings.m_nAlphaMethod = AnimSDK::ALPHA_METHOD_NONE;
    // DDS counts the cut-out piece as transparent but not the translucent one; QIMG with format
    // code 1 counts neither, nor the whole bitmap.
    CCompressionProfile dxt1 = settings;
    dxt1.m_nImageMethod = AnimSDK::IMAGE_METHOD_DDS;
    CCompressionProfile bgr = settings;
    bgr.m_nImageMethod = AnimSDK::IMAGE_METHOD_QIMG;
    bgr.m_nFormatCode = 1;
    const struct
    {
        const char* m_pName;
        CCompressionProfile m_Settings;
        bool m_Expected[6];
    } cases[] = {
        // Pieces: opaque, cut-out, translucent, the whole bitmap, reaching outside, empty.
        {"standard pixels", settings, {false, true, true, true, true, true}},
        {"DXT1 blocks", dxt1, {false, true, false, true, true, true}},
        {"24-bit pixels", bgr, {false, false, false, false, true, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CAnimFile document;
        CCompressionProfile* profile = document.AddDefaultProfile();
        *profile = c.m_Settings;
        CAnimBitmap* bitmap = SprTest::AddBitmap(document, picture, profile);
        // A second bitmap of the same picture is never decoded, so its piece stays unknown.
        CAnimBitmap* other = SprTest::AddBitmap(document, picture, profile);
        SprTest::AddSprite(document, "pieces",
                           {SprTest::Piece(bitmap, 0, 0, 8, 8), SprTest::Piece(bitmap, 8, 0, 16, 8),
                            SprTest::Piece(bitmap, 16, 0, 24, 8), SprTest::Piece(bitmap, 0, 0, 24, 8),
                            SprTest::Piece(bitmap, 0, 0, 25, 8), SprTest::Piece(bitmap, 4, 4, 4, 8),
                            SprTest::Piece(other, 0, 0, 8, 8)});
        CByteStream stream(SprTest::WriteLibrary(document));
        CAnimFile back;
        SprTest::ReadLibrary(stream, back);
        const CAnimSprite& sprite = *back.FindSprite("pieces");
        // Until pixels are decoded, every piece reports transparency, the cautious answer.
        for (const CAnimFrame& frame : sprite.m_Frames)
            EXPECT_TRUE(frame.m_Pieces[0].m_bHasTransparency) << "not known before decoding";
        // Only bitmap 0 is decoded; this is what updates the transparency of its pieces.
        back.GetBitmap(0)->LoadImageFromSprFile(stream.File());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(sprite.m_Frames[size_t(i)].m_Pieces[0].m_bHasTransparency, c.m_Expected[i]) << "piece " << i;
        // The other bitmap's piece is still unknown.
        EXPECT_TRUE(sprite.m_Frames[6].m_Pieces[0].m_bHasTransparency);
    }
}

TEST(AnimFrame, PieceBitmapIndexIsThePositionInTheDocument)
{
    CAnimFile document;
    CAnimBitmap* first = SprTest::AddBitmap(document, SprTest::SmoothPicture(2, 2), nullptr);
    CAnimBitmap* second = SprTest::AddBitmap(document, SprTest::SmoothPicture(2, 2), nullptr);
    CAnimFile elsewhere;
    CAnimBitmap* foreign = SprTest::AddBitmap(elsewhere, SprTest::SmoothPicture(2, 2), nullptr);
    CAnimSprite* sprite = SprTest::AddSprite(document, "s", {});
    CAnimFrame frame(sprite);
    frame.m_Pieces = {SprTest::Piece(second, 0, 0, 1, 1), SprTest::Piece(first, 0, 0, 1, 1),
                      SprTest::Piece(nullptr, 0, 0, 1, 1), SprTest::Piece(foreign, 0, 0, 1, 1)};
    // The index comes from the bitmap's position in the document, not from the piece order.
    EXPECT_EQ(frame.GetPieceBitmapIndex(0), 1);
    EXPECT_EQ(frame.GetPieceBitmapIndex(1), 0);
    // A null bitmap, a bitmap of another document, and piece indices 4 and -1 outside the list all
    // give -1.
    EXPECT_EQ(frame.GetPieceBitmapIndex(2), -1);
    EXPECT_EQ(frame.GetPieceBitmapIndex(3), -1);
    EXPECT_EQ(frame.GetPieceBitmapIndex(4), -1);
    EXPECT_EQ(frame.GetPieceBitmapIndex(-1), -1);
}

TEST(AnimFile, WritingRefusesABitmapOutsideTheProfileList)
{
    CAnimFile document;
    SprTest::AddLosslessProfile(document);
    CCompressionProfile foreign;
    // The bitmap's profile is not in the document's list, so Write must refuse it.
    SprTest::AddBitmap(document, SprTest::SmoothPicture(2, 2), &foreign);
    CRawWriter writer;
    try
    {
        document.Write(writer.Archive());
        FAIL() << "no exception";
    }
    catch (const Engine::CException& error)
    {
        EXPECT_STREQ(error.GetMessage().GetString(),
                     "AnimSDK::CAnimFile::Write() : FAILED : bitmap 0 has no compression profile of this document");
    }
    // The refusal comes before any byte is written, so the writer is still at position 0.
    EXPECT_EQ(writer.Position(), 0);
}

} // namespace
