#pragma once
// The game's data set as the data generator writes it from data/game, and its test variant, written
// once for the suite that reads it (DataSetTests.cpp, DataSetLevelRuleTests.cpp): the content
// checker's lines on the set with some of its files changed, and layouts and libraries built again
// after an edit; and the size of a level's board. Header-only.

#include "tools/ContentChecker.h"
#include "tools/DataGenerator.h"
#include "tools/PlaceBuilder.h"
#include "tools/SprLibraryBuilder.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace DataSetFiles
{

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string Bytes(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A level board's cell size and its columns and rows, from its source (levels/<name>.txt).
struct SBoardSize
{
    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
    int m_nColumns = 0;
    int m_nRows = 0;
};

inline SBoardSize BoardSize(const std::string& board)
{
    SBoardSize size;
    std::istringstream lines(board);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "cell")
            words >> size.m_nCellWidth >> size.m_nCellHeight;
        else if (keyword == "row")
        {
            std::string cells;
            words >> cells;
            size.m_nColumns = int(cells.size());
            ++size.m_nRows;
        }
    }
    return size;
}

// The sample set and its test variant, written once for the suite.
class DataSet : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        PlaceBuild::RegisterTypes();
        s_pFolder = new Tests::CTestFolder();
        for (bool test : {false, true})
        {
            DataGen::SOptions options;
            options.m_Sources = std::string(MORAVEL_SOURCE_DIR) + "/data/game";
            options.m_Fonts = std::string(MORAVEL_SOURCE_DIR) + "/data/fonts";
            options.m_Output = Folder(test);
            options.m_Work = Work(test);
            options.m_Manifest = Folder(test) + "-manifest.txt";
            options.m_bTestVariant = test;
            DataGen::Generate(options);
        }
    }
    static void TearDownTestSuite()
    {
        delete s_pFolder;
        s_pFolder = nullptr;
    }

protected:
    static std::string Folder(bool test = false) { return s_pFolder->Path() + (test ? "/test" : "/sample"); }
    static std::string Work(bool test = false) { return s_pFolder->Path() + (test ? "/test-work" : "/sample-work"); }
    static std::string Source(const std::string& name)
    {
        return ReadFile(std::string(MORAVEL_SOURCE_DIR) + "/data/game/" + name);
    }

    // The sample set with some files changed (a missing optional is a file taken out).
    typedef std::map<std::string, std::optional<std::string>> Changes;
    static std::vector<std::string> CheckChanged(const Changes& changes)
    {
        const ContentCheck::Reader sample = Reader(Folder());
        return ContentCheck::Check([&](const std::string& name, std::string& bytes) {
            const auto changed = changes.find(name);
            if (changed == changes.end())
                return sample(name, bytes);
            if (!changed->second)
                return false;
            bytes = *changed->second;
            return true;
        });
    }
    static std::string SampleFile(const std::string& name) { return ReadFile(Folder() + "/" + name); }
    // The set's folder behind the language's (its pictures with words), as the game searches them.
    static ContentCheck::Reader Reader(const std::string& folder, const std::string& language = "EN")
    {
        return ContentCheck::ChainReader({ContentCheck::FolderReader(folder + "." + language), ContentCheck::FolderReader(folder)});
    }
    // A layout built from its source in data/game after the edit.
    static std::string Place(const std::string& name, const std::function<std::string(const std::string&)>& edit)
    {
        return Bytes(PlaceBuild::BuildPlace(edit(Source("place/" + name + ".txt"))));
    }
    // A sprite library built again from the generator's description and pictures after the edit.
    static std::string Library(const std::string& name, const std::function<std::string(const std::string&)>& edit)
    {
        const std::string description = Work() + "/" + name + "-edited.xml";
        WriteFile(description, edit(ReadFile(Work() + "/" + name + ".xml")));
        SprBuild::BuildFile(description, Work() + "/" + name + "-edited.spr");
        return ReadFile(Work() + "/" + name + "-edited.spr");
    }
    // The description without the sprite element named `sprite`.
    static std::string WithoutSprite(const std::string& description, const std::string& sprite)
    {
        const size_t start = description.find("<sprite name=\"" + sprite + "\"");
        EXPECT_NE(start, std::string::npos) << sprite;
        const size_t end = description.find("</sprite>", start);
        return description.substr(0, start) + description.substr(end + 9);
    }

    inline static Tests::CTestFolder* s_pFolder = nullptr;
};


} // namespace DataSetFiles
