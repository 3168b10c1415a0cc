// Mounts the input as a pak archive, both from memory (the header and index checks) and from a
// file through the file manager, then opens and reads every entry and lists the names. Lookups
// must find each listed name at its own entry or an earlier one of the same name.

#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using Engine::CException;
using Engine::CFile;
using Engine::CFileManager;
using Engine::CMemoryFile;
using Engine::CPakFile;
using Engine::CString;

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The archive file of this process, in the working folder, removed at exit.
class CScratchArchive
{
public:
    CScratchArchive() : m_Path("fuzz_pak_" + std::to_string(getpid()) + ".pak") {}
    ~CScratchArchive() { remove(m_Path.c_str()); }
    const std::string& Write(const uint8_t* data, size_t size)
    {
        FILE* stream = fopen(m_Path.c_str(), "wb");
        Check(stream != nullptr);
        fwrite(data, 1, size, stream);
        fclose(stream);
        return m_Path;
    }

private:
    std::string m_Path;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    {
        CMemoryFile stream(input.data(), static_cast<int>(input.size()));
        CPakFile pak;
        if (pak.ReadHeader(stream))
        {
            for (int i = 0; i < pak.GetEntryCount(); ++i)
            {
                CString name = pak.GetEntryName(i);
                int found = pak.FindEntry(name.GetString());
                Check(pak.GetEntryName(i).GetLength() <= Engine::PakFormat::NAME_SIZE);
                Check(name.IsEmpty() ? found <= i : (found >= 0 && found <= i));
            }
        }
    }

    static CScratchArchive archive;
    CFileManager& manager = CFileManager::GetInstance();
    manager.Clear();
    if (manager.AddPak(archive.Write(data, size).c_str(), -1))
    {
        CPakFile* pak = manager.GetPak(0);
        std::vector<char> buffer(4096);
        for (int i = 0; i < pak->GetEntryCount() && i < 64; ++i)
        {
            CFile file;
            try
            {
                if (!pak->OpenEntry(i, file))
                    continue;
            }
            catch (const CException&)
            {
                continue; // the entry runs past the end of the archive
            }
            int total = 0;
            for (int got; (got = file.Read(buffer.data(), static_cast<int>(buffer.size()))) > 0;)
                total += got;
            Check(total == file.GetSize());
            file.Seek(-1, Engine::CAbstractFile::SEEK_FROM_START);
            Check(file.Tell() == 0);
        }
        std::vector<CString> names;
        manager.FindFiles("*", names);
        Check(static_cast<int>(names.size()) == pak->GetEntryCount());
    }
    manager.Clear();
    return 0;
}
