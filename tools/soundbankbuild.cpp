// soundbankbuild: writes a sound bank, "sound.xml" and the Ogg Vorbis files it names, from a text
// source (the format is described in SoundBankBuilder.h).
//
//   soundbankbuild <source.txt> <output folder>
//
// Exit status 0 on success, 1 on any failure (with a message on stderr).

#include "tools/SoundBankBuilder.h"

#include "engine/core/Exception.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: soundbankbuild <source.txt> <output folder>\n");
        return 1;
    }
    std::ifstream source(argv[1], std::ios::binary);
    if (!source)
    {
        std::fprintf(stderr, "soundbankbuild: can't read '%s'\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << source.rdbuf();
    try
    {
        SoundBankBuild::WriteBank(SoundBankBuild::Build(text.str()), argv[2]);
    }
    catch (const Engine::CException& error)
    {
        std::fprintf(stderr, "soundbankbuild: %s: %s\n", argv[1], error.GetMessage().GetString());
        return 1;
    }
    return 0;
}
