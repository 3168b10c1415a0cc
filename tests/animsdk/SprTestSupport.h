#pragma once
// Fixtures of the sprite-library tests, written by our own code (header only, so that the image,
// graphics and application tests all use it): a raw little-endian writer for hand-made records of
// any version, the outer wrapper of a ".spr" file around the engine's library records, documents
// built from pictures, and reading a library back from bytes.

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "animsdk/AnimFile.h"
#include "engine/images/Image.h"
#include "animsdk/SprFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace SprTest
{

using Bytes = std::vector<uint8_t>;

// Writes values the way the format stores them, chunk headers with any id, version and size.
class CRawWriter
{
public:
    CRawWriter() : m_Archive(m_File, true) {}

    void DWord(uint32_t value) { m_Archive.WriteDWord(value); }
    void Int(int32_t value) { m_Archive.WriteDWord(static_cast<uint32_t>(value)); }
    void Word(uint16_t value) { m_Archive.WriteWord(value); }
    void Float(float value) { m_Archive.WriteFloat(value); }
    void Bool(bool value) { m_Archive.WriteBool(value); }
    void String(const char* text) { m_Archive.WriteString(text); }
    void Raw(const void* data, size_t size) { m_Archive.Write(data, static_cast<int>(size)); }
    void Raw(const Bytes& bytes) { Raw(bytes.data(), bytes.size()); }
    // A header whose size word the reader ignores.
    void ChunkHeader(uint32_t id, uint32_t version, uint32_t size = 0)
    {
        DWord(id);
        DWord(version);
        DWord(size);
    }
    // Magic, file version, a leading chunk of a few bytes, the "spr" chunk header of the sprite
    // version: what precedes the library records.
    void FileHeader(uint32_t fileVersion, uint32_t spriteVersion)
    {
        DWord(SprFormat::FILE_MAGIC);
        DWord(fileVersion);
        ChunkHeader(0x7E57, 1, 5);
        Raw("notes", 5);
        ChunkHeader(SprFormat::SPR_CHUNK_ID, spriteVersion);
    }

    Engine::CArchive& Archive() { return m_Archive; }
    int Position() { return m_File.Tell(); }
    Bytes Take()
    {
        const uint8_t* data = m_File.GetBuffer();
        return data ? Bytes(data, data + m_File.GetSize()) : Bytes();
    }

private:
    Engine::CMemoryFile m_File;
    Engine::CArchive m_Archive;
};

// A whole file: the wrapper around the engine's library records.
inline Bytes WriteLibrary(AnimSDK::CAnimFile& document, uint32_t spriteVersion = SprFormat::SPRITE_VERSION_CHUNKED,
                          uint32_t fileVersion = SprFormat::MAX_FILE_VERSION)
{
    CRawWriter writer;
    writer.FileHeader(fileVersion, spriteVersion);
    document.Write(writer.Archive());
    return writer.Take();
}

// A stream over a private copy of the bytes.
class CByteStream
{
public:
    explicit CByteStream(const Bytes& bytes)
        : m_Bytes(bytes), m_File(m_Bytes.empty() ? nullptr : m_Bytes.data(), int(m_Bytes.size()))
    {
    }
    Engine::CMemoryFile& File() { return m_File; }

private:
    Bytes m_Bytes;
    Engine::CMemoryFile m_File;
};

// Reads a whole library into the document; the stream stays for decoding the packs.
inline void ReadLibrary(CByteStream& stream, AnimSDK::CAnimFile& document)
{
    Engine::CArchive archive(stream.File(), false);
    document.Read(archive);
}

inline uint32_t RGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// A record of standard pixels from a function of (x, y).
template <class PIXEL>
CBitmapIO::CImage MakeImage(int width, int height, PIXEL pixel)
{
    CBitmapIO::CImage image;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    uint8_t* pixels = static_cast<uint8_t*>(malloc(bytes));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t value = pixel(x, y);
            memcpy(pixels + (size_t(y) * width + x) * 4, &value, 4);
        }
    image.Assign(width, height, pixels, bytes, Engine::Graphics::g_PixelFormatStandard32);
    return image;
}

// A smooth colour picture with smoothly varying alpha (what the lossy coders keep well).
inline CBitmapIO::CImage SmoothPicture(int width, int height)
{
    return MakeImage(width, height, [=](int x, int y) {
        const int diagonal = (x + y) * 100 / (width + height);
        return RGBA(uint32_t(40 + 160 * x / width), uint32_t(200 - 150 * y / height), uint32_t(60 + diagonal),
                    uint32_t(50 + 2 * diagonal));
    });
}

// The pixels of a standard record as words.
inline std::vector<uint32_t> Pixels(const CBitmapIO::CImage& image)
{
    std::vector<uint32_t> pixels(size_t(image.m_nWidth) * size_t(image.m_nHeight));
    if (image.m_pPixels && image.IsStandard32())
        memcpy(pixels.data(), image.m_pPixels, pixels.size() * 4);
    return pixels;
}

// Adds a bitmap holding a copy of the picture under the profile.
inline AnimSDK::CAnimBitmap* AddBitmap(AnimSDK::CAnimFile& document, const CBitmapIO::CImage& picture,
                                       AnimSDK::CCompressionProfile* profile)
{
    AnimSDK::CAnimBitmap* bitmap = document.CreateBitmap();
    CBitmapIO::CImage copy = picture.Clone();
    bitmap->TakeImage(copy);
    bitmap->SetProfile(profile);
    document.AddBitmap(bitmap);
    return bitmap;
}

inline AnimSDK::CAnimFramePiece Piece(AnimSDK::CAnimBitmap* bitmap, int left, int top, int right, int bottom, int x = 0,
                                      int y = 0)
{
    return AnimSDK::CAnimFramePiece::Cut(bitmap, left, top, right, bottom, x, y);
}

// Adds a sprite with one frame per piece, each frame the piece's size.
inline AnimSDK::CAnimSprite* AddSprite(AnimSDK::CAnimFile& document, const char* name,
                                       const std::vector<AnimSDK::CAnimFramePiece>& pieces)
{
    AnimSDK::CAnimSprite* sprite = document.CreateSprite();
    sprite->m_Name = name;
    for (const AnimSDK::CAnimFramePiece& piece : pieces)
    {
        AnimSDK::CAnimFrame frame(sprite);
        frame.m_nWidth = piece.m_nRight - piece.m_nLeft;
        frame.m_nHeight = piece.m_nBottom - piece.m_nTop;
        frame.m_Pieces.push_back(piece);
        sprite->m_Frames.push_back(frame);
    }
    document.AddSprite(sprite);
    return sprite;
}

// A lossless profile (PNG with its alpha, no alpha pack).
inline AnimSDK::CCompressionProfile* AddLosslessProfile(AnimSDK::CAnimFile& document)
{
    AnimSDK::CCompressionProfile* profile = document.AddDefaultProfile();
    profile->m_nImageMethod = AnimSDK::IMAGE_METHOD_PNG_ALPHA;
    profile->m_nAlphaMethod = AnimSDK::ALPHA_METHOD_NONE;
    return profile;
}

} // namespace SprTest
