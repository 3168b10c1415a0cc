/*
 * Builds sample files as byte strings. Put16 and Put32 append little-endian integers, FormatChunk
 * and Wave assemble a RIFF WAVE file from chunks, and PcmWave and ImaAdpcmWave are fixed two-chunk
 * layouts over them. OggVorbis drives libvorbisenc and libogg through three stages into one
 * string: the header packets, block analysis of the frames, and page output. TestSignal makes
 * interleaved 16-bit frames from sines and seeded noise, and Bytes16 and Bytes8 turn such frames
 * into the byte layouts PcmWave takes.
 */
#include "tools/SampleWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace SampleWrite
{

namespace
{
// Appends the low 16 bits of value, low byte first; higher bits are dropped, so 0x12345 writes
// 0x45 then 0x23.
void Put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Writes the low half first, so 0x00AC4400 becomes the bytes 00 44 AC 00.
void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// An Ogg page in the file is its header bytes immediately followed by its body bytes.
void AppendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}
} // namespace

// The fields go in the order tag, channels, rate, byte rate, block align, bits, and the byte rate
// is derived as rate times blockAlign: 44100 Hz with blockAlign 4 gives 176400.
std::string FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits, const std::string& extra)
{
    std::string fmt;
    Put16(fmt, tag);
    Put16(fmt, channels);
    Put32(fmt, rate);
    Put32(fmt, rate * blockAlign);
    Put16(fmt, blockAlign);
    Put16(fmt, bits);
    return fmt + extra;
}

// Each chunk is written as its id, its 32-bit unpadded size and its data, all after the "WAVE"
// mark.
std::string Wave(const std::vector<SChunk>& chunks)
{
    std::string body = "WAVE";
    for (const SChunk& chunk : chunks)
    {
        body += chunk.m_Id;
        Put32(body, static_cast<uint32_t>(chunk.m_Data.size()));
        body += chunk.m_Data;
        // Odd-sized data gets a zero pad byte so that the next chunk starts at an even offset.
        if (chunk.m_Data.size() & 1)
            body += '\0';
    }
    // The RIFF size counts everything after its own eight bytes. A lone 3-byte "data" chunk gives
    // a body of 4 + 4 + 4 + 3 + 1 = 16 bytes and a 24-byte file.
    std::string file = "RIFF";
    Put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

std::string PcmWave(uint16_t channels, uint16_t bits, uint32_t rate, const std::string& samples)
{
    // Bytes per frame: 2 channels of 16 bits give 4, and 1 channel of 8 bits gives 1. Tag 1 marks
    // PCM.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    return Wave({{"fmt ", FormatChunk(1, channels, rate, blockAlign, bits)}, {"data", samples}});
}

std::string ImaAdpcmWave(uint16_t channels, uint32_t rate, uint16_t blockAlign, const std::string& blocks)
{
    // cbSize 2 and the frames per block, as writers of this format put them.
    std::string extra;
    Put16(extra, 2);
    // Each channel's block starts with a 4-byte header that holds one sample, and every remaining
    // byte holds two 4-bit samples. Mono with blockAlign 256 gives (256 - 4) * 2 / 1 + 1 = 505
    // frames.
    Put16(extra, static_cast<uint32_t>((blockAlign - 4 * channels) * 2 / channels + 1));
    return Wave({{"fmt ", FormatChunk(0x11, channels, rate, blockAlign, 4, extra)}, {"data", blocks}});
}

// The setup order matters: the VBR encoder configures info before the analysis and block state are
// built on it, and the teardown at the end runs in reverse order.
std::string OggVorbis(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples, float quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // A refused channel count, rate or quality leaves only info set up, so only info is cleared
    // before the throw.
    if (vorbis_encode_init_vbr(&info, channels, static_cast<long>(rate), quality) != 0)
    {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis_encode_init_vbr refused the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // Serial number 1 for the single logical stream.
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_packet header, commentPacket, codebooks;
    // The three header packets are flushed onto pages of their own, so the audio data begins on a
    // fresh page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page))
        AppendPage(out, page);

    // Frames go in 1024 at a time: 2500 frames are fed as 1024, 1024 and 452, then a final call
    // with 0.
    const size_t frames = samples.size() / channels;
    const size_t chunk = 1024;
    size_t first = 0;
    for (;;)
    {
        // A last call with no frames marks the end of the stream.
        const size_t count = std::min(chunk, frames - first);
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            // The interleaved samples are split into one float buffer per channel and scaled by
            // 1/32768, so -32768 becomes -1.0.
            for (size_t i = 0; i < count; ++i)
                for (size_t c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(first + i) * channels + c] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        first += count;
        // Every block the analysis has ready is encoded and its packets are queued; only full
        // pages are taken out here.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    AppendPage(out, page);
            }
        }
        // The loop stops only after the zero-frame call has drained the last blocks, so the end of
        // the stream gets encoded.
        if (count == 0)
            break;
    }
    // This flush writes the final partial page.
    while (ogg_stream_flush(&stream, &page))
        AppendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// At each frame time t the signal sums a tone per channel (220 Hz, 330 Hz and so on), a shared
// 1375 Hz tone shifted by the seed, and a 3100 Hz tone pulsed at 5 Hz. The sum is scaled by 26000
// and noise is added.
std::vector<int16_t> TestSignal(uint16_t channels, uint32_t frames, uint32_t rate, uint32_t seed)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    // The seed is mixed into the noise state, which then advances once per sample, so the channels
    // of one frame get different noise.
    uint32_t noise = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        for (uint32_t c = 0; c < channels; ++c)
        {
            noise = noise * 1664525u + 1013904223u;
            const double tone = 0.45 * std::sin(2 * M_PI * (220.0 + 110.0 * c) * t) + 0.25 * std::sin(2 * M_PI * 1375.0 * t + seed) +
                                0.1 * std::sin(2 * M_PI * 5.0 * t) * std::sin(2 * M_PI * 3100.0 * t);
            // noise >> 20 keeps the top 12 bits, 0..4095, and subtracting 2048 centres the noise
            // on -2048..2047.
            const double value = tone * 26000.0 + static_cast<double>(static_cast<int32_t>(noise >> 20) - 2048);
            // Peaks reach at most 0.8 * 26000 + 2048 = 22848 in magnitude, and the clamp bounds
            // the value to 16 bits before rounding in any case.
            samples[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(std::lround(std::fmax(-32768.0, std::fmin(32767.0, value))));
        }
    }
    return samples;
}

// Each sample becomes two bytes, low byte first, so -1 becomes FF FF.
std::string Bytes16(const std::vector<int16_t>& samples)
{
    std::string out;
    out.reserve(samples.size() * 2);
    for (int16_t sample : samples)
        Put16(out, static_cast<uint16_t>(sample));
    return out;
}

// Flipping the top bit of the high byte turns signed samples into unsigned 8-bit ones: 0 becomes
// 0x80, -32768 becomes 0x00 and 32767 becomes 0xFF.
std::string Bytes8(const std::vector<int16_t>& samples)
{
    std::string out;
    out.reserve(samples.size());
    for (int16_t sample : samples)
        out += static_cast<char>((static_cast<uint16_t>(sample) >> 8) ^ 0x80);
    return out;
}

} // namespace SampleWrite
