/*
 * Holds the helpers shared by the sample decoders: frame size and silence fill by format code, the
 * log lines for files that play silent or only in part, and the choice of decoder from a file's
 * leading bytes. Subclasses call Refuse to log and return false in one step, and call ReportDamage
 * while reading. DescribeForDamage caches the file's description so reports reuse it.
 * CreateDecoderByFileFormat peeks at the magic bytes and restores the position, so the new decoder
 * sees the file as the caller left it.
 */
#include "engine/sound/SampleDecoder.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/sound/SampleDecoderOGG.h"
#include "engine/sound/SampleDecoderWAV.h"

#include <cstdarg>
#include <cstring>

namespace Engine
{
namespace Sound
{

int BytesPerSampleFromFormat(int format)
{
    switch (format)
    {
    case SAMPLE_FORMAT_MONO8: return 1;
    case SAMPLE_FORMAT_MONO16: return 2;
    case SAMPLE_FORMAT_STEREO8: return 2;
    case SAMPLE_FORMAT_STEREO16: return 4;
    default: return 0;
    }
}

void FillSilence(int format, void* buffer, int bytes)
{
    if (bytes <= 0)
        return;
    // 8-bit codes are unsigned, so their silence is the midpoint 0x80 in every byte; 16-bit
    // silence is all zeros.
    const bool eightBit = format == SAMPLE_FORMAT_MONO8 || format == SAMPLE_FORMAT_STEREO8;
    memset(buffer, eightBit ? 0x80 : 0, static_cast<size_t>(bytes));
}

void LogSilentSample(const CString& name, const CString& fault)
{
    CLog::GetInstance().WriteLine("Sound : FAILED : sample file %s can't be decoded (%s) : the sample is silent",
                                  CFileManager::GetInstance().DescribeFile(name.GetString()).GetString(),
                                  fault.GetString());
}

bool CSampleDecoderBase::Refuse(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    CString fault;
    fault.AssignFormatV(format, arguments);
    va_end(arguments);
    LogSilentSample(m_Name, fault);
    return false;
}

void CSampleDecoderBase::DescribeForDamage()
{
    if (m_Described.IsEmpty())
        m_Described = CFileManager::GetInstance().DescribeFile(m_Name.GetString());
}

void CSampleDecoderBase::ReportDamage(const CString& fault, const char* outcome)
{
    // Only a decoder's first damage report is written. Later faults are dropped, so a file read
    // block by block does not fill the log.
    if (m_bDamageReported)
        return;
    m_bDamageReported = true;
    DescribeForDamage();
    CLog::GetInstance().WriteLine("Sound : WARNING : sample file %s can't be decoded whole (%s) : %s",
                                  m_Described.GetString(), fault.GetString(), outcome);
}

CSampleDecoderBase::CSampleDecoderBase() : m_bOpen(false)
{
}

CSampleDecoderBase::~CSampleDecoderBase() = default;

std::unique_ptr<CSampleDecoderBase> CSampleDecoderBase::CreateDecoderByFileFormat(CAbstractFile& file)
{
    const int position = file.Tell();
    char magic[4] = {};
    const int read = file.Read(magic, sizeof(magic));
    file.Seek(position, CAbstractFile::SEEK_FROM_START);
    // A read of fewer than four bytes matches neither magic and falls through to the throw.
    if (read == 4 && memcmp(magic, "RIFF", 4) == 0)
        return std::make_unique<CSampleDecoderWAV>();
    if (read == 4 && memcmp(magic, "OggS", 4) == 0)
        return std::make_unique<CSampleDecoderOGG>();
    throw CException("Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't delete sample format");
}

} // namespace Sound
} // namespace Engine
