#include "engine/sound/SampleDecoderOGG.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>

namespace Engine
{
namespace Sound
{

namespace
{
constexpr int LITTLE_ENDIAN_OUTPUT = 0;
constexpr int WORD_BYTES = 2;
constexpr int SIGNED_OUTPUT = 1;
} // namespace

CSampleDecoderOGG::CSampleDecoderOGG() : m_pStream(nullptr), m_nFormat(SAMPLE_FORMAT_MONO16), m_nLength(0), m_nRate(0)
{
}

CSampleDecoderOGG::~CSampleDecoderOGG()
{
    Close();
}

size_t CSampleDecoderOGG::ReadCallback(void* data, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    const size_t bytes = std::min<size_t>(size * count, INT_MAX);
    const int read = static_cast<CSampleDecoderOGG*>(source)->GetActiveFile().Read(data, static_cast<int>(bytes));
    return read > 0 ? static_cast<size_t>(read) / size : 0;
}

int CSampleDecoderOGG::SeekCallback(void* source, int64_t offset, int origin)
{
    if (offset < INT_MIN || offset > INT_MAX)
        return -1;
    CAbstractFile& file = static_cast<CSampleDecoderOGG*>(source)->GetActiveFile();
    file.Seek(static_cast<int>(offset), origin);
    // The new position: the library takes only -1 as a failure, which a stream's own seek
    // result may happen to be.
    return file.Tell();
}

int CSampleDecoderOGG::CloseCallback(void*)
{
    return 0;
}

long CSampleDecoderOGG::TellCallback(void* source)
{
    return static_cast<CSampleDecoderOGG*>(source)->GetActiveFile().Tell();
}

bool CSampleDecoderOGG::Open()
{
    if (m_bOpen)
        Close();
    if (!OpenFile())
        return false;
    m_pStream = new OggVorbis_File{};
    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    const int opened = ov_open_callbacks(this, m_pStream, nullptr, 0, callbacks);
    if (opened < 0)
    {
        delete m_pStream;
        m_pStream = nullptr;
        CloseFile();
        return Refuse("not an Ogg Vorbis stream, error %d", opened);
    }
    const vorbis_info* info = ov_info(m_pStream, -1);
    const ogg_int64_t length = ov_pcm_total(m_pStream, 0);
    CString fault;
    if (!info)
        fault = "no stream information";
    else if (info->channels != 1 && info->channels != 2)
        fault.AssignFormat("%d channels", info->channels);
    else if (info->rate <= 0 || info->rate > INT_MAX)
        fault.AssignFormat("a rate of %ld Hz", info->rate);
    else if (length < 0 || length > UINT32_MAX)
        fault.AssignFormat("a length of %lld frames", static_cast<long long>(length));
    if (!fault.IsEmpty())
    {
        FreeStream();
        CloseFile();
        return Refuse("%s", fault.GetString());
    }
    m_nFormat = info->channels == 1 ? SAMPLE_FORMAT_MONO16 : SAMPLE_FORMAT_STEREO16;
    m_nRate = static_cast<uint32_t>(info->rate);
    m_nLength = static_cast<uint32_t>(length);
    m_bOpen = true;
    return true;
}

void CSampleDecoderOGG::FreeStream()
{
    if (!m_pStream)
        return;
    ov_clear(m_pStream);
    delete m_pStream;
    m_pStream = nullptr;
}

void CSampleDecoderOGG::Close()
{
    if (!m_bOpen)
        return;
    CloseFile();
    FreeStream();
    m_bOpen = false;
}

uint32_t CSampleDecoderOGG::GetPosition()
{
    if (!m_pStream)
        return 0;
    const ogg_int64_t position = ov_pcm_tell(m_pStream);
    return static_cast<uint32_t>(std::clamp<ogg_int64_t>(position, 0, UINT32_MAX));
}

void CSampleDecoderOGG::Seek(uint32_t frame)
{
    if (m_pStream)
        ov_pcm_seek(m_pStream, std::min(frame, m_nLength));
}

int CSampleDecoderOGG::Read(void* buffer, int bytes)
{
    if (!m_pStream || bytes <= 0)
        return 0;
    int link = 0;
    return static_cast<int>(ov_read(m_pStream, static_cast<char*>(buffer), bytes, LITTLE_ENDIAN_OUTPUT, WORD_BYTES, SIGNED_OUTPUT, &link));
}

} // namespace Sound
} // namespace Engine
