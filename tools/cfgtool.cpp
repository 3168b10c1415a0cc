// cfgtool: prints a "Moravel.cfg" as text through the game's classes, and writes one from that
// text (the format is described in ConfigText.h).
//
//   cfgtool print <Moravel.cfg>
//   cfgtool write <source.txt> <Moravel.cfg>
//
// Exit status 0 on success, 1 on any failure (a file the game would refuse included), with a
// message on stderr.

#include "tools/ConfigText.h"

#include "engine/core/Exception.h"
#include "game/screens/GameConfigFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    const bool print = argc == 3 && std::strcmp(argv[1], "print") == 0;
    const bool write = argc == 4 && std::strcmp(argv[1], "write") == 0;
    if (!print && !write)
    {
        std::fprintf(stderr, "usage: cfgtool print <Moravel.cfg> | cfgtool write <source.txt> <Moravel.cfg>\n");
        return 1;
    }
    CGameConfigFile config;
    CGamePlayerProfiles profiles;
    config.SetPlayerProfiles(&profiles);
    try
    {
        if (print)
        {
            if (!config.Load(argv[2]))
            {
                std::fprintf(stderr, "cfgtool: '%s' is not a configuration file the game reads\n", argv[2]);
                return 1;
            }
            std::fputs(ConfigText::Print(config, profiles).c_str(), stdout);
            return 0;
        }
        std::ifstream source(argv[2], std::ios::binary);
        if (!source)
        {
            std::fprintf(stderr, "cfgtool: can't read '%s'\n", argv[2]);
            return 1;
        }
        std::ostringstream text;
        text << source.rdbuf();
        ConfigText::Parse(text.str(), config, profiles);
        if (!config.Save(argv[3]))
        {
            std::fprintf(stderr, "cfgtool: can't write '%s'\n", argv[3]);
            return 1;
        }
    }
    catch (const Engine::CException& error)
    {
        std::fprintf(stderr, "cfgtool: %s\n", error.GetMessage().GetString());
        return 1;
    }
    return 0;
}
