#pragma once
// Converts a decoder list's stream from the sample's rate to the driver's mixing rate by
// nearest-neighbour stepping in fixed point (8 fractional bits): output frame j takes source
// frame (fraction + j x step) >> 8. One shift and one copy per frame, no filtering.

#include <cstdint>

namespace Engine
{
namespace Sound
{

class CSampleDecoderList;

class CSampleResampler
{
public:
    static constexpr uint32_t ONE = 256;           // a step of 1.0: the sample plays at the mixing rate
    static constexpr int WORK_BUFFER_BYTES = 0x3000; // source bytes decoded per pass of Read

    CSampleResampler() : m_nStep(0), m_nFraction(0) {}

    // step = source rate x 256 / mixing rate. False (the step left unchanged) when that step
    // would be 0 (a source rate below 1/256 of the mixing rate) or not fit 32 bits.
    bool SetRates(uint32_t sourceRate, uint32_t mixingRate);
    uint32_t GetStep() const { return m_nStep; }
    void SetStep(uint32_t step) { m_nStep = step; }
    // The fractional source position (0..255) of the next output frame.
    uint32_t GetFraction() const { return m_nFraction; }
    void SetFraction(uint32_t fraction) { m_nFraction = fraction & 0xFF; }

    // Reads `bytes` output bytes (in: wanted, out: produced), never more. When a non-looping list
    // ends, or a looping one yields nothing, the rest is filled with silence and only the frames
    // produced are reported. False, with 0 bytes, on a decoder error or without a step.
    bool Read(CSampleDecoderList& list, void* buffer, int& bytes, bool loop);
    // The whole list at the mixing rate in a block from malloc, with its size in bytes.
    bool DecodeAll(CSampleDecoderList& list, unsigned char*& data, int& bytes);
    // Copies `count` frames of format `format`, frame j from source frame (start + j x step) >> 8;
    // returns the fixed-point source position after the last frame.
    uint64_t Resample(uint64_t start, int format, void* destination, const void* source, uint32_t count) const;

private:
    uint32_t m_nStep;
    uint32_t m_nFraction;
};

} // namespace Sound
} // namespace Engine
