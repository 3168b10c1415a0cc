#pragma once
// The sound driver interfaces as the application and the silent driver use them: a driver makes
// samples, a sample owns its voices (buffers). The DirectSound driver and the sound manager come
// with the sound subsystem, which takes these interfaces over.

#include "platform/kernel/Types.h"

#include <vector>

namespace Engine
{

class CAbstractFile;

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
    BUFFER_PAUSED = 2,
};

// The state words of a voice that a voice made from a template copies as a unit.
struct SBufferState
{
    float m_fVolume = 1.0f;
    float m_fPan = 0.0f;
    float m_fFrequency = 1.0f;
    float m_fFadeLevel = 1.0f;
    float m_fFactor1 = 1.0f;
    float m_fFactor2 = 1.0f;
    int m_nGroup = 0;
};

// One voice.
class CBuffer
{
public:
    virtual ~CBuffer() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual bool Play(bool loop) = 0;
    virtual bool Stop() = 0;
    virtual int GetState() = 0;
    virtual int GetPosition() = 0;
    virtual bool Resume() = 0;
    virtual bool Pause() = 0;
    virtual void Refill() = 0;
    virtual bool SetVolume(float volume) = 0;
    virtual bool SetPan(float pan) = 0;
    virtual bool SetFrequency(float factor) = 0;
    virtual void OnPositionReached() = 0;
    virtual void Update(double time) = 0;
    virtual void OnStreamEnd() = 0;
    virtual void SetGroup(int group) = 0;
    virtual void FadeOut(float seconds) = 0;
    virtual void FadeIn(float seconds) = 0;
    virtual void SetFadeLevel(float level) = 0;
    virtual float GetFactor2() = 0;
    virtual void SetFactor1(float factor) = 0;
    virtual void SetFactor2(float factor) = 0;
    virtual bool IsFadeDone() = 0;

    const SBufferState& GetBufferState() const { return m_State; }
    void SetBufferState(const SBufferState& state) { m_State = state; }

protected:
    SBufferState m_State;
};

// A sample: decoded or streamed sound data and the voices that play it.
class CSampleImpl
{
public:
    virtual ~CSampleImpl() = default;
    virtual void SetFile(CAbstractFile* file) = 0;
    virtual void SetDelay(float seconds) = 0;
    virtual void SetMinDuration(float seconds) = 0;
    virtual void CreateBuffers() = 0;
    // Makes `count` voices of the kind (effects or music).
    virtual bool SetVoices(int count, int kind) = 0;
    virtual bool Play(int voice, bool loop) = 0;
    // Seconds.
    virtual float GetLength() = 0;
    // Hz.
    virtual int GetOutputRate() = 0;
    // `index` must be below GetVoiceCount.
    virtual CBuffer* GetVoice(int index) = 0;
    virtual int GetVoiceCount() = 0;
};

class CSoundDriver
{
public:
    explicit CSoundDriver(ISoundManagerService* manager) : m_pManager(manager) {}
    virtual ~CSoundDriver() = default;
    CSoundDriver(const CSoundDriver&) = delete;
    CSoundDriver& operator=(const CSoundDriver&) = delete;

    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
    // `rate` in Hz.
    virtual bool Init(const CDriverParams* params, int rate, int flags) = 0;
    virtual void Done() = 0;
    // A new sample bound to this driver; the caller owns it.
    virtual CSampleImpl* CreateSample() = 0;

    ISoundManagerService* GetManager() const { return m_pManager; }

protected:
    ISoundManagerService* m_pManager;
    // The voices that play (the driver's own voices register here).
    std::vector<CBuffer*> m_Voices;
};

} // namespace Sound
} // namespace Engine
