// fontbuild: draws bitmap fonts from pixel-font sources (the format is described in
// FontBuilder.h), packs them into one sprite library and writes their font records as a locale
// source for localebuild.
//
//   fontbuild <work folder> <output.spr> <output records.txt> <font source>...
//
// The work folder receives the fonts' pictures and the sprite description. Exit status 0 on
// success, 1 on any failure (with a message on stderr).

#include "tools/FontBuilder.h"

#include "engine/core/Exception.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: fontbuild <work folder> <output.spr> <output records.txt> <font source>...\n");
        return 1;
    }
    try
    {
        std::vector<FontBuild::SPixelFont> fonts;
        for (int i = 4; i < argc; ++i)
        {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in)
                throw Engine::CException("Can't open '%s' for reading", argv[i]);
            std::ostringstream text;
            text << in.rdbuf();
            FontBuild::ParsePixelFonts(text.str(), argv[i], fonts);
        }
        const std::vector<LocaleBuild::SFont> records = FontBuild::BuildFonts(fonts, argv[1], argv[2]);
        std::ofstream out(argv[3], std::ios::binary);
        out << "# Font records written by fontbuild: every language gets these fonts.\n"
            << LocaleBuild::WriteFontSource(records);
        if (!out)
            throw Engine::CException("Can't write '%s'", argv[3]);
    }
    catch (const Engine::CException& error)
    {
        std::fprintf(stderr, "fontbuild: %s\n", error.GetMessage().GetString());
        return 1;
    }
    return 0;
}
