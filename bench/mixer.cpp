// Mixing cost of the DirectSound stand-in, per voice and per second of audio (the "voice_seconds"
// counter: seconds of one voice mixed per second of time; its inverse is the cost).
// - Core_*: the mixing core alone on the manual clock, by voice count and source format.
// - Device_DirectSound / Device_SdlMixer: the same voices (one second of 16-bit stereo at
//   44100 Hz each, at half volume) played to their end through SDL's disk driver writing to
//   /dev/null without pacing, by the stand-in and by SDL_mixer, so both pay SDL's callback path.
//   Their time is the process's CPU time (the audio thread's, the waiting thread mostly sleeps).
// - Engine_Streamed: the engine's DirectSound driver on the manual clock with streamed (music)
//   voices of 16-bit stereo PCM, one pass of its mixing loop after every 50 ms mixed: the mixing
//   core plus the refills of the ring, to set beside Core_Stereo16.
#include "engine/core/FileManager.h"
#include "engine/sound/SoundDriverDSound.h"
#include "platform/windows/Windowing.h"
#include "platform/sound/DirectSound.h"
#include "tools/SampleWriter.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr DWORD Rate = 44100;
constexpr DWORD Controls = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS |
                           DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_LOCSOFTWARE;

// One second of noise in the given format.
std::vector<BYTE> Noise(WORD channels, WORD bits)
{
    std::vector<BYTE> data(Rate * channels * (bits / 8u));
    uint32_t seed = 12345;
    for (BYTE& b : data)
    {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<BYTE>(seed >> 24);
    }
    return data;
}

