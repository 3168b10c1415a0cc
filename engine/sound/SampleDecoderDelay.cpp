/*
 * Runs of silence sized from outside: SetFormat fixes the format, rate and frame count, Seek and
 * Read move a position that stays within that count, and Read returns 0 once the run is used up.
 */
#include "engine/sound/SampleDecoderDelay.h"

#include <algorithm>

namespace Engine
{
namespace Sound
{

CSampleDecoderDelayBase::CSampleDecoderDelayBase(double seconds)
    : m_nFormat(0), m_nLength(0), m_nRate(0), m_nPosition(0), m_fSeconds(seconds)
{
}

bool CSampleDecoderDelayBase::Open()
{
    m_bOpen = true;
    return true;
}

void CSampleDecoderDelayBase::Seek(uint32_t frame)
{
    m_nPosition = std::min(frame, m_nLength);
}

void CSampleDecoderDelayBase::SetFormat(int format, uint32_t rate, uint32_t length)
{
    m_nFormat = format;
    m_nRate = rate;
    m_nLength = length;
    m_nPosition = std::min(m_nPosition, length);
}

int CSampleDecoderDelayBase::Read(void* buffer, int bytes)
{
    const int frameBytes = BytesPerSampleFromFormat(m_nFormat);
    if (frameBytes == 0 || bytes <= 0)
        return 0;
    // Bytes left are counted in 64 bits so that frames left times frame size cannot overflow; 100
    // frames left at 4 bytes allow at most 400.
    const int64_t left = static_cast<int64_t>(m_nLength - m_nPosition) * frameBytes;
    const int count = static_cast<int>(std::min<int64_t>(bytes, left));
    FillSilence(m_nFormat, buffer, count);
    m_nPosition += static_cast<uint32_t>(count / frameBytes);
    return count;
}

} // namespace Sound
} // namespace Engine
