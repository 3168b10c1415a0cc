/*
 * Reads wave files. Open opens the file, and ReadHeader walks the RIFF chunks up to fmt and picks
 * a PCM or IMA ADPCM reader from it. It then walks on to the data chunk and records the chunk's
 * start and length in frames. Position, Seek and Read go to that reader, and each gives 0 or does
 * nothing when no header was accepted. CSampleDecoderPCM maps frames straight onto file offsets in
 * the owner's active file, at the owner's bytes per frame.
 */
#include "engine/sound/SampleDecoderWAV.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/sound/SampleDecoderADPCM.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Engine
{
namespace Sound
{

namespace
{
// The first character lands in the low byte, matching how the four characters lie in the file when
// read as a little-endian dword.
constexpr uint32_t FourCC(const char (&id)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) | static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24;
}

constexpr int RIFF_HEADER_BYTES = 12;
constexpr int FMT_BYTES = 16;

// Moves past `size` bytes of chunk contents and the pad byte that follows an odd size; never past
// the end of the file, so that the next header read comes up short instead.
void SkipChunk(CAbstractFile& file, uint64_t size)
{
    // Example: a 5-byte chunk skips 6 bytes, counting its pad byte; a size that reaches past the
    // end stops at the end of the file.
    const int64_t target = static_cast<int64_t>(file.Tell()) + static_cast<int64_t>(size + (size & 1));
    file.Seek(static_cast<int>(std::min<int64_t>(target, file.GetSize())), CAbstractFile::SEEK_FROM_START);
}

uint16_t Word(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t DWord(const uint8_t* bytes)
{
    return static_cast<uint32_t>(Word(bytes)) | static_cast<uint32_t>(Word(bytes + 2)) << 16;
}
} // namespace

CSampleDecoderWAV::CSampleDecoderWAV()
    : m_nFormat(SAMPLE_FORMAT_MONO16), m_nLength(0), m_nRate(0), m_nDataStart(0)
{
}

CSampleDecoderWAV::~CSampleDecoderWAV()
{
    Close();
}

bool CSampleDecoderWAV::Open()
{
    if (m_bOpen)
        Close();
    if (!OpenFile())
        return false;
    bool supported = false;
    try
    {
        supported = ReadHeader();
    }
    catch (const CException& error)
    {
        // A file cut short leaves the sample silent; creating the sample must not fail.
        Refuse("%s", error.GetMessage().GetString());
    }
    // On failure no reader and no open file remain, so Read and GetPosition give 0 and Seek does
    // nothing.
    if (!supported)
    {
        m_pReader.reset();
        CloseFile();
        return false;
    }
    m_bOpen = true;
    return true;
}

bool CSampleDecoderWAV::ReadHeader()
{
    CAbstractFile& file = GetActiveFile();
    CArchive archive(file, false);
    file.Skip(RIFF_HEADER_BYTES);

    for (;;)
    {
        const uint32_t id = archive.ReadDWord();
        const uint32_t size = archive.ReadDWord();
        if (id == FourCC("fmt "))
        {
            if (size < FMT_BYTES)
                return Refuse("a fmt chunk of %u bytes", size);
            uint8_t fmt[FMT_BYTES];
            archive.Read(fmt, FMT_BYTES);
            const uint16_t tag = Word(fmt);
            const uint16_t channels = Word(fmt + 2);
            const uint32_t rate = DWord(fmt + 4);
            const uint16_t blockAlign = Word(fmt + 12);
            const uint16_t bits = Word(fmt + 14);
            if (channels != 1 && channels != 2)
                return Refuse("%u channels", channels);
            if (rate == 0 || rate > INT_MAX)
                return Refuse("a rate of %u Hz", rate);
            const bool stereo = channels == 2;
            if (tag == FORMAT_PCM)
            {
                if (bits != 8 && bits != 16)
                    return Refuse("%u bits per sample", bits);
                m_nFormat = bits == 8 ? (stereo ? SAMPLE_FORMAT_STEREO8 : SAMPLE_FORMAT_MONO8)
                                      : (stereo ? SAMPLE_FORMAT_STEREO16 : SAMPLE_FORMAT_MONO16);
                m_pReader = std::make_unique<CSampleDecoderPCM>(*this);
            }
            else if (tag == FORMAT_IMA_ADPCM)
            {
                // IMA ADPCM must use 4-bit samples and a block size its reader can split into
                // channel headers and four-byte groups; its output is 16-bit.
                if (bits != CSampleDecoderADPCM::BITS_PER_SAMPLE || !CSampleDecoderADPCM::IsValidBlockAlign(blockAlign, channels))
                    return Refuse("IMA ADPCM with %u bits per sample and blocks of %u bytes", bits, blockAlign);
                m_nFormat = stereo ? SAMPLE_FORMAT_STEREO16 : SAMPLE_FORMAT_MONO16;
                m_pReader = std::make_unique<CSampleDecoderADPCM>(*this, blockAlign, channels);
            }
            else
                return Refuse("format tag 0x%X", tag);
            m_nRate = rate;
            // Skips any fmt bytes beyond the 16 already read, such as an extension.
            SkipChunk(file, size - FMT_BYTES);
            break;
        }
        // Before fmt, only chunks with the ids RIFF or WAVE are passed over; any other id refuses
        // the file.
        if (id != FourCC("RIFF") && id != FourCC("WAVE"))
            return Refuse("chunk id 0x%08X before the fmt chunk", id);
        SkipChunk(file, size);
    }

    // Any chunk between fmt and data is passed over; the loop leaves only at the data chunk or
    // when a header read throws, which Open catches.
    for (;;)
    {
        const uint32_t id = archive.ReadDWord();
        const uint32_t size = archive.ReadDWord();
        if (id == FourCC("data"))
        {
            // A data chunk that claims more than the file holds ends with the file.
            const uint32_t left = static_cast<uint32_t>(std::max(0, file.GetSize() - file.Tell()));
            if (size > left)
                ReportDamage(CString::Format("a data chunk of %u bytes with %u in the file", size, left),
                             "played to the end of the file");
            // Example: stereo 16-bit PCM with 1001 bytes left makes 250 frames, and the stray byte
            // is never read.
            m_nLength = m_pReader->BytesToFrames(std::min(size, left));
            // The data starts where the header walk stopped, right after the data chunk's size
            // field.
            m_nDataStart = file.Tell();
            return true;
        }
        SkipChunk(file, size);
    }
}

void CSampleDecoderWAV::Close()
{
    if (!m_bOpen)
        return;
    m_pReader.reset();
    CloseFile();
    m_bOpen = false;
}

uint32_t CSampleDecoderWAV::GetPosition()
{
    return m_pReader ? m_pReader->GetPosition() : 0;
}

void CSampleDecoderWAV::Seek(uint32_t frame)
{
    // The frame is clamped here so that the readers never seek past the data.
    if (m_pReader)
        m_pReader->Seek(std::min(frame, m_nLength));
}

int CSampleDecoderWAV::Read(void* buffer, int bytes)
{
    return m_pReader ? m_pReader->Read(buffer, bytes) : 0;
}

uint32_t CSampleDecoderPCM::BytesToFrames(uint32_t bytes)
{
    return bytes / static_cast<uint32_t>(m_Owner.GetBytesPerFrame());
}

uint32_t CSampleDecoderPCM::GetPosition()
{
    // Frames are counted from the data start by file offset; a position before the data counts as
    // 0.
    const int offset = m_Owner.GetActiveFile().Tell() - m_Owner.GetDataStart();
    return offset > 0 ? static_cast<uint32_t>(offset / m_Owner.GetBytesPerFrame()) : 0;
}

void CSampleDecoderPCM::Seek(uint32_t frame)
{
    // The owner keeps the frame within the data, which lies inside the file.
    const int64_t offset = static_cast<int64_t>(m_Owner.GetDataStart()) + static_cast<int64_t>(frame) * m_Owner.GetBytesPerFrame();
    m_Owner.GetActiveFile().Seek(static_cast<int>(offset), CAbstractFile::SEEK_FROM_START);
}

int CSampleDecoderPCM::Read(void* buffer, int bytes)
{
    CAbstractFile& file = m_Owner.GetActiveFile();
    // This is the end of the data in file bytes, held in 64 bits. Example: data at 44 with 250
    // four-byte frames ends at 1044, so a read of 100 at offset 1040 gets 4 and one at 1044 gets
    // 0.
    const int64_t end = static_cast<int64_t>(m_Owner.GetDataStart()) + static_cast<int64_t>(m_Owner.GetLength()) * m_Owner.GetBytesPerFrame();
    const int64_t count = std::min<int64_t>(bytes, end - file.Tell());
    if (count <= 0)
        return 0;
    return file.Read(buffer, static_cast<int>(count));
}

} // namespace Sound
} // namespace Engine
