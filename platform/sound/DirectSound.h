#pragma once
// DirectSound as far as the engine's sound driver uses it: the DirectSound object, the primary
// buffer that sets the output format, and secondary buffers that hold PCM data and play it with a
// volume, a pan and a frequency of their own. "dsound.dll" of the in-process library table
// exports DirectSoundCreate.
//
// Linux has no DirectSound: one SDL audio device at 44100 Hz, stereo, signed 16-bit plays the sum
// of every playing secondary buffer. Each secondary buffer is a ring of bytes with a play cursor
// that advances with what the device has mixed, at the buffer's frequency (resampled by linear
// interpolation). A non-looping buffer stops by itself at its end. The mixing core runs without
// SDL when a test asks for the manual clock (Platform::SetSoundManualClock), so cursors and output
// follow exactly the frames a test mixes.
// Front door of platform/sound. Uses platform/windows and platform/kernel. Used by engine/sound
// (the DirectSound driver) and engine/app. Start reading here, then SoundMixer.h.

#include "platform/kernel/ComBase.h"

// ---------------------------------------------------------------------------------------------
// Results

constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DSERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000A);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001E);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096);
constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AA);

// ---------------------------------------------------------------------------------------------
// Constants

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr WORD WAVE_FORMAT_PCM = 1;

// ---------------------------------------------------------------------------------------------
// Records

// A PCM format: 1 or 2 channels of 8-bit unsigned or 16-bit signed samples. Differs: natural
// alignment (20 bytes, not Windows' packed 18); callers fill it by field.
struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec; // nBlockAlign x nSamplesPerSec
    WORD nBlockAlign;      // bytes of one frame: wBitsPerSample / 8 x nChannels
    WORD wBitsPerSample;
    WORD cbSize;
};
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// What CreateSoundBuffer makes. dwSize is 36 in code written for 32-bit Windows (the record with
// its algorithm identifier) or 20 (without it); sizeof(DSBUFFERDESC), 40 here, is taken too.
struct DSBUFFERDESC
{
    DWORD dwSize;
    DWORD dwFlags;       // DSBCAPS_*
    DWORD dwBufferBytes; // secondary: [DSBSIZE_MIN, DSBSIZE_MAX], whole frames; primary: 0
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat; // secondary: the data's format; primary: NULL
    GUID guid3DAlgorithm;
};
typedef DSBUFFERDESC* LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

// The size of DSBUFFERDESC on 32-bit Windows, which ported code writes into dwSize.
constexpr DWORD DSBUFFERDESC_SIZE_WIN32 = 36;
// The size of the older record without guid3DAlgorithm.
constexpr DWORD DSBUFFERDESC1_SIZE_WIN32 = 20;

extern const IID IID_IDirectSound;
extern const IID IID_IDirectSoundBuffer;

// ---------------------------------------------------------------------------------------------
// Interfaces. Differs: only the methods the engine's driver calls after IUnknown's, in their
// DirectSound order (GetCaps, Initialize, Restore and the rest are left out).

