#pragma once
// The buffer object of the DirectSound stand-in: a secondary buffer is a ring of PCM bytes played by
// one mixer voice; the primary buffer has no data and carries the output format.

#include "platform/sound/SoundMixer.h"

namespace Platform::Sound
{
// Whether a test switched the fault on.
bool HasFault(ESoundFault fault);
// The most bytes one Lock grants (0: no limit).
DWORD LockLimit();

// DS_OK for 1 or 2 channels of 8 or 16-bit PCM at DSBFREQUENCY_MIN to DSBFREQUENCY_MAX Hz whose
// block align and byte rate agree with them; DSERR_BADFORMAT for another format,
// DSERR_INVALIDPARAM for disagreeing fields or no format.
HRESULT CheckFormat(LPCWAVEFORMATEX format);

// What a DirectSound object shares with its primary buffer, which may outlive it.
struct SDeviceState
{
    std::mutex lock;
    DWORD level = 0;                       // the cooperative level, 0 until set
    IDirectSoundBuffer* primary = nullptr; // while it exists
};

class CSoundBuffer final : public CComObject<IDirectSoundBuffer, IID_IDirectSoundBuffer>
{
public:
    // Makes a secondary buffer for a checked description; DSERR_OUTOFMEMORY when the data cannot
    // be had.
    static HRESULT Create(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* buffer);
    // Makes the primary buffer of a DirectSound object and records it in `state`.
    static HRESULT CreatePrimary(const std::shared_ptr<SDeviceState>& state, LPDIRECTSOUNDBUFFER* buffer);
    // A buffer sharing this one's data and parameters, stopped at 0. DSERR_INVALIDCALL for the
    // primary buffer.
    HRESULT Duplicate(LPDIRECTSOUNDBUFFER* duplicate);

    HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2, LPDWORD bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) override;

private:
    // A secondary buffer, whose voice the mixer plays; or, with a state, the primary buffer, which
    // has no data, no controls and no voice in the mixer.
    CSoundBuffer(const WAVEFORMATEX& format, DWORD flags, DWORD bytes, std::shared_ptr<BYTE[]> data,
                 std::shared_ptr<SDeviceState> state = nullptr);
    ~CSoundBuffer() override;

    bool IsPrimary() const { return m_state != nullptr; }
    // Sets the voice's gains from the volume and pan (the mixer's lock held).
    void ApplyGains();
    // The write cursor for a play frame (the mixer's lock held).
    DWORD WriteFrame(DWORD playFrame) const;
    // Whether [pointer, pointer + bytes) lies in the data.
    bool InData(LPVOID pointer, DWORD bytes) const;

    const WAVEFORMATEX m_format;
    const DWORD m_flags;
    const DWORD m_bytes;
    const std::shared_ptr<SDeviceState> m_state; // the primary buffer's only
    // Under the mixer's lock:
    SVoice m_voice;
    LONG m_volume = DSBVOLUME_MAX;
    LONG m_pan = DSBPAN_CENTER;
    DWORD m_frequency;
};
}
