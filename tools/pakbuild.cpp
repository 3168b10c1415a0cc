// pakbuild: writes the pak archives the engine reads, and lists or prints what one holds.
//
//   pakbuild [--flags N] <output.pak> <folder>...   packs every file below the folders (hidden
//                                                  files skipped), named by their paths relative
//                                                  to their folder with '/', in byte order
//   pakbuild --list <archive.pak>                   one line per entry: name, tab, size
//   pakbuild --cat <archive.pak> <name>             the entry's bytes on standard output
//
// Flags: bit 0 scrambles the index, bit 1 substitutes the entries' bytes (default 3, as the
// game's archives are). Exit status 0 on success, 1 on any failure (with a message on stderr).

#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileFinder.h"
#include "engine/core/FileManager.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakWriter.h"

#include "platform/kernel/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using Engine::CException;
using Engine::CFile;
using Engine::CFileFinder;
using Engine::CFileManager;
using Engine::CPakFile;
using Engine::CPakWriter;

namespace
{
int Usage()
{
    fprintf(stderr, "usage: pakbuild [--flags N] <output.pak> <folder>...\n"
                    "       pakbuild --list <archive.pak>\n"
                    "       pakbuild --cat <archive.pak> <name>\n");
    return 1;
}

bool ReadDiskFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* stream = Platform::OpenFile(path.c_str(), "rb");
    if (!stream)
        return false;
    bytes.clear();
    uint8_t block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof(block), stream)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    bool ok = ferror(stream) == 0;
    fclose(stream);
    return ok;
}

int Build(const std::string& output, const std::vector<std::string>& folders, uint32_t flags)
{
    // Name -> disk path, sorted by name; a name found in two folders is an error.
    std::map<std::string, std::string> files;
    for (const std::string& folder : folders)
    {
        CFileFinder finder;
        if (!finder.Open(folder.c_str()))
        {
            fprintf(stderr, "pakbuild: cannot read folder '%s'\n", folder.c_str());
            return 1;
        }
        while (finder.Next())
        {
            std::string name = finder.GetResult().GetString();
            std::string path = folder + "/" + name;
            if (!files.emplace(name, path).second)
            {
                fprintf(stderr, "pakbuild: '%s' is found in two folders\n", name.c_str());
                return 1;
            }
        }
    }

    CPakWriter writer;
    std::vector<uint8_t> bytes;
    for (const auto& file : files)
    {
        if (!ReadDiskFile(file.second, bytes))
        {
            fprintf(stderr, "pakbuild: cannot read '%s'\n", file.second.c_str());
            return 1;
        }
        writer.AddEntry(file.first.c_str(), bytes.data(), bytes.size());
    }
    if (!writer.WriteFile(output.c_str(), flags))
    {
        fprintf(stderr, "pakbuild: cannot write '%s'\n", output.c_str());
        return 1;
    }
    printf("%s: %d entries\n", output.c_str(), writer.GetEntryCount());
    return 0;
}

int List(const std::string& archive)
{
    CPakFile pak;
    if (!pak.Open(archive.c_str()))
    {
        fprintf(stderr, "pakbuild: '%s' is not a readable pak archive\n", archive.c_str());
        return 1;
    }
    for (int i = 0; i < pak.GetEntryCount(); ++i)
        printf("%s\t%u\n", pak.GetEntryName(i).GetString(), pak.GetEntry(i).GetSize());
    return 0;
}

int Cat(const std::string& archive, const std::string& name)
{
    CFileManager& manager = CFileManager::GetInstance();
    if (!manager.AddPak(archive.c_str(), -1))
    {
        fprintf(stderr, "pakbuild: '%s' is not a readable pak archive\n", archive.c_str());
        return 1;
    }
    CFile file;
    if (!file.Open(name.c_str()))
    {
        fprintf(stderr, "pakbuild: '%s' holds no entry '%s'\n", archive.c_str(), name.c_str());
        return 1;
    }
    char block[65536];
    int got;
    while ((got = file.Read(block, sizeof(block))) > 0)
        fwrite(block, 1, static_cast<size_t>(got), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try
    {
        if (!args.empty() && args[0] == "--list")
            return args.size() == 2 ? List(args[1]) : Usage();
        if (!args.empty() && args[0] == "--cat")
            return args.size() == 3 ? Cat(args[1], args[2]) : Usage();

        uint32_t flags = CPakWriter::DEFAULT_FLAGS;
        if (args.size() >= 2 && args[0] == "--flags")
        {
            char* end = nullptr;
            unsigned long value = strtoul(args[1].c_str(), &end, 0);
            if (end == args[1].c_str() || *end != 0 || value > 3)
                return Usage();
            flags = static_cast<uint32_t>(value);
            args.erase(args.begin(), args.begin() + 2);
        }
        if (args.size() < 2)
            return Usage();
        return Build(args[0], std::vector<std::string>(args.begin() + 1, args.end()), flags);
    }
    catch (const CException& e)
    {
        fprintf(stderr, "pakbuild: %s\n", e.GetMessage().GetString());
        return 1;
    }
}
