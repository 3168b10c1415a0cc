// localebuild: writes the locale file the engine reads ("Locale.xml") from text sources of
// languages, strings and fonts (the format is described in LocaleBuilder.h).
//
//   localebuild <output.xml> <source.txt>...
//
// Exit status 0 on success, 1 on any failure (with a message on stderr).

#include "tools/LocaleBuilder.h"

#include "engine/core/Exception.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: localebuild <output.xml> <source.txt>...\n");
        return 1;
    }
    try
    {
        LocaleBuild::BuildFile(std::vector<std::string>(argv + 2, argv + argc), argv[1]);
    }
    catch (const Engine::CException& error)
    {
        std::fprintf(stderr, "localebuild: %s\n", error.GetMessage().GetString());
        return 1;
    }
    return 0;
}
