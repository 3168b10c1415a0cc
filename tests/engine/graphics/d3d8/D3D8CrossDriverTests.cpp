// The scenes of the OpenGL driver's cross-driver comparisons drawn by the Direct3D 8 driver agree
// with the software driver's pictures within the same tolerance: Direct3D 8's half-pixel rule,
// its colour byte order, its quad indices and its mirrored, stretched sheet pieces reach the same
// pixels.
#include "D3D8TestSupport.h"

#include "tests/engine/graphics/opengl/CrossDriverScenes.h"

using namespace D3D8Test;

namespace
{

// Draws a cross-driver scene with the Direct3D 8 driver so it can be compared with the software
// driver's picture of the same scene.
class D3D8CrossDriver : public D3D8Driver
{
protected:
    // Starts a 32-bit window of the scene's size, sets up the render queue when asked, draws the
    // scene inside one begin/end pair with a 32 x 16 SceneTexel texture, and returns the back
    // buffer row by row.
    std::vector<uint32_t> Direct3DPicture(CrossDriverScenes::SceneFunction scene, bool queue)
    {
        EXPECT_TRUE(Start(Window32(CrossDriverScenes::SCENE_WIDTH, CrossDriverScenes::SCENE_HEIGHT)));
        if (queue)
        {
            EXPECT_TRUE(CrossDriverScenes::SetUpQueue(*m_pGraphics));
        }
        EXPECT_TRUE(m_pGraphics->gBeginScene());
        {
            // The texture is held in this inner block, so the local reference is dropped before
            // gEndScene.
            ref_ptr<CTexture> texture = DriverTest::MakeTexture(
                *m_pGraphics, DriverTest::MakeBitmap(32, 16, CrossDriverScenes::SceneTexel).Get(), true);
            scene(*m_pGraphics, texture.Get());
        }
        m_pGraphics->gEndScene();
        std::vector<uint32_t> picture = ReadBackBuffer(CrossDriverScenes::SCENE_WIDTH, CrossDriverScenes::SCENE_HEIGHT);
        // Only colour is compared: clearing the top byte turns 0xAARRGGBB into 0x00RRGGBB.
        for (uint32_t& pixel : picture)
            pixel &= 0x00FFFFFF;
        return picture;
    }
};

TEST_F(D3D8CrossDriver, TheSceneMatchesTheSoftwareDriversPicture)
{
    // The software driver draws the same scene with the same queue setting, so any difference
    // comes from the Direct3D 8 path.
    const std::vector<uint32_t> expected = CrossDriverScenes::SoftwarePicture(&CrossDriverScenes::DrawScene, false);
    CrossDriverScenes::ExpectPicturesAgree(Direct3DPicture(&CrossDriverScenes::DrawScene, false), expected,
                                           CrossDriverScenes::SceneExactAreas());
}

TEST_F(D3D8CrossDriver, TheRenderQueuesSpritesMatchTheSoftwareDriversPicture)
{
    const std::vector<uint32_t> expected =
        CrossDriverScenes::SoftwarePicture(&CrossDriverScenes::DrawQueueScene, true);
    const std::vector<uint32_t> shown = Direct3DPicture(&CrossDriverScenes::DrawQueueScene, true);
    CrossDriverScenes::ExpectPicturesAgree(shown, expected, CrossDriverScenes::QueueSceneExactAreas());
    // Pixels are indexed as row x SCENE_WIDTH + column, so these probe column 5 of row 145 and
    // column 190 of row 70 for exact colours.
    EXPECT_EQ(shown[size_t(145) * CrossDriverScenes::SCENE_WIDTH + 5], 0x19334Cu);
    EXPECT_EQ(shown[size_t(70) * CrossDriverScenes::SCENE_WIDTH + 190], 0xCC6633u);
}

TEST_F(D3D8CrossDriver, OverlappingSpritesOfTwoTexturesStackAsQueued)
{
    const std::vector<uint32_t> expected =
        CrossDriverScenes::SoftwarePicture(&CrossDriverScenes::DrawLayeredQueueScene, true);
    const std::vector<uint32_t> shown = Direct3DPicture(&CrossDriverScenes::DrawLayeredQueueScene, true);
    CrossDriverScenes::ExpectPicturesAgree(shown, expected, CrossDriverScenes::LayeredQueueSceneExactAreas());
    // A single probe at column 61 of row 55 pins the colour where the stacked sprites end up.
    EXPECT_EQ(shown[size_t(55) * CrossDriverScenes::SCENE_WIDTH + 61], 0x2CC85Au);
}

TEST_F(D3D8CrossDriver, ABubbleOfNinePiecesStretchedAndMirroredForEachQuarterMatchesTheSoftwareDriversPicture)
{
    using namespace CrossDriverScenes;
    const std::vector<uint32_t> expected = SoftwarePicture(&DrawBubbleScene, true);
    const std::vector<uint32_t> shown = Direct3DPicture(&DrawBubbleScene, true);
    ExpectPicturesAgree(shown, expected, BubbleSceneExactAreas());
    // Besides agreeing with the software picture, the bubble's tails must lie in their own
    // corners.
    ExpectBubbleTailsInTheirCorners(shown);
}

} // namespace
