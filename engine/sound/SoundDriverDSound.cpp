/*
 * Drives DirectSound for the engine: Init acquires the device, sets the primary buffer's format
 * and, unless switched off, starts a time-critical thread that alternates a wait on the wake event
 * with MixingPass under the driver lock. Each pass steps fades and calls Update on every streamed
 * voice. A static voice holds its whole sound, resampled to the mixing rate, in one secondary
 * buffer, and further voices duplicate that buffer. A streamed voice owns a looping ring of four
 * blocks plus one staging block. Refill seeks the decoders and fills all four blocks, Update
 * writes the staging block behind the play cursor and reads the next, and m_QuarterStart lets
 * GetPosition turn the byte cursor into a track frame.
 */
#include "engine/sound/SoundDriverDSound.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "platform/kernel/Multimedia.h"
#include "platform/windows/Windowing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Engine
{
namespace Sound
{
namespace SoundDriver_DSound
{

namespace
{

// Every voice asks for volume, pan and frequency control, global focus and the precise cursor.
constexpr DWORD VOICE_FLAGS = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS |
                              DSBCAPS_GETCURRENTPOSITION2;

// Shared by every driver in the process and read only by Init, so a test must clear it before Init
// to run MixingPass by hand.
std::atomic<bool> s_bMixingThreadEnabled{true};

// The stand-in's messages (an output format it does not honour, a device that does not open).
void WriteSoundMessage(const char* message, void*)
{
    // Passed through "%s" so that a '%' inside the message is not read as a format specifier.
    CLog::GetInstance().WriteLine("%s", message);
}

// The wave format of a sample format code at `rate`.
WAVEFORMATEX VoiceFormat(int format, DWORD rate)
{
    // Only the two stereo codes give two channels and only the two 16-bit codes give 16 bits, so
    // any other code becomes mono 8-bit; SAMPLE_FORMAT_STEREO16 at 22050 gives 2 channels of 16
    // bits.
    const WORD channels = format == SAMPLE_FORMAT_STEREO8 || format == SAMPLE_FORMAT_STEREO16 ? 2 : 1;
    const WORD bits = format == SAMPLE_FORMAT_MONO16 || format == SAMPLE_FORMAT_STEREO16 ? 16 : 8;
    return Platform::MakePcmFormat(channels, bits, rate);
}

// Copies `bytes` bytes into what Lock grants from `offset`: never more than granted, the wrapped
// part through the second pointer. With `log`, a grant of another size is logged.
void CopyIntoBuffer(IDirectSoundBuffer* buffer, DWORD offset, const uint8_t* data, DWORD bytes, bool log)
{
    LPVOID first = nullptr, second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // A failed lock copies nothing and reports nothing.
    if (FAILED(buffer->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes, 0)))
        return;
    if (log && firstBytes + secondBytes != bytes)
        CLog::GetInstance().WriteLine(
            "Engine::Sound::CSoundDriver_DSound::CBuffer_DSound::Update() : Lock() : Locked %d bytes, but requested %d",
            static_cast<int>(firstBytes + secondBytes), static_cast<int>(bytes));
    // Lock may split a wrapping request, e.g. 100 bytes from 56 bytes before the end give 56 bytes
    // through the first pointer and 44 through the second; head never exceeds bytes, so bytes -
    // head cannot underflow.
    const DWORD head = std::min(firstBytes, bytes);
    std::memcpy(first, data, head);
    const DWORD tail = second ? std::min(secondBytes, bytes - head) : 0;
    if (tail)
        std::memcpy(second, data + head, tail);
    // Unlock takes the pointers and sizes Lock granted, not the counts copied.
    buffer->Unlock(first, firstBytes, second, secondBytes);
}

} // namespace

LONG GainToDecibels(float gain)
{
    const double clamped = std::clamp(gain, 0.0f, 1.0f);
    // The offset keeps log10 finite at zero gain: 2000 × log10(0.00001) is exactly -10000.
    const double decibels = std::trunc(2000.0 * std::log10(clamped + 0.00001));
    // Gain 1 gives 2000 × log10(1.00001), about 0.0087, which truncates to 0; the clamp keeps any
    // result within DirectSound's volume range.
    return static_cast<LONG>(std::clamp(decibels, static_cast<double>(DSBVOLUME_MIN), 0.0));
}

// ---------------------------------------------------------------------------------------------
// Voices

CBuffer_DSound::CBuffer_DSound(CSoundDriver2* driver, CSampleImplBase* owner) : CBuffer2(driver, owner)
{
}

CBuffer_DSound::~CBuffer_DSound()
{
    // Does nothing when Create or Duplicate never succeeded.
    Destroy();
}

bool CBuffer_DSound::IsStreamed() const
{
    return m_pOwner->IsStreamed();
}

bool CBuffer_DSound::Create()
{
    CSoundDriver_DSound* driver = static_cast<CSoundDriver_DSound*>(m_pDriver);
    IDirectSound* directSound = driver->GetDirectSound();
    // A voice is created once; Destroy must run before a second Create.
    if (!directSound || m_bCreated)
        return false;
    const bool streamed = IsStreamed();
    CSampleDecoderList& decoders = m_pOwner->GetDecoders();
    if (!decoders.Prepare())
        return false;
    // A source rate below 1/256 of the mixing rate has no step.
    CSampleResampler& resampler = m_pOwner->GetResampler();
    if (!resampler.SetRates(decoders.GetRate(), driver->GetMixingRate()))
        return false;
    const int format = decoders.GetFormat();
    m_nBytesPerFrame = BytesPerSampleFromFormat(format);
    // A format code with no frame size is refused before anything is decoded or allocated.
    if (m_nBytesPerFrame == 0)
        return false;

    unsigned char* decoded = nullptr;
    int decodedBytes = 0;
    if (streamed)
    {
        decoders.CopyFilesToMemory();
        // With 4 bytes per frame a block is 70560 bytes and the ring four times that, 282240.
        m_nBlockBytes = BLOCK_FRAMES * m_nBytesPerFrame;
        m_Staging.assign(static_cast<size_t>(m_nBlockBytes), 0);
    }
    else
    {
        // DecodeAll hands over a malloc'd block that this method frees on both exits.
        resampler.DecodeAll(decoders, decoded, decodedBytes);
        // A static voice needs no more decoder data once everything is decoded.
        decoders.GetDecoder(0)->Close();
    }

    WAVEFORMATEX wave = VoiceFormat(format, driver->GetMixingRate());
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_SIZE_WIN32;
    // Only a streamed ring asks for position notification; software location is tried first.
    desc.dwFlags = VOICE_FLAGS | (streamed ? DSBCAPS_CTRLPOSITIONNOTIFY : 0) | DSBCAPS_LOCSOFTWARE;
    desc.dwBufferBytes = streamed ? static_cast<DWORD>(QUARTERS * m_nBlockBytes) : static_cast<DWORD>(decodedBytes);
    desc.lpwfxFormat = &wave;
    CLog& log = CLog::GetInstance();
    if (FAILED(directSound->CreateSoundBuffer(&desc, &m_pBuffer, nullptr)))
    {
        log.WriteLine("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Software] : FAILED");
        // The retry swaps software location for hardware and keeps every other flag.
        desc.dwFlags = (desc.dwFlags & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE;
        if (FAILED(directSound->CreateSoundBuffer(&desc, &m_pBuffer, nullptr)))
        {
            log.WriteLine("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Hardware] : FAILED");
            m_pBuffer = nullptr;
            // decoded is still null for a streamed voice, and freeing null does nothing.
            std::free(decoded);
            return false;
        }
    }
    m_bCreated = true;
    if (streamed)
    {
        // The ring starts silent; Play or Refill fills it.
        ClearBuffer();
        return true;
    }
    // A failed lock leaves the buffer silent.
    CopyIntoBuffer(m_pBuffer, 0, decoded, static_cast<DWORD>(decodedBytes), false);
    std::free(decoded);
    return true;
}

bool CBuffer_DSound::Duplicate(CBuffer_DSound& original)
{
    IDirectSound* directSound = static_cast<CSoundDriver_DSound*>(m_pDriver)->GetDirectSound();
    // Duplicate shares the original's audio data and copies only the frame size, so block size and
    // staging stay empty; it suits static voices only.
    if (!directSound || !original.m_pBuffer || m_bCreated)
        return false;
    if (FAILED(directSound->DuplicateSoundBuffer(original.m_pBuffer, &m_pBuffer)))
    {
        m_pBuffer = nullptr;
        return false;
    }
    m_nBytesPerFrame = original.m_nBytesPerFrame;
    m_bCreated = true;
    return true;
}

void CBuffer_DSound::ClearBuffer()
{
    if (!m_pBuffer)
        return;
    LPVOID first = nullptr, second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // With DSBLOCK_ENTIREBUFFER the offset and size arguments are ignored.
    if (FAILED(m_pBuffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER)))
        return;
    std::memset(first, 0, firstBytes);
    if (second)
        std::memset(second, 0, secondBytes);
    m_pBuffer->Unlock(first, firstBytes, second, secondBytes);
}

void CBuffer_DSound::ZeroStreamed()
{
    ClearBuffer();
    // The staging block is zeroed too so that no leftover audio is written into the ring later.
    std::fill(m_Staging.begin(), m_Staging.end(), 0);
}

void CBuffer_DSound::SeekSource(uint64_t start)
{
    // The step is fixed point with 8 fractional bits: output frame 1000 at step 128 gives 128000,
    // so decoder frame 500 with fraction 0.
    const uint64_t position = start * m_pOwner->GetResampler().GetStep();
    // The decoders take a 32-bit frame, so larger positions stop at UINT32_MAX.
    m_pOwner->GetDecoders().Seek(static_cast<uint32_t>(std::min<uint64_t>(position >> 8, UINT32_MAX)));
    m_pOwner->GetResampler().SetFraction(static_cast<uint32_t>(position & 0xFF));
}

int CBuffer_DSound::ReadBlock()
{
    int bytes = m_nBlockBytes;
    // bytes goes in as the block size and comes back as what the resampler produced; a failed read
    // counts as zero.
    if (!m_pOwner->GetResampler().Read(m_pOwner->GetDecoders(), m_Staging.data(), bytes, m_Params.m_bLoop != 0))
        return 0;
    return bytes;
}

void CBuffer_DSound::WriteQuarter(int quarter)
{
    CopyIntoBuffer(m_pBuffer, static_cast<DWORD>(quarter * m_nBlockBytes), m_Staging.data(),
                   static_cast<DWORD>(m_nBlockBytes), true);
}

uint64_t CBuffer_DSound::GetSourceFrame()
{
    const CSampleResampler& resampler = m_pOwner->GetResampler();
    // Inverts SeekSource's split, bringing decoder frame and fraction back to an output frame.
    return (uint64_t{m_pOwner->GetDecoders().GetPosition()} * CSampleResampler::ONE + resampler.GetFraction()) /
           resampler.GetStep();
}

void CBuffer_DSound::Refill(uint32_t start)
{
    // A repeated start is skipped, so a ring already prefilled for that frame is kept.
    if (!m_pBuffer || !IsStreamed() || static_cast<int64_t>(start) == m_nLastRefillStart)
        return;
    SeekSource(start);
    m_nLastRefillStart = start;
    // Each quarter is labelled with the output frame its data starts at (where the data has run
    // out, with the end), and the staging block takes the block after the fourth quarter, which
    // the mixing thread writes once the cursor has left quarter 0.
    for (int quarter = 0; quarter < QUARTERS; ++quarter)
    {
        m_QuarterStart[quarter] = static_cast<int64_t>(GetSourceFrame());
        ReadBlock();
        WriteQuarter(quarter);
    }
    // m_nCounter labels the staging block, which is read ahead but not yet written.
    m_nCounter = GetSourceFrame();
    ReadBlock();
}

void CBuffer_DSound::Update()
{
    if (!m_bCreated || !IsStreamed() || GetState() != BUFFER_PLAYING)
        return;
    DWORD cursor = 0;
    if (FAILED(m_pBuffer->GetCurrentPosition(&cursor, nullptr)))
        return;
    // E.g. with 70560-byte blocks a cursor at 100000 lies in quarter 1, so quarter 0, just left
    // behind, is the one to overwrite.
    const int current = static_cast<int>(cursor / static_cast<DWORD>(m_nBlockBytes));
    const int quarter = (current + QUARTERS - 1) % QUARTERS;
    // Passes come at most 50 ms apart, so each quarter is written once per crossing.
    if (quarter == m_nLastFilledQuarter)
        return;
    m_nLastFilledQuarter = quarter;
    m_QuarterStart[quarter] = static_cast<int64_t>(m_nCounter);
    WriteQuarter(quarter);
    m_nCounter = GetSourceFrame();
    // The end is reached when the resampler produced nothing and the quarter now playing starts
    // where the source already stands, so no audio lies ahead.
    if (ReadBlock() == 0 && m_QuarterStart[current] == static_cast<int64_t>(m_nCounter))
    {
        // The data has run out and the quarter now playing is silence.
        m_bEnded = true;
        m_pBuffer->Stop();
    }
}

HRESULT CBuffer_DSound::PlayBuffer()
{
    // A streamed ring always loops; a static buffer loops only when asked.
    return m_pBuffer->Play(0, 0, IsStreamed() || m_Params.m_bLoop ? DSBPLAY_LOOPING : 0);
}

bool CBuffer_DSound::Play(const CPlayParams& params)
{
    if (!m_pBuffer)
        return false;
    if (GetState() == BUFFER_PLAYING)
        Stop();
    m_Params = params;
    if (IsStreamed())
    {
        // A buffer prefilled from this start plays as it is; any other start fills all four
        // quarters from it, so the track is heard at once.
        if (static_cast<int64_t>(params.m_nStart) != m_nLastRefillStart)
        {
            // Cleared so that Refill does not skip this new start.
            m_nLastRefillStart = -1;
            Refill(params.m_nStart);
        }
        // Cleared in both branches so a prefill serves only one Play; a later Refill or Play with
        // the same start reads the source again.
        m_nLastRefillStart = -1;
    }
    SetFactor1(params.m_fFactor1);
    SetFactor2(params.m_fFactor2);
    SetFadeLevel(params.m_fFadeLevel);
    SetVolume(params.m_fVolume);
    SetPan(params.m_fPan);
    SetFrequency(params.m_fFrequency);
    // A streamed ring is full: the quarter behind the cursor waits for the staging block.
    m_nLastFilledQuarter = IsStreamed() ? QUARTERS - 1 : -1;
    // Playback starts at the head of the ring, where quarter 0 holds the start frame.
    m_pBuffer->SetCurrentPosition(0);
    m_bEnded = false;
    PlayBuffer();
    return true;
}

bool CBuffer_DSound::Stop()
{
    if (!m_pBuffer)
        return false;
    const HRESULT result = m_pBuffer->Stop();
    if (IsStreamed())
        ZeroStreamed();
    return SUCCEEDED(result);
}

bool CBuffer_DSound::Pause()
{
    if (!m_pBuffer)
        return false;
    if (GetState() != BUFFER_PLAYING)
    {
        // -1 marks a voice that was not playing, so Resume leaves it stopped.
        m_nPausedCursor = -1;
        return true;
    }
    DWORD cursor = 0;
    // When the cursor cannot be read, Resume restarts from the buffer's beginning.
    m_nPausedCursor = SUCCEEDED(m_pBuffer->GetCurrentPosition(&cursor, nullptr)) ? cursor : 0;
    m_pBuffer->Stop();
    return true;
}

bool CBuffer_DSound::Resume()
{
    if (!m_pBuffer)
        return false;
    if (m_nPausedCursor != -1 && SUCCEEDED(m_pBuffer->SetCurrentPosition(static_cast<DWORD>(m_nPausedCursor))))
        PlayBuffer();
    return true;
}

bool CBuffer_DSound::SetVolume(float volume)
{
    return m_pBuffer && SUCCEEDED(m_pBuffer->SetVolume(GainToDecibels(GetGain(volume))));
}

bool CBuffer_DSound::SetPan(float pan)
{
    // Pan 0.5 gives gain 0.5, -602, so SetPan receives 602; pan -0.5 sends -602 and pan 0 sends 0.
    const LONG decibels = GainToDecibels(1.0f - std::fabs(pan));
    return m_pBuffer && SUCCEEDED(m_pBuffer->SetPan(pan > 0.0f ? -decibels : decibels));
}

bool CBuffer_DSound::SetFrequency(float factor)
{
    const uint32_t rate = m_pDriver->GetMixingRate();
    // A factor of exactly 1 uses the mixing rate unrounded; 0.5 at 44100 gives 22050.5, truncated
    // to 22050.
    const DWORD frequency = factor == 1.0f ? rate : static_cast<DWORD>(factor * static_cast<float>(rate) + 0.5f);
    return m_pBuffer && SUCCEEDED(m_pBuffer->SetFrequency(frequency));
}

int CBuffer_DSound::GetState()
{
    DWORD status = 0;
    if (!m_pBuffer || FAILED(m_pBuffer->GetStatus(&status)))
        return BUFFER_STOPPED;
    // Any failure to read the status counts as stopped.
    return status & DSBSTATUS_PLAYING ? BUFFER_PLAYING : BUFFER_STOPPED;
}

int64_t CBuffer_DSound::GetPosition()
{
    DWORD cursor = 0;
    if (!m_pBuffer || m_nBytesPerFrame == 0 || FAILED(m_pBuffer->GetCurrentPosition(&cursor, nullptr)))
        return 0;
    if (!IsStreamed())
        return cursor / static_cast<DWORD>(m_nBytesPerFrame);
    const DWORD block = static_cast<DWORD>(m_nBlockBytes);
    // An unfilled quarter (-1) counts from frame 0; with 70560-byte blocks and 4-byte frames,
    // cursor 100000 is 7360 frames past quarter 1's start.
    const int64_t start = std::max<int64_t>(m_QuarterStart[cursor / block], 0);
    const int64_t position = start + (cursor % block) / static_cast<DWORD>(m_nBytesPerFrame);
    const int64_t length = m_pOwner->GetLength();
    if (m_Params.m_bLoop)
        return length ? position % length : 0;
    return std::min(position, length);
}

void CBuffer_DSound::Destroy()
{
    if (!m_bCreated)
        return;
    m_Staging.clear();
    // shrink_to_fit lets the staging memory go, not only its contents.
    m_Staging.shrink_to_fit();
    m_pBuffer->Release();
    m_pBuffer = nullptr;
    CSampleDecoderList& decoders = m_pOwner->GetDecoders();
    // Decoder 0 is closed only when the list has one.
    if (decoders.GetDecoderCount() > 0)
        decoders.GetDecoder(0)->Close();
    m_bCreated = false;
}

// ---------------------------------------------------------------------------------------------
// Driver

CSoundDriver_DSound::CSoundDriver_DSound(ISoundManagerService* manager, IDirectSoundSource* source)
    : CSoundDriver2(manager), m_pSource(source)
{
}

CSoundDriver_DSound::~CSoundDriver_DSound()
{
    Done();
}

void CSoundDriver_DSound::SetMixingThreadEnabled(bool enabled)
{
    s_bMixingThreadEnabled = enabled;
}

DWORD CSoundDriver_DSound::Now() const
{
    // A test clock set by SetClock replaces timeGetTime.
    return m_pClock ? m_pClock() : timeGetTime();
}

bool CSoundDriver_DSound::Init(const CDriverParams* params, int rate, int flags)
{
    if (m_bInitialised)
        return false;
    // Any other parameter type fails the cast and Init refuses it.
    const CParams* windowParams = dynamic_cast<const CParams*>(params);
    if (!windowParams || !m_pSource || rate <= 0)
        return false;
    CLog& log = CLog::GetInstance();
    // Routes platform sound messages to the log until Done clears the sink.
    Platform::SetSoundMessageSink(&WriteSoundMessage, nullptr);

    m_pDS = m_pSource->Acquire();
    if (!m_pDS)
        return false;
    // Priority level is what lets the primary buffer's format be set below.
    if (FAILED(m_pDS->SetCooperativeLevel(windowParams->m_hWnd, DSSCL_PRIORITY)))
    {
        // Every failure from here on gives the acquired use back to the source.
        m_pDS = nullptr;
        m_pSource->Release();
        return false;
    }
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_SIZE_WIN32;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (FAILED(m_pDS->CreateSoundBuffer(&desc, &m_pDSBPrimary, nullptr)))
    {
        log.WriteLine("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) : FAILED");
        m_pDSBPrimary = nullptr;
        m_pDS = nullptr;
        m_pSource->Release();
        return false;
    }
    // The device plays 16-bit stereo whatever is asked; the stand-in logs another request.
    const WAVEFORMATEX format =
        Platform::MakePcmFormat(flags & 1 ? 1 : 2, flags & 2 ? 16 : 8, static_cast<DWORD>(rate));
    if (FAILED(m_pDSBPrimary->SetFormat(&format)))
    {
        log.WriteLine("CSoundOutput_DSound::Init() : m_pDSBPrimary->SetFormat(...) : FAILED");
        m_pDSBPrimary->Release();
        m_pDSBPrimary = nullptr;
        m_pDS = nullptr;
        m_pSource->Release();
        return false;
    }

    m_hWnd = windowParams->m_hWnd;
    m_nMixingRate = static_cast<uint32_t>(rate);
    // Auto-reset and initially clear: each SetEvent releases one wait.
    m_hWakeEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_nStop = 0;
    m_nLastTick = Now();
    // Set before the thread starts so that Done can undo a failed start.
    m_bInitialised = true;
    if (s_bMixingThreadEnabled)
    {
        try
        {
            m_Thread.Create(&ThreadMain, this);
        }
        catch (const CException& error)
        {
            log.WriteLine("%s", error.GetMessage().GetString());
            Done();
            return false;
        }
        // The thread runs time-critical so refills keep ahead of the play cursor.
        SetThreadPriority(m_Thread.GetHandle(), THREAD_PRIORITY_TIME_CRITICAL);
    }
    return true;
}

void CSoundDriver_DSound::Done()
{
    if (!m_bInitialised)
        return;
    if (HasThread())
    {
        // The thread is joined before the voices are cleared, so no pass can touch them.
        StopThread();
        m_Thread.Wait();
        m_Thread.Close();
    }
    m_nThreadId = 0;
    {
        CMutexLock lock(m_Lock);
        m_Voices.clear();
    }
    CloseHandle(m_hWakeEvent);
    m_hWakeEvent = nullptr;
    // The remaining reference count is logged.
    const ULONG left = m_pDSBPrimary->Release();
    CLog::GetInstance().WriteLine("m_pDSBPrimary->Release() : %d", static_cast<int>(left));
    m_pDSBPrimary = nullptr;
    m_pDS = nullptr;
    m_pSource->Release();
    Platform::SetSoundMessageSink(nullptr, nullptr);
    m_bInitialised = false;
}

bool CSoundDriver_DSound::IsMixingThread() const
{
    const DWORD thread = m_nThreadId;
    // 0 means no mixing thread has run yet.
    return thread != 0 && thread == GetCurrentThreadId();
}

void CSoundDriver_DSound::StopThread()
{
    if (IsMixingThread())
    {
        // Inside MixingPass the thread already holds m_Lock and is not waiting, so setting the
        // flag is enough; the next read in MixingPass sees it.
        m_nStop = 1;
        return;
    }
    {
        CMutexLock lock(m_Lock);
        // Taken under the lock so the flag never lands in the middle of a pass.
        m_nStop = 1;
    }
    if (m_hWakeEvent)
        SetEvent(m_hWakeEvent);
}

bool CSoundDriver_DSound::IsWindowInFront() const
{
    return IsWindow(m_hWnd) && !(GetWindowLongA(m_hWnd, GWL_STYLE) & WS_MINIMIZE) && GetForegroundWindow() == m_hWnd;
}

bool CSoundDriver_DSound::MixingPass()
{
    CMutexLock lock(m_Lock);
    const DWORD now = Now();
    // Unsigned subtraction survives the clock wrapping: last 0xFFFFFFF0 and now 0x50 give 96 ms.
    const DWORD elapsed = now - m_nLastTick;
    if (elapsed >= FADE_TICK_MILLISECONDS)
    {
        m_nLastTick = now;
        // In the background or minimised the time is dropped: fades stand still.
        if (IsWindowInFront())
            FadeTick(static_cast<float>(elapsed) * 0.001f);
    }
    // Read after a time-out as well as after a wake-up: a stop asked from the thread itself
    // signals nothing.
    const bool carryOn = m_nStop.exchange(0) != 1;
    for (CBuffer2* voice : m_Voices)
        if (voice->GetOwner()->IsStreamed())
            voice->Update();
    return carryOn;
}

void CSoundDriver_DSound::ThreadMain(void* driver)
{
    static_cast<CSoundDriver_DSound*>(driver)->RunMixingLoop();
}

void CSoundDriver_DSound::RunMixingLoop()
{
    // Recorded here so IsMixingThread can tell the thread from callers.
    m_nThreadId = GetCurrentThreadId();
    for (;;)
    {
        // The wait's result is ignored: a time-out and a wake-up both run a pass.
        WaitForSingleObject(m_hWakeEvent, WAKE_MILLISECONDS);
        if (!MixingPass())
            break;
    }
}

} // namespace SoundDriver_DSound
} // namespace Sound
} // namespace Engine
