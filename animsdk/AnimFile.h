#pragma once
// The AnimSDK document: a sprite library (".spr") in memory. It owns the library's compression
// profiles, its bitmaps (each packed under one profile, AnimBitmap.h) and its animated sprites
// (AnimSprite.h), whose frames are cut from the bitmaps. Read takes a whole ".spr" stream of any
// version the engine knows; Write produces the library records in their newest form (the outer
// wrapper of a file is the sprite-library builder's, tools/sprbuild). The engine's sprite-file
// layer overrides the creation operations to make its own bitmaps and sprites.
//
// Format numbers: SprFormat.h. Depends on the engine core (archive, strings) and the image codecs.
// Front door of animsdk. Uses the engine core and images. Used by engine/sprites, placesdk and
// its modifiers, engine/placefile, game/field and tools/ (the sprite-library builder). Start
// reading here, then AnimBitmap.h and SprFormat.h.

#include "engine/core/String.h"
#include "animsdk/AnimBitmap.h"
#include "animsdk/AnimSprite.h"
#include "animsdk/CompressionProfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine
{
class CArchive;
}

namespace AnimSDK
{

class CAnimFile
{
public:
    CAnimFile() = default;
    // Empties the document.
    virtual ~CAnimFile();
    CAnimFile(const CAnimFile&) = delete;
    CAnimFile& operator=(const CAnimFile&) = delete;

    // A new, empty bitmap of this document (not yet in its list).
    virtual CAnimBitmap* CreateBitmap();
    // A new, empty sprite of this document (not yet in its list).
    virtual CAnimSprite* CreateSprite();
    // Takes the sprite: appended to the list and entered under its name (replacing an earlier
    // sprite of the same name there).
    virtual void AddSprite(CAnimSprite* sprite);
    // Takes the bitmap: appended to the list.
    virtual void AddBitmap(CAnimBitmap* bitmap);

    // Reads a whole ".spr" stream into this empty document. Throws Engine::CException with the
    // format's messages (".spr File ID is Wrong", ".spr File Version does not Supported", ".spr SPR
    // Part of File ID is Wrong", "SPR File ID is Wrong", "File Format not Supported", "Sprite Loading
    // ERROR!", the archive's short read), and, naming the file, for a count that needs more bytes
    // than are left and for a bitmap whose profile id matches no profile. A library without a
    // profile list gets the default profile. The document is then partly filled; its owner
    // discards it.
    void Read(Engine::CArchive& archive);
    // Writes the library records (chunk 0x1413 with the profiles and bitmaps, then the sprites
    // chunk) into an archive in store mode. Each bitmap is written with the id its profile gets
    // when the file is read (1001 plus the profile's position); a bitmap whose profile is not in
    // the list, or whose pixels cannot be packed, throws Engine::CException.
    void Write(Engine::CArchive& archive);
    // Deletes every sprite, bitmap and profile.
    void Clear();

    // Appends a profile with the defaults and the first free id from 1001 up; bitmaps without a
    // profile get the document's first one.
    CCompressionProfile* AddDefaultProfile();
    // The first profile with the id, or null.
    CCompressionProfile* FindProfile(int32_t id) const;

    // Marks every piece cut from the bitmap opaque or transparent from its decoded pixels.
    void UpdatePieceTransparency(const CAnimBitmap& bitmap);

    int GetSpriteCount() const { return static_cast<int>(m_Sprites.size()); }
    CAnimSprite* GetSprite(int index) const { return m_Sprites[static_cast<size_t>(index)].get(); }
    // The sprite entered under the name (byte-wise), or null.
    CAnimSprite* FindSprite(const char* name) const;
    int GetBitmapCount() const { return static_cast<int>(m_Bitmaps.size()); }
    CAnimBitmap* GetBitmap(int index) const { return m_Bitmaps[static_cast<size_t>(index)].get(); }
    // The bitmap at `index`, or null outside the list.
    CAnimBitmap* FindBitmap(int64_t index) const;
    int GetProfileCount() const { return static_cast<int>(m_Profiles.size()); }
    CCompressionProfile* GetProfile(int index) const { return m_Profiles[static_cast<size_t>(index)].get(); }

    // The name error messages give the document's file.
    const Engine::CString& GetFileName() const { return m_FileName; }
    void SetFileName(const char* name) { m_FileName = name; }

    // Throws when `count` records of at least `recordBytes` bytes each cannot fit in what is left
    // of the archive's stream ("AnimSDK::CAnimFile::Read() : FAILED : ...", naming `what`).
    void CheckCount(Engine::CArchive& archive, uint64_t count, uint64_t recordBytes, const char* what) const;

private:
    std::vector<std::unique_ptr<CAnimSprite>> m_Sprites;
    std::vector<std::unique_ptr<CAnimBitmap>> m_Bitmaps;
    std::vector<std::unique_ptr<CCompressionProfile>> m_Profiles;
    std::unordered_map<std::string, CAnimSprite*> m_SpritesByName;
    Engine::CString m_FileName;
};

} // namespace AnimSDK
