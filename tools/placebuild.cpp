// placebuild: writes the place files (".place") the engine reads, and describes what one holds.
//
//   placebuild <description.txt> <output.place>   builds a place file from a text description of
//                                                  layers and objects and its scene (the format is
//                                                  described in PlaceBuilder.h)
//   placebuild --describe <input.place>            writes the description of a place file to
//                                                  standard output
//
// Exit status 0 on success, 1 on any failure (with a message on stderr).

#include "tools/PlaceBuilder.h"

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
    fprintf(stderr, "usage: placebuild <description.txt> <output.place>\n"
                    "       placebuild --describe <input.place>\n");
    return 1;
}

std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Engine::CException("placebuild : FAILED : Can't open '%s'", path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        PlaceBuild::RegisterTypes();
        if (argc == 3 && std::strcmp(argv[1], "--describe") == 0)
        {
            const std::string bytes = ReadAll(argv[2]);
            const std::string text = PlaceBuild::DescribePlace(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            fwrite(text.data(), 1, text.size(), stdout);
            return 0;
        }
        if (argc != 3 || argv[1][0] == '-')
            return Usage();
        const std::vector<uint8_t> place = PlaceBuild::BuildPlace(ReadAll(argv[1]));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(place.data()), std::streamsize(place.size()));
        out.close();
        if (!out)
            throw Engine::CException("placebuild : FAILED : Can't write '%s'", argv[2]);
        return 0;
    }
    catch (const Engine::CException& error)
    {
        fprintf(stderr, "placebuild: %s\n", error.GetMessage().GetString());
    }
    catch (int)
    {
        fprintf(stderr, "placebuild: the reflection registry refused a class\n");
    }
    return 1;
}
