#include "engine/sound/SampleDecoderOGG.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/ByteOrder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <vector>

namespace Engine
{
namespace Sound
{

namespace
{
constexpr int LITTLE_ENDIAN_OUTPUT = 0;
constexpr int WORD_BYTES = 2;
constexpr int SIGNED_OUTPUT = 1;

// An Ogg page: "OggS", version, header type (bit 2: the last page of its stream), granule
// position, serial number, sequence number, CRC, segment count; then the segment table and the
// body.
constexpr size_t PAGE_HEADER_BYTES = 27;
constexpr size_t PAGE_TYPE_OFFSET = 5;
constexpr size_t PAGE_SERIAL_OFFSET = 14;
constexpr size_t PAGE_SEQUENCE_OFFSET = 18;
constexpr size_t PAGE_CRC_OFFSET = 22;
constexpr size_t PAGE_SEGMENTS_OFFSET = 26;
constexpr uint8_t PAGE_END_OF_STREAM = 0x04;

// The page checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected, over the page with
// its CRC field taken as zero.
uint32_t PageChecksum(const uint8_t* page, size_t bytes)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t crc = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            entries[i] = crc;
        }
        return entries;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < bytes; ++i)
    {
        const uint8_t byte = i >= PAGE_CRC_OFFSET && i < PAGE_CRC_OFFSET + 4 ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// What is wrong with the pages of the file, empty when nothing is. The library drops a page
// that fails its checksum and plays a stream cut short as far as it goes, both without a word:
// the pages are walked from the start, each where the one before ends, with its checksum and its
// place in its stream's sequence, and the last must carry the end-of-stream flag and end the file.
// The file's position is put back at its start.
CString FindDamagedPage(CAbstractFile& file)
{
    const int size = file.GetSize();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(size, 0)));
    file.Seek(0, CAbstractFile::SEEK_FROM_START);
    const bool read = size > 0 && file.Read(bytes.data(), size) == size;
    file.Seek(0, CAbstractFile::SEEK_FROM_START);
    if (!read)
        return CString("the file cannot be read");
    std::map<uint32_t, uint32_t> nextSequence;
    bool ended = false;
    for (size_t page = 0; page < bytes.size();)
    {
        const uint8_t* header = bytes.data() + page;
        const size_t left = bytes.size() - page;
        if (left < PAGE_HEADER_BYTES || left < PAGE_HEADER_BYTES + header[PAGE_SEGMENTS_OFFSET])
            return CString("the stream ends before its last page");
        if (std::memcmp(header, "OggS", 4) != 0)
            return CString::Format("no page at offset %zu", page);
        const size_t segments = header[PAGE_SEGMENTS_OFFSET];
        size_t length = PAGE_HEADER_BYTES + segments;
        for (size_t i = 0; i < segments; ++i)
            length += header[PAGE_HEADER_BYTES + i];
        if (length > left)
            return CString("the stream ends before its last page");
        if (PageChecksum(header, length) != ReadLE32(header + PAGE_CRC_OFFSET))
            return CString::Format("a damaged page at offset %zu", page);
        const uint32_t serial = ReadLE32(header + PAGE_SERIAL_OFFSET);
        const uint32_t sequence = ReadLE32(header + PAGE_SEQUENCE_OFFSET);
        const auto expected = nextSequence.find(serial);
        if (expected != nextSequence.end() && expected->second != sequence)
            return CString::Format("a page missing before offset %zu", page);
        nextSequence[serial] = sequence + 1;
        ended = (header[PAGE_TYPE_OFFSET] & PAGE_END_OF_STREAM) != 0;
        page += length;
    }
    return ended ? CString() : CString("the stream ends before its last page");
}
} // namespace

CSampleDecoderOGG::CSampleDecoderOGG() : m_pStream(nullptr), m_nFormat(SAMPLE_FORMAT_MONO16), m_nLength(0), m_nRate(0)
{
}

CSampleDecoderOGG::~CSampleDecoderOGG()
{
    Close();
}

