#pragma once
// Gives a serialisable object a checksummed file form: the object's file ID and version, its
// payload written through a `CArchive`, all of that scrambled with the format's keystream, then a
// 32-bit check value of the unscrambled bytes. A damaged, edited or newer file is refused with a
// log line and false, and the object keeps what it held; nothing escapes as an exception.
// Saving replaces the old file only once the new one is completely written.

#include <cstdint>

namespace Engine
{

class CArchive;
class CMemoryFile;

class CConfigFile
{
public:
    CConfigFile(uint32_t fileID, uint32_t version) : m_nFileID(fileID), m_nVersion(version) {}
    virtual ~CConfigFile() {}

    // Reads the file at `path` (null: none) into the object.
    virtual bool Load(const char* path);
    // Writes the object to `path` (null: none).
    virtual bool Save(const char* path);
    // Moves the payload through the archive in either direction; `version` is the file's on
    // loading and the object's on storing. False refuses the file. A load that returns false or
    // throws must leave the object as it was: read into temporaries, assign once all is read.
    virtual bool Serialize(CArchive& archive, uint32_t version) = 0;

    // The file image in memory. Loading unscrambles the file's buffer in place.
    static bool LoadFromMemory(CMemoryFile& file, CConfigFile& object);
    static bool SaveToMemory(CMemoryFile& file, CConfigFile& object);

    uint32_t GetFileID() const { return m_nFileID; }
    // The version the object writes and the highest it accepts.
    uint32_t GetVersion() const { return m_nVersion; }

protected:
    // LoadFromMemory for the file at `path`, whose name the refusal lines carry (null: none).
    static bool LoadFromMemory(CMemoryFile& file, CConfigFile& object, const char* path);

    uint32_t m_nFileID;
    uint32_t m_nVersion;
};

} // namespace Engine
