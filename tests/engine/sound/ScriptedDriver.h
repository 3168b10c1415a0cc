/*
 * Tests drive this driver by hand. CScriptedDriver makes a CScriptedSample for each CreateSample
 * and keeps a raw pointer in m_Live until that sample's destructor takes it out, so tests can find
 * and inspect every live implementation. Each sample owns the CScriptedVoice objects that
 * SetVoices builds, and every voice passes Lock and Unlock to the driver. The driver's counters
 * therefore show how often the lock was taken and whether it was left. The refusal flag is copied
 * from the driver when a sample is made, so it affects only samples created after it is set.
 * CSoundManagerFixture attaches one such driver to the process's sound manager in SetUp, and in
 * TearDown shuts the manager down and detaches the driver.
 */
#pragma once
// A sound driver whose voices a test drives by hand: Play marks a voice playing with its
// parameters, the test moves positions and ends voices, and every call on a sample is recorded.
// The process's sound manager plays through it while a CSoundManagerFixture lives.

#include "engine/sound/Sample.h"
#include "engine/sound/SoundDriverNoSound.h"
#include "engine/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tests
{

class CScriptedDriver;

class CScriptedVoice : public Engine::Sound::SoundDriver_NoSound::CBuffer_NoSound
{
public:
    // The voice does not own the driver, which must outlive it because Lock and Unlock go through
    // it.
    explicit CScriptedVoice(CScriptedDriver* driver) : m_pDriver(driver) {}
    // The driver's lock.
    void Lock() override;
    void Unlock() override;
    // Play stores the parameters, marks the voice playing, starts its position at params.m_nStart
    // and counts the call in m_nPlays. It always succeeds.
    bool Play(const Engine::Sound::CPlayParams& params) override
    {
        m_Params = params;
        m_bPlaying = true;
        m_nPosition = params.m_nStart;
        ++m_nPlays;
        return true;
    }
    bool Stop() override
    {
        m_bPlaying = false;
        return true;
    }
    int GetState() override { return m_bPlaying ? Engine::Sound::BUFFER_PLAYING : Engine::Sound::BUFFER_STOPPED; }
    int64_t GetPosition() override { return m_nPosition; }
    // Each call appends its value, so m_Volumes shows how many times the volume was set and with
    // which values.
    bool SetVolume(float volume) override
    {
        m_Volumes.push_back(volume);
        return true;
    }
    float GetFactor2() override { return m_Params.m_fFactor2; }
    void SetFactor1(float factor) override { m_Params.m_fFactor1 = factor; }
    void SetFactor2(float factor) override { m_Params.m_fFactor2 = factor; }
    // Records the start position of each refill. RewindBuffers is expected to push 0.
    void Refill(uint32_t start) override { m_Refills.push_back(start); }

    CScriptedDriver* m_pDriver;
    bool m_bPlaying = false;
    int64_t m_nPosition = 0;
    int m_nPlays = 0;
    std::vector<float> m_Volumes;
    std::vector<uint32_t> m_Refills;
};

class CScriptedSample : public Engine::Sound::CSampleImpl
{
public:
    explicit CScriptedSample(CScriptedDriver* driver) : m_pDriver(driver) {}
    ~CScriptedSample() override;
    // Each decoder step is appended as text in call order, so tests can compare the whole list.
    // std::to_string prints six decimals, as in "delay 0.250000".
    void SetFile(const char* name) override { m_Decoders.push_back(std::string("file ") + name); }
    void SetDelay(double seconds) override { m_Decoders.push_back("delay " + std::to_string(seconds)); }
    void SetMinDuration(double seconds) override { m_Decoders.push_back("min " + std::to_string(seconds)); }
    void CreateBuffers() override { ++m_nCreateBuffers; }
    bool SetVoices(int count, int kind) override;
    // The first stopped voice, else voice 0.
    bool Play(const Engine::Sound::CPlayParams& params) override
    {
        for (auto& voice : m_Voices)
            if (!voice->m_bPlaying)
                return voice->Play(params);
        // With no voices, Play returns true without playing anything.
        return m_Voices.empty() || m_Voices[0]->Play(params);
    }
    uint32_t GetLength() override { return m_nLength; }
    uint32_t GetOutputRate() override { return m_nRate; }
    Engine::Sound::CBuffer* GetVoice(int index) override { return Voice(index); }
    int GetVoiceCount() override { return static_cast<int>(m_Voices.size()); }
    // Returns null for an index outside the voice list. GetVoice answers through this method as
    // well.
    CScriptedVoice* Voice(int index)
    {
        return index >= 0 && index < GetVoiceCount() ? m_Voices[static_cast<size_t>(index)].get() : nullptr;
    }

    CScriptedDriver* m_pDriver;
    std::vector<std::string> m_Decoders;
    int m_nCreateBuffers = 0;
    // Stays -1 until SetVoices runs, so a test can tell "never asked" apart from an asked count of
    // 0.
    int m_nVoicesAsked = -1;
    int m_nKind = -1;
    // Ten seconds at m_nRate: 44100 * 10 = 441000.
    uint32_t m_nLength = 44100 * 10;
    uint32_t m_nRate = 44100;
    bool m_bRefuseVoices = false;
    std::vector<std::unique_ptr<CScriptedVoice>> m_Voices;
};

class CScriptedDriver : public Engine::Sound::SoundDriver_NoSound::CSoundDriver_NoSound
{
public:
    using CSoundDriver_NoSound::CSoundDriver_NoSound;
    // Counts the lock depth so that tests see who holds it.
    void Lock() override { ++m_nLockDepth; ++m_nLocks; }
    void Unlock() override { --m_nLockDepth; }
    Engine::Sound::CSampleImpl* CreateSample() override
    {
        // The driver keeps only a raw pointer and ownership passes to the caller. The sample's
        // destructor removes the pointer from m_Live.
        CScriptedSample* sample = new CScriptedSample(this);
        sample->m_bRefuseVoices = m_bRefuseVoices;
        m_Live.push_back(sample);
        return sample;
    }
    // The live implementation made for the file (decoder "file <name>"), or null.
    CScriptedSample* Find(const std::string& file) const
    {
        // Returns the first live sample whose step matches the whole text, so the name must be
        // given exactly as it was passed to SetFile, such as "ogg/left".
        for (CScriptedSample* sample : m_Live)
            for (const std::string& decoder : sample->m_Decoders)
                if (decoder == "file " + file)
                    return sample;
        return nullptr;
    }
    // Runs the installed fade callback once.
    void Tick(float seconds)
    {
        // Does nothing while no callback is installed.
        if (m_pFadeCallback)
            m_pFadeCallback(m_pFadeCallbackData, seconds);
    }
    bool HasFadeCallback() const { return m_pFadeCallback != nullptr; }

    int m_nLockDepth = 0;
    int m_nLocks = 0;
    bool m_bRefuseVoices = false;
    // These pointers are not owned. Each entry is erased by its sample's destructor.
    std::vector<CScriptedSample*> m_Live;
};

inline void CScriptedVoice::Lock()
{
    m_pDriver->Lock();
}

inline void CScriptedVoice::Unlock()
{
    m_pDriver->Unlock();
}

inline CScriptedSample::~CScriptedSample()
{
    // Erases the first match and stops, since a sample is added only once.
    auto& live = m_pDriver->m_Live;
    for (auto it = live.begin(); it != live.end(); ++it)
        if (*it == this)
        {
            live.erase(it);
            break;
        }
}

inline bool CScriptedSample::SetVoices(int count, int kind)
{
    m_nVoicesAsked = count;
    m_nKind = kind;
    // A refused request still records the count and kind, and it leaves any earlier voices in
    // place.
    if (m_bRefuseVoices)
        return false;
    m_Voices.clear();
    // At least one voice is made: a count of 0 or 1 gives one voice, and 3 gives three.
    for (int i = 0; i < (count > 1 ? count : 1); ++i)
        m_Voices.push_back(std::make_unique<CScriptedVoice>(m_pDriver));
    return true;
}

// The process's sound manager over a scripted driver, started and stopped as the application does.
class CSoundManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pManager = Engine::Sound::CSoundManager::GetInstance();
        // The driver is a member of the fixture, so it has to be detached in TearDown before the
        // fixture is destroyed.
        m_pManager->SetDriver(&m_Driver);
        m_pManager->Init();
        m_pManager->SetSoundVolume(1.0f);
        m_pManager->SetMusicVolume(1.0f);
    }
    void TearDown() override
    {
        // Done runs while the scripted driver is still installed, so the implementations it
        // deletes also leave m_Live.
        m_pManager->Done();
        m_pManager->SetDriver(nullptr);
    }
    Engine::ref_ptr<Engine::Sound::CSampleManager> Samples() { return m_pManager->GetSampleManager(); }

    // This member is built with the singleton before SetUp runs, while m_pManager is set only in
    // SetUp.
    CScriptedDriver m_Driver{Engine::Sound::CSoundManager::GetInstance()};
    Engine::Sound::CSoundManager* m_pManager = nullptr;
};

} // namespace Tests
