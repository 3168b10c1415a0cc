// contentcheck: prints each name the game asks for that a data set lacks (tools/ContentChecker.h).
//
//   contentcheck <Moravel.pak | folder>
//
// Exit status 0 when nothing is missing, 1 when something is (one line each on stdout) or the
// set cannot be read.

#include "engine/core/Exception.h"
#include "tools/ContentChecker.h"
#include "tools/PlaceBuilder.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: contentcheck <Moravel.pak | folder>\n");
        return 1;
    }
    try
    {
        PlaceBuild::RegisterTypes();
        const ContentCheck::Reader read = std::filesystem::is_directory(argv[1]) ? ContentCheck::FolderReader(argv[1])
                                                                                : ContentCheck::PakReader(argv[1]);
        const std::vector<std::string> lines = ContentCheck::Check(read);
        for (const std::string& line : lines)
            printf("%s\n", line.c_str());
        return lines.empty() ? 0 : 1;
    }
    catch (const Engine::CException& error)
    {
        fprintf(stderr, "contentcheck: %s\n", error.GetMessage().GetString());
    }
    return 1;
}
