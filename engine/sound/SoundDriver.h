#pragma once
// The sound driver interfaces: a driver makes sample implementations; a sample implementation owns
// its decoder list and its voices (CBuffer), each voice one playing instance of the sample on the
// device. The DirectSound driver (SoundDriverDSound.h) and the silent driver
// (SoundDriverNoSound.h) implement them; the application creates one of them at start-up and
// hands it to the sound manager (SoundManager.h).

#include "platform/kernel/Types.h"

#include <cstdint>

namespace Engine
{
namespace Sound
{

class ISoundManagerService;

// Parameters of a driver's Init; each driver checks for its own kind.
class CDriverParams
{
public:
    virtual ~CDriverParams() = default;
};

// The DirectSound driver's parameters: the window it cooperates with.
class CWindowDriverParams : public CDriverParams
{
public:
    explicit CWindowDriverParams(HWND window) : m_hWnd(window) {}
    HWND m_hWnd;
};

// Voice states of GetState.
enum EBufferState
{
    BUFFER_PLAYING = 0,
    BUFFER_STOPPED = 1,
};

// What a voice plays with; volumes, the fade level and the factors are linear gains, the pan runs
// from -1 (left) to 1 (right), the frequency is a factor of the mixing rate.
struct CPlayParams
{
    float m_fFrequency = 1.0f;
    float m_fVolume = 1.0f;
    float m_fPan = 0.0f;
    uint32_t m_bLoop = 0;
    // Output frames; streamed voices only.
    uint32_t m_nStart = 0;
    float m_fFadeLevel = 1.0f;
    // Music ducking.
    float m_fFactor1 = 1.0f;
    // Music cross-fade level.
    float m_fFactor2 = 1.0f;
};

// Shapes a fade level (0..1) into the gain it gives.
typedef float (*FadeCurveFunction)(float level);
// Called by the driver once per fade tick, before the voices' fades step, with the seconds since
// the previous tick (the sound bank's music fader).
typedef void (*FadeCallbackFunction)(void* userData, float seconds);

// One voice.
class CBuffer
{
public:
    virtual ~CBuffer() = default;
    // The driver lock.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual bool Play(const CPlayParams& params) = 0;
    virtual bool Stop() = 0;
    // BUFFER_STOPPED when stopped or without a device buffer, BUFFER_PLAYING while playing.
    virtual int GetState() = 0;
    // The output frame being played.
    virtual int64_t GetPosition() = 0;
    virtual bool Resume() = 0;
    virtual bool Pause() = 0;
    // Fills a streamed voice ahead from output frame `start`.
    virtual void Refill(uint32_t /*start*/) {}
    virtual bool SetVolume(float volume) = 0;
    virtual bool SetPan(float pan) = 0;
    virtual bool SetFrequency(float factor) = 0;
    // Neither driver's voice moves on it.
    virtual void SetPosition(uint32_t /*frame*/) {}
    // The streaming refill of the mixing thread.
    virtual void Update() = 0;
    // Releases the device buffer.
    virtual void Destroy() = 0;
    // Null removes the curve.
    virtual void SetFadeCurve(FadeCurveFunction curve) = 0;
    // Lowers the fade level to 0 over `seconds`, stopping the voice at the end when `stop`.
    virtual void FadeOut(float seconds, bool stop) = 0;
    virtual void FadeIn(float seconds) = 0;
    virtual void SetFadeLevel(float level) = 0;
    virtual float GetFactor2() = 0;
    virtual void SetFactor1(float factor) = 0;
    virtual void SetFactor2(float factor) = 0;
    virtual bool IsFadeDone() = 0;

    // The parameters of the last Play.
    const CPlayParams& GetPlayParams() const { return m_Params; }

protected:
    CPlayParams m_Params;
};

// A sample: decoded or streamed sound data and the voices that play it.
class CSampleImpl
{
public:
    virtual ~CSampleImpl() = default;
    // Appends the file decoder of a sample file name.
    virtual void SetFile(const char* name) = 0;
    // Appends `seconds` of silence.
    virtual void SetDelay(double seconds) = 0;
    // Appends silence up to a total of `seconds`.
    virtual void SetMinDuration(double seconds) = 0;
    // Creates the voices' device buffers.
    virtual void CreateBuffers() = 0;
    // `count` voices of the kind; 0 means one streamed voice.
    virtual bool SetVoices(int count, int kind) = 0;
    // Plays one of the voices with the parameters.
    virtual bool Play(const CPlayParams& params) = 0;
    // Output frames.
    virtual uint32_t GetLength() = 0;
    // The mixing rate of the sound manager's driver, in Hz.
    virtual uint32_t GetOutputRate() = 0;
    // `index` must be below GetVoiceCount.
    virtual CBuffer* GetVoice(int index) = 0;
    virtual int GetVoiceCount() = 0;
};

class CSoundDriver
{
public:
    explicit CSoundDriver(ISoundManagerService* manager) : m_pManager(manager) {}
    // Drivers are deleted through this interface.
    virtual ~CSoundDriver() = default;
    CSoundDriver(const CSoundDriver&) = delete;
    CSoundDriver& operator=(const CSoundDriver&) = delete;

    // The driver lock.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
    // `rate`: the mixing rate in Hz.
    virtual bool Init(const CDriverParams* params, int rate, int flags) = 0;
    virtual void Done() = 0;
    // A new sample bound to this driver; the caller owns it.
    virtual CSampleImpl* CreateSample() = 0;

    ISoundManagerService* GetManager() const { return m_pManager; }
    uint32_t GetMixingRate() const { return m_nMixingRate; }
    // Installs the per-tick fade callback (null removes it). Under the driver lock.
    void SetFadeCallback(FadeCallbackFunction callback, void* userData)
    {
        m_pFadeCallback = callback;
        m_pFadeCallbackData = userData;
    }

protected:
    void* m_pFadeCallbackData = nullptr;
    FadeCallbackFunction m_pFadeCallback = nullptr;
    uint32_t m_nMixingRate = 0;
    ISoundManagerService* m_pManager;
};

} // namespace Sound
} // namespace Engine
