/*
 * Holds the whole sprite library in memory: compression profiles, bitmaps and sprites, each owned
 * through a unique_ptr. Sprites are also indexed by name. Read checks the file's magic number,
 * version and chunk identifiers. It then reads the profiles, the bitmaps (each linked to a profile
 * by id) and the sprites. Every count is checked against the bytes left before any record is
 * allocated. Write first checks that every bitmap's profile belongs to this document and only then
 * emits the records. UpdatePieceTransparency is called by a bitmap after it decodes, and walks
 * every sprite's frames to update the pieces cut from that bitmap.
 */
#include "animsdk/AnimFile.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "animsdk/SprFormat.h"

#include <algorithm>

namespace AnimSDK
{

using namespace SprFormat;

namespace
{
// The smallest records, for the count checks.
constexpr uint64_t PROFILE_RECORD_BYTES = CHUNK_HEADER_BYTES;
// Image pack size, alpha pack size and alpha bits.
constexpr uint64_t BITMAP_RECORD_BYTES = 12;
// Name length byte, playback block (four words), flags and frame count.
constexpr uint64_t PLAIN_SPRITE_RECORD_BYTES = 1 + 16 + 4 + 4;
} // namespace

CAnimFile::~CAnimFile()
{
    Clear();
}

CAnimBitmap* CAnimFile::CreateBitmap()
{
    return new CAnimBitmap(this);
}

CAnimSprite* CAnimFile::CreateSprite()
{
    return new CAnimSprite(this);
}

void CAnimFile::AddSprite(CAnimSprite* sprite)
{
    m_Sprites.emplace_back(sprite);
    const Engine::CString& name = sprite->GetName();
    // The key copies the name's full length byte by byte. A later sprite with the same name
    // replaces the map entry, but both sprites stay in the list.
    m_SpritesByName[std::string(name.GetString(), static_cast<size_t>(name.GetLength()))] = sprite;
}

void CAnimFile::AddBitmap(CAnimBitmap* bitmap)
{
    // The index is taken before the append, so it equals the bitmap's position in the list.
    bitmap->m_nIndex = GetBitmapCount();
    m_Bitmaps.emplace_back(bitmap);
}

void CAnimFile::Clear()
{
    // The map holds raw pointers into m_Sprites, so it is emptied before the sprites are
    // destroyed.
    m_SpritesByName.clear();
    m_Sprites.clear();
    m_Bitmaps.clear();
    m_Profiles.clear();
}

CCompressionProfile* CAnimFile::AddDefaultProfile()
{
    auto profile = std::make_unique<CCompressionProfile>();
    profile->m_nID = FIRST_PROFILE_ID;
    // The id search counts up from the first profile id. With 1001 and 1002 already in use, the
    // new profile gets 1003.
    while (FindProfile(profile->m_nID))
        ++profile->m_nID;
    m_Profiles.push_back(std::move(profile));
    for (const std::unique_ptr<CAnimBitmap>& bitmap : m_Bitmaps)
        if (!bitmap->GetProfile())
            bitmap->SetProfile(m_Profiles.front().get());
    return m_Profiles.back().get();
}

CCompressionProfile* CAnimFile::FindProfile(int32_t id) const
{
    for (const std::unique_ptr<CCompressionProfile>& profile : m_Profiles)
        if (profile->m_nID == id)
            return profile.get();
    return nullptr;
}

CAnimSprite* CAnimFile::FindSprite(const char* name) const
{
    // A null name looks up the empty string instead of building a std::string from null.
    auto found = m_SpritesByName.find(name ? name : "");
    return found == m_SpritesByName.end() ? nullptr : found->second;
}

CAnimBitmap* CAnimFile::FindBitmap(int64_t index) const
{
    // A 64-bit index lets negative and oversized values from the file be rejected without
    // truncation.
    return index >= 0 && index < GetBitmapCount() ? m_Bitmaps[static_cast<size_t>(index)].get() : nullptr;
}

void CAnimFile::CheckCount(Engine::CArchive& archive, uint64_t count, uint64_t recordBytes, const char* what) const
{
    const int64_t left = archive.GetFile().GetBytesLeft();
    // Dividing the bytes left avoids overflowing count × recordBytes. For example, 1000 bitmaps of
    // 12 bytes with 100 bytes left fail, since 100 / 12 = 8. A record size of 0 disables the
    // check.
    if (recordBytes > 0 && count > uint64_t(left) / recordBytes)
        throw Engine::CException("AnimSDK::CAnimFile::Read() : FAILED : '%s' : %llu %s need more than the %lld "
                                 "bytes left",
                                 m_FileName.GetString(), static_cast<unsigned long long>(count), what,
                                 static_cast<long long>(left));
}

void CAnimFile::Read(Engine::CArchive& archive)
{
    if (archive.ReadDWord() != FILE_MAGIC)
        throw Engine::CException(".spr File ID is Wrong");
    if (archive.ReadDWord() > MAX_FILE_VERSION)
        throw Engine::CException(".spr File Version does not Supported");
    Engine::CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    // The leading chunk's size is checked as a byte count before it is skipped.
    CheckCount(archive, header.m_nSize, 1, "bytes of the leading chunk");
    archive.GetFile().Skip(static_cast<int>(header.m_nSize));

    archive.ReadChunkHeader(header);
    if (header.m_nID != SPR_CHUNK_ID)
        throw Engine::CException(".spr SPR Part of File ID is Wrong");
    // The sprite chunk's version decides the sprite record layout that is read further down.
    const uint32_t spriteVersion = header.m_nVersion;
    archive.ReadChunkHeader(header);
    if (header.m_nID != LIBRARY_CHUNK_ID)
        throw Engine::CException("SPR File ID is Wrong");
    const uint32_t libraryVersion = header.m_nVersion;
    const bool withProfiles = libraryVersion >= LIBRARY_VERSION_PROFILES;

    if (withProfiles)
    {
        // The profiles chunk header is read only to advance the stream; its fields are not used.
        archive.ReadChunkHeader(header);
        const uint32_t count = archive.ReadDWord();
        CheckCount(archive, count, PROFILE_RECORD_BYTES, "profiles");
        for (uint32_t i = 0; i < count; ++i)
        {
            // A profile is created only when the list has no entry at position i yet, so each
            // record is read into m_Profiles[i].
            if (uint32_t(GetProfileCount()) < i + 1)
                AddDefaultProfile();
            m_Profiles[i]->Serialize(archive);
        }
    }
    else
    {
        // Such a library has no profile list; its bitmaps share the default profile.
        AddDefaultProfile();
    }

    const uint32_t bitmapCount = archive.ReadDWord();
    // Libraries with profiles carry a 4-byte profile id ahead of each bitmap record.
    CheckCount(archive, bitmapCount, BITMAP_RECORD_BYTES + (withProfiles ? 4 : 0), "bitmaps");
    m_Bitmaps.reserve(bitmapCount);
    for (uint32_t i = 0; i < bitmapCount; ++i)
    {
        // Libraries without profiles link every bitmap to the first profile, which the default
        // profile added above provides.
        CCompressionProfile* profile = m_Profiles.empty() ? nullptr : m_Profiles.front().get();
        if (withProfiles)
        {
            const int32_t id = static_cast<int32_t>(archive.ReadDWord());
            profile = FindProfile(id);
            if (!profile)
                throw Engine::CException("AnimSDK::CAnimFile::Read() : FAILED : '%s' : bitmap %u refers to the "
                                         "compression profile %d, which the file does not hold",
                                         m_FileName.GetString(), i, id);
        }
        // The unique_ptr deletes the bitmap if Serialize throws, and ownership passes to the list
        // only once the record is complete.
        std::unique_ptr<CAnimBitmap> bitmap(CreateBitmap());
        bitmap->SetProfile(profile);
        bitmap->Serialize(archive);
        AddBitmap(bitmap.release());
    }

    archive.ReadChunkHeader(header);
    const uint32_t spriteCount = archive.ReadDWord();
    const uint64_t spriteBytes =
        PLAIN_SPRITE_RECORD_BYTES + (spriteVersion > SPRITE_VERSION_PLAIN_RECORDS ? CHUNK_HEADER_BYTES : 0);
    CheckCount(archive, spriteCount, spriteBytes, "sprites");
    m_Sprites.reserve(spriteCount);
    for (uint32_t i = 0; i < spriteCount; ++i)
    {
        std::unique_ptr<CAnimSprite> sprite(CreateSprite());
        sprite->Serialize(archive, spriteVersion);
        AddSprite(sprite.release());
    }
}

void CAnimFile::Write(Engine::CArchive& archive)
{
    // Check the links before anything is written.
    std::vector<int32_t> profileIds(m_Bitmaps.size());
    for (size_t i = 0; i < m_Bitmaps.size(); ++i)
    {
        const CCompressionProfile* profile = m_Bitmaps[i]->GetProfile();
        int position = -1;
        for (size_t p = 0; p < m_Profiles.size() && position < 0; ++p)
            if (m_Profiles[p].get() == profile)
                position = static_cast<int>(p);
        if (position < 0)
            throw Engine::CException("AnimSDK::CAnimFile::Write() : FAILED : bitmap %d has no compression profile of "
                                     "this document",
                                     static_cast<int>(i));
        // The id written is the one the profile gets back when the file is read. For example, the
        // third profile is written as 1003.
        profileIds[i] = FIRST_PROFILE_ID + position;
    }

    archive.BeginChunk(LIBRARY_CHUNK_ID, LIBRARY_VERSION_WRITTEN);
    archive.BeginChunk(PROFILES_CHUNK_ID, PROFILES_CHUNK_VERSION);
    archive.WriteDWord(static_cast<uint32_t>(m_Profiles.size()));
    for (const std::unique_ptr<CCompressionProfile>& profile : m_Profiles)
        profile->Serialize(archive);
    archive.EndChunk();
    // The bitmaps sit after the closed profiles chunk but inside the library chunk, in the order
    // that Read expects.
    archive.WriteDWord(static_cast<uint32_t>(m_Bitmaps.size()));
    for (size_t i = 0; i < m_Bitmaps.size(); ++i)
    {
        archive.WriteDWord(static_cast<uint32_t>(profileIds[i]));
        m_Bitmaps[i]->Serialize(archive);
    }
    archive.EndChunk();

    archive.BeginChunk(SPRITES_CHUNK_ID, SPRITES_CHUNK_VERSION);
    archive.WriteDWord(static_cast<uint32_t>(m_Sprites.size()));
    for (const std::unique_ptr<CAnimSprite>& sprite : m_Sprites)
        sprite->Serialize(archive, SPRITE_VERSION_CHUNKED);
    archive.EndChunk();
}

void CAnimFile::UpdatePieceTransparency(const CAnimBitmap& bitmap)
{
    // Pieces read their alpha from standard pixels; other formats are looked at through a copy.
    CBitmapIO::CImage converted;
    const CBitmapIO::CImage* image = &bitmap.GetImage();
    // A format with no alpha, no compression and a known pixel size is opaque everywhere, so its
    // pixels are never examined.
    const bool opaqueFormat = !image->m_PixelFormat.HasAlpha() && !image->m_PixelFormat.IsCompressed() &&
                              image->m_PixelFormat.m_nBitsPerPixel > 0;
    if (!opaqueFormat && !image->IsStandard32())
    {
        converted = image->Clone();
        // A failed conversion leaves no image, and the pieces are then treated as transparent.
        image = ConvertToStandard32(converted) ? &converted : nullptr;
    }
    for (const std::unique_ptr<CAnimSprite>& sprite : m_Sprites)
    {
        for (CAnimFrame& frame : sprite->m_Frames)
        {
            for (CAnimFramePiece& piece : frame.m_Pieces)
            {
                // Only pieces cut from this bitmap are updated; pieces of other bitmaps keep their
                // flags.
                if (piece.m_pBitmap != &bitmap)
                    continue;
                if (opaqueFormat)
                {
                    // Without an alpha channel every pixel is opaque; the rectangle still has to fit.
                    piece.UpdateTransparency(nullptr, bitmap.GetWidth(), bitmap.GetHeight());
                }
                else if (image)
                {
                    piece.UpdateTransparency(image->m_pPixels, image->m_nWidth, image->m_nHeight);
                }
                else
                {
                    // Pixels that could not be read are assumed to be transparent rather than
                    // opaque.
                    piece.m_bHasTransparency = true;
                }
            }
        }
    }
}

} // namespace AnimSDK
