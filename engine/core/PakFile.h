#pragma once
// One mounted pak archive: the 16-byte header ("QPAK", version, flags, entry count), then an index
// of 73-byte entries (name zero-terminated within 65 bytes, offset and size as u32), then the
// entries' bytes. The index may be scrambled with the format's keystream (flag bit 0) and the
// entries' bytes substituted through the format's table (flag bit 1, undone as they are read).
// The engine only reads archives; tools/pakbuild writes them through `CPakWriter`.
// Mounting reports to the log and fails (false) for a file that is not a pak, an index that does
// not fit in the file and an entry offset outside the data; an entry running past the end of the
// file fails only when it is opened.

#include "engine/core/FormatConstants.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class CAbstractFile;
class CFile;

class CPakFile
{
public:
    // One index entry as stored.
    struct CEntry
    {
        char m_Name[PakFormat::NAME_SIZE];
        uint8_t m_Offset[4];
        uint8_t m_Size[4];

        uint32_t GetOffset() const;
        uint32_t GetSize() const;
        // The name's length: up to its terminator, at most NAME_SIZE.
        int GetNameLength() const;
    };
    static_assert(sizeof(CEntry) == PakFormat::ENTRY_SIZE, "index entries are 73 bytes without padding");

    CPakFile();
    ~CPakFile();
    CPakFile(const CPakFile&) = delete;
    CPakFile& operator=(const CPakFile&) = delete;

    // Opens the archive file, reads its header and index, closes it again and, on success, keeps
    // the path. Logs "Opening '%s' : " followed by "OK" or "Can't open file".
    bool Open(const char* path);
    // Reads and checks the header and the index from the stream's position, logging as it goes.
    bool ReadHeader(CAbstractFile& stream);

    // The first entry whose name equals `name`, or -1. '/' and '\' are equal; other characters
    // are compared through tolower; both names must end at the same place.
    int FindEntry(const char* name) const;
    // Opens the archive file again (each entry gets a stream of its own) and gives `file` a window
    // onto the entry. False when the index is out of range or the archive cannot be opened; a
    // window that does not fit the file throws CException "CInFile : Requested size is invalid (%d < %d)".
    bool OpenEntry(int index, CFile& file) const;

    int GetEntryCount() const { return static_cast<int>(m_Index.size()); }
    const CEntry& GetEntry(int index) const { return m_Index[static_cast<size_t>(index)]; }
    CString GetEntryName(int index) const;
    uint32_t GetVersion() const { return m_nVersion; }
    uint32_t GetFlags() const { return m_nFlags; }
    const CString& GetPath() const { return m_Path; }
    // Why the last Open or ReadHeader failed, as its log line says it ("Wrong pak file ID",
    // "Corrupted file index!", ...); empty after a success.
    const CString& GetFault() const { return m_Fault; }

private:
    void BuildLookup();
    // Ends the log line or writes the line of a failed mount, keeps the fault; returns false.
    bool Refuse(const char* fault, bool lineOpen);

    uint8_t m_Header[PakFormat::HEADER_SIZE];
    uint32_t m_nVersion;
    uint32_t m_nFlags;
    std::vector<CEntry> m_Index;
    CString m_Path;
    CString m_Fault;
    // Open-addressing table of entry indices by name (-1 empty); among equal names only the
    // first entry is kept, so a lookup finds what a scan in index order would.
    std::vector<int32_t> m_Lookup;
};

} // namespace Engine
