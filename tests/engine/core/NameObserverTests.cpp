// The name observer: the file layer tells it of every file opened by name, found or not, and
// nothing is told once it is removed.

#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/NameObserver.h"
#include "tests/support/DataFolder.h"
#include "tests/support/NameRecorder.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

TEST(NameObserver, FilesOpenedByNameAreToldFoundOrMissingAndNothingOnceRemoved)
{
    Tests::CDataFolder folder;
    folder.Write("xml/game.xml", "<settings/>");
    std::optional<Tests::CNameRecorder> recorder(std::in_place);
    Engine::CFile found;
    EXPECT_TRUE(found.Open("xml/game.xml"));
    Engine::CFile missing;
    EXPECT_FALSE(missing.Open("spr/absent.spr"));
    EXPECT_EQ(recorder->Take(), (std::vector<std::string>{"file  xml/game.xml", "file  spr/absent.spr"}));
    recorder.reset();
    // A recorder made after the first is gone sees only what happens while it is installed.
    Engine::CFile again;
    EXPECT_TRUE(again.Open("xml/game.xml"));
    Tests::CNameRecorder later;
    EXPECT_TRUE(later.Take().empty());
}

} // namespace