// A primary or secondary buffer. Release returns the references left; releasing the last
// reference of a playing buffer stops it. Every method is safe from any thread.
struct IDirectSoundBuffer : IUnknown
{
    // The play cursor (the byte the device plays now, in [0, size)) and the write cursor (the
    // first byte safe to write, 10 ms of the buffer's frequency ahead while playing, equal to the
    // play cursor while stopped), both in whole frames. Either output may be NULL.
    // DSERR_INVALIDCALL on the primary buffer.
    virtual HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) = 0;
    // Copies the format into `format` (`size` bytes available) and/or its size into *written.
    // The primary buffer reports what the device plays: 44100 Hz, 2 channels, 16 bits.
    // DSERR_INVALIDPARAM when both are NULL or `size` is too small.
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) = 0;
    // The volume in hundredths of a decibel. DSERR_CONTROLUNAVAIL without DSBCAPS_CTRLVOLUME.
    virtual HRESULT GetVolume(LONG* volume) = 0;
    // The pan in hundredths of a decibel. DSERR_CONTROLUNAVAIL without DSBCAPS_CTRLPAN.
    virtual HRESULT GetPan(LONG* pan) = 0;
    // The playback frequency in Hz. DSERR_CONTROLUNAVAIL without DSBCAPS_CTRLFREQUENCY.
    virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
    // DSBSTATUS_PLAYING while playing (a non-looping buffer drops it by itself at its end), with
    // DSBSTATUS_LOOPING when it plays looping. Never DSBSTATUS_BUFFERLOST.
    virtual HRESULT GetStatus(LPDWORD status) = 0;
    // Grants `bytes` bytes from `offset` (the write cursor with DSBLOCK_FROMWRITECURSOR; the whole
    // buffer with DSBLOCK_ENTIREBUFFER, `bytes` ignored): the part up to the buffer's end in
    // *ptr1/*bytes1 and the part wrapped to its start in *ptr2/*bytes2 (NULL and 0 when the range
    // does not wrap). Without ptr2/bytes2 a wrapping range is granted up to the end only. The
    // pointers stay valid until the buffer and its duplicates are released; the device may mix
    // other ranges meanwhile (nothing is held locked). DSERR_INVALIDPARAM for an offset outside
    // the buffer, 0 or more bytes than the buffer has, or missing first outputs;
    // DSERR_PRIOLEVELNEEDED on the primary buffer.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2, LPDWORD bytes2,
                         DWORD flags) = 0;
    // Starts playing from the play cursor, looping with DSBPLAY_LOOPING; a playing buffer only
    // takes the new looping flag. Opens the device when it is not open. DSERR_INVALIDPARAM for a
    // reserved or priority value other than 0; DSERR_NODRIVER when the device cannot open;
    // DSERR_UNINITIALIZED once the last DirectSound object is gone. The primary buffer plays no data.
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    // Moves the play cursor to `position` bytes (rounded down to a whole frame), playing or not.
    // DSERR_INVALIDPARAM at or past the end; DSERR_INVALIDCALL on the primary buffer.
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    // Primary buffer only: the format the application asks the device for. The device always
    // plays 44100 Hz stereo 16-bit; another request (the engine asks for 8 bits) is reported
    // through the sound message sink, and the device opens. DSERR_PRIOLEVELNEEDED below
    // DSSCL_PRIORITY, DSERR_BADFORMAT for a format that is not 1 or 2 channels of 8 or 16-bit PCM,
    // DSERR_INVALIDPARAM for inconsistent fields, DSERR_NODRIVER when the device cannot open,
    // DSERR_INVALIDCALL on a secondary buffer.
    virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
    // Volume in hundredths of a decibel, [DSBVOLUME_MIN, DSBVOLUME_MAX]: linear gain
    // 10^(volume / 2000); DSBVOLUME_MIN is silent. DSERR_INVALIDPARAM outside the range,
    // DSERR_CONTROLUNAVAIL without DSBCAPS_CTRLVOLUME.
    virtual HRESULT SetVolume(LONG volume) = 0;
    // Pan in hundredths of a decibel, [DSBPAN_LEFT, DSBPAN_RIGHT]: a positive pan lowers the left
    // channel by `pan`, a negative one the right channel by -pan, added to the volume.
    // DSERR_INVALIDPARAM outside the range, DSERR_CONTROLUNAVAIL without DSBCAPS_CTRLPAN.
    virtual HRESULT SetPan(LONG pan) = 0;
    // Playback frequency in Hz, [DSBFREQUENCY_MIN, DSBFREQUENCY_MAX], or DSBFREQUENCY_ORIGINAL for
    // the format's rate; the cursor advances at that rate. DSERR_INVALIDPARAM outside the range,
    // DSERR_CONTROLUNAVAIL without DSBCAPS_CTRLFREQUENCY.
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    // Stops playing; the play cursor stays where it is.
    virtual HRESULT Stop() = 0;
    // Ends a Lock. The pointers must lie in the buffer with their sizes; DSERR_INVALIDPARAM
    // otherwise. Nothing else happens: the data is already in place.
    virtual HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) = 0;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

