/*
 * Joins a sample's decoders into one PCM stream. Prepare opens or rewinds the file decoders and
 * sizes the silence decoders from the last of them, so it has to run before reads. Read walks
 * m_Decoders from m_nCurrent and moves on, rewinding, each time a decoder runs dry. Seek and
 * GetPosition turn a frame over the whole list into a decoder index plus a frame within it, and
 * DecodeAll drains what remains into one malloc block.
 */
#include "engine/sound/SampleDecoderList.h"

#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/sound/SampleDecoderDelay.h"
#include "engine/sound/SampleDecoderWAV.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Engine
{
namespace Sound
{

namespace
{
constexpr int DECODE_BLOCK_BYTES = 0x4000;
// The most that DecodeAll sets aside before it has read anything.
constexpr uint64_t DECODE_RESERVE_LIMIT = 64 << 20;
// Below this the minimum-duration padding is left empty.
constexpr double MIN_PADDING_SECONDS = 0.01;

// Frames of a duration, truncated toward zero; nothing for a negative or unknown duration.
uint32_t FramesOf(double frames)
{
    if (!(frames > 0.0))
        return 0;
    if (frames >= static_cast<double>(UINT32_MAX))
        return UINT32_MAX;
    return static_cast<uint32_t>(frames);
}

uint32_t Clamp32(uint64_t value)
{
    return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX));
}

// An open decoder is rewound rather than reopened, so Prepare can run again on a list it has
// already prepared.
bool OpenOrRewind(CSampleDecoderBase& decoder)
{
    if (decoder.IsOpen())
    {
        decoder.Seek(0);
        return true;
    }
    return decoder.Open();
}
} // namespace

CSampleDecoderList::CSampleDecoderList() : m_nCurrent(0)
{
}

CSampleDecoderList::~CSampleDecoderList() = default;

void CSampleDecoderList::Append(std::unique_ptr<CSampleDecoderBase> decoder)
{
    m_Decoders.push_back(std::move(decoder));
}

void CSampleDecoderList::Clear()
{
    m_Decoders.clear();
    m_nCurrent = 0;
}

int CSampleDecoderList::GetFormat()
{
    return m_Decoders.empty() ? 0 : m_Decoders.front()->GetFormat();
}

uint32_t CSampleDecoderList::GetRate()
{
    return m_Decoders.empty() ? 0 : m_Decoders.front()->GetRate();
}

int CSampleDecoderList::GetBytesPerFrame()
{
    return m_Decoders.empty() ? 0 : m_Decoders.front()->GetBytesPerFrame();
}

bool CSampleDecoderList::Prepare()
{
    double total = 0.0;
    CSampleDecoderBase* reference = nullptr;
    m_nCurrent = 0;
    for (auto& decoder : m_Decoders)
    {
        // The first pass covers file decoders only: their seconds build the running total, and the
        // last one that opens becomes the reference for format and rate.
        if (dynamic_cast<CSampleDecoderDelayBase*>(decoder.get()))
            continue;
        if (!OpenOrRewind(*decoder))
            return false;
        if (decoder->GetRate() > 0)
            total += static_cast<double>(decoder->GetLength()) / decoder->GetRate();
        reference = decoder.get();
    }
    // Pass 0 sizes the delays and adds their seconds to the total; pass 1 then sizes the
    // minimum-duration padding, so the padding sees every delay wherever it stands in the list.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (auto& decoder : m_Decoders)
        {
            CSampleDecoderDelayBase* silence = dynamic_cast<CSampleDecoderDelayBase*>(decoder.get());
            const bool delay = dynamic_cast<CSampleDecoderDelay*>(silence) != nullptr;
            if (!silence || delay != (pass == 0))
                continue;
            if (!reference)
                return false;
            const double rate = reference->GetRate();
            uint32_t length;
            if (delay)
            {
                total += silence->GetSeconds();
                length = FramesOf(silence->GetSeconds() * rate);
            }
            else
            {
                // Example: a 2.5 s file and a 0.5 s delay give a total of 3.0; a 5 s minimum at
                // 44100 Hz leaves 2.0 s, which is 88200 frames, while 0.005 s missing gives none.
                const double missing = silence->GetSeconds() - total;
                length = missing >= MIN_PADDING_SECONDS ? FramesOf(rate * missing) : 0;
            }
            silence->SetFormat(reference->GetFormat(), reference->GetRate(), length);
            if (!OpenOrRewind(*silence))
                return false;
        }
    }
    return true;
}

