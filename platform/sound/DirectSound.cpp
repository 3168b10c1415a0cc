// The DirectSound object, DirectSoundCreate with its entry in the library table, and the test
// switches of the DirectSound stand-in.
#include "platform/kernel/Modules.h"
#include "platform/windows/Windowing.h"
#include "platform/sound/SoundBuffers.h"

const IID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

namespace Platform::Sound
{
namespace
{
// One bit per ESoundFault. The value is atomic so a test can flip switches while other threads
// read them.
std::atomic<unsigned> s_faults{0};
// Zero means Lock grants without limit.
std::atomic<DWORD> s_lockLimit{0};

unsigned FaultBit(ESoundFault fault)
{
    // For example, HardwareBuffer, the sixth enumerator (value 5), is bit 0x20.
    return 1u << static_cast<unsigned>(fault);
}

class CDirectSound final : public CComObject<IDirectSound, IID_IDirectSound>
{
public:
    explicit CDirectSound(bool startedAudio) : m_startedAudio(startedAudio) {}

    // *buffer is cleared before any later check, so every failure past the argument check leaves
    // the caller a null pointer. The primary branch comes before the format check because a
    // primary has no format.
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override
    {
        if (!desc || !buffer)
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer)
            return DSERR_NOAGGREGATION;
        if (desc->dwSize != DSBUFFERDESC_SIZE_WIN32 && desc->dwSize != DSBUFFERDESC1_SIZE_WIN32 &&
            desc->dwSize != sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        if ((desc->dwFlags & DSBCAPS_LOCHARDWARE) && (desc->dwFlags & DSBCAPS_LOCSOFTWARE))
            return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER)
            return CreatePrimary(*desc, buffer);
        const HRESULT checked = CheckFormat(desc->lpwfxFormat);
        if (checked != DS_OK)
            return checked;
        // This runs after CheckFormat, so nBlockAlign is 1, 2 or 4 and never zero. With 4-byte
        // frames, 1000 bytes pass and 1002 fail.
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
            desc->dwBufferBytes % desc->lpwfxFormat->nBlockAlign != 0)
            return DSERR_INVALIDPARAM;
        // A buffer without DSBCAPS_LOCHARDWARE counts as software.
        if (HasFault((desc->dwFlags & DSBCAPS_LOCHARDWARE) ? ESoundFault::HardwareBuffer
                                                            : ESoundFault::SoftwareBuffer))
            return DSERR_OUTOFMEMORY;
        return CSoundBuffer::Create(*desc, buffer);
    }

    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override
    {
        if (!original || !duplicate)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // Every IDirectSoundBuffer comes from this stand-in.
        CSoundBuffer* buffer = dynamic_cast<CSoundBuffer*>(original);
        if (!buffer)
            return DSERR_INVALIDCALL;
        // Duplicate itself refuses the primary buffer with DSERR_INVALIDCALL.
        return buffer->Duplicate(duplicate);
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override
    {
        // The range check relies on the levels being the consecutive values 1 to 4.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY || !IsWindow(window))
            return DSERR_INVALIDPARAM;
        if (HasFault(ESoundFault::CooperativeLevel))
            return DSERR_INVALIDPARAM;
        // The level lives in the state shared with the primary buffer, whose SetFormat reads it
        // under this same lock.
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->level = level;
        return DS_OK;
    }

private:
    // Passes back to the mixer whether this object's creation started audio.
    ~CDirectSound() override { CSoundMixer::Instance().EndObject(m_startedAudio); }

    HRESULT CreatePrimary(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* buffer)
    {
        if (desc.dwBufferBytes != 0 || desc.lpwfxFormat)
            return DSERR_INVALIDPARAM;
        if (HasFault(ESoundFault::PrimaryBuffer))
            return DSERR_ALLOCATED;
        std::lock_guard<std::mutex> guard(m_state->lock);
        // state->primary holds no reference of its own. The primary's destructor clears it under
        // this lock, so a pointer found here is still alive and only gains a reference.
        if (m_state->primary)
        {
            m_state->primary->AddRef();
            *buffer = m_state->primary;
            return DS_OK;
        }
        return CSoundBuffer::CreatePrimary(m_state, buffer);
    }

    const bool m_startedAudio;
    // Shared with the primary buffer, so the buffer can still clear state->primary when it
    // outlives this object.
    std::shared_ptr<SDeviceState> m_state = std::make_shared<SDeviceState>();
};

// The export is registered while this file's statics initialize; DirectSoundCreate names the flag.
const bool s_registered = (RegisterLibrary("dsound.dll", {{"DirectSoundCreate", &DirectSoundCreate}}), true);
} // namespace

bool HasFault(ESoundFault fault)
{
    return (s_faults & FaultBit(fault)) != 0;
}

DWORD LockLimit()
{
    return s_lockLimit;
}
} // namespace Platform::Sound

namespace Platform
{
WAVEFORMATEX MakePcmFormat(WORD channels, WORD bits, DWORD rate)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    // For 2 channels, 16 bits at 44100 Hz: block align 4, byte rate 176400. Nothing is validated
    // here.
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    return format;
}

void SetSoundFault(ESoundFault fault, bool on)
{
    // The atomic OR and AND change one bit and keep the others.
    if (on)
        Sound::s_faults |= Sound::FaultBit(fault);
    else
        Sound::s_faults &= ~Sound::FaultBit(fault);
}

void SetSoundLockLimit(DWORD bytes)
{
    Sound::s_lockLimit = bytes;
}

void SetSoundManualClock(bool manual)
{
    Sound::CSoundMixer::Instance().SetManualClock(manual);
}

void ResetSoundSwitches()
{
    Sound::s_faults = 0;
    Sound::s_lockLimit = 0;
    // The manual clock lives in the mixer, so it is reset through the same call a test uses.
    SetSoundManualClock(false);
}
}

HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* directSound, LPUNKNOWN outer)
{
    (void)Platform::Sound::s_registered;
    // The output is cleared right after its null check, so every later failure leaves *directSound
    // null.
    if (!directSound)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (device)
        return DSERR_INVALIDPARAM;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (Platform::Sound::HasFault(Platform::ESoundFault::NoDevice))
        return DSERR_NODRIVER;
    HRESULT result = DS_OK;
    // BeginObject reports its failure through `result`; its return value goes to the new object,
    // whose destructor hands it to EndObject.
    const bool startedAudio = Platform::Sound::CSoundMixer::Instance().BeginObject(result);
    if (result != DS_OK)
        return result;
    *directSound = new Platform::Sound::CDirectSound(startedAudio);
    return DS_OK;
}