size_t CSampleDecoderOGG::ReadCallback(void* data, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    const size_t bytes = std::min<size_t>(size * count, INT_MAX);
    const int read = static_cast<CSampleDecoderOGG*>(source)->GetActiveFile().Read(data, static_cast<int>(bytes));
    return read > 0 ? static_cast<size_t>(read) / size : 0;
}

int CSampleDecoderOGG::SeekCallback(void* source, int64_t offset, int origin)
{
    if (offset < INT_MIN || offset > INT_MAX)
        return -1;
    CAbstractFile& file = static_cast<CSampleDecoderOGG*>(source)->GetActiveFile();
    file.Seek(static_cast<int>(offset), origin);
    // The new position: the library takes only -1 as a failure, which a stream's own seek
    // result may happen to be.
    return file.Tell();
}

int CSampleDecoderOGG::CloseCallback(void*)
{
    return 0;
}

long CSampleDecoderOGG::TellCallback(void* source)
{
    return static_cast<CSampleDecoderOGG*>(source)->GetActiveFile().Tell();
}

bool CSampleDecoderOGG::Open()
{
    if (m_bOpen)
        Close();
    if (!OpenFile())
        return false;
    const CString damage = FindDamagedPage(GetActiveFile());
    m_pStream = new OggVorbis_File{};
    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    const int opened = ov_open_callbacks(this, m_pStream, nullptr, 0, callbacks);
    if (opened < 0)
    {
        delete m_pStream;
        m_pStream = nullptr;
        CloseFile();
        return Refuse("not an Ogg Vorbis stream, error %d", opened);
    }
    const vorbis_info* info = ov_info(m_pStream, -1);
    const ogg_int64_t length = ov_pcm_total(m_pStream, 0);
    CString fault;
    if (!info)
        fault = "no stream information";
    else if (info->channels != 1 && info->channels != 2)
        fault.AssignFormat("%d channels", info->channels);
    else if (info->rate <= 0 || info->rate > INT_MAX)
        fault.AssignFormat("a rate of %ld Hz", info->rate);
    else if (length < 0 || length > UINT32_MAX)
        fault.AssignFormat("a length of %lld frames", static_cast<long long>(length));
    if (!fault.IsEmpty())
    {
        FreeStream();
        CloseFile();
        return Refuse("%s", fault.GetString());
    }
    m_nFormat = info->channels == 1 ? SAMPLE_FORMAT_MONO16 : SAMPLE_FORMAT_STEREO16;
    m_nRate = static_cast<uint32_t>(info->rate);
    m_nLength = static_cast<uint32_t>(length);
    m_bOpen = true;
    // Streamed music is decoded on the mixing thread, where a damaged page is found.
    DescribeForDamage();
    if (!damage.IsEmpty())
        ReportDamage(damage, "played as far as it can be decoded");
    return true;
}

void CSampleDecoderOGG::FreeStream()
{
    if (!m_pStream)
        return;
    ov_clear(m_pStream);
    delete m_pStream;
    m_pStream = nullptr;
}

void CSampleDecoderOGG::Close()
{
    if (!m_bOpen)
        return;
    CloseFile();
    FreeStream();
    m_bOpen = false;
}

uint32_t CSampleDecoderOGG::GetPosition()
{
    if (!m_pStream)
        return 0;
    const ogg_int64_t position = ov_pcm_tell(m_pStream);
    return static_cast<uint32_t>(std::clamp<ogg_int64_t>(position, 0, UINT32_MAX));
}

void CSampleDecoderOGG::Seek(uint32_t frame)
{
    if (m_pStream)
        ov_pcm_seek(m_pStream, std::min(frame, m_nLength));
}

int CSampleDecoderOGG::Read(void* buffer, int bytes)
{
    if (!m_pStream || bytes <= 0)
        return 0;
    int link = 0;
    const long read =
        ov_read(m_pStream, static_cast<char*>(buffer), bytes, LITTLE_ENDIAN_OUTPUT, WORD_BYTES, SIGNED_OUTPUT, &link);
    if (read < 0)
        ReportDamage(CString::Format("stream error %ld", read), "played up to it");
    return static_cast<int>(read);
}

} // namespace Sound
} // namespace Engine
