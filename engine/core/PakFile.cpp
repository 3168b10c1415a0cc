/*
 * Mounts an archive by opening its file, wrapping the stream in CStdioFile and letting ReadHeader
 * check the header, the size of the index and every entry's offset before any member changes. On
 * success the header fields and index replace the old ones and BuildLookup fills an
 * open-addressing table hashed by HashName. FindEntry probes that table and compares names through
 * NamesEqual, whose rules HashName has to match. OpenEntry reopens the archive for each entry and
 * hands `file` a window onto the entry's bytes.
 */
#include "engine/core/PakFile.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/StdioFile.h"

#include "platform/kernel/Files.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Engine
{

namespace
{
// Passed as a length limit, it makes a name end only at its terminator; FindEntry uses it for the
// caller's name.
constexpr size_t UNBOUNDED = static_cast<size_t>(-1);

inline bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The "C" locale's tolower, without the locale look-up.
inline unsigned char Lower(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Names as FindEntry compares them; `a` and `b` end at their terminator or after `maxA` / `maxB`
// characters, whichever comes first.
bool NamesEqual(const char* a, size_t maxA, const char* b, size_t maxB)
{
    // The loop stops at the first terminator or limit on either side, so a 65-character stored
    // name with no terminator still ends at NAME_SIZE. "A\b" equals "a/B".
    for (size_t i = 0;; ++i)
    {
        char ca = i < maxA ? a[i] : 0;
        char cb = i < maxB ? b[i] : 0;
        if (ca == 0 || cb == 0)
            return ca == cb;
        if (IsSeparator(ca) && IsSeparator(cb))
            continue;
        if (Lower(ca) != Lower(cb))
            return false;
    }
}

// FNV-1a over the characters as FindEntry compares them.
uint32_t HashName(const char* name, size_t max)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < max && name[i]; ++i)
    {
        // Names that NamesEqual treats as equal must hash alike, or they would start in different
        // probe chains: so separators hash as '/' and capitals as lowercase.
        unsigned char c = IsSeparator(name[i]) ? '/' : Lower(name[i]);
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}
} // namespace

uint32_t CPakFile::CEntry::GetOffset() const
{
    return ReadLE32(m_Offset);
}

uint32_t CPakFile::CEntry::GetSize() const
{
    return ReadLE32(m_Size);
}

int CPakFile::CEntry::GetNameLength() const
{
    // A name with no terminator in its field takes the whole field.
    const void* end = memchr(m_Name, 0, sizeof(m_Name));
    return end ? static_cast<int>(static_cast<const char*>(end) - m_Name) : static_cast<int>(sizeof(m_Name));
}

CPakFile::CPakFile() : m_Header(), m_nVersion(0), m_nFlags(0)
{
}

CPakFile::~CPakFile()
{
}

bool CPakFile::Open(const char* path)
{
    CLog& log = CLog::GetInstance();
    m_Fault.Empty();
    log.Write("Opening '%s' : ", path ? path : "");
    // A null path skips the open and fails the same way a missing file does.
    FILE* stream = path ? Platform::OpenFile(path, "rb") : nullptr;
    if (!stream)
        return Refuse("Can't open file", true);
    log.AppendLine("OK");
    bool read;
    {
        CStdioFile file(stream);
        read = ReadHeader(file);
    }
    fclose(stream);
    if (read)
        m_Path = path;
    return read;
}

bool CPakFile::Refuse(const char* fault, bool lineOpen)
{
    m_Fault = fault;
    if (lineOpen)
        CLog::GetInstance().AppendLine("%s", fault);
    else
        CLog::GetInstance().WriteLine("%s", fault);
    return false;
}

bool CPakFile::ReadHeader(CAbstractFile& stream)
{
    CLog& log = CLog::GetInstance();
    m_Fault.Empty();
    log.Write("Reading header : ");

    uint8_t header[PakFormat::HEADER_SIZE];
    // A file shorter than the header fails with the same fault as a wrong ID.
    if (stream.Read(header, sizeof(header)) != static_cast<int>(sizeof(header)) || memcmp(header, PakFormat::MAGIC, sizeof(PakFormat::MAGIC)) != 0)
        return Refuse("Wrong pak file ID", true);
    uint32_t version = ReadLE32(header + 4);
    uint32_t flags = ReadLE32(header + 8);
    // A count above INT32_MAX turns negative here and is refused.
    int32_t count = static_cast<int32_t>(ReadLE32(header + 12));
    if (count < 0)
        return Refuse("Invalid number of files", true);
    log.AppendLine("Found %d file(s), Version 0x%08x", count, version);
    // Only the two flags of the format have a meaning; other bits are read past.
    const uint32_t unknownFlags = flags & ~(PakFormat::FLAG_SCRAMBLED_INDEX | PakFormat::FLAG_SUBSTITUTED_BYTES);
    if (unknownFlags != 0)
        log.WriteLine("Flags 0x%08x : the bits 0x%08x have no meaning and are ignored", flags, unknownFlags);

    // The index must lie inside the file before anything is allocated for it.
    int64_t indexBytes = static_cast<int64_t>(count) * PakFormat::ENTRY_SIZE;
    int position = stream.Tell();
    int total = stream.GetSize();
    // Example: 3 entries need 219 index bytes; at position 16 in a 200-byte file only 184 remain,
    // so mounting fails.
    if (position < 0 || total < 0 || indexBytes > static_cast<int64_t>(total) - position)
        return Refuse("Corrupted file index!", false);
    std::vector<CEntry> index(static_cast<size_t>(count));
    // A count of 0 skips the read and mounts an empty archive.
    if (indexBytes > 0 && stream.Read(index.data(), static_cast<int>(indexBytes)) != indexBytes)
        return Refuse("Corrupted file index!", false);
    if (flags & PakFormat::FLAG_SCRAMBLED_INDEX)
        PakFormat::ScrambleIndex(reinterpret_cast<uint8_t*>(index.data()), static_cast<size_t>(indexBytes));

    int dataStart = stream.Tell();
    log.WriteLine("Data started at offset : %d", dataStart);
    log.WriteLine("Total PAK file size : %d", total);
    for (const CEntry& entry : index)
    {
        int64_t offset = entry.GetOffset();
        // An offset equal to the file size passes, which fits an empty last entry.
        if (offset < dataStart || offset > total)
            return Refuse("Corrupted file index!", false);
    }

    // Members change only after every check, so a failed read leaves the previous index and lookup
    // as they were.
    memcpy(m_Header, header, sizeof(header));
    m_nVersion = version;
    m_nFlags = flags;
    m_Index.swap(index);
    BuildLookup();
    return true;
}

void CPakFile::BuildLookup()
{
    // The slot count is a power of two, at least 16 and at least twice the entry count, so `&
    // mask` wraps and an empty slot always ends a probe. Example: 20 entries give 40, so 64 slots.
    size_t slots = 16;
    while (slots < m_Index.size() * 2)
        slots *= 2;
    m_Lookup.assign(slots, -1);
    const size_t mask = slots - 1;
    for (size_t i = 0; i < m_Index.size(); ++i)
    {
        const char* name = m_Index[i].m_Name;
        for (size_t slot = HashName(name, PakFormat::NAME_SIZE) & mask;; slot = (slot + 1) & mask)
        {
            int32_t held = m_Lookup[slot];
            if (held < 0)
            {
                m_Lookup[slot] = static_cast<int32_t>(i);
                break;
            }
            if (NamesEqual(m_Index[static_cast<size_t>(held)].m_Name, PakFormat::NAME_SIZE, name, PakFormat::NAME_SIZE))
                break; // an earlier entry of the same name wins
        }
    }
}

int CPakFile::FindEntry(const char* name) const
{
    if (!name || m_Lookup.empty())
        return -1;
    const size_t mask = m_Lookup.size() - 1;
    // The table is at most half full, so the linear probe reaches an empty slot or a match.
    for (size_t slot = HashName(name, UNBOUNDED) & mask;; slot = (slot + 1) & mask)
    {
        int32_t held = m_Lookup[slot];
        if (held < 0)
            return -1;
        if (NamesEqual(m_Index[static_cast<size_t>(held)].m_Name, PakFormat::NAME_SIZE, name, UNBOUNDED))
            return held;
    }
}

bool CPakFile::OpenEntry(int index, CFile& file) const
{
    if (index < 0 || index >= GetEntryCount())
        return false;
    FILE* stream = Platform::OpenFile(m_Path.GetString(), "rb");
    if (!stream)
        return false;
    const CEntry& entry = m_Index[static_cast<size_t>(index)];
    // Offsets were checked against the file's size when it was mounted; a size beyond what a
    // window can hold is asked for as the largest one, which the file cannot satisfy either.
    int length = static_cast<int>(std::min<uint32_t>(entry.GetSize(), INT_MAX));
    try
    {
        // The flag tells the window to undo the byte substitution as it reads.
        file.Attach(stream, length, static_cast<int>(entry.GetOffset()),
                    (m_nFlags & PakFormat::FLAG_SUBSTITUTED_BYTES) != 0);
    }
    catch (const CException&)
    {
        // The window's message does not say which entry it was: the line before it does.
        CLog::GetInstance().WriteLine("CPakFile::OpenEntry(...) : Entry '%s' of '%s' does not fit the archive",
                                      GetEntryName(index).GetString(), m_Path.GetString());
        // The exception goes on to the caller once the entry's name is logged.
        throw;
    }
    return true;
}

CString CPakFile::GetEntryName(int index) const
{
    const CEntry& entry = m_Index[static_cast<size_t>(index)];
    return CString(entry.GetNameLength(), entry.m_Name);
}

} // namespace Engine
