// The primary and secondary buffers of the DirectSound stand-in.
#include "platform/sound/SoundBuffers.h"

#include <new>

namespace Platform::Sound
{
namespace
{
// Either output alone is enough. A format output must hold the whole record as compiled here
// (sizeof, 20 bytes), so a caller passing Windows' 18 gets DSERR_INVALIDPARAM.
HRESULT CopyFormat(const WAVEFORMATEX& source, LPWAVEFORMATEX format, DWORD size, LPDWORD written)
{
    if (!format && !written)
        return DSERR_INVALIDPARAM;
    if (format)
    {
        if (size < sizeof(WAVEFORMATEX))
            return DSERR_INVALIDPARAM;
        *format = source;
    }
    if (written)
        *written = sizeof(WAVEFORMATEX);
    return DS_OK;
}

} // namespace

HRESULT CheckFormat(LPCWAVEFORMATEX format)
{
    if (!format)
        return DSERR_INVALIDPARAM;
    // Unsupported kinds answer DSERR_BADFORMAT before the derived fields are looked at.
    if (format->wFormatTag != WAVE_FORMAT_PCM || (format->nChannels != 1 && format->nChannels != 2) ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) ||
        format->nSamplesPerSec < DSBFREQUENCY_MIN || format->nSamplesPerSec > DSBFREQUENCY_MAX)
        return DSERR_BADFORMAT;
    // Example: 2 channels of 16 bits at 22050 Hz need nBlockAlign 4 and nAvgBytesPerSec 88200; any
    // other value answers DSERR_INVALIDPARAM.
    const DWORD align = format->nChannels * format->wBitsPerSample / 8u;
    if (format->nBlockAlign != align || format->nAvgBytesPerSec != align * format->nSamplesPerSec)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

// The caller has already validated desc. If `new` throws after the data is allocated, the
// shared_ptr frees the data.
HRESULT CSoundBuffer::Create(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* buffer)
{
    std::shared_ptr<BYTE[]> data;
    try
    {
        data = std::make_shared<BYTE[]>(desc.dwBufferBytes); // zeroed: the buffer starts silent
        *buffer = new CSoundBuffer(*desc.lpwfxFormat, desc.dwFlags, desc.dwBufferBytes, std::move(data));
    }
    catch (const std::bad_alloc&)
    {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

// The format is always the device's output, never what the application asks for. The caller holds
// state->lock, so recording the pointer cannot race with the primary's destructor.
HRESULT CSoundBuffer::CreatePrimary(const std::shared_ptr<SDeviceState>& state, LPDIRECTSOUNDBUFFER* buffer)
{
    try
    {
        *buffer = new CSoundBuffer(MakePcmFormat(SoundOutputChannels, 16, SoundOutputRate), DSBCAPS_PRIMARYBUFFER, 0,
                                   nullptr, state);
    }
    catch (const std::bad_alloc&)
    {
        return DSERR_OUTOFMEMORY;
    }
    state->primary = *buffer;
    return DS_OK;
}

// Frames are whole bytes divided by frame size: 1000 bytes of 4-byte frames give 250. The primary
// has no data and is never given to the mixer.
CSoundBuffer::CSoundBuffer(const WAVEFORMATEX& format, DWORD flags, DWORD bytes, std::shared_ptr<BYTE[]> data,
                           std::shared_ptr<SDeviceState> state)
    : m_format(format), m_flags(flags), m_bytes(bytes), m_state(std::move(state)), m_frequency(format.nSamplesPerSec)
{
    m_voice.data = std::move(data);
    m_voice.channels = format.nChannels;
    m_voice.bits = format.wBitsPerSample;
    m_voice.frames = bytes / format.nBlockAlign;
    m_voice.step = StepForFrequency(m_frequency);
    if (!IsPrimary())
        CSoundMixer::Instance().Add(&m_voice);
}

// A secondary leaves the mixer so the mixer stops reading m_voice. The primary clears the state's
// pointer only while it still points at this buffer.
CSoundBuffer::~CSoundBuffer()
{
    if (!IsPrimary())
    {
        CSoundMixer::Instance().Remove(&m_voice);
        return;
    }
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (m_state->primary == this)
        m_state->primary = nullptr;
}

// The controls are read under the mixer lock and the copy is allocated without it; the copy's
// settings are then written under the lock again. The copy holds the same data shared_ptr, so the
// bytes live until the last sharer is released.
HRESULT CSoundBuffer::Duplicate(LPDIRECTSOUNDBUFFER* duplicate)
{
    if (IsPrimary())
        return DSERR_INVALIDCALL;
    LONG volume, pan;
    DWORD frequency;
    {
        std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
        volume = m_volume;
        pan = m_pan;
        frequency = m_frequency;
    }
    CSoundBuffer* copy = nullptr;
    try
    {
        copy = new CSoundBuffer(m_format, m_flags, m_bytes, m_voice.data);
    }
    catch (const std::bad_alloc&)
    {
        return DSERR_OUTOFMEMORY;
    }
    {
        std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
        copy->m_volume = volume;
        copy->m_pan = pan;
        copy->m_frequency = frequency;
        copy->m_voice.step = StepForFrequency(frequency);
        copy->ApplyGains();
    }
    *duplicate = copy;
    return DS_OK;
}

// Turns volume and pan into the voice's two linear gains. Every caller holds the mixer lock.
void CSoundBuffer::ApplyGains()
{
    PanGains(m_volume, m_pan, m_voice.gainLeft, m_voice.gainRight);
}

// Ten milliseconds ahead is frequency / 100 frames, wrapping at the end. At 22050 Hz that is 220
// frames: play frame 1000 of 1100 gives (1000 + 220) % 1100 = 120.
DWORD CSoundBuffer::WriteFrame(DWORD playFrame) const
{
    if (!m_voice.playing)
        return playFrame;
    return static_cast<DWORD>((uint64_t(playFrame) + m_frequency / 100) % m_voice.frames);
}

// A pointer exactly at the end with 0 bytes passes. The remaining length is computed only after
// the pointer is known to lie in the data.
bool CSoundBuffer::InData(LPVOID pointer, DWORD bytes) const
{
    const BYTE* begin = m_voice.data.get();
    const BYTE* at = static_cast<const BYTE*>(pointer);
    return at >= begin && at <= begin + m_bytes && bytes <= static_cast<size_t>(begin + m_bytes - at);
}

HRESULT CSoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor)
{
    if (IsPrimary())
        return DSERR_INVALIDCALL;
    // One lock covers both cursors, so they come from the same frame.
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    const DWORD play = m_voice.Frame();
    if (playCursor)
        *playCursor = play * m_format.nBlockAlign;
    if (writeCursor)
        *writeCursor = WriteFrame(play) * m_format.nBlockAlign;
    return DS_OK;
}

HRESULT CSoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written)
{
    return CopyFormat(m_format, format, size, written);
}

HRESULT CSoundBuffer::GetVolume(LONG* volume)
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    // A missing output is reported before a missing control; GetPan and GetFrequency check in the
    // same order.
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    *volume = m_volume;
    return DS_OK;
}

