// A sprite file tells the name observer of each sprite it is asked for, with its resource name; a
// sprite only asked after (HasAnimSprite) is told as a probe.

#include "engine/core/Exception.h"
#include "engine/sprites/SprFile.h"
#include "tests/engine/sprites/SprFileFixture.h"
#include "tests/support/NameRecorder.h"

#include <gtest/gtest.h>

namespace
{

class SprNames : public SprTest::CSprFileFixture
{
};

TEST_F(SprNames, SpritesAskedForAreToldWithTheFileAndProbesMarked)
{
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> file = m_pSprFiles->LoadSprFile("SPR\\Tiles.spr", false);
    ASSERT_TRUE(file);
    Tests::CNameRecorder recorder;
    EXPECT_NE(file->GetSprite("wall"), nullptr);
    EXPECT_TRUE(file->HasAnimSprite("floor"));
    EXPECT_FALSE(file->HasAnimSprite("splash0"));
    EXPECT_THROW(file->FindAnimSprite("absent"), Engine::CException);
    EXPECT_EQ(recorder.Take(),
              (std::vector<std::string>{"sprite spr/tiles.spr wall", "sprite? spr/tiles.spr floor",
                                        "sprite? spr/tiles.spr splash0", "sprite spr/tiles.spr absent"}));
}

} // namespace
