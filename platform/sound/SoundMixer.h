#pragma once
// The mixing core of the DirectSound stand-in and the one output device it feeds. MixFrames is a
// function of the voices alone (their data, cursors, gains and steps) and the frames asked for, so
// tests drive it with a manual clock; the SDL audio callback calls it for the real device.

#include "platform/sound/DirectSound.h"

#include <SDL.h>

#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace Platform::Sound
{
// Cursor positions and steps are frames in 32.32 fixed point.
constexpr int PositionShift = 32;

// One secondary buffer as the mixer sees it. The buffer object owns it; every field is read and
// written under the mixer's lock.
struct SVoice
{
    std::shared_ptr<BYTE[]> data; // shared with duplicates
    DWORD frames = 0;             // whole frames in the data
    WORD channels = 1;            // 1 or 2
    WORD bits = 16;               // 8 (unsigned) or 16 (signed)
    uint64_t position = 0;        // play cursor, below frames << PositionShift
    uint64_t step = uint64_t(1) << PositionShift; // source frames per output frame
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    bool playing = false;
    bool looping = false;

    WORD BlockAlign() const { return static_cast<WORD>(channels * (bits / 8)); }
    DWORD Frame() const { return static_cast<DWORD>(position >> PositionShift); }
};

// Mixes `frames` output frames of every playing voice into `out` (interleaved stereo, signed
// 16-bit; NULL advances the voices without output): 8-bit samples become (u8 - 128) << 8, a mono
// voice feeds both channels, each channel is scaled by its gain, the source is read at the voice's
// step with linear interpolation between neighbouring frames (a looping voice's last frame leads
// to its first), and the sum is clipped to 16 bits. Each voice's cursor advances by its step per
// frame; a looping voice wraps, a non-looping one stops at its end with its cursor at 0.
void MixFrames(std::span<SVoice* const> voices, int16_t* out, DWORD frames);

// The linear gain of a level in hundredths of a decibel: 10^(level / 2000), exactly 0 at or below
// DSBVOLUME_MIN and exactly 1 at 0.
float GainFromHundredths(LONG level);
// The left and right gains of a volume and a pan (both in hundredths of a decibel): the left
// channel gets volume - max(0, pan), the right volume + min(0, pan).
void PanGains(LONG volume, LONG pan, float& left, float& right);
// The step that plays `frequency` source frames per second of output.
uint64_t StepForFrequency(DWORD frequency);

// The process's mixer: the set of voices and the one output device (an SDL device at 44100 Hz,
// stereo, signed 16-bit, or the manual clock). Never destroyed, so the audio callback cannot
// outlive it.
class CSoundMixer
{
public:
    static CSoundMixer& Instance();

    // The lock that guards every voice.
    std::mutex& Lock() { return m_lock; }
    // Adds and removes a voice (the caller does not hold the lock).
    void Add(SVoice* voice);
    void Remove(SVoice* voice);
    // MixFrames over every voice, under the lock.
    void Mix(int16_t* out, DWORD frames);
    int VoiceCount();

    // A DirectSound object begins: starts SDL's audio unless the manual clock is on. Returns
    // whether it started SDL's audio (the object gives that back to EndObject), or DSERR_NODRIVER
    // in `result` when audio cannot start.
    bool BeginObject(HRESULT& result);
    // A DirectSound object ends; the last one stops every voice and closes the device.
    void EndObject(bool startedAudio);
    // Opens the device when it is not open. DS_OK, DSERR_NODRIVER, or DSERR_UNINITIALIZED while no
    // DirectSound object exists.
    HRESULT Open();
    bool IsOpen();

    void SetManualClock(bool manual);

private:
    CSoundMixer() = default;
    static void Callback(void* mixer, Uint8* stream, int length);

    std::mutex m_lock; // the voices
    std::vector<SVoice*> m_voices;

    std::mutex m_deviceLock; // the device; never taken inside m_lock, nor by the callback
    SDL_AudioDeviceID m_device = 0;
    bool m_manualOpen = false;
    bool m_manualClock = false;
    int m_objects = 0;
};

// Hands a message of the stand-in to the sink set by SetSoundMessageSink.
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
