// mapbuild: writes the map files (".map") the engine reads, and describes what one holds.
//
//   mapbuild <description.txt> <output.map>   builds a map from a text description of sprite
//                                              references and layers of cells (the format is
//                                              described in MapBuilder.h)
//   mapbuild --describe <input.map>            writes the description of a map, in the same form,
//                                              to standard output
//
// Exit status 0 on success, 1 on any failure (with a message on stderr).

#include "tools/MapBuilder.h"

#include "engine/core/Exception.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
int Usage()
{
    fprintf(stderr, "usage: mapbuild <description.txt> <output.map>\n"
                    "       mapbuild --describe <input.map>\n");
    return 1;
}

std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Engine::CException("mapbuild : FAILED : Can't open '%s'", path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc == 3 && std::strcmp(argv[1], "--describe") == 0)
        {
            const std::string bytes = ReadAll(argv[2]);
            const std::string text = MapBuild::DescribeMap(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            fwrite(text.data(), 1, text.size(), stdout);
            return 0;
        }
        if (argc != 3 || argv[1][0] == '-')
            return Usage();
        const std::vector<uint8_t> map = MapBuild::BuildMap(ReadAll(argv[1]));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(map.data()), std::streamsize(map.size()));
        out.close();
        if (!out)
            throw Engine::CException("mapbuild : FAILED : Can't write '%s'", argv[2]);
        return 0;
    }
    catch (const Engine::CException& error)
    {
        fprintf(stderr, "mapbuild: %s\n", error.GetMessage().GetString());
    }
    return 1;
}
