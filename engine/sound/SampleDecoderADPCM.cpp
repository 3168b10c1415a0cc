/*
 * Decodes IMA ADPCM blocks of a wave file into 16-bit PCM, reading through the owning wave
 * decoder's active file and data start. Each block begins with a 4-byte header per channel holding
 * the first sample and a step index. Groups of 4 bytes per channel follow, each holding eight
 * samples as nibbles, low nibble first. Seek places the file at the block holding the frame and,
 * for a frame inside a block, decodes that block into m_Decoded. Read copies the rest of that
 * block, decodes whole blocks straight into the caller's buffer, then decodes a last partial block
 * into m_Decoded for the next call to continue from.
 */
#include "engine/sound/SampleDecoderADPCM.h"

#include <algorithm>
#include <cstring>

namespace Engine
{
namespace Sound
{

namespace
{
constexpr int16_t STEP_SIZES[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107,
    118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963,
    1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894,
    6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767};
constexpr int8_t INDEX_STEPS[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int MAX_STEP_INDEX = 88;
constexpr uint32_t HEADER_BYTES = 4;      // per channel
constexpr uint32_t GROUP_BYTES = 4;       // per channel, eight samples
constexpr uint32_t MAX_BLOCK_ALIGN = 0x10000;

struct SChannelState
{
    int m_nPredictor;
    int m_nIndex;
};

int DecodeNibble(SChannelState& state, int nibble)
{
    // The step is read before the index moves, so the new index only affects the next nibble.
    const int step = STEP_SIZES[state.m_nIndex];
    state.m_nIndex = std::clamp(state.m_nIndex + INDEX_STEPS[nibble], 0, MAX_STEP_INDEX);
    // The difference is (2 * magnitude + 1) * step / 8. For example, nibble 5 with step 16 gives
    // (11 * 16) >> 3 = 22; with bit 3 set, it is subtracted instead of added.
    const int difference = (((nibble & 7) * 2 + 1) * step) >> 3;
    state.m_nPredictor = std::clamp(nibble & 8 ? state.m_nPredictor - difference : state.m_nPredictor + difference, -32768, 32767);
    return state.m_nPredictor;
}

void Store(uint8_t* at, int sample)
{
    at[0] = static_cast<uint8_t>(sample & 0xFF);
    at[1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
}
} // namespace

// A block must hold every channel's header plus whole groups, and be at most 0x10000 bytes. For
// example, a stereo block of 2048 leaves 2040 bytes, a multiple of 8, so it is valid.
bool CSampleDecoderADPCM::IsValidBlockAlign(uint32_t blockAlign, uint32_t channels)
{
    const uint32_t unit = GROUP_BYTES * channels;
    return channels > 0 && blockAlign >= HEADER_BYTES * channels && blockAlign <= MAX_BLOCK_ALIGN &&
           (blockAlign - HEADER_BYTES * channels) % unit == 0;
}

// Each data byte gives two samples, split over the channels, plus one sample from the header. A
// stereo 2048-byte block gives 2040 * 2 / 2 + 1 = 2041 frames.
uint32_t CSampleDecoderADPCM::SamplesPerBlock(uint32_t blockAlign, uint32_t channels)
{
    return (blockAlign - HEADER_BYTES * channels) * 2 / channels + 1;
}

CSampleDecoderADPCM::CSampleDecoderADPCM(CSampleDecoderWAV& owner, uint32_t blockAlign, uint32_t channels)
    : CSampleChildWAVDecoder(owner), m_nBlockSize(blockAlign), m_nChannels(channels),
      m_nSamplesPerBlock(SamplesPerBlock(blockAlign, channels)), m_Block(blockAlign),
      m_Decoded(static_cast<size_t>(m_nSamplesPerBlock) * channels * 2), m_nPosition(0)
{
}

// Counts whole blocks only: a trailing partial block adds no frames, and the result saturates at
// UINT32_MAX.
uint32_t CSampleDecoderADPCM::BytesToFrames(uint32_t bytes)
{
    const uint64_t frames = static_cast<uint64_t>(bytes / m_nBlockSize) * m_nSamplesPerBlock;
    return static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
}

void CSampleDecoderADPCM::DecodeBlock(const uint8_t* block, uint8_t* frames) const
{
    SChannelState states[2];
    const uint32_t frameBytes = 2 * m_nChannels;
    for (uint32_t c = 0; c < m_nChannels; ++c)
    {
        const uint8_t* header = block + HEADER_BYTES * c;
        // The header's sample is both the starting predictor and the block's first output frame.
        states[c].m_nPredictor = static_cast<int16_t>(header[0] | header[1] << 8);
        // An index byte above 88 is clamped so STEP_SIZES stays in range.
        states[c].m_nIndex = std::min<int>(header[2], MAX_STEP_INDEX);
        Store(frames + 2 * c, states[c].m_nPredictor);
    }
    uint8_t* out = frames + frameBytes;
    const uint8_t* group = block + HEADER_BYTES * m_nChannels;
    const uint8_t* end = block + m_nBlockSize;
    for (; group < end; group += GROUP_BYTES * m_nChannels)
    {
        // Byte k of each channel's group gives two consecutive frames, low nibble first, with the
        // channels interleaved in each frame.
        for (uint32_t k = 0; k < GROUP_BYTES; ++k)
        {
            for (uint32_t c = 0; c < m_nChannels; ++c)
                Store(out + 2 * c, DecodeNibble(states[c], group[GROUP_BYTES * c + k] & 0x0F));
            out += frameBytes;
            for (uint32_t c = 0; c < m_nChannels; ++c)
                Store(out + 2 * c, DecodeNibble(states[c], group[GROUP_BYTES * c + k] >> 4));
            out += frameBytes;
        }
    }
}

bool CSampleDecoderADPCM::ReadBlock()
{
    return m_Owner.GetActiveFile().Read(m_Block.data(), static_cast<int>(m_nBlockSize)) == static_cast<int>(m_nBlockSize);
}

void CSampleDecoderADPCM::Seek(uint32_t frame)
{
    m_nPosition = frame;
    const int64_t offset = m_Owner.GetDataStart() + static_cast<int64_t>(frame / m_nSamplesPerBlock) * m_nBlockSize;
    m_Owner.GetActiveFile().Seek(static_cast<int>(offset), CAbstractFile::SEEK_FROM_START);
    // On a block boundary nothing is decoded ahead, because Read decodes that block itself.
    // Otherwise the block is decoded now so Read can copy from inside it, and a failed read leaves
    // silence there.
    if (frame % m_nSamplesPerBlock == 0)
        return;
    if (ReadBlock())
        DecodeBlock(m_Block.data(), m_Decoded.data());
    else
        std::fill(m_Decoded.begin(), m_Decoded.end(), 0);
}

int CSampleDecoderADPCM::Read(void* buffer, int bytes)
{
    const uint32_t frameBytes = 2 * m_nChannels;
    const uint32_t length = m_Owner.GetLength();
    const uint32_t left = length > m_nPosition ? length - m_nPosition : 0;
    // The frame count is the whole frames that fit in `bytes`, capped at the owner's length minus
    // the position. A negative byte count reads nothing.
    const uint32_t frames = std::min(static_cast<uint32_t>(std::max(bytes, 0)) / frameBytes, left);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;

    const uint32_t inBlock = m_nPosition % m_nSamplesPerBlock;
    // Continuing mid-block copies the rest of the block decoded earlier, which leaves the position
    // on a block boundary for the loop below.
    if (frames > 0 && inBlock > 0)
    {
        const uint32_t count = std::min(frames, m_nSamplesPerBlock - inBlock);
        memcpy(out, m_Decoded.data() + static_cast<size_t>(inBlock) * frameBytes, static_cast<size_t>(count) * frameBytes);
        done = count;
    }
    bool readable = true;
    // Whole blocks decode straight into the caller's buffer. A failed block read stops all further
    // reading in this call, and only the frames done so far are counted.
    while (readable && frames - done >= m_nSamplesPerBlock)
    {
        readable = ReadBlock();
        if (readable)
        {
            DecodeBlock(m_Block.data(), out + static_cast<size_t>(done) * frameBytes);
            done += m_nSamplesPerBlock;
        }
    }
    // The tail, shorter than a block, is decoded into m_Decoded so the next Read can start
    // mid-block from the part not yet copied.
    if (readable && done < frames && ReadBlock())
    {
        DecodeBlock(m_Block.data(), m_Decoded.data());
        const uint32_t count = frames - done;
        memcpy(out + static_cast<size_t>(done) * frameBytes, m_Decoded.data(), static_cast<size_t>(count) * frameBytes);
        done = frames;
    }
    m_nPosition += done;
    return static_cast<int>(done * frameBytes);
}

} // namespace Sound
} // namespace Engine
