#pragma once
// Sound: the sample decoders. A decoder turns one sound source into PCM frames on demand: a
// sample file (RIFF WAVE with PCM or IMA ADPCM data, or Ogg Vorbis) opened by name through the
// file manager, or a run of silence (a delay, or padding up to a minimum duration). The decoders
// of one sample stand in play order in its decoder list (SampleDecoderList.h), which the sound
// driver's voices read, all at once or block by block on the mixing thread. Depends on
// engine/core (files, strings, exceptions, the log) and libvorbisfile.

#include "engine/core/String.h"

#include <cstdint>
#include <memory>

namespace Engine
{

class CAbstractFile;

namespace Sound
{

// Sample format codes: a frame is one sample per channel (left then right); 8-bit samples are
// unsigned (silence 0x80), 16-bit samples signed little-endian (silence 0).
enum ESampleFormat
{
    SAMPLE_FORMAT_MONO8 = 0,
    SAMPLE_FORMAT_MONO16 = 1,
    SAMPLE_FORMAT_STEREO8 = 2,
    SAMPLE_FORMAT_STEREO16 = 3,
};

// Bytes per frame: 1, 2, 2, 4 for the four codes, 0 for any other.
int BytesPerSampleFromFormat(int format);
// Fills `bytes` bytes with the silence of the format (0x80 for 8-bit codes, else 0).
void FillSilence(int format, void* buffer, int bytes);

// The decoder interface. Positions and lengths count frames.
class CSampleDecoderBase
{
public:
    CSampleDecoderBase();
    virtual ~CSampleDecoderBase();
    CSampleDecoderBase(const CSampleDecoderBase&) = delete;
    CSampleDecoderBase& operator=(const CSampleDecoderBase&) = delete;

    // Opens the source and reads its header; false when it cannot be opened or is not supported.
    virtual bool Open() = 0;
    // Releases the source; the decoder counts as closed.
    virtual void Close() = 0;
    virtual uint32_t GetPosition() = 0;
    // Continues reading at `frame` (a frame past the end stands at the end).
    virtual void Seek(uint32_t frame) = 0;
    virtual uint32_t GetLength() = 0;
    // Frames per second.
    virtual uint32_t GetRate() = 0;
    // One of ESampleFormat.
    virtual int GetFormat() = 0;
    // Bytes written, at most `bytes`; 0 at the end of the source; negative on a decoder error.
    virtual int Read(void* buffer, int bytes) = 0;

    int GetBytesPerFrame() { return BytesPerSampleFromFormat(GetFormat()); }
    bool IsOpen() const { return m_bOpen; }
    // The path the decoder opens; empty for silence decoders.
    const CString& GetName() const { return m_Name; }
    void SetName(const CString& name) { m_Name = name; }

    // A new, unopened file decoder chosen by the four bytes at the file's current position
    // ("RIFF": wave, "OggS": Ogg Vorbis); the position is kept. Anything else throws CException
    // "Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't delete sample format".
    static std::unique_ptr<CSampleDecoderBase> CreateDecoderByFileFormat(CAbstractFile& file);

protected:
    // Logs why the file cannot be decoded, naming it and where it was found; returns false for
    // the caller's refusal. The sample stays silent.
    bool Refuse(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // Logs, once in the decoder's life, that the file cannot be decoded whole: what is wrong
    // (`fault`) and how it is played all the same (`outcome`), naming it and where it was found.
    // A decoder read on the mixing thread describes its file first (DescribeForDamage, on the
    // main thread), so that the line there reads no disk and no file table.
    void ReportDamage(const CString& fault, const char* outcome);
    void DescribeForDamage();

    bool m_bOpen;
    CString m_Name;

private:
    // The file as the log names it ("'ogg/x.ogg' in 'Moravel.pak'"), once described.
    CString m_Described;
    bool m_bDamageReported = false;
};

// The log line of a sample that plays nothing because `fault`, naming the file `name` and where
// it was found.
void LogSilentSample(const CString& name, const CString& fault);

} // namespace Sound
} // namespace Engine
