#pragma once
// Silence decoders: a delay of a given duration, and padding up to a minimum total duration. The
// decoder list gives them the format and rate of the sample's file and sizes them when prepared.

#include "engine/sound/SampleDecoder.h"

#include <cstdint>

namespace Engine
{
namespace Sound
{

class CSampleDecoderDelayBase : public CSampleDecoderBase
{
public:
    explicit CSampleDecoderDelayBase(double seconds);

    bool Open() override;
    void Close() override {}
    uint32_t GetPosition() override { return m_nPosition; }
    void Seek(uint32_t frame) override;
    uint32_t GetLength() override { return m_nLength; }
    uint32_t GetRate() override { return m_nRate; }
    int GetFormat() override { return m_nFormat; }
    // Silence up to the end of the run.
    int Read(void* buffer, int bytes) override;

    double GetSeconds() const { return m_fSeconds; }
    // Set by the decoder list: the file's format and rate, and the length of this run.
    void SetFormat(int format, uint32_t rate, uint32_t length);

private:
    int m_nFormat;
    uint32_t m_nLength;
    uint32_t m_nRate;
    uint32_t m_nPosition;
    double m_fSeconds;
};

// Silence of the given duration (before or after the sound).
class CSampleDecoderDelay final : public CSampleDecoderDelayBase
{
public:
    using CSampleDecoderDelayBase::CSampleDecoderDelayBase;
};

// Silence that pads the sample up to the given total duration.
class CSampleDecoderMinDuration final : public CSampleDecoderDelayBase
{
public:
    using CSampleDecoderDelayBase::CSampleDecoderDelayBase;
};

} // namespace Sound
} // namespace Engine