HRESULT CSoundBuffer::GetPan(LONG* pan)
{
    if (!pan)
        return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    *pan = m_pan;
    return DS_OK;
}

HRESULT CSoundBuffer::GetFrequency(LPDWORD frequency)
{
    if (!frequency)
        return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    *frequency = m_frequency;
    return DS_OK;
}

HRESULT CSoundBuffer::GetStatus(LPDWORD status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    *status = 0;
    if (m_voice.playing)
        *status = DSBSTATUS_PLAYING | (m_voice.looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT CSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2, LPDWORD bytes2,
                           DWORD flags)
{
    if (IsPrimary())
        return DSERR_PRIOLEVELNEEDED;
    if (!ptr1 || !bytes1)
        return DSERR_INVALIDPARAM;
    // The write cursor is read under the mixer lock, then replaces `offset`.
    if (flags & DSBLOCK_FROMWRITECURSOR)
    {
        std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
        offset = WriteFrame(m_voice.Frame()) * m_format.nBlockAlign;
    }
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = m_bytes;
    // Validation uses the requested size; the test limit shortens only a grant that is already
    // valid.
    if (offset >= m_bytes || bytes == 0 || bytes > m_bytes)
        return DSERR_INVALIDPARAM;
    if (const DWORD limit = LockLimit(); limit != 0 && bytes > limit)
        bytes = limit;
    // The data never moves, so the caller writes without any lock while the device mixes (Unlock
    // hands the writing over).
    BYTE* data = m_voice.data.get();
    // For a 1000-byte buffer, offset 900 and 300 bytes: 100 bytes at 900, then 200 from the start.
    // Without ptr2 and bytes2, only the 100 are granted.
    const DWORD first = std::min(bytes, m_bytes - offset);
    *ptr1 = data + offset;
    *bytes1 = first;
    const bool wraps = bytes > first && ptr2 && bytes2;
    if (ptr2)
        *ptr2 = wraps ? data : nullptr;
    if (bytes2)
        *bytes2 = wraps ? bytes - first : 0;
    return DS_OK;
}

HRESULT CSoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    if (reserved != 0 || priority != 0)
        return DSERR_INVALIDPARAM;
    // A buffer that starts before the device opens is mixed from the device's first frame.
    {
        std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
        // Playing is set before the device opens, and undone below if it cannot open. On the
        // primary this flag has no effect, since its voice is never mixed.
        m_voice.looping = (flags & DSBPLAY_LOOPING) != 0;
        m_voice.playing = true;
    }
    const HRESULT opened = CSoundMixer::Instance().Open();
    if (opened != DS_OK)
    {
        std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
        m_voice.playing = false;
    }
    return opened;
}

