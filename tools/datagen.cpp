// datagen: writes the game's data set from its sources (tools/DataGenerator.h).
//
//   datagen [--test] <sources> <fonts> <output> <work> [<manifest>]
//
// <sources> is data/game, <fonts> data/fonts; the files go below <output>, pictures and
// descriptions below <work>. --test writes the variant of the end-to-end tests. Exit status 0 on
// success, 1 on any failure (with a message on stderr).

#include "engine/core/Exception.h"
#include "tools/DataGenerator.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    DataGen::SOptions options;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--test") == 0)
    {
        options.m_bTestVariant = true;
        first = 2;
    }
    if (argc - first != 4 && argc - first != 5)
    {
        fprintf(stderr, "usage: datagen [--test] <sources> <fonts> <output> <work> [<manifest>]\n");
        return 1;
    }
    options.m_Sources = argv[first];
    options.m_Fonts = argv[first + 1];
    options.m_Output = argv[first + 2];
    options.m_Work = argv[first + 3];
    if (argc - first == 5)
        options.m_Manifest = argv[first + 4];
    try
    {
        DataGen::Generate(options);
        return 0;
    }
    catch (const Engine::CException& error)
    {
        fprintf(stderr, "datagen: %s\n", error.GetMessage().GetString());
    }
    catch (const std::exception& error)
    {
        fprintf(stderr, "datagen: %s\n", error.what());
    }
    return 1;
}
