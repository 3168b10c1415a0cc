#pragma once
// The DirectSound driver: sets the device up, gives every voice a DirectSound secondary buffer and
// runs one mixing thread at time-critical priority that steps the fades and keeps the streamed
// (music) buffers filled. A static voice holds its whole sound decoded at the mixing rate; a
// streamed voice holds a ring of four blocks of 17640 frames that the thread refills behind the
// play cursor. Volumes, pans and frequencies become DirectSound's units here.

#include "engine/core/Thread.h"
#include "engine/sound/SoundDriver2.h"
#include "platform/sound/DirectSound.h"

#include <atomic>

namespace Engine
{
namespace Sound
{
namespace SoundDriver_DSound
{

// Where the driver gets its DirectSound object: the application's DirectX loader, which shares
// one object and counts its users.
class IDirectSoundSource
{
public:
    virtual ~IDirectSoundSource() = default;
    // One more user; null when DirectSound cannot start (the source logs why).
    virtual IDirectSound* Acquire() = 0;
    // One user fewer.
    virtual void Release() = 0;
};

// Gain (clamped to 0..1) in hundredths of a decibel: 2000 x log10(gain + 0.00001), truncated and
// clamped to -10000..0. 1 gives 0, 0.5 gives -602, 0.1 gives -1999, 0 gives -10000.
LONG GainToDecibels(float gain);

class CBuffer_DSound : public CBuffer2
{
public:
    // Frames of one block of a streamed voice; its device buffer holds four.
    static constexpr int BLOCK_FRAMES = 17640;
    static constexpr int QUARTERS = 4;

    CBuffer_DSound(CSoundDriver2* driver, CSampleImplBase* owner);
    ~CBuffer_DSound() override;
    CBuffer_DSound(const CBuffer_DSound&) = delete;
    CBuffer_DSound& operator=(const CBuffer_DSound&) = delete;

    // Voice 0: prepares the decoder list and creates the device buffer (the whole decoded sound,
    // or an empty ring for a streamed sample). False when DirectSound, the decoders or the buffer
    // refuse.
    bool Create();
    // A further voice of a static sample: a duplicate of `original`'s device buffer.
    bool Duplicate(CBuffer_DSound& original);
    // Zeroes the whole device buffer.
    void ClearBuffer();

    bool Play(const CPlayParams& params) override;
    bool Stop() override;
    int GetState() override;
    int64_t GetPosition() override;
    bool Resume() override;
    bool Pause() override;
    void Refill(uint32_t start) override;
    bool SetVolume(float volume) override;
    bool SetPan(float pan) override;
    bool SetFrequency(float factor) override;
    void Update() override;
    void Destroy() override;

    IDirectSoundBuffer* GetDirectSoundBuffer() const { return m_pBuffer; }
    int GetBlockBytes() const { return m_nBlockBytes; }
    // The output frame at which the data of a quarter starts; -1 before it is filled.
    int64_t GetQuarterStart(int quarter) const { return m_QuarterStart[quarter]; }

private:
    bool IsStreamed() const;
    // Moves the decoder list and the resampler to output frame `start`.
    void SeekSource(uint64_t start);
    // The output frame of the decoder list's position.
    uint64_t GetSourceFrame();
    // Reads the next block through the resampler into the staging block; the bytes produced.
    int ReadBlock();
    // Copies the staging block into quarter `quarter` of the device buffer.
    void WriteQuarter(int quarter);
    void ZeroStreamed();
    HRESULT PlayBuffer();

    IDirectSoundBuffer* m_pBuffer = nullptr;
    int m_nBytesPerFrame = 0;
    int m_nLastFilledQuarter = -1;
    // The output frame at which the block in the staging block starts.
    uint64_t m_nCounter = 0;
    int64_t m_QuarterStart[QUARTERS] = {-1, -1, -1, -1};
    // The play cursor in bytes saved by Pause.
    int64_t m_nPausedCursor = -1;
    // The start frame of the last Refill.
    int64_t m_nLastRefillStart = -1;
};

class CSample_DSound : public CSampleImpl2<CBuffer_DSound>
{
public:
    explicit CSample_DSound(CSoundDriver2* driver) : CSampleImpl2<CBuffer_DSound>(driver) {}
};

class CSoundDriver_DSound : public CSoundDriver2
{
public:
    // The game window's handle.
    typedef CWindowDriverParams CParams;
    // The millisecond clock of the mixing thread.
    typedef DWORD (*ClockFunction)();

    // The thread's wait for its wake event, and the shortest time between two fade ticks.
    static constexpr DWORD WAKE_MILLISECONDS = 50;
    static constexpr DWORD FADE_TICK_MILLISECONDS = 100;

    CSoundDriver_DSound(ISoundManagerService* manager, IDirectSoundSource* source);
    // Shuts the device down when Done was not called.
    ~CSoundDriver_DSound() override;

    // Flags: bit 0 mono (else stereo), bit 1 16-bit (else 8-bit) for the primary format. Needs a
    // CParams. Every failing step logs its line and answers false.
    bool Init(const CDriverParams* params, int rate, int flags) override;
    // Stops and joins the mixing thread and releases DirectSound.
    void Done() override;
    CSampleImpl* CreateSample() override { return new CSample_DSound(this); }
    bool IsMixingThread() const override;

    // Asks the mixing thread to end (from the thread itself: only sets the flag).
    void StopThread();
    // One pass of the mixing loop, the lock held throughout: a fade tick when 100 ms or more
    // passed and the window is in front and not minimised, the stop flag, then the streamed
    // voices' refills. False when the loop is to end after it.
    bool MixingPass();

    IDirectSound* GetDirectSound() const { return m_pDS; }
    bool IsInitialised() const { return m_bInitialised; }
    bool HasThread() const { return m_Thread.GetHandle() != nullptr; }
    HANDLE GetThreadHandle() const { return m_Thread.GetHandle(); }

    // Test switches: the clock the thread reads (timeGetTime when null); whether Init starts the
    // mixing thread (off: the test runs MixingPass itself).
    void SetClock(ClockFunction clock) { m_pClock = clock; }
    static void SetMixingThreadEnabled(bool enabled);

private:
    static void ThreadMain(void* driver);
    void RunMixingLoop();
    bool IsWindowInFront() const;
    DWORD Now() const;

    IDirectSoundSource* m_pSource;
    bool m_bInitialised = false;
    HANDLE m_hWakeEvent = nullptr;
    CThread m_Thread;
    std::atomic<DWORD> m_nThreadId{0};
    std::atomic<LONG> m_nStop{0};
    IDirectSound* m_pDS = nullptr;
    IDirectSoundBuffer* m_pDSBPrimary = nullptr;
    HWND m_hWnd = nullptr;
    ClockFunction m_pClock = nullptr;
    DWORD m_nLastTick = 0;
};

} // namespace SoundDriver_DSound
} // namespace Sound
} // namespace Engine