HRESULT CSoundBuffer::SetCurrentPosition(DWORD position)
{
    if (IsPrimary())
        return DSERR_INVALIDCALL;
    if (position >= m_bytes)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    // The byte position is rounded down to a frame and stored in fixed point: with 4-byte frames,
    // 1003 gives frame 250.
    m_voice.position = uint64_t(position / m_format.nBlockAlign) << PositionShift;
    return DS_OK;
}

HRESULT CSoundBuffer::SetFormat(LPCWAVEFORMATEX format)
{
    if (!IsPrimary())
        return DSERR_INVALIDCALL;
    {
        // The level is read under the state lock, which is released before the device opens.
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (m_state->level < DSSCL_PRIORITY)
            return DSERR_PRIOLEVELNEEDED;
    }
    const HRESULT checked = CheckFormat(format);
    if (checked != DS_OK)
        return checked;
    if (HasFault(ESoundFault::PrimaryFormat))
        return DSERR_ALLOCATED;
    // A format other than the device's is only reported; the device still opens at 44100 Hz stereo
    // 16-bit.
    if (format->wBitsPerSample != 16 || format->nChannels != SoundOutputChannels ||
        format->nSamplesPerSec != SoundOutputRate)
        Report("DirectSound: the primary format asks for %u Hz, %u channel(s), %u bits; the device plays %u Hz, "
               "%u channels, 16 bits",
               static_cast<unsigned>(format->nSamplesPerSec), static_cast<unsigned>(format->nChannels),
               static_cast<unsigned>(format->wBitsPerSample), static_cast<unsigned>(SoundOutputRate),
               static_cast<unsigned>(SoundOutputChannels));
    return CSoundMixer::Instance().Open();
}

HRESULT CSoundBuffer::SetVolume(LONG volume)
{
    // A missing control wins over an out-of-range value; SetPan checks in the same order.
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    m_volume = volume;
    ApplyGains();
    return DS_OK;
}

HRESULT CSoundBuffer::SetPan(LONG pan)
{
    if (!(m_flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    m_pan = pan;
    ApplyGains();
    return DS_OK;
}

HRESULT CSoundBuffer::SetFrequency(DWORD frequency)
{
    if (!(m_flags & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    // DSBFREQUENCY_ORIGINAL maps to the format's rate before the range check. CheckFormat has
    // already kept that rate within range.
    if (frequency == DSBFREQUENCY_ORIGINAL)
        frequency = m_format.nSamplesPerSec;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    m_frequency = frequency;
    m_voice.step = StepForFrequency(frequency);
    return DS_OK;
}

HRESULT CSoundBuffer::Stop()
{
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    // The position is untouched, so Play resumes where Stop left off.
    m_voice.playing = false;
    return DS_OK;
}

HRESULT CSoundBuffer::Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2)
{
    if (IsPrimary())
        return DSERR_INVALIDCALL;
    // A second size without a second pointer is refused as well.
    if (!ptr1 || !InData(ptr1, bytes1) || (ptr2 && !InData(ptr2, bytes2)) || (!ptr2 && bytes2 != 0))
        return DSERR_INVALIDPARAM;
    // The caller wrote without the lock; taking it hands what was written to the device's thread,
    // which mixes under it.
    std::lock_guard<std::mutex> guard(CSoundMixer::Instance().Lock());
    return DS_OK;
}
} // namespace Platform::Sound
