/*
 * Converts a decoder list's stream to the mixing rate in fixed point. SetRates fixes the step.
 * Read pulls source blocks into a stack work buffer, steps them into the caller's buffer, then
 * seeks the list back to the first unused source frame, carrying the fractional position between
 * calls in m_nFraction. DecodeAll decodes the whole list once and steps it into one new block. A
 * step of exactly 256 skips conversion in both.
 */
#include "engine/sound/SampleResampler.h"

#include "engine/sound/SampleDecoderList.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Engine
{
namespace Sound
{

namespace
{
// Eight fractional bits, matching ONE = 256 and the 0xFF mask.
constexpr uint32_t FRACTION_BITS = 8;
constexpr uint32_t FRACTION_MASK = 0xFF;

template <size_t FRAME_BYTES>
uint64_t Step(uint64_t position, uint32_t step, unsigned char* destination, const unsigned char* source, uint32_t count)
{
    // Output frame j copies source frame position >> 8; the position gains one step per frame, and
    // the final position is returned so the caller can keep the fraction.
    for (uint32_t j = 0; j < count; ++j, position += step)
        memcpy(destination + static_cast<size_t>(j) * FRAME_BYTES, source + (position >> FRACTION_BITS) * FRAME_BYTES, FRAME_BYTES);
    return position;
}
} // namespace

bool CSampleResampler::SetRates(uint32_t sourceRate, uint32_t mixingRate)
{
    if (mixingRate == 0)
        return false;
    // Example: 22050 Hz played at 44100 Hz gives 22050 x 256 / 44100 = 128, so each source frame
    // is used twice; 44100 at 22050 gives 512, skipping every other frame.
    const uint64_t step = static_cast<uint64_t>(sourceRate) * ONE / mixingRate;
    if (step == 0 || step > UINT32_MAX)
        return false;
    m_nStep = static_cast<uint32_t>(step);
    return true;
}

uint64_t CSampleResampler::Resample(uint64_t start, int format, void* destination, const void* source, uint32_t count) const
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    const unsigned char* in = static_cast<const unsigned char*>(source);
    // Each supported size gets its own fixed-size copy; for any other size nothing is copied and
    // only the position advances.
    switch (BytesPerSampleFromFormat(format))
    {
    case 1: return Step<1>(start, m_nStep, out, in, count);
    case 2: return Step<2>(start, m_nStep, out, in, count);
    case 4: return Step<4>(start, m_nStep, out, in, count);
    default: return start + static_cast<uint64_t>(count) * m_nStep;
    }
}

bool CSampleResampler::Read(CSampleDecoderList& list, void* buffer, int& bytes, bool loop)
{
    if (m_nStep == ONE)
        return list.Read(buffer, bytes, loop);
    const int asked = bytes;
    bytes = 0;
    const int frameBytes = list.GetBytesPerFrame();
    if (m_nStep == 0 || frameBytes == 0 || asked < 0)
        return false;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    unsigned char work[WORK_BUFFER_BYTES];
    // Bytes left over after the last whole frame in the work buffer are not used.
    const uint64_t workFrames = WORK_BUFFER_BYTES / frameBytes;
    const uint32_t length = list.GetLength();
    uint32_t wanted = static_cast<uint32_t>(asked / frameBytes);
    uint32_t produced = 0;
    while (wanted > 0)
    {
        // The source frames that the next `wanted` output frames touch. Example: wanted 100, step
        // 128, fraction 0 gives (99 x 128) >> 8 = 49, plus 1 = 50 frames.
        const uint64_t sourceFrames = ((static_cast<uint64_t>(wanted - 1) * m_nStep + m_nFraction) >> FRACTION_BITS) + 1;
        const int sourceBytes = static_cast<int>(std::min(sourceFrames, workFrames)) * frameBytes;
        const uint32_t start = list.GetPosition();
        int read = sourceBytes;
        if (!list.Read(work, read, loop))
            return false;
        const uint64_t got = static_cast<uint64_t>(read / frameBytes);
        if (got == 0)
            break;
        // The output frames whose source frame was read, never more than were asked for.
        const uint64_t available = (got * ONE - m_nFraction + m_nStep - 1) / m_nStep;
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(available, wanted));
        const uint64_t advance = Resample(m_nFraction, list.GetFormat(), out + static_cast<size_t>(produced) * frameBytes, work, count);
        // Continuing the example, advance = 100 x 128 = 12800, so the fraction is 0 and the list
        // moves on 50 frames from start.
        m_nFraction = static_cast<uint32_t>(advance & FRACTION_MASK);
        uint64_t next = start + (advance >> FRACTION_BITS);
        // The list may have read ahead past the frames used, so its position is set to the first
        // unused source frame: wrapped for a looping list, held at the end otherwise.
        next = loop && length > 0 ? next % length : std::min<uint64_t>(next, length);
        if (list.GetPosition() != next)
            list.Seek(static_cast<uint32_t>(next));
        produced += count;
        wanted -= count;
        // A short read means the list had no more data, so the loop stops instead of asking again.
        if (read < sourceBytes)
            break;
    }
    const int done = static_cast<int>(produced) * frameBytes;
    // Any unfilled tail, including bytes past the last whole frame of `asked`, is padded with
    // silence, while only the produced bytes are reported.
    FillSilence(list.GetFormat(), out + done, asked - done);
    bytes = done;
    return true;
}

bool CSampleResampler::DecodeAll(CSampleDecoderList& list, unsigned char*& data, int& bytes)
{
    if (m_nStep == ONE)
        return list.DecodeAll(data, bytes);
    data = nullptr;
    bytes = 0;
    const int frameBytes = list.GetBytesPerFrame();
    if (m_nStep == 0 || frameBytes == 0)
        return false;
    unsigned char* source = nullptr;
    int sourceBytes = 0;
    const bool decoded = list.DecodeAll(source, sourceBytes);
    const uint64_t sourceFrames = static_cast<uint64_t>(sourceBytes / frameBytes);
    // The step's count of output frames, and never a frame whose source lies past the block.
    const uint64_t reachable = sourceFrames > 0 ? (sourceFrames * ONE - m_nFraction + m_nStep - 1) / m_nStep : 0;
    const uint64_t frames = std::min(sourceFrames * ONE / m_nStep, reachable);
    // The size must fit the int `bytes` reports.
    if (frames * frameBytes > INT_MAX)
    {
        free(source);
        return false;
    }
    // Zero frames still get a one-byte block, so a null result means the allocation failed.
    data = static_cast<unsigned char*>(malloc(std::max<size_t>(frames * frameBytes, 1)));
    if (!data)
    {
        free(source);
        return false;
    }
    Resample(m_nFraction, list.GetFormat(), data, source, static_cast<uint32_t>(frames));
    free(source);
    bytes = static_cast<int>(frames * frameBytes);
    // The list's own decode result is returned, even though the resampled block has already been
    // filled.
    return decoded;
}

} // namespace Sound
} // namespace Engine
