#pragma once
// The silent sound driver: takes DirectSound's place when it cannot start, so that the game plays
// every sound without hearing any. Its samples have silent voices that accept every call.

#include "engine/sound/SoundDriver.h"

#include <memory>
#include <vector>

namespace Engine
{
namespace Sound
{
namespace SoundDriver_NoSound
{

class CBuffer_NoSound : public CBuffer
{
public:
    void Lock() override {}
    void Unlock() override {}
    bool Play(const CPlayParams&) override { return true; }
    bool Stop() override { return true; }
    int GetState() override { return BUFFER_STOPPED; }
    int64_t GetPosition() override { return 0; }
    bool Resume() override { return true; }
    bool Pause() override { return true; }
    bool SetVolume(float) override { return true; }
    bool SetPan(float) override { return true; }
    bool SetFrequency(float) override { return true; }
    void Update() override {}
    void Destroy() override {}
    void SetFadeCurve(FadeCurveFunction) override {}
    void FadeOut(float, bool) override {}
    void FadeIn(float) override {}
    void SetFadeLevel(float) override {}
    // The second factor of the stored play parameters (nothing reads it on this driver).
    float GetFactor2() override { return m_Params.m_fFactor2; }
    void SetFactor1(float) override {}
    void SetFactor2(float) override {}
    bool IsFadeDone() override { return true; }
};

class CSample_NoSound : public CSampleImpl
{
public:
    void SetFile(const char*) override {}
    void SetDelay(double) override {}
    void SetMinDuration(double) override {}
    void CreateBuffers() override {}
    // Appends max(count, 1) silent voices.
    bool SetVoices(int count, int kind) override;
    bool Play(const CPlayParams&) override { return true; }
    uint32_t GetLength() override { return 0; }
    uint32_t GetOutputRate() override { return 0; }
    CBuffer* GetVoice(int index) override;
    int GetVoiceCount() override { return static_cast<int>(m_Voices.size()); }

private:
    std::vector<std::unique_ptr<CBuffer_NoSound>> m_Voices;
};

class CSoundDriver_NoSound : public CSoundDriver
{
public:
    explicit CSoundDriver_NoSound(ISoundManagerService* manager) : CSoundDriver(manager) {}

    void Lock() override {}
    void Unlock() override {}
    void PauseAll() override {}
    void ResumeAll() override {}
    // Leaves the mixing rate 0.
    bool Init(const CDriverParams*, int, int) override { return true; }
    void Done() override {}
    CSampleImpl* CreateSample() override { return new CSample_NoSound(); }
};

} // namespace SoundDriver_NoSound
} // namespace Sound
} // namespace Engine
