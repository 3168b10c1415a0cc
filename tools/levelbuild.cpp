// levelbuild: writes a level's map file (".map") from a text board and prints its sub-level
// element for "xml/levels.xml".
//
//   levelbuild <board.txt> <output.map> [<sub-level.xml>]
//                                    builds the map (the format is described in LevelBuilder.h);
//                                    the sub-level element goes to the third file, or to standard
//                                    output without one
//
// Exit status 0 on success, 1 on any failure (with a message on stderr).

#include "tools/LevelBuilder.h"

#include "engine/core/Exception.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
int Usage()
{
    fprintf(stderr, "usage: levelbuild <board.txt> <output.map> [<sub-level.xml>]\n");
    return 1;
}

std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Engine::CException("levelbuild : FAILED : Can't open '%s'", path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const char* path, const char* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, std::streamsize(size));
    out.close();
    if (!out)
        throw Engine::CException("levelbuild : FAILED : Can't write '%s'", path);
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc < 3 || argc > 4 || argv[1][0] == '-')
            return Usage();
        const LevelBuild::SLevel level = LevelBuild::BuildLevel(ReadAll(argv[1]));
        WriteAll(argv[2], reinterpret_cast<const char*>(level.map.data()), level.map.size());
        const std::string element = level.subLevel + "\n";
        if (argc == 4)
            WriteAll(argv[3], element.data(), element.size());
        else
            fwrite(element.data(), 1, element.size(), stdout);
        return 0;
    }
    catch (const Engine::CException& error)
    {
        fprintf(stderr, "levelbuild: %s\n", error.GetMessage().GetString());
    }
    return 1;
}
