#pragma once
// Builds pak archives in the form `CPakFile` reads: the header, the index (scrambled when asked)
// and the entries' bytes one after another in the order they were added (stored through the
// format's reverse substitution when asked). The engine itself never writes paks; the pak builder
// in tools/ and the tests do.

#include "engine/core/FormatConstants.h"
#include "engine/core/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine
{

class CAbstractFile;

class CPakWriter
{
public:
    static constexpr uint32_t DEFAULT_FLAGS = PakFormat::FLAG_SCRAMBLED_INDEX | PakFormat::FLAG_SUBSTITUTED_BYTES;

    CPakWriter();

    // Adds an entry. Throws CException when the name is empty or does not fit the index
    // (64 characters at most) or when the archive would grow past 2 GiB.
    void AddEntry(const char* name, const void* data, size_t size);
    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }

    // The whole archive image.
    std::vector<uint8_t> Build(uint32_t flags = DEFAULT_FLAGS) const;
    // Writes the archive to a stream; throws CException on a short write.
    void Write(CAbstractFile& stream, uint32_t flags = DEFAULT_FLAGS) const;
    // Writes the archive to a file; false when it cannot be created or written completely.
    bool WriteFile(const char* path, uint32_t flags = DEFAULT_FLAGS) const;

private:
    struct SEntry
    {
        CString m_Name;
        std::vector<uint8_t> m_Data;
    };
    std::vector<SEntry> m_Entries;
    size_t m_nDataBytes;
};

} // namespace Engine