// The device object. Release returns the references left; releasing the last DirectSound object
// of the process closes the device and stops every buffer.
struct IDirectSound : IUnknown
{
    // Makes a buffer from `desc` with one reference. The primary buffer exists
    // once per object: asking again gives it with one more reference. DSERR_INVALIDPARAM for a
    // missing record or output, a dwSize not listed at DSBUFFERDESC, a size outside
    // [DSBSIZE_MIN, DSBSIZE_MAX] or not of whole frames, both location flags, a primary with a
    // size or format; DSERR_BADFORMAT for a format that is not 1 or 2 channels of 8 or 16-bit PCM
    // at 100 to 200000 Hz; DSERR_NOAGGREGATION with an outer object; DSERR_OUTOFMEMORY.
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) = 0;
    // A new buffer sharing `original`'s data (kept until the last of them is released), with its
    // format, flags, volume, pan and frequency, stopped at position 0. DSERR_INVALIDPARAM for
    // missing arguments; DSERR_INVALIDCALL for the primary buffer.
    virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) = 0;
    // Records the cooperative level for `window`, which must be a live window.
    // DSERR_INVALIDPARAM for a level outside DSSCL_NORMAL..DSSCL_WRITEPRIMARY or a window that is
    // not there.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};
typedef IDirectSound* LPDIRECTSOUND;

// Creates a DirectSound object on the default device (`device` must be NULL) with one reference.
// Starts SDL's audio (SDL_AUDIODRIVER chooses the driver); the device itself opens when the
// primary format is set or a buffer first plays. DSERR_NODRIVER when audio cannot start,
// DSERR_INVALIDPARAM without an output or with a device identifier, DSERR_NOAGGREGATION with an
// outer object.
HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* directSound, LPUNKNOWN outer);

namespace Platform
{
// The output format of the device.
constexpr DWORD SoundOutputRate = 44100;
constexpr WORD SoundOutputChannels = 2;

// The PCM format record of `channels` channels of `bits`-bit samples at `rate` Hz, with its block
// align and byte rate.
WAVEFORMATEX MakePcmFormat(WORD channels, WORD bits, DWORD rate);

// Failure-injection switches of the DirectSound stand-in.
enum class ESoundFault
{
    NoDevice,         // DirectSoundCreate answers DSERR_NODRIVER
    CooperativeLevel, // SetCooperativeLevel answers DSERR_INVALIDPARAM
    PrimaryBuffer,    // creating the primary buffer answers DSERR_ALLOCATED
    PrimaryFormat,    // the primary buffer's SetFormat answers DSERR_ALLOCATED
    SoftwareBuffer,   // secondary buffers in software (DSBCAPS_LOCSOFTWARE or no location) answer DSERR_OUTOFMEMORY
    HardwareBuffer,   // secondary buffers with DSBCAPS_LOCHARDWARE answer DSERR_OUTOFMEMORY
};
// Test switch: turns one fault on or off.
void SetSoundFault(ESoundFault fault, bool on);
// Test switch: Lock grants at most `bytes` bytes in all (0: no limit), as a driver short of
// memory might.
void SetSoundLockLimit(DWORD bytes);
// Test switch: devices opened from now on are not SDL devices but wait for MixSoundFrames, which
// plays the part of the audio callback. DirectSoundCreate then does not start SDL's audio.
void SetSoundManualClock(bool manual);
// Clears every fault, the lock limit and the manual clock.
void ResetSoundSwitches();

// Mixes `frames` frames of every playing buffer into `out` (interleaved stereo signed 16-bit;
// NULL only advances the cursors), as the device's callback does. For the manual clock.
void MixSoundFrames(int16_t* out, DWORD frames);
// Whether the device is open (an SDL device, or the manual clock's).
bool IsSoundDeviceOpen();
// How many secondary buffers exist (for tests of their release).
int GetSoundBufferCount();

// Receives the stand-in's messages (an output format it does not honour, a device that does not
// open); NULL restores the default, which writes them to standard error.
typedef void (*SoundMessageSink)(const char* message, void* context);
void SetSoundMessageSink(SoundMessageSink sink, void* context);
}
