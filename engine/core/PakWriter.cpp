/*
 * Gathers entries in memory and lays them out as one pak image. The header comes first, then one
 * index record per entry in the order added, then the entries' bytes back to back. When asked,
 * Build substitutes the stored bytes and scrambles the index. Write and WriteFile both build the
 * whole image first; Write throws on a short write, WriteFile returns false.
 */
#include "engine/core/PakWriter.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"

#include "platform/kernel/Files.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace Engine
{

namespace
{
// Keeps archives within what the reader's signed 32-bit positions reach.
constexpr size_t MAX_ARCHIVE_BYTES = INT_MAX;
} // namespace

CPakWriter::CPakWriter() : m_nDataBytes(0)
{
}

void CPakWriter::AddEntry(const char* name, const void* data, size_t size)
{
    size_t length = name ? strlen(name) : 0;
    // The name has to fit in the name field together with its terminator.
    if (length == 0 || length >= static_cast<size_t>(PakFormat::NAME_SIZE))
        throw CException("CPakWriter::AddEntry(...) : FAILED : Invalid entry name '%s' (1 to %d characters)", name ? name : "",
                         PakFormat::NAME_SIZE - 1);
    size_t indexBytes = (m_Entries.size() + 1) * PakFormat::ENTRY_SIZE;
    // `size` is tested alone first so that the sum cannot wrap. Example: with 1000 data bytes,
    // adding a 5-byte entry as the second needs 1005 + 146 + 16 bytes under INT_MAX.
    if (size > MAX_ARCHIVE_BYTES || m_nDataBytes + size + indexBytes + PakFormat::HEADER_SIZE > MAX_ARCHIVE_BYTES)
        throw CException("CPakWriter::AddEntry(...) : FAILED : Archive too large at '%s'", name);
    SEntry entry;
    entry.m_Name = name;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    entry.m_Data.assign(bytes, bytes + size);
    m_Entries.push_back(std::move(entry));
    m_nDataBytes += size;
}

std::vector<uint8_t> CPakWriter::Build(uint32_t flags) const
{
    const size_t count = m_Entries.size();
    const size_t indexBytes = count * PakFormat::ENTRY_SIZE;
    const size_t dataStart = PakFormat::HEADER_SIZE + indexBytes;
    // The image starts zeroed, so each name's padding and terminator need no writing.
    std::vector<uint8_t> image(dataStart + m_nDataBytes, 0);

    uint8_t* header = image.data();
    memcpy(header, PakFormat::MAGIC, sizeof(PakFormat::MAGIC));
    WriteLE32(header + 4, PakFormat::VERSION);
    WriteLE32(header + 8, flags);
    WriteLE32(header + 12, static_cast<uint32_t>(count));

    uint8_t* index = image.data() + PakFormat::HEADER_SIZE;
    // Offsets are counted from the start of the file, so the first entry starts where the index
    // ends, as the reader's offset check requires.
    size_t offset = dataStart;
    for (size_t i = 0; i < count; ++i)
    {
        const SEntry& entry = m_Entries[i];
        uint8_t* record = index + i * PakFormat::ENTRY_SIZE;
        memcpy(record, entry.m_Name.GetString(), static_cast<size_t>(entry.m_Name.GetLength()));
        WriteLE32(record + PakFormat::ENTRY_OFFSET_FIELD, static_cast<uint32_t>(offset));
        WriteLE32(record + PakFormat::ENTRY_SIZE_FIELD, static_cast<uint32_t>(entry.m_Data.size()));

        uint8_t* stored = image.data() + offset;
        if (flags & PakFormat::FLAG_SUBSTITUTED_BYTES)
        {
            for (size_t j = 0; j < entry.m_Data.size(); ++j)
                stored[j] = PakFormat::REVERSE_SUBSTITUTION[entry.m_Data[j]];
        }
        else if (!entry.m_Data.empty())
            memcpy(stored, entry.m_Data.data(), entry.m_Data.size());
        offset += entry.m_Data.size();
    }
    if (flags & PakFormat::FLAG_SCRAMBLED_INDEX)
        PakFormat::ScrambleIndex(index, indexBytes);
    return image;
}

void CPakWriter::Write(CAbstractFile& stream, uint32_t flags) const
{
    std::vector<uint8_t> image = Build(flags);
    int written = stream.Write(image.data(), static_cast<int>(image.size()));
    if (written != static_cast<int>(image.size()))
        throw CException("CPakWriter::Write(...) : FAILED : Cannot write %d bytes, %d written", static_cast<int>(image.size()), written);
}

bool CPakWriter::WriteFile(const char* path, uint32_t flags) const
{
    std::vector<uint8_t> image = Build(flags);
    FILE* stream = Platform::OpenFile(path, "wb");
    if (!stream)
        return false;
    bool written = fwrite(image.data(), 1, image.size(), stream) == image.size();
    // The stream is closed even after a short write, and the result is true only when both fwrite
    // and fclose succeed.
    written = fclose(stream) == 0 && written;
    return written;
}

} // namespace Engine
