/*
 * Reads and writes the sprite records of a sprite library and turns a playback time into a frame
 * number. CAnimSprite::Serialize handles the sprite's name, playback block and flags, then creates
 * its frames with itself as owner and has each frame serialize its own pieces. Frames reach the
 * document through their sprite (OwnerDocument), both to turn bitmap indices into bitmaps and to
 * have counts checked before memory is reserved. Writing always produces the newest chunked form.
 * Reading accepts the plain records of older sprite versions and the grid, piece, enabled and
 * shape forms of frames.
 */
#include "animsdk/AnimSprite.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "animsdk/AnimBitmap.h"
#include "animsdk/AnimFile.h"
#include "animsdk/SprFormat.h"

#include <cmath>
#include <limits>

namespace AnimSDK
{

using namespace SprFormat;

namespace
{
// Bytes of the smallest frame record after its chunk header: width, height and a piece count.
constexpr uint64_t FRAME_RECORD_BYTES = 12;
// Bitmap index and four rectangle words of a grid cell.
constexpr uint64_t GRID_CELL_BYTES = 20;
// Bitmap index, rectangle and position of a piece; then the words each later frame version adds.
constexpr uint64_t PIECE_BYTES = 28;
// Version 3 adds the enabled flag and a reserved word to each piece (8 bytes), and version 4 adds
// a reserved word and two list counts (12). Each shape entry is four floats (16 bytes) and each
// shape index one word (4).
constexpr uint64_t PIECE_ENABLED_BYTES = 8;
constexpr uint64_t PIECE_SHAPE_BYTES = 12;
constexpr uint64_t SHAPE_ENTRY_BYTES = 16;
constexpr uint64_t SHAPE_INDEX_BYTES = 4;
// Bits of the sprite's stored flag word, mapped to m_bFreePixels and m_bMipmaps.
constexpr uint32_t FLAG_FREE_PIXELS = 1;
constexpr uint32_t FLAG_MIPMAPS = 2;

// The frame number of a product of frames per second and time, by the rule of GetFrameIndex.
uint32_t FrameNumber(double frames)
{
    if (std::isnan(frames))
        return 0;
    // Values outside the int64 range are clamped so the cast below is defined; 2^63 itself does
    // not fit in int64, hence the >= test.
    constexpr double LIMIT = 9223372036854775808.0; // 2^63
    int64_t whole;
    if (frames >= LIMIT)
        whole = std::numeric_limits<int64_t>::max();
    else if (frames < -LIMIT)
        whole = std::numeric_limits<int64_t>::min();
    else
        whole = static_cast<int64_t>(frames);
    // Only the low 32 bits are kept: -1.5 truncates to -1 and gives 4294967295, and 2^40 gives 0.
    return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

CAnimFile* OwnerDocument(const CAnimFrame& frame)
{
    // A frame without a sprite, or a sprite without a document, yields null, which turns off
    // bitmap lookup and count checks in Serialize.
    return frame.m_pOwner ? frame.m_pOwner->GetOwner() : nullptr;
}

void WriteInt(Engine::CArchive& archive, int32_t value)
{
    // The bit pattern is stored unchanged, so -1 is written as 0xFFFFFFFF and ReadInt returns it
    // as -1.
    archive.WriteDWord(static_cast<uint32_t>(value));
}

int32_t ReadInt(Engine::CArchive& archive)
{
    return static_cast<int32_t>(archive.ReadDWord());
}
} // namespace

int CAnimPlayback::GetFrameIndex(double time, int frameCount) const
{
    if (frameCount <= 0)
        return -1;
    // A single frame returns 0 before the loop count is checked, so it never reports the animation
    // as finished.
    if (frameCount == 1)
        return 0;
    const uint32_t count = static_cast<uint32_t>(frameCount);
    const uint32_t frame = FrameNumber(double(m_fFramesPerSecond) * time);
    // Example: 15 fps at 1.0 s gives frame 15; with 4 frames that is pass 3, offset 3.
    uint32_t pass = frame / count;
    const uint32_t offset = frame % count;
    bool forward = true;
    // In ping-pong, odd passes run backward and each forward-and-back pair counts as one loop.
    // Pass 3 is backward and becomes loop 1.
    if (m_bPingPong)
    {
        forward = pass % 2 == 0;
        pass /= 2;
    }
    // The loop count is compared as unsigned, so a negative count such as -1 allows 4294967295
    // passes.
    if (m_nLoopCount != 0 && pass >= static_cast<uint32_t>(m_nLoopCount))
        return -1;
    // Continuing the example: backward offset 3 gives 4-1-3 = 0, and m_bReverse then turns that
    // into 3.
    uint32_t result = forward ? offset : count - 1 - offset;
    if (m_bReverse)
        result = count - 1 - result;
    return static_cast<int>(result);
}

void CAnimFramePiece::GetTexCoords(float& u0, float& v0, float& u1, float& v1) const
{
    const int width = m_pBitmap ? m_pBitmap->GetWidth() : 0;
    const int height = m_pBitmap ? m_pBitmap->GetHeight() : 0;
    // Example: a 256-pixel-wide bitmap with left 64 and right 128 gives u0 0.25 and u1 0.5.
    u0 = width > 0 ? float(m_nLeft) / float(width) : 0.0f;
    u1 = width > 0 ? float(m_nRight) / float(width) : 0.0f;
    v0 = height > 0 ? float(m_nTop) / float(height) : 0.0f;
    v1 = height > 0 ? float(m_nBottom) / float(height) : 0.0f;
}

void CAnimFramePiece::UpdateTransparency(const uint8_t* pixels, int width, int height)
{
    // The rectangle must be non-empty and lie within the pixel buffer before any pixel is indexed.
    const bool inside = m_nLeft >= 0 && m_nTop >= 0 && m_nLeft < m_nRight && m_nTop < m_nBottom &&
                        m_nRight <= width && m_nBottom <= height;
    if (!inside)
    {
        // Blending stays on for what cannot be checked.
        m_bHasTransparency = true;
        return;
    }
    m_bHasTransparency = false;
    // With a valid rectangle but no pixels, the piece is left marked opaque.
    if (!pixels)
        return;
    // The row loop ends as soon as a non-opaque pixel has been found.
    for (int y = m_nTop; y < m_nBottom && !m_bHasTransparency; ++y)
    {
        // Pixels are 4 bytes each, rows are width*4 bytes apart and alpha is byte 3. The offset is
        // computed in size_t so large bitmaps do not overflow int.
        const uint8_t* row = pixels + (size_t(y) * size_t(width) + size_t(m_nLeft)) * 4;
        for (int x = m_nLeft; x < m_nRight; ++x, row += 4)
        {
            if (row[3] != 255)
            {
                m_bHasTransparency = true;
                break;
            }
        }
    }
}

int CAnimFrame::GetPieceBitmapIndex(int piece) const
{
    // Out-of-range piece numbers give -1.
    if (piece < 0 || piece >= static_cast<int>(m_Pieces.size()))
        return -1;
    const CAnimBitmap* bitmap = m_Pieces[static_cast<size_t>(piece)].m_pBitmap;
    const CAnimFile* document = OwnerDocument(*this);
    // The document must return this very pointer for the index, so a bitmap that is not in the
    // document's list is written as -1.
    if (!bitmap || !document || document->FindBitmap(bitmap->GetIndex()) != bitmap)
        return -1;
    return bitmap->GetIndex();
}

void CAnimFrame::Serialize(Engine::CArchive& archive, uint32_t spriteVersion)
{
    CAnimFile* document = OwnerDocument(*this);
    if (archive.IsStoring())
    {
        // The writer always produces the chunked frame-version-4 form, whatever spriteVersion is
        // passed.
        archive.BeginChunk(FRAME_CHUNK_ID, FRAME_VERSION_WRITTEN);
        WriteInt(archive, m_nWidth);
        WriteInt(archive, m_nHeight);
        archive.WriteDWord(static_cast<uint32_t>(m_Pieces.size()));
        for (size_t i = 0; i < m_Pieces.size(); ++i)
        {
            const CAnimFramePiece& piece = m_Pieces[i];
            WriteInt(archive, GetPieceBitmapIndex(static_cast<int>(i)));
            WriteInt(archive, piece.m_nTop);
            WriteInt(archive, piece.m_nLeft);
            WriteInt(archive, piece.m_nBottom);
            WriteInt(archive, piece.m_nRight);
            WriteInt(archive, piece.m_nX);
            WriteInt(archive, piece.m_nY);
            // The enabled flag and the version-3 reserved word, then the version-4 reserved word,
            // in the order the reader consumes them.
            archive.WriteBool(piece.m_bEnabled);
            archive.WriteDWord(0);
            archive.WriteDWord(0);
            archive.WriteDWord(static_cast<uint32_t>(piece.m_ShapeEntries.size()));
            for (const SShapeEntry& entry : piece.m_ShapeEntries)
                for (float value : entry.m_Values)
                    archive.WriteFloat(value);
            archive.WriteDWord(static_cast<uint32_t>(piece.m_ShapeIndices.size()));
            for (int32_t index : piece.m_ShapeIndices)
                WriteInt(archive, index);
        }
        archive.EndChunk();
        return;
    }

    // Counts are checked against the smallest record size before reserve or resize. Without a
    // document nothing is checked.
    auto check = [&](uint64_t count, uint64_t bytes, const char* what) {
        if (document)
            document->CheckCount(archive, count, bytes, what);
    };
    auto bitmapAt = [&](int32_t index) { return document ? document->FindBitmap(index) : nullptr; };

    // Plain-record sprite versions have no frame chunk header, and their frames are read as grids.
    uint32_t frameVersion = FRAME_VERSION_GRID;
    if (spriteVersion > SPRITE_VERSION_PLAIN_RECORDS)
    {
        Engine::CArchive::CChunkHeader header;
        archive.ReadChunkHeader(header);
        // Only the header's version is used; its id is not compared.
        frameVersion = header.m_nVersion;
    }
    m_nWidth = ReadInt(archive);
    m_nHeight = ReadInt(archive);
    m_Pieces.clear();

    if (frameVersion <= FRAME_VERSION_GRID)
    {
        // Grid header: columns, rows and one word that is skipped.
        const uint32_t columns = archive.ReadDWord();
        const uint32_t rows = archive.ReadDWord();
        archive.ReadDWord();
        // The product is taken in 64 bits, so 65536 by 65536 does not wrap before the check.
        const uint64_t cells = uint64_t(columns) * uint64_t(rows);
        check(cells, GRID_CELL_BYTES, "grid cells");
        m_Pieces.reserve(static_cast<size_t>(cells));
        // Offsets run in unsigned arithmetic: wild sizes wrap instead of overflowing.
        uint32_t y = 0;
        // With zero columns no row is visited, so no cells are read however large rows is.
        for (uint32_t row = 0; row < rows && columns > 0; ++row)
        {
            uint32_t x = 0;
            uint32_t rowHeight = 0;
            for (uint32_t column = 0; column < columns; ++column)
            {
                CAnimFramePiece piece;
                piece.m_pBitmap = bitmapAt(ReadInt(archive));
                piece.m_nTop = ReadInt(archive);
                piece.m_nLeft = ReadInt(archive);
                piece.m_nBottom = ReadInt(archive);
                piece.m_nRight = ReadInt(archive);
                // Grid cells store no position; each cell is placed right after the previous one.
                // Cells 32 and 16 wide land at x 0 and 32.
                piece.m_nX = static_cast<int32_t>(x);
                piece.m_nY = static_cast<int32_t>(y);
                x += static_cast<uint32_t>(piece.m_nRight) - static_cast<uint32_t>(piece.m_nLeft);
                rowHeight = static_cast<uint32_t>(piece.m_nBottom) - static_cast<uint32_t>(piece.m_nTop);
                m_Pieces.push_back(std::move(piece));
            }
            y += rowHeight;
        }
        return;
    }

    const uint32_t count = archive.ReadDWord();
    // Example: frame version 4 gives 28+8+12 = 48 bytes per piece, and version 2 gives 28.
    const uint64_t pieceBytes = PIECE_BYTES + (frameVersion >= FRAME_VERSION_ENABLED ? PIECE_ENABLED_BYTES : 0) +
                                (frameVersion >= FRAME_VERSION_SHAPES ? PIECE_SHAPE_BYTES : 0);
    check(count, pieceBytes, "pieces");
    m_Pieces.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        CAnimFramePiece piece;
        piece.m_pBitmap = bitmapAt(ReadInt(archive));
        piece.m_nTop = ReadInt(archive);
        piece.m_nLeft = ReadInt(archive);
        piece.m_nBottom = ReadInt(archive);
        piece.m_nRight = ReadInt(archive);
        piece.m_nX = ReadInt(archive);
        piece.m_nY = ReadInt(archive);
        if (frameVersion >= FRAME_VERSION_ENABLED)
        {
            // The stored flag and reserved word are consumed to keep the stream in step; their
            // values are not kept.
            archive.ReadBool();
            archive.ReadDWord();
        }
        if (frameVersion >= FRAME_VERSION_SHAPES)
        {
            // Reserved word ahead of the shape lists.
            archive.ReadDWord();
            const uint32_t entries = archive.ReadDWord();
            check(entries, SHAPE_ENTRY_BYTES, "shape entries");
            piece.m_ShapeEntries.resize(entries);
            for (SShapeEntry& entry : piece.m_ShapeEntries)
                for (float& value : entry.m_Values)
                    value = archive.ReadFloat();
            const uint32_t indices = archive.ReadDWord();
            check(indices, SHAPE_INDEX_BYTES, "shape indices");
            piece.m_ShapeIndices.resize(indices);
            for (int32_t& index : piece.m_ShapeIndices)
                index = ReadInt(archive);
        }
        piece.m_bEnabled = true;
        m_Pieces.push_back(std::move(piece));
    }
}

void CAnimSprite::Serialize(Engine::CArchive& archive, uint32_t spriteVersion)
{
    if (archive.IsStoring())
    {
        // The sprite record is always written in its chunk, with the chunked frame form after it.
        archive.BeginChunk(SPRITE_CHUNK_ID, SPRITE_CHUNK_VERSION);
        archive.WriteString(m_Name);
        archive.WriteFloat(m_Playback.m_fFramesPerSecond);
        WriteInt(archive, m_Playback.m_nLoopCount);
        archive.WriteBool(m_Playback.m_bReverse);
        archive.WriteBool(m_Playback.m_bPingPong);
        archive.WriteDWord((m_bFreePixels ? FLAG_FREE_PIXELS : 0) | (m_bMipmaps ? FLAG_MIPMAPS : 0));
        archive.WriteDWord(static_cast<uint32_t>(m_Frames.size()));
        for (CAnimFrame& frame : m_Frames)
            frame.Serialize(archive, spriteVersion);
        archive.EndChunk();
        return;
    }

    if (spriteVersion > SPRITE_VERSION_PLAIN_RECORDS)
    {
        Engine::CArchive::CChunkHeader header;
        archive.ReadChunkHeader(header);
        // Only the chunk id is checked; the header's version is not.
        if (header.m_nID != SPRITE_CHUNK_ID)
            throw Engine::CException("Sprite Loading ERROR!");
    }
    archive.ReadString(m_Name);
    m_Playback.m_fFramesPerSecond = archive.ReadFloat();
    m_Playback.m_nLoopCount = ReadInt(archive);
    m_Playback.m_bReverse = archive.ReadBool();
    m_Playback.m_bPingPong = archive.ReadBool();
    const uint32_t flags = archive.ReadDWord();
    m_bFreePixels = (flags & FLAG_FREE_PIXELS) != 0;
    m_bMipmaps = (flags & FLAG_MIPMAPS) != 0;
    const uint32_t count = archive.ReadDWord();
    // The smallest frame is 12 bytes, or 24 when each frame carries its chunk header.
    const uint64_t frameBytes =
        FRAME_RECORD_BYTES + (spriteVersion > SPRITE_VERSION_PLAIN_RECORDS ? CHUNK_HEADER_BYTES : 0);
    if (m_pOwner)
        m_pOwner->CheckCount(archive, count, frameBytes, "frames");
    // Any earlier frames are replaced. Each new frame gets this sprite as owner before it is read,
    // so OwnerDocument can resolve bitmaps and count checks during the read.
    m_Frames.assign(count, CAnimFrame(this));
    for (CAnimFrame& frame : m_Frames)
        frame.Serialize(archive, spriteVersion);
}

} // namespace AnimSDK
