// Sample decoding and resampling throughput in frames per second: whole decoding of 16-bit
// stereo PCM, IMA ADPCM (2048-byte blocks) and Ogg Vorbis files through a decoder list, the bare
// libvorbisfile loop over the same Ogg bytes as the peer, and the resampler's streamed block
// reads (one 17640-frame block, as a streamed voice reads) and whole decoding from 22050 Hz to
// 44100 Hz.

#include "engine/core/FileManager.h"
#include "engine/sound/SampleDecoderList.h"
#include "engine/sound/SampleResampler.h"
#include "tools/SampleWriter.h"

#include "platform/kernel/Files.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t RATE = 44100;
constexpr uint32_t FRAMES = RATE * 10;
constexpr int STREAM_BLOCK_FRAMES = 17640;

// The sample files, written once into a per-user temporary folder mounted as the data folder and
// removed at exit.
class CFixture
{
public:
    CFixture()
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        std::string pattern = std::string(temp) + "bench_soundXXXXXX";
        if (!mkdtemp(pattern.data()))
            abort();
        m_Root = pattern;
        const std::vector<int16_t> signal = SampleWrite::TestSignal(2, FRAMES, RATE);
        Write("pcm.wav", SampleWrite::PcmWave(2, 16, RATE, SampleWrite::Bytes16(signal)));
        Write("half.wav", SampleWrite::PcmWave(2, 16, RATE / 2, SampleWrite::Bytes16(signal)));
        std::string blocks;
        uint32_t noise = 1;
        while (blocks.size() < FRAMES * 2)
        {
            noise = noise * 1103515245u + 12345u;
            blocks += blocks.size() % 2048 < 8 ? '\0' : static_cast<char>(noise >> 16);
        }
        Write("ima.wav", SampleWrite::ImaAdpcmWave(2, RATE, 2048, blocks));
        m_Ogg = SampleWrite::OggVorbis(2, RATE, signal, 0.4f);
        Write("music.ogg", m_Ogg);
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Root.c_str());
    }
    ~CFixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    const std::string& Ogg() const { return m_Ogg; }

private:
    void Write(const char* name, const std::string& bytes)
    {
        FILE* stream = fopen((m_Root + "/" + name).c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), stream);
        fclose(stream);
    }

    std::string m_Root;
    std::string m_Ogg;
};

CFixture& Fixture()
{
    static CFixture fixture;
    return fixture;
}

void Prepare(Engine::Sound::CSampleDecoderList& list, const char* name)
{
    Fixture();
    Engine::Sound::AddFileDecoder(list, name);
    if (!list.Prepare())
        abort();
}

// The 22050 Hz file in memory, with the step to the mixing rate.
void PrepareHalfRate(Engine::Sound::CSampleDecoderList& list, Engine::Sound::CSampleResampler& resampler)
{
    Prepare(list, "half.wav");
    list.CopyFilesToMemory();
    resampler.SetRates(list.GetRate(), RATE);
}

void FramesPerSecond(benchmark::State& state, uint64_t frames)
{
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// Decodes the whole prepared list each iteration: through the resampler when one is given.
void DecodeWhole(benchmark::State& state, Engine::Sound::CSampleDecoderList& list, Engine::Sound::CSampleResampler* resampler)
{
    uint64_t frames = 0;
    for (auto _ : state)
    {
        list.Seek(0);
        unsigned char* data = nullptr;
        int bytes = 0;
        if (resampler)
            resampler->DecodeAll(list, data, bytes);
        else
            list.DecodeAll(data, bytes);
        frames += static_cast<uint64_t>(bytes / 4);
        free(data);
    }
    FramesPerSecond(state, frames);
}

void DecodeWhole(benchmark::State& state, const char* name)
{
    Engine::Sound::CSampleDecoderList list;
    Prepare(list, name);
    list.CopyFilesToMemory();
    DecodeWhole(state, list, nullptr);
}

void BM_DecodePCM(benchmark::State& state)
{
    DecodeWhole(state, "pcm.wav");
}
BENCHMARK(BM_DecodePCM)->Unit(benchmark::kMillisecond);

void BM_DecodeADPCM(benchmark::State& state)
{
    DecodeWhole(state, "ima.wav");
}
BENCHMARK(BM_DecodeADPCM)->Unit(benchmark::kMillisecond);

void BM_DecodeOgg(benchmark::State& state)
{
    DecodeWhole(state, "music.ogg");
}
BENCHMARK(BM_DecodeOgg)->Unit(benchmark::kMillisecond);

// The peer: libvorbisfile alone over the same bytes in memory.
struct SMemorySource
{
    const std::string* m_pBytes;
    size_t m_nPosition;
};

size_t ReadMemory(void* data, size_t size, size_t count, void* source)
{
    SMemorySource& memory = *static_cast<SMemorySource*>(source);
    const size_t bytes = std::min(size * count, memory.m_pBytes->size() - memory.m_nPosition);
    memcpy(data, memory.m_pBytes->data() + memory.m_nPosition, bytes);
    memory.m_nPosition += bytes;
    return bytes / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int origin)
{
    SMemorySource& memory = *static_cast<SMemorySource*>(source);
    const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<int64_t>(memory.m_nPosition) : static_cast<int64_t>(memory.m_pBytes->size());
    memory.m_nPosition = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(memory.m_pBytes->size())));
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<SMemorySource*>(source)->m_nPosition);
}

void BM_DecodeOggBareLibrary(benchmark::State& state)
{
    SMemorySource source{&Fixture().Ogg(), 0};
    std::vector<char> buffer(0x4000);
    uint64_t frames = 0;
    for (auto _ : state)
    {
        source.m_nPosition = 0;
        OggVorbis_File stream{};
        if (ov_open_callbacks(&source, &stream, nullptr, 0, {ReadMemory, SeekMemory, nullptr, TellMemory}) < 0)
            abort();
        int link = 0;
        long read;
        while ((read = ov_read(&stream, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &link)) > 0)
            frames += static_cast<uint64_t>(read / 4);
        ov_clear(&stream);
    }
    FramesPerSecond(state, frames);
}
BENCHMARK(BM_DecodeOggBareLibrary)->Unit(benchmark::kMillisecond);

// Output frames at 44100 Hz from a 22050 Hz source, block by block as a streamed voice reads.
void BM_ResampleStreamed(benchmark::State& state)
{
    Engine::Sound::CSampleDecoderList list;
    Engine::Sound::CSampleResampler resampler;
    PrepareHalfRate(list, resampler);
    std::vector<unsigned char> block(STREAM_BLOCK_FRAMES * 4);
    uint64_t frames = 0;
    for (auto _ : state)
    {
        int bytes = static_cast<int>(block.size());
        resampler.Read(list, block.data(), bytes, true);
        frames += static_cast<uint64_t>(bytes / 4);
    }
    FramesPerSecond(state, frames);
}
BENCHMARK(BM_ResampleStreamed)->Unit(benchmark::kMicrosecond);

void BM_ResampleWhole(benchmark::State& state)
{
    Engine::Sound::CSampleDecoderList list;
    Engine::Sound::CSampleResampler resampler;
    PrepareHalfRate(list, resampler);
    DecodeWhole(state, list, &resampler);
}
BENCHMARK(BM_ResampleWhole)->Unit(benchmark::kMillisecond);

} // namespace
