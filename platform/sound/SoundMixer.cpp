// The mixing core, the decibel law and the output device of the DirectSound stand-in.
#include "platform/sound/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Platform::Sound
{
namespace
{
// The low PositionShift bits of a cursor are the fraction of the way from the current source frame
// to the next.
constexpr uint64_t FractionMask = (uint64_t(1) << PositionShift) - 1;
// Scales those 32 fraction bits to a weight in [0, 1): a fraction of half of 2^32 gives t = 0.5.
constexpr float FractionScale = 1.0f / 4294967296.0f;
// Output frames mixed at a time into the accumulator on the stack.
constexpr DWORD ChunkFrames = 256;

// One frame of the voice's data as left and right sample values in 16-bit units.
template <WORD Bits, WORD Channels>
inline void ReadFrame(const BYTE* data, DWORD frame, float& left, float& right)
{
    // The frame is widened to size_t before multiplying, so the byte offset is computed in size_t;
    // a 16-bit stereo frame is 4 bytes, so frame 10 starts at byte 40.
    const BYTE* at = data + static_cast<size_t>(frame) * Channels * (Bits / 8);
    if constexpr (Bits == 8)
    {
        // 8-bit data is unsigned around 128: byte 0 becomes -32768 and byte 255 becomes 32512.
        left = static_cast<float>((static_cast<int>(at[0]) - 128) * 256);
        right = Channels == 2 ? static_cast<float>((static_cast<int>(at[1]) - 128) * 256) : left;
    }
    else
    {
        int16_t samples[Channels];
        std::memcpy(samples, at, sizeof(samples));
        // With one channel samples[Channels - 1] is samples[0], so a mono voice feeds left and
        // right alike.
        left = samples[0];
        right = samples[Channels - 1];
    }
}

// Adds up to `count` frames of one voice into the accumulator; stops the voice at a non-looping end.
template <WORD Bits, WORD Channels>
void MixVoice(SVoice& voice, float* sum, DWORD count)
{
    const BYTE* data = voice.data.get();
    const DWORD frames = voice.frames;
    const uint64_t end = uint64_t(frames) << PositionShift;
    uint64_t position = voice.position;
    for (DWORD i = 0; i < count; ++i)
    {
        const DWORD frame = static_cast<DWORD>(position >> PositionShift);
        float left, right;
        ReadFrame<Bits, Channels>(data, frame, left, right);
        const uint64_t fraction = position & FractionMask;
        // The fraction is 0 whenever the step and the start are whole frames, and then no second
        // frame is read.
        if (fraction != 0)
        {
            DWORD next = frame + 1;
            // At the last frame a looping voice blends toward frame 0; a non-looping one blends
            // with itself, so t changes nothing.
            if (next >= frames)
                next = voice.looping ? 0 : frame;
            float nextLeft, nextRight;
            ReadFrame<Bits, Channels>(data, next, nextLeft, nextRight);
            const float t = static_cast<float>(fraction) * FractionScale;
            left += (nextLeft - left) * t;
            right += (nextRight - right) * t;
        }
        sum[2 * i] += left * voice.gainLeft;
        sum[2 * i + 1] += right * voice.gainRight;
        position += voice.step;
        // With 100 frames, a cursor at 99.5 frames and a step of 1 frame reach 100.5 frames:
        // looping wraps to 0.5, and the modulo also holds when a step spans more than the whole
        // data.
        if (position >= end)
        {
            if (!voice.looping)
            {
                voice.playing = false;
                position = 0;
                // The rest of the chunk gets nothing from this voice, and the cursor at 0 makes
                // the next play start at the beginning.
                break;
            }
            position %= end;
        }
    }
    // The cursor is written back once, after the loop.
    voice.position = position;
}

void MixVoiceChunk(SVoice& voice, float* sum, DWORD count)
{
    // Any bit depth but 8 is mixed as 16-bit, and any channel count but 2 as mono.
    if (voice.bits == 8)
    {
        if (voice.channels == 2)
            MixVoice<8, 2>(voice, sum, count);
        else
            MixVoice<8, 1>(voice, sum, count);
    }
    else
    {
        if (voice.channels == 2)
            MixVoice<16, 2>(voice, sum, count);
        else
            MixVoice<16, 1>(voice, sum, count);
    }
}

std::mutex s_sinkLock;
SoundMessageSink s_sink = nullptr;
void* s_sinkContext = nullptr;
} // namespace

void MixFrames(std::span<SVoice* const> voices, int16_t* out, DWORD frames)
{
    // The fixed stack accumulator holds ChunkFrames stereo frames, so any frame count is mixed in
    // chunks: 600 frames go as 256, 256 and 88.
    float sum[2 * ChunkFrames];
    for (DWORD done = 0; done < frames;)
    {
        const DWORD count = std::min(ChunkFrames, frames - done);
        std::fill(sum, sum + 2 * count, 0.0f);
        for (SVoice* voice : voices)
        {
            // A voice with no data or no frames is skipped; its end would be 0, and any read would
            // fall outside the data.
            if (voice->playing && voice->frames > 0 && voice->data)
                MixVoiceChunk(*voice, sum, count);
        }
        // A null output still runs the voices, so cursors advance and non-looping voices still
        // stop.
        if (out)
        {
            for (DWORD i = 0; i < 2 * count; ++i)
                out[2 * done + i] = static_cast<int16_t>(std::lrint(std::clamp(sum[i], -32768.0f, 32767.0f)));
        }
        done += count;
    }
}

float GainFromHundredths(LONG level)
{
    // Levels at or below the minimum are exact silence, not a tiny gain.
    if (level <= DSBVOLUME_MIN)
        return 0.0f;
    // Positive levels are capped at unity gain.
    if (level >= 0)
        return 1.0f;
    // -2000 hundredths (-20 dB) gives 0.1, and -600 gives about 0.501.
    return static_cast<float>(std::pow(10.0, level / 2000.0));
}

void PanGains(LONG volume, LONG pan, float& left, float& right)
{
    // A positive pan lowers only the left channel and a negative one only the right: volume 0 with
    // pan 1000 gives a left gain of about 0.316 and a right gain of 1.
    left = GainFromHundredths(volume - std::max<LONG>(0, pan));
    right = GainFromHundredths(volume + std::min<LONG>(0, pan));
}

uint64_t StepForFrequency(DWORD frequency)
{
    // At 22050 Hz against 44100 Hz output the step is 2^31, half a source frame per output frame.
    return (uint64_t(frequency) << PositionShift) / SoundOutputRate;
}

CSoundMixer& CSoundMixer::Instance()
{
    // Allocated and never deleted, so no static destructor runs while the audio callback can still
    // call Mix.
    static CSoundMixer* mixer = new CSoundMixer;
    return *mixer;
}

void CSoundMixer::Add(SVoice* voice)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_voices.push_back(voice);
}

