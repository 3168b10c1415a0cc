#pragma once
// Writers of the sample files the engine plays: RIFF WAVE files built chunk by chunk (PCM, IMA
// ADPCM blocks, or any chunk a test needs), Ogg Vorbis through libvorbisenc, and a deterministic
// test signal. Used by the sound tests, the fuzz seeds and the benchmarks.

#include <cstdint>
#include <string>
#include <vector>

namespace SampleWrite
{

struct SChunk
{
    std::string m_Id;   // four characters
    std::string m_Data; // contents; an odd size is followed by a pad byte in the file
};

// The 16 bytes of a "fmt " chunk, followed by `extra` bytes.
std::string FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                        const std::string& extra = std::string());
// A RIFF WAVE file holding the chunks in order.
std::string Wave(const std::vector<SChunk>& chunks);
// A PCM wave file of 8-bit (unsigned) or 16-bit (signed little-endian) frames.
std::string PcmWave(uint16_t channels, uint16_t bits, uint32_t rate, const std::string& samples);
// An IMA ADPCM wave file of the given blocks (a whole number of `blockAlign` bytes, or not).
std::string ImaAdpcmWave(uint16_t channels, uint32_t rate, uint16_t blockAlign, const std::string& blocks);
// Ogg Vorbis (variable bit rate at `quality`, -0.1 to 1) of interleaved 16-bit frames.
std::string OggVorbis(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples, float quality = 0.3f);

// A deterministic, lively 16-bit signal: a few sines per channel with some noise.
std::vector<int16_t> TestSignal(uint16_t channels, uint32_t frames, uint32_t rate, uint32_t seed = 1);
// Interleaved 16-bit frames as little-endian bytes, or their high bytes as unsigned 8-bit samples.
std::string Bytes16(const std::vector<int16_t>& samples);
std::string Bytes8(const std::vector<int16_t>& samples);

} // namespace SampleWrite
