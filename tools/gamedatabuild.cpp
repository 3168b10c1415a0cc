// gamedatabuild: writes the game's data files "xml/game.xml" and "xml/levels.xml" from text
// sources (the formats are described in GameDataBuilder.h).
//
//   gamedatabuild game <source.txt> <game.xml>
//   gamedatabuild levels <source.txt> <levels.xml>
//
// Exit status 0 on success, 1 on any failure (with a message on stderr).

#include "tools/GameDataBuilder.h"

#include "engine/core/Exception.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "game") != 0 && std::strcmp(argv[1], "levels") != 0))
    {
        std::fprintf(stderr, "usage: gamedatabuild game|levels <source.txt> <output.xml>\n");
        return 1;
    }
    std::ifstream source(argv[2], std::ios::binary);
    if (!source)
    {
        std::fprintf(stderr, "gamedatabuild: can't read '%s'\n", argv[2]);
        return 1;
    }
    std::ostringstream text;
    text << source.rdbuf();
    std::string document;
    try
    {
        document = std::strcmp(argv[1], "game") == 0 ? GameDataBuild::BuildGameSettings(text.str())
                                                     : GameDataBuild::BuildLevels(text.str());
    }
    catch (const Engine::CException& error)
    {
        std::fprintf(stderr, "gamedatabuild: %s: %s\n", argv[2], error.GetMessage().GetString());
        return 1;
    }
    std::ofstream output(argv[3], std::ios::binary);
    output << document;
    if (!output.flush())
    {
        std::fprintf(stderr, "gamedatabuild: can't write '%s'\n", argv[3]);
        return 1;
    }
    return 0;
}