bool CSampleDecoderList::Read(void* buffer, int& bytes, bool loop)
{
    const int wanted = bytes;
    bytes = 0;
    if (m_Decoders.empty())
        return false;
    if (wanted <= 0)
        return true;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    const int count = static_cast<int>(m_Decoders.size());
    int got = 0;
    // Decoders entered from their start that yielded nothing since data last came: a whole pass
    // of them ends a looping read, which would otherwise spin.
    int emptyVisits = 0;
    // This stays false until the first move to another decoder, so the decoder current on entry,
    // which may stand mid-stream, never counts as an empty visit.
    bool rewound = false;
    while (got < wanted)
    {
        CSampleDecoderBase& decoder = *m_Decoders[static_cast<size_t>(m_nCurrent)];
        int result = 0;
        bool yielded = false;
        while (got < wanted && (result = decoder.Read(out + got, wanted - got)) > 0)
        {
            got += result;
            yielded = true;
        }
        if (got >= wanted)
            break;
        if (result < 0)
            return false;
        // Example with loop and three decoders all at their end: the decoder current on entry adds
        // nothing, each rewound one adds a visit, and the third such visit ends the read instead
        // of cycling forever.
        emptyVisits = yielded ? 0 : emptyVisits + (rewound ? 1 : 0);
        const bool last = m_nCurrent == count - 1;
        if ((!loop && last) || (loop && emptyVisits >= count))
        {
            // The whole buffer is written, but only the decoded bytes are reported, so the caller
            // can tell where the stream stopped.
            FillSilence(GetFormat(), out + got, wanted - got);
            bytes = got;
            return true;
        }
        m_nCurrent = loop ? (m_nCurrent + 1) % count : m_nCurrent + 1;
        m_Decoders[static_cast<size_t>(m_nCurrent)]->Seek(0);
        rewound = true;
    }
    bytes = wanted;
    return true;
}

void CSampleDecoderList::Seek(uint32_t frame)
{
    if (m_Decoders.empty())
        return;
    for (size_t i = 0; i < m_Decoders.size(); ++i)
    {
        const uint32_t length = m_Decoders[i]->GetLength();
        // Example with lengths 100 and 500: frame 250 passes the first decoder, leaving 150, and
        // lands in the second at frame 150.
        if (frame < length)
        {
            m_nCurrent = static_cast<int>(i);
            m_Decoders[i]->Seek(frame);
            return;
        }
        frame -= length;
    }
    // Reached only when frame is at or past the summed lengths; a zero-length last decoder is
    // sought to 0 rather than to a wrapped-round frame.
    m_nCurrent = static_cast<int>(m_Decoders.size()) - 1;
    CSampleDecoderBase& last = *m_Decoders.back();
    last.Seek(last.GetLength() > 0 ? last.GetLength() - 1 : 0);
}

uint32_t CSampleDecoderList::GetPosition()
{
    if (m_Decoders.empty())
        return 0;
    uint64_t position = 0;
    for (int i = 0; i < m_nCurrent; ++i)
        position += m_Decoders[static_cast<size_t>(i)]->GetLength();
    return Clamp32(position + m_Decoders[static_cast<size_t>(m_nCurrent)]->GetPosition());
}

uint32_t CSampleDecoderList::GetLength()
{
    uint64_t length = 0;
    for (auto& decoder : m_Decoders)
        length += decoder->GetLength();
    return Clamp32(length);
}

