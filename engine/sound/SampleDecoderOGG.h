#pragma once
// Ogg Vorbis files through libvorbisfile's callback interface, so that the library reads the
// decoder's active file (the engine file or its in-memory copy). Output is 16-bit signed
// little-endian, mono or stereo.

#include "engine/sound/SampleFileDecoder.h"

#include <cstddef>
#include <cstdint>

struct OggVorbis_File;

namespace Engine
{
namespace Sound
{

class CSampleDecoderOGG : public CSampleFileDecoderBase
{
public:
    CSampleDecoderOGG();
    ~CSampleDecoderOGG() override;

    // False when libvorbisfile refuses the stream or it has more than two channels. A stream with
    // a damaged page (which the library drops) or cut short (the file does not end with the
    // stream's last page) opens, with one log line.
    bool Open() override;
    void Close() override;
    uint32_t GetPosition() override;
    void Seek(uint32_t frame) override;
    uint32_t GetLength() override { return m_nLength; }
    uint32_t GetRate() override { return m_nRate; }
    int GetFormat() override { return m_nFormat; }
    // At most one decoded packet; 0 at the end; negative on a stream error, with one log line in
    // the decoder's life.
    int Read(void* buffer, int bytes) override;

    // libvorbisfile's data-source callbacks over the active file.
    static size_t ReadCallback(void* data, size_t size, size_t count, void* source);
    static int SeekCallback(void* source, int64_t offset, int origin);
    static int CloseCallback(void* source);
    static long TellCallback(void* source);

private:
    // Frees the stream state after ov_clear.
    void FreeStream();

    OggVorbis_File* m_pStream;
    int m_nFormat;
    uint32_t m_nLength;
    uint32_t m_nRate;
};

} // namespace Sound
} // namespace Engine
