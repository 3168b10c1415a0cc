#pragma once
// A sample's decoders in play order (an optional delay, the file, an optional post-delay, an
// optional minimum-duration padding), read as one continuous PCM stream: the list opens and sizes
// them, reads across their boundaries, loops back to the first or pads the end with silence, and
// seeks to a frame counted over all of them. Belongs to one sample; a streamed sample's list is
// read on the mixing thread under the driver lock and takes no lock of its own.

#include "engine/sound/SampleDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine
{
namespace Sound
{

class CSampleDecoderList
{
public:
    CSampleDecoderList();
    ~CSampleDecoderList();
    CSampleDecoderList(const CSampleDecoderList&) = delete;
    CSampleDecoderList& operator=(const CSampleDecoderList&) = delete;

    // Opens (or rewinds) the file decoders, then sizes the delays and the minimum-duration
    // padding from the last file decoder's rate and format. False when a decoder cannot be
    // opened or a silence decoder has no file decoder to take its format from.
    bool Prepare();
    // Reads `bytes` bytes (in: wanted, out: read). At the end of the last decoder the rest of the
    // buffer is filled with silence and only the bytes read are reported; with `loop` the read
    // goes on with the first decoder, unless a whole pass over the list yielded nothing. A decoder
    // error reports 0 bytes and returns false.
    bool Read(void* buffer, int& bytes, bool loop);
    // Continues at `frame` counted over all decoders; past the total length the last decoder
    // stands at its last frame.
    void Seek(uint32_t frame);
    // The lengths of the decoders before the current one plus the current decoder's position.
    uint32_t GetPosition();
    // The sum of all decoders' lengths.
    uint32_t GetLength();
    // Decodes the whole list (no loop) into a block from malloc, handed to the caller with its size.
    bool DecodeAll(unsigned char*& data, int& bytes);
    // Moves every file decoder onto an in-memory copy of its file.
    void CopyFilesToMemory();
    // Deletes every decoder.
    void Clear();

    // The format, rate and bytes per frame of the first decoder (0 without decoders).
    int GetFormat();
    uint32_t GetRate();
    int GetBytesPerFrame();

    void Append(std::unique_ptr<CSampleDecoderBase> decoder);
    int GetDecoderCount() const { return static_cast<int>(m_Decoders.size()); }
    CSampleDecoderBase* GetDecoder(int index) const { return m_Decoders[static_cast<size_t>(index)].get(); }
    int GetCurrentIndex() const { return m_nCurrent; }

private:
    std::vector<std::unique_ptr<CSampleDecoderBase>> m_Decoders;
    int m_nCurrent;
};

// Appends the file decoder for a sample file name: a name ending in ".ogg" or ".wav" is tried as
// it is; otherwise the name with ".ogg", with ".wav" and alone, in this order. The decoder is
// chosen by the file's contents. When no file opens, a wave decoder that will fail to open is
// appended all the same, so the sample stays silent. Throws the CreateDecoderByFileFormat
// exception for a file of unknown contents.
void AddFileDecoder(CSampleDecoderList& list, const char* name);
// Appends silence of `seconds`.
void AddDelayDecoder(CSampleDecoderList& list, double seconds);
// Appends silence that pads the sample up to a total of `seconds`.
void AddMinDurationDecoder(CSampleDecoderList& list, double seconds);

} // namespace Sound
} // namespace Engine