// `count` buffers holding `data`, at -6.02 dB, playing at `frequency`.
std::vector<LPDIRECTSOUNDBUFFER> MakeVoices(LPDIRECTSOUND directSound, int count, WORD channels, WORD bits,
                                            const std::vector<BYTE>& data, DWORD frequency)
{
    WAVEFORMATEX format = Platform::MakePcmFormat(channels, bits, Rate);
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_SIZE_WIN32;
    desc.dwFlags = Controls;
    desc.dwBufferBytes = static_cast<DWORD>(data.size());
    desc.lpwfxFormat = &format;
    std::vector<LPDIRECTSOUNDBUFFER> voices;
    for (int i = 0; i < count; ++i)
    {
        LPDIRECTSOUNDBUFFER buffer = nullptr;
        if (directSound->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK)
            break;
        LPVOID first = nullptr;
        DWORD bytes = 0;
        buffer->Lock(0, 0, &first, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
        std::copy(data.begin(), data.end(), static_cast<BYTE*>(first));
        buffer->Unlock(first, bytes, nullptr, 0);
        buffer->SetVolume(-602);
        buffer->SetFrequency(frequency);
        voices.push_back(buffer);
    }
    return voices;
}

void ReleaseAll(std::vector<LPDIRECTSOUNDBUFFER>& voices)
{
    for (LPDIRECTSOUNDBUFFER voice : voices)
        voice->Release();
    voices.clear();
}

void Core(benchmark::State& state, WORD channels, WORD bits, DWORD frequency)
{
    const int count = static_cast<int>(state.range(0));
    Platform::SetSoundManualClock(true);
    LPDIRECTSOUND directSound = nullptr;
    if (DirectSoundCreate(nullptr, &directSound, nullptr) != DS_OK)
    {
        state.SkipWithError("DirectSoundCreate failed");
        return;
    }
    std::vector<LPDIRECTSOUNDBUFFER> voices = MakeVoices(directSound, count, channels, bits, Noise(channels, bits),
                                                         frequency);
    for (LPDIRECTSOUNDBUFFER voice : voices)
        voice->Play(0, 0, DSBPLAY_LOOPING);
    constexpr DWORD Frames = 1024;
    std::vector<int16_t> out(2 * Frames);
    for (auto _ : state)
    {
        Platform::MixSoundFrames(out.data(), Frames);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voice_seconds"] =
        benchmark::Counter(double(state.iterations()) * Frames / Rate * count, benchmark::Counter::kIsRate);
    ReleaseAll(voices);
    directSound->Release();
    Platform::ResetSoundSwitches();
}

void Core_Stereo16(benchmark::State& state) { Core(state, 2, 16, Rate); }
BENCHMARK(Core_Stereo16)->Arg(1)->Arg(8)->Arg(32);
void Core_Mono8(benchmark::State& state) { Core(state, 1, 8, Rate); }
BENCHMARK(Core_Mono8)->Arg(8);
void Core_Stereo16Resampled(benchmark::State& state) { Core(state, 2, 16, Rate * 3 / 4); }
BENCHMARK(Core_Stereo16Resampled)->Arg(8);

// DirectSound for the engine's driver, straight from the stand-in.
class CBenchSoundSource : public Engine::Sound::SoundDriver_DSound::IDirectSoundSource
{
public:
    IDirectSound* Acquire() override
    {
        return DirectSoundCreate(nullptr, &m_pDirectSound, nullptr) == DS_OK ? m_pDirectSound : nullptr;
    }
    void Release() override { m_pDirectSound->Release(); }

private:
    IDirectSound* m_pDirectSound = nullptr;
};

void Engine_Streamed(benchmark::State& state)
{
    using namespace Engine::Sound;
    using namespace Engine::Sound::SoundDriver_DSound;
    const int count = static_cast<int>(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_mixer_engine";
    std::filesystem::create_directories(folder);
    const std::vector<int16_t> signal = SampleWrite::TestSignal(2, 10 * Rate, Rate);
    const std::string wave = SampleWrite::PcmWave(2, 16, Rate, SampleWrite::Bytes16(signal));
    if (FILE* file = fopen((folder / "music.wav").c_str(), "wb"))
    {
        fwrite(wave.data(), 1, wave.size(), file);
        fclose(file);
    }
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    files.Clear();
    files.SetDataFolderMode(true);
    files.AddFolder(folder.c_str());

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = u"Mixer Bench";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"Mixer Bench", u"", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    Platform::SetSoundManualClock(true);
    CSoundDriver_DSound::SetMixingThreadEnabled(false);
    CBenchSoundSource source;
    CSoundDriver_DSound driver(nullptr, &source);
    const CSoundDriver_DSound::CParams params(window);
    if (!window || !driver.Init(&params, static_cast<int>(Rate), 3))
    {
        state.SkipWithError("the DirectSound driver does not start");
        return;
    }
    std::vector<std::unique_ptr<CSampleImpl>> samples;
    CPlayParams loop;
    loop.m_bLoop = 1;
    loop.m_fVolume = 0.5f;
    for (int i = 0; i < count; ++i)
    {
        samples.emplace_back(driver.CreateSample());
        samples.back()->SetFile("music.wav");
        samples.back()->SetVoices(0, 1);
        samples.back()->CreateBuffers();
        samples.back()->Play(loop);
    }
    constexpr DWORD Frames = 2205; // the thread's 50 ms
    std::vector<int16_t> out(2 * Frames);
    for (auto _ : state)
    {
        Platform::MixSoundFrames(out.data(), Frames);
        driver.MixingPass();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voice_seconds"] =
        benchmark::Counter(double(state.iterations()) * Frames / Rate * count, benchmark::Counter::kIsRate);
    samples.clear();
    driver.Done();
    DestroyWindow(window);
    Platform::ResetSoundSwitches();
    CSoundDriver_DSound::SetMixingThreadEnabled(true);
    files.Clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(Engine_Streamed)->Arg(1)->Arg(8)->Arg(32);

// SDL's disk driver into /dev/null with no pacing: the audio thread mixes as fast as it can.
void UseUnpacedDiskDriver()
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
}

void Pause()
{
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void Device_DirectSound(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    UseUnpacedDiskDriver();
    LPDIRECTSOUND directSound = nullptr;
    if (DirectSoundCreate(nullptr, &directSound, nullptr) != DS_OK)
    {
        state.SkipWithError("DirectSoundCreate failed");
        return;
    }
    std::vector<LPDIRECTSOUNDBUFFER> voices = MakeVoices(directSound, count, 2, 16, Noise(2, 16), Rate);
    for (auto _ : state)
    {
        const double start = ProcessSeconds();
        for (LPDIRECTSOUNDBUFFER voice : voices)
            voice->Play(0, 0, 0);
        for (bool playing = true; playing;)
        {
            Pause();
            DWORD status = 0;
            voices.back()->GetStatus(&status);
            playing = (status & DSBSTATUS_PLAYING) != 0;
        }
        state.SetIterationTime(ProcessSeconds() - start);
    }
    state.counters["voice_seconds"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    ReleaseAll(voices);
    directSound->Release();
}
BENCHMARK(Device_DirectSound)->Arg(8)->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond);

void Device_SdlMixer(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    UseUnpacedDiskDriver();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(Rate, AUDIO_S16SYS, 2, 1024) != 0)
    {
        state.SkipWithError("SDL_mixer does not open");
        return;
    }
    Mix_AllocateChannels(count);
    std::vector<BYTE> data = Noise(2, 16);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(data.data(), static_cast<Uint32>(data.size()));
    Mix_Volume(-1, MIX_MAX_VOLUME / 2);
    for (auto _ : state)
    {
        const double start = ProcessSeconds();
        for (int channel = 0; channel < count; ++channel)
            Mix_PlayChannel(channel, chunk, 0);
        while (Mix_Playing(-1) > 0)
            Pause();
        state.SetIterationTime(ProcessSeconds() - start);
    }
    state.counters["voice_seconds"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
BENCHMARK(Device_SdlMixer)->Arg(8)->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