void CSoundMixer::Remove(SVoice* voice)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Erases every entry equal to the voice, so a pointer added twice is gone after one call.
    m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
}

void CSoundMixer::Mix(int16_t* out, DWORD frames)
{
    std::lock_guard<std::mutex> guard(m_lock);
    MixFrames(m_voices, out, frames);
}

int CSoundMixer::VoiceCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_voices.size());
}

bool CSoundMixer::BeginObject(HRESULT& result)
{
    std::lock_guard<std::mutex> guard(m_deviceLock);
    bool started = false;
    // Under the manual clock SDL's audio is not started, and false tells EndObject not to quit it.
    if (!m_manualClock)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            Report("DirectSound: no audio driver starts (%s)", SDL_GetError());
            result = DSERR_NODRIVER;
            return false;
        }
        started = true;
    }
    ++m_objects;
    result = DS_OK;
    return started;
}

void CSoundMixer::EndObject(bool startedAudio)
{
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::mutex> guard(m_deviceLock);
        // The last object takes the device out under the lock; closing it happens after the lock
        // is released.
        if (--m_objects == 0)
        {
            device = m_device;
            m_device = 0;
            m_manualOpen = false;
        }
    }
    // Closing waits for a running callback, which takes the voice lock: neither lock is held here.
    if (device)
        SDL_CloseAudioDevice(device);
    // Each successful SDL_InitSubSystem from BeginObject is matched by one quit here.
    if (startedAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard<std::mutex> deviceGuard(m_deviceLock);
    // The count is checked again, since an object may have begun while no lock was held; voices
    // stop only if none exists, with m_deviceLock taken before m_lock.
    if (m_objects == 0)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (SVoice* voice : m_voices)
            voice->playing = false;
    }
}

HRESULT CSoundMixer::Open()
{
    std::lock_guard<std::mutex> guard(m_deviceLock);
    if (m_device || m_manualOpen)
        return DS_OK;
    if (m_objects == 0)
        return DSERR_UNINITIALIZED;
    // The manual clock counts as open without a device; MixSoundFrames then drives the mixing.
    if (m_manualClock)
    {
        m_manualOpen = true;
        return DS_OK;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(SoundOutputRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(SoundOutputChannels);
    wanted.samples = 1024;
    wanted.callback = &CSoundMixer::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // With no changes allowed, SDL converts to the wanted format, so the callback always gets
    // stereo signed 16-bit.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!m_device)
    {
        Report("DirectSound: the audio device does not open (%s)", SDL_GetError());
        return DSERR_NODRIVER;
    }
    // Unpausing starts the callbacks.
    SDL_PauseAudioDevice(m_device, 0);
    return DS_OK;
}

bool CSoundMixer::IsOpen()
{
    std::lock_guard<std::mutex> guard(m_deviceLock);
    return m_device != 0 || m_manualOpen;
}

void CSoundMixer::SetManualClock(bool manual)
{
    std::lock_guard<std::mutex> guard(m_deviceLock);
    m_manualClock = manual;
}

void CSoundMixer::Callback(void* mixer, Uint8* stream, int length)
{
    // Bytes to frames: 4096 bytes / (2 channels × 2 bytes) = 1024 frames.
    const DWORD frames = static_cast<DWORD>(length) / (SoundOutputChannels * sizeof(int16_t));
    static_cast<CSoundMixer*>(mixer)->Mix(reinterpret_cast<int16_t*>(stream), frames);
}

void Report(const char* format, ...)
{
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 511 characters.
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    // The sink and its context are read under one lock, so a concurrent SetSoundMessageSink cannot
    // pair one sink with another's context.
    std::lock_guard<std::mutex> guard(s_sinkLock);
    if (s_sink)
        s_sink(message, s_sinkContext);
    else
        std::fprintf(stderr, "%s\n", message);
}
} // namespace Platform::Sound

namespace Platform
{
// A null sink sends messages back to stderr.
void SetSoundMessageSink(SoundMessageSink sink, void* context)
{
    std::lock_guard<std::mutex> guard(Sound::s_sinkLock);
    Sound::s_sink = sink;
    Sound::s_sinkContext = context;
}

void MixSoundFrames(int16_t* out, DWORD frames)
{
    Sound::CSoundMixer::Instance().Mix(out, frames);
}

bool IsSoundDeviceOpen()
{
    return Sound::CSoundMixer::Instance().IsOpen();
}

int GetSoundBufferCount()
{
    return Sound::CSoundMixer::Instance().VoiceCount();
}
}
