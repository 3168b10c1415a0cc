// Reading small files from a pak archive against reading the same bytes from plain files.
// The archive holds 5,000 entries; each iteration opens and reads 1,000 of them (every fifth)
// through the file manager, or the same 1,000 files with fopen/fread/fclose, or the same names
// from a data folder through the file manager. FindEntry is measured on its own per lookup.

#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakWriter.h"

#include "platform/kernel/Files.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int ENTRY_COUNT = 5000;
// 5,000 / 5 gives the 1,000 entries read in each iteration.
constexpr int READ_STEP = 5; // 1,000 of the 5,000 entries

std::string EntryName(int i)
{
    char name[64];
    // i % 40 spreads the entries over 40 folders. For i = 123 the name is "dir03/entry00123.bin".
    snprintf(name, sizeof(name), "dir%02d/entry%05d.bin", i % 40, i);
    return name;
}

// The archive and the plain copies, made once in a per-user temporary folder and removed at exit.
class CFixture
{
public:
    CFixture()
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        std::string pattern = std::string(temp) + "bench_pakXXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place; if it fails there is no folder to work
        // in, so the run aborts.
        if (!mkdtemp(pattern.data()))
            abort();
        m_Root = pattern;
        m_Pak = m_Root + "/bench.pak";

        Engine::CPakWriter writer;
        std::vector<char> bytes;
        for (int i = 0; i < ENTRY_COUNT; ++i)
        {
            // Sizes run from 64 to 511 bytes, always under the 1,024-byte read buffer, so one read
            // takes a whole file. For i = 5 the entry is 64 + 185 = 249 bytes, each byte holding
            // char(5).
            bytes.assign(static_cast<size_t>(64 + (i * 37) % 448), static_cast<char>(i));
            std::string name = EntryName(i);
            writer.AddEntry(name.c_str(), bytes.data(), bytes.size());
            // Only every fifth entry gets a plain copy, stored under data/ at the same relative
            // path. m_Names[k] and m_Paths[k] are pushed together, so they name the same entry.
            if (i % READ_STEP == 0)
            {
                std::filesystem::path path = std::filesystem::path(m_Root) / "data" / name;
                std::filesystem::create_directories(path.parent_path());
                FILE* stream = fopen(path.c_str(), "wb");
                fwrite(bytes.data(), 1, bytes.size(), stream);
                fclose(stream);
                m_Names.push_back(name);
                m_Paths.push_back(path.string());
            }
        }
        // The archive is written once, after all 5,000 entries are added.
        if (!writer.WriteFile(m_Pak.c_str()))
            abort();
    }
    ~CFixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    std::string m_Root;
    std::string m_Pak;
    std::vector<std::string> m_Names;
    std::vector<std::string> m_Paths;
};

CFixture& Fixture()
{
    // The fixture is a function-local static: it is built on the first call and removed at program
    // exit by ~CFixture.
    static CFixture fixture;
    return fixture;
}

void MountPak()
{
    Engine::CFileManager& manager = Engine::CFileManager::GetInstance();
    // The manager is cleared before AddPak, so this archive is the only one mounted and GetPak(0)
    // returns it.
    manager.Clear();
    if (!manager.AddPak(Fixture().m_Pak.c_str(), -1))
        abort();
}

void BM_PakOpenAndRead(benchmark::State& state)
{
    MountPak();
    char buffer[1024];
    int64_t bytes = 0;
    for (auto _ : state)
    {
        for (const std::string& name : Fixture().m_Names)
        {
            Engine::CFile file;
            file.Open(name.c_str());
            // Read's result is added to the running byte total that is reported as bytes
            // processed.
            bytes += file.Read(buffer, sizeof(buffer));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Fixture().m_Names.size()));
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PakOpenAndRead)->Unit(benchmark::kMillisecond);

void BM_PlainFilesOpenAndRead(benchmark::State& state)
{
    char buffer[1024];
    int64_t bytes = 0;
    for (auto _ : state)
    {
        for (const std::string& path : Fixture().m_Paths)
        {
            FILE* stream = fopen(path.c_str(), "rb");
            bytes += static_cast<int64_t>(fread(buffer, 1, sizeof(buffer), stream));
            fclose(stream);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Fixture().m_Paths.size()));
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlainFilesOpenAndRead)->Unit(benchmark::kMillisecond);

void BM_DataFolderOpenAndRead(benchmark::State& state)
{
    Engine::CFileManager& manager = Engine::CFileManager::GetInstance();
    manager.Clear();
    manager.SetDataFolderMode(true);
    manager.AddFolder((Fixture().m_Root + "/data").c_str());
    char buffer[1024];
    int64_t bytes = 0;
    for (auto _ : state)
    {
        for (const std::string& name : Fixture().m_Names)
        {
            Engine::CFile file;
            file.Open(name.c_str());
            bytes += file.Read(buffer, sizeof(buffer));
        }
    }
    // The manager is cleared again after the loop, so later benchmarks do not find the data folder
    // mounted.
    manager.Clear();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Fixture().m_Names.size()));
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DataFolderOpenAndRead)->Unit(benchmark::kMillisecond);

void BM_PakFindEntry(benchmark::State& state)
{
    MountPak();
    const Engine::CPakFile* pak = Engine::CFileManager::GetInstance().GetPak(0);
    // Queries as content readers write them: another case and separator than the index holds.
    std::vector<std::string> queries;
    for (int i = 0; i < ENTRY_COUNT; i += READ_STEP)
    {
        std::string query = EntryName(i);
        for (char& c : query)
            c = c == '/' ? '\\' : static_cast<char>(toupper(static_cast<unsigned char>(c)));
        queries.push_back(query);
    }
    for (auto _ : state)
    {
        for (const std::string& query : queries)
            benchmark::DoNotOptimize(pak->FindEntry(query.c_str()));
    }
    // Items here count lookups: 1,000 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_PakFindEntry);
} // namespace
