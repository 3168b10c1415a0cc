// contentcheck: prints each name the game asks for that a data set lacks (tools/ContentChecker.h).
//
//   contentcheck [--test] <Moravel.pak | folder>
//
// --test: the set is the test variant, whose levels are made for the flows rather than for play;
// the rules of a winnable level are left out.
// Exit status 0 when nothing is missing, 1 when something is (one line each on stdout) or the
// set cannot be read.

#include "engine/core/Exception.h"
#include "tools/ContentChecker.h"
#include "tools/PlaceBuilder.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const bool test = argc == 3 && std::string(argv[1]) == "--test";
    if (argc != 2 && !test)
    {
        fprintf(stderr, "usage: contentcheck [--test] <Moravel.pak | folder>\n");
        return 1;
    }
    const char* set = argv[argc - 1];
    try
    {
        PlaceBuild::RegisterTypes();
        const ContentCheck::Reader read = std::filesystem::is_directory(set) ? ContentCheck::FolderReader(set)
                                                                            : ContentCheck::PakReader(set);
        const std::vector<std::string> lines = ContentCheck::Check(read, !test);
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
