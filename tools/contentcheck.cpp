// contentcheck: prints each name the game asks for that a data set lacks (tools/ContentChecker.h).
//
//   contentcheck [--test] <Moravel.pak | folder> [<language pak | folder>]
//
// --test: the set is the test variant, whose levels are made for the flows rather than for play;
// the rules of a winnable level are left out. A language's pak or folder (its pictures with words)
// is searched first, as the game mounts it.
// Exit status 0 when nothing is missing, 1 when something is (one line each on stdout) or the
// set cannot be read.

#include "engine/core/Exception.h"
#include "tools/ContentChecker.h"
#include "tools/PlaceBuilder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const bool test = argc >= 2 && std::string(argv[1]) == "--test";
    const int first = test ? 2 : 1;
    if (argc - first != 1 && argc - first != 2)
    {
        fprintf(stderr, "usage: contentcheck [--test] <Moravel.pak | folder> [<language pak | folder>]\n");
        return 1;
    }
    try
    {
        PlaceBuild::RegisterTypes();
        std::vector<ContentCheck::Reader> readers;
        for (int i = argc - 1; i >= first; --i)
            readers.push_back(std::filesystem::is_directory(argv[i]) ? ContentCheck::FolderReader(argv[i])
                                                                     : ContentCheck::PakReader(argv[i]));
        const std::vector<std::string> lines = ContentCheck::Check(ContentCheck::ChainReader(readers), !test);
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
