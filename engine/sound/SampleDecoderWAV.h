#pragma once
// RIFF WAVE files holding 8- or 16-bit PCM or 4-bit IMA ADPCM, mono or stereo. The wave decoder
// reads the header chunks and hands the sample data to a data reader of the file's encoding.

#include "engine/sound/SampleFileDecoder.h"

#include <cstdint>
#include <memory>

namespace Engine
{
namespace Sound
{

class CSampleDecoderWAV;

// A reader of the "data" chunk's contents; positions count frames from its first byte.
class CSampleChildWAVDecoder
{
public:
    explicit CSampleChildWAVDecoder(CSampleDecoderWAV& owner) : m_Owner(owner) {}
    virtual ~CSampleChildWAVDecoder() = default;
    CSampleChildWAVDecoder(const CSampleChildWAVDecoder&) = delete;
    CSampleChildWAVDecoder& operator=(const CSampleChildWAVDecoder&) = delete;

    // Whole frames held by `bytes` bytes of data.
    virtual uint32_t BytesToFrames(uint32_t bytes) = 0;
    virtual uint32_t GetPosition() = 0;
    virtual void Seek(uint32_t frame) = 0;
    virtual int Read(void* buffer, int bytes) = 0;

protected:
    CSampleDecoderWAV& m_Owner;
};

// Plain PCM: frames are read from the file as they stand.
class CSampleDecoderPCM : public CSampleChildWAVDecoder
{
public:
    using CSampleChildWAVDecoder::CSampleChildWAVDecoder;
    uint32_t BytesToFrames(uint32_t bytes) override;
    uint32_t GetPosition() override;
    void Seek(uint32_t frame) override;
    int Read(void* buffer, int bytes) override;
};

class CSampleDecoderWAV : public CSampleFileDecoderBase
{
public:
    // wFormatTag values read.
    static constexpr uint16_t FORMAT_PCM = 1;
    static constexpr uint16_t FORMAT_IMA_ADPCM = 0x11;

    CSampleDecoderWAV();
    ~CSampleDecoderWAV() override;

    // False when the file cannot be opened, is cut short, or holds an encoding, channel count or
    // sample size other than the ones above.
    bool Open() override;
    void Close() override;
    uint32_t GetPosition() override;
    void Seek(uint32_t frame) override;
    uint32_t GetLength() override { return m_nLength; }
    uint32_t GetRate() override { return m_nRate; }
    int GetFormat() override { return m_nFormat; }
    int Read(void* buffer, int bytes) override;

    // The file offset of the first byte of the "data" chunk's contents.
    int GetDataStart() const { return m_nDataStart; }

private:
    // Reads the chunks up to "data"; false for an unsupported file. Short reads throw.
    bool ReadHeader();

    std::unique_ptr<CSampleChildWAVDecoder> m_pReader;
    int m_nFormat;
    uint32_t m_nLength;
    uint32_t m_nRate;
    int m_nDataStart;
};

} // namespace Sound
} // namespace Engine