bool CSampleDecoderList::DecodeAll(unsigned char*& data, int& bytes)
{
    // Reads go straight into the result, which starts at the stream's stated size (within
    // bounds, since a file may state more than it holds) and doubles whenever it is full.
    const uint64_t stated = static_cast<uint64_t>(GetLength() - std::min(GetPosition(), GetLength())) * GetBytesPerFrame();
    // The frames from the current position to the end, times bytes per frame. Example: 10 s of
    // stereo 16-bit at 44100 Hz gives 1764000 bytes, within the bounds; a stream stated as empty
    // still starts at 16 KiB.
    size_t capacity = static_cast<size_t>(std::clamp<uint64_t>(stated, DECODE_BLOCK_BYTES, DECODE_RESERVE_LIMIT));
    data = static_cast<unsigned char*>(malloc(capacity));
    bytes = 0;
    if (!data)
        return false;
    size_t size = 0;
    unsigned char spill[DECODE_BLOCK_BYTES];
    for (;;)
    {
        // Once the result is full, a read goes aside first, so that the end of the stream costs
        // no growth.
        const size_t room = capacity - size;
        int read = static_cast<int>(room > 0 ? std::min<size_t>(room, DECODE_BLOCK_BYTES) : DECODE_BLOCK_BYTES);
        // Without loop, Read stops at the last decoder and reports only decoded bytes, so read
        // becomes 0 at the end; a decoder error also reports 0 and ends the loop.
        Read(room > 0 ? data + size : spill, read, false);
        if (read <= 0)
            break;
        if (room == 0)
        {
            // Growth stops below INT_MAX so the size still fits the int it is reported in; when
            // growth stops, the loop ends with what the result already holds.
            unsigned char* grown = capacity <= INT_MAX / 2 ? static_cast<unsigned char*>(realloc(data, capacity * 2)) : nullptr;
            if (!grown)
                break;
            data = grown;
            capacity *= 2;
            memcpy(data + size, spill, static_cast<size_t>(read));
        }
        size += static_cast<size_t>(read);
    }
    // The block is trimmed to the bytes read, keeping at least one byte so that an empty result is
    // still a block to free; if the shrink fails, the larger block is kept.
    if (unsigned char* shrunk = static_cast<unsigned char*>(realloc(data, std::max<size_t>(size, 1))))
        data = shrunk;
    bytes = static_cast<int>(size);
    return true;
}

void CSampleDecoderList::CopyFilesToMemory()
{
    for (auto& decoder : m_Decoders)
    {
        if (CSampleFileDecoderBase* file = dynamic_cast<CSampleFileDecoderBase*>(decoder.get()))
            file->CopyFileToMemory();
    }
}

void AddFileDecoder(CSampleDecoderList& list, const char* name)
{
    const CString unchanged(name);
    auto take = [&list](CFile& file, const CString& path) {
        std::unique_ptr<CSampleDecoderBase> decoder;
        try
        {
            decoder = CSampleDecoderBase::CreateDecoderByFileFormat(file);
        }
        catch (const CException& error)
        {
            // Neither wave nor Ogg Vorbis: the list gets no decoder for the file, so the sample
            // is silent like one whose file cannot be decoded.
            LogSilentSample(path, error.GetMessage());
            return;
        }
        // The probe file is closed once a decoder exists, and the decoder is named after the path
        // that opened, which may carry an added extension.
        file.Close();
        decoder->SetName(path);
        list.Append(std::move(decoder));
    };
    for (const char* extension : {".ogg", ".wav"})
    {
        // Find gives the first occurrence, and the name is tried as it stands only when that
        // occurrence ends the name; if it fails to open, the suffixed names below are tried as
        // well.
        const int at = unchanged.Find(extension);
        if (at < 0 || at + static_cast<int>(strlen(extension)) != unchanged.GetLength())
            continue;
        CFile file;
        if (file.OpenPath(unchanged))
        {
            take(file, unchanged);
            return;
        }
    }
    for (const CString& path : {unchanged.ConcatText(".ogg"), unchanged.ConcatText(".wav"), unchanged})
    {
        CFile file;
        if (file.OpenPath(path))
        {
            take(file, path);
            return;
        }
    }
    // When no candidate opened, the list still gets an entry named after the requested name, in
    // the place a file decoder would take.
    std::unique_ptr<CSampleDecoderBase> silent = std::make_unique<CSampleDecoderWAV>();
    silent->SetName(unchanged);
    list.Append(std::move(silent));
}

void AddDelayDecoder(CSampleDecoderList& list, double seconds)
{
    list.Append(std::make_unique<CSampleDecoderDelay>(seconds));
}

void AddMinDurationDecoder(CSampleDecoderList& list, double seconds)
{
    list.Append(std::make_unique<CSampleDecoderMinDuration>(seconds));
}

} // namespace Sound
} // namespace Engine
