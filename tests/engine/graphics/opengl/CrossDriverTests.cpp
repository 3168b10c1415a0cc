// The same scenes drawn by the OpenGL driver (on Mesa) and by the software driver (in memory)
// agree, drawn through DrawPrimitive and through the render queue (among them a tip bubble of
// nine sheet pieces, stretched and mirrored for each quarter): the OpenGL picture is read
// back from the back buffer, the software one from its DIB section, and they are compared channel
// by channel with the tolerance of CrossDriverScenes.h.
#include "CrossDriverScenes.h"
#include "OpenGLTestSupport.h"

using namespace OpenGLTest;
using namespace CrossDriverScenes;

namespace
{

class CrossDriver : public COpenGLDriverTest
{
protected:
    // The OpenGL driver's picture of a scene.
    std::vector<uint32_t> OpenGLPicture(SceneFunction scene, bool queue)
    {
        EXPECT_TRUE(Start(WindowParams32(SCENE_WIDTH, SCENE_HEIGHT)));
        if (queue)
        {
            EXPECT_TRUE(SetUpQueue(*m_pGraphics));
        }
        ref_ptr<CTexture> texture = MakeTexture(*m_pGraphics, MakeBitmap(32, 16, SceneTexel).Get(), true);
        scene(*m_pGraphics, texture.Get());
        return ReadWindow(0, 0, SCENE_WIDTH, SCENE_HEIGHT);
    }
};

TEST_F(CrossDriver, TheSceneMatchesTheSoftwareDriversPicture)
{
    const std::vector<uint32_t> expected = SoftwarePicture(&DrawScene, false);
    ASSERT_EQ(expected.size(), size_t(SCENE_WIDTH) * SCENE_HEIGHT);
    ExpectPicturesAgree(OpenGLPicture(&DrawScene, false), expected, SceneExactAreas());
}

TEST_F(CrossDriver, TheRenderQueuesSpritesMatchTheSoftwareDriversPicture)
{
    const std::vector<uint32_t> expected = SoftwarePicture(&DrawQueueScene, true);
    const std::vector<uint32_t> shown = OpenGLPicture(&DrawQueueScene, true);
    ExpectPicturesAgree(shown, expected, QueueSceneExactAreas());
    // Everything was drawn: the clear colour, the filled rectangle, a sprite over it.
    const uint32_t clear = 0x19334C;
    EXPECT_EQ(shown[size_t(145) * SCENE_WIDTH + 5], clear);
    EXPECT_EQ(shown[size_t(70) * SCENE_WIDTH + 190], 0xCC6633u);
    EXPECT_NE(shown[size_t(5) * SCENE_WIDTH + 5], clear);
    EXPECT_NE(shown[size_t(60) * SCENE_WIDTH + 10], clear);
}

TEST_F(CrossDriver, OverlappingSpritesOfTwoTexturesStackAsQueued)
{
    const std::vector<uint32_t> expected = SoftwarePicture(&DrawLayeredQueueScene, true);
    const std::vector<uint32_t> shown = OpenGLPicture(&DrawLayeredQueueScene, true);
    ExpectPicturesAgree(shown, expected, LayeredQueueSceneExactAreas());
    // The patch lies on top: its plate colour, not the stripe's texels.
    EXPECT_EQ(shown[size_t(55) * SCENE_WIDTH + 61], 0x2CC85Au);
}

TEST_F(CrossDriver, ABubbleOfNinePiecesStretchedAndMirroredForEachQuarterMatchesTheSoftwareDriversPicture)
{
    const std::vector<uint32_t> expected = SoftwarePicture(&DrawBubbleScene, true);
    const std::vector<uint32_t> shown = OpenGLPicture(&DrawBubbleScene, true);
    ExpectPicturesAgree(shown, expected, BubbleSceneExactAreas());
    ExpectBubbleTailsInTheirCorners(shown);
}

} // namespace
