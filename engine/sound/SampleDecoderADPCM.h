#pragma once
// The IMA ADPCM (DVI) data reader of wave files: blocks of nBlockAlign bytes, each opening with
// one four-byte header per channel (first sample, step index, reserved byte) and followed by
// groups of four bytes per channel, two 4-bit samples to a byte, low nibble first. Whole blocks
// are decoded straight into the caller's buffer; only a block entered or left in its middle
// passes through the decoded-block buffer.

#include "engine/sound/SampleDecoderWAV.h"

#include <cstdint>
#include <vector>

namespace Engine
{
namespace Sound
{

class CSampleDecoderADPCM : public CSampleChildWAVDecoder
{
public:
    static constexpr uint16_t BITS_PER_SAMPLE = 4;

    // A block holds the channel headers and whole groups of four bytes per channel.
    static bool IsValidBlockAlign(uint32_t blockAlign, uint32_t channels);
    // Frames in one block: the header frame and two per byte of each channel.
    static uint32_t SamplesPerBlock(uint32_t blockAlign, uint32_t channels);

    CSampleDecoderADPCM(CSampleDecoderWAV& owner, uint32_t blockAlign, uint32_t channels);

    // Whole blocks only: a partial last block holds no frames.
    uint32_t BytesToFrames(uint32_t bytes) override;
    uint32_t GetPosition() override { return m_nPosition; }
    void Seek(uint32_t frame) override;
    int Read(void* buffer, int bytes) override;

    uint32_t GetBlockSize() const { return m_nBlockSize; }
    uint32_t GetSamplesPerBlock() const { return m_nSamplesPerBlock; }

private:
    // Decodes one block into interleaved 16-bit little-endian frames.
    void DecodeBlock(const uint8_t* block, uint8_t* frames) const;
    // Reads the next block from the file into the block buffer; false when it is cut short.
    bool ReadBlock();

    uint32_t m_nBlockSize;
    uint32_t m_nChannels;
    uint32_t m_nSamplesPerBlock;
    std::vector<uint8_t> m_Block;
    std::vector<uint8_t> m_Decoded; // one decoded block, samples per block x channels 16-bit values
    uint32_t m_nPosition;
};

} // namespace Sound
} // namespace Engine
