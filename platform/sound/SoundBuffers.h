#pragma once
// The buffer objects of the DirectSound stand-in: the primary buffer, which only carries the
// output format, and secondary buffers, each a ring of PCM bytes played by one mixer voice.

#include "platform/sound/SoundMixer.h"

#include <atomic>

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
    DWORD level = 0;                          // the cooperative level, 0 until set
    IDirectSoundBuffer* primary = nullptr;    // while it exists
};

// The primary buffer: SetFormat opens the device; Play and Stop are recorded.
class CPrimaryBuffer final : public IDirectSoundBuffer
{
public:
    explicit CPrimaryBuffer(std::shared_ptr<SDeviceState> state);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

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
    ~CPrimaryBuffer() override;

    std::atomic<ULONG> m_references{1};
    std::shared_ptr<SDeviceState> m_state;
    std::atomic<DWORD> m_playFlags{0}; // DSBSTATUS_* while "playing"
};

// A secondary buffer: its data (shared with its duplicates) and the voice that plays it.
class CSoundBuffer final : public IDirectSoundBuffer
{
public:
    // Makes a buffer for a checked description; DSERR_OUTOFMEMORY when the data cannot be had.
    static HRESULT Create(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* buffer);
    // A buffer sharing this one's data and parameters, stopped at 0.
    HRESULT Duplicate(LPDIRECTSOUNDBUFFER* duplicate);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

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
    CSoundBuffer(const WAVEFORMATEX& format, DWORD flags, DWORD bytes, std::shared_ptr<BYTE[]> data);
    ~CSoundBuffer() override;

    // Sets the voice's gains from the volume and pan (the mixer's lock held).
    void ApplyGains();
    // The write cursor for a play frame (the mixer's lock held).
    DWORD WriteFrame(DWORD playFrame) const;
    // Whether [pointer, pointer + bytes) lies in the data.
    bool InData(LPVOID pointer, DWORD bytes) const;

    std::atomic<ULONG> m_references{1};
    const WAVEFORMATEX m_format;
    const DWORD m_flags;
    const DWORD m_bytes;
    // Under the mixer's lock:
    SVoice m_voice;
    LONG m_volume = DSBVOLUME_MAX;
    LONG m_pan = DSBPAN_CENTER;
    DWORD m_frequency;
};
}
