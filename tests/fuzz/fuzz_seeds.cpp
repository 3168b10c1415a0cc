// Writes the seed corpus of the fuzz targets with the engine's own writers:
//   fuzz_seeds <folder>  ->  <folder>/pak, <folder>/archive, <folder>/xml, <folder>/config

#include "engine/core/Archive.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakWriter.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/core/StdGamePlayerProfiles.h"

#include "FuzzArchiveOps.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using Engine::CArchive;
using Engine::CConfigFile;
using Engine::CMemoryFile;
using Engine::CPakWriter;
using Engine::CStdGameConfigFile;
using Engine::CStdGamePlayerProfile;
using Engine::CStdGamePlayerProfiles;
using Engine::CString;
namespace Geometry = Engine::Geometry;

namespace
{
std::filesystem::path g_Root;

void Save(const char* target, const std::string& name, const void* data, size_t size)
{
    std::filesystem::path folder = g_Root / target;
    std::filesystem::create_directories(folder);
    FILE* stream = fopen((folder / name).string().c_str(), "wb");
    if (!stream || fwrite(data, 1, size, stream) != size)
    {
        fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", target, name.c_str());
        exit(1);
    }
    fclose(stream);
}

void Save(const char* target, const std::string& name, const std::string& text)
{
    Save(target, name, text.data(), text.size());
}

std::string Contents(CMemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetSize()));
}

void WritePaks()
{
    CPakWriter writer;
    writer.AddEntry("xml/game.xml", "<game lives=\"3\"/>", 17);
    writer.AddEntry("SPR\\Figures.spr", "\x00\x01\x02\xFF", 4);
    writer.AddEntry("empty", "", 0);
    writer.AddEntry("xml/GAME.xml", "shadowed", 8);
    for (uint32_t flags = 0; flags < 4; ++flags)
    {
        std::vector<uint8_t> image = writer.Build(flags);
        Save("pak", "flags" + std::to_string(flags) + ".pak", image.data(), image.size());
    }
    std::vector<uint8_t> empty = CPakWriter().Build();
    Save("pak", "empty.pak", empty.data(), empty.size());
}

void WriteArchiveScripts()
{
    CMemoryFile file;
    CArchive a(file, true);
    a.WriteByte(Fuzz::OP_DWORD);
    a.WriteDWord(0x12345678);
    a.WriteByte(Fuzz::OP_STRING);
    a.WriteString(CString("short"));
    a.WriteByte(Fuzz::OP_STRING);
    a.WriteString(CString(std::string(300, 'w').c_str()));
    a.WriteByte(Fuzz::OP_VECTOR3);
    a.WriteVector3(Geometry::CVector3(1.0f, -2.0f, 0.5f));
    a.WriteByte(Fuzz::OP_CHUNK_HEADER);
    a.BeginChunk(0x1111, 0x104);
    a.WriteByte(Fuzz::OP_BOOL);
    a.WriteBool(true);
    a.EndChunk();
    a.WriteByte(Fuzz::OP_POINT);
    a.WritePoint(Geometry::CPoint(-1, 2));
    a.WriteByte(Fuzz::OP_SKIP);
    a.WriteByte(2);
    a.WriteWord(0);
    a.WriteByte(Fuzz::OP_QWORD);
    a.WriteQWord(0x0102030405060708ull);
    Save("archive", "values", Contents(file));

    CMemoryFile longString;
    CArchive b(longString, true);
    b.WriteByte(Fuzz::OP_STRING);
    b.WriteString(CString(std::string(70000, 'l').c_str()));
    b.WriteByte(Fuzz::OP_STRING);
    b.WriteString(CString());
    Save("archive", "long_string", Contents(longString));
}

void WriteDocuments()
{
    Save("xml", "game", std::string(1, '\0') +
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<game lives=\"3\" speed=\"0.5\" hints=\"on\">\n"
                            "  <level id=\"1\" name=\"First &amp; last\">text<sub/>more</level>\n  <level id=\"x12\"/>\n</game>\n");
    Save("xml", "chunks", std::string(1, '\x0B') + "<a b='1' c=\"TRUE\"><![CDATA[raw <text>]]><!-- note --><d e=' 12'/></a>");
    Save("xml", "truncated", std::string(1, '\x10') + "<root><a x='1'/><b><c>cut");
    Save("xml", "latin1", std::string(1, '\x18') + "<?xml version='1.0' encoding='ISO-8859-1'?><t v='\xE9'>\xE9</t>");
}

class CProfiles : public CStdGamePlayerProfiles
{
public:
    CStdGamePlayerProfile* CreateProfile() override { return new CStdGamePlayerProfile(); }
};

void WriteConfigs()
{
    CProfiles profiles;
    CStdGameConfigFile config;
    config.SetPlayerProfiles(&profiles);
    config.SetCounter(42);
    for (const char* name : {"Anna", "Bert", "Carla"})
    {
        CStdGamePlayerProfile* profile = new CStdGamePlayerProfile();
        profile->SetName(CString(name));
        profiles.AddProfile(profile);
    }
    profiles.SetCurrentProfile(profiles.GetProfile(2));
    CMemoryFile image;
    CConfigFile::SaveToMemory(image, config);
    // Form 0: the file as it is.
    Save("config", "file", std::string(1, '\0') + Contents(image));

    // Form 3: the record's fields after the file ID and version, sealed by the fuzzer.
    std::string plain = Contents(image);
    plain.resize(plain.size() - 4);
    Engine::ConfigFormat::Scramble(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
    Save("config", "payload", std::string(1, '\x03') + plain.substr(16));
    Save("config", "no_profiles", std::string(1, '\x03') + plain.substr(16, 23) + std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 8));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 1;
    }
    g_Root = argv[1];
    WritePaks();
    WriteArchiveScripts();
    WriteDocuments();
    WriteConfigs();
    return 0;
}
