// contentcheck: prints each name the game asks for that a data set lacks (tools/ContentChecker.h).
//
//   contentcheck <Moravel.pak | folder> [<language pak | folder>]
//
// A language's pak or folder (its pictures with words) is searched first, as the game mounts it.
// Exit status 0 when nothing is missing, 1 when something is (one line each on stdout) or the
// set cannot be read.

#include "engine/core/Exception.h"
#include "tools/ContentChecker.h"
#include "tools/PlaceBuilder.h"

#include <cstdio>
#include <filesystem>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        fprintf(stderr, "usage: contentcheck <Moravel.pak | folder> [<language pak | folder>]\n");
        return 1;
    }
    try
    {
        PlaceBuild::RegisterTypes();
        std::vector<ContentCheck::Reader> readers;
        for (int i = argc - 1; i >= 1; --i)
            readers.push_back(std::filesystem::is_directory(argv[i]) ? ContentCheck::FolderReader(argv[i])
                                                                     : ContentCheck::PakReader(argv[i]));
        const std::vector<std::string> lines = ContentCheck::Check(ContentCheck::ChainReader(readers));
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
