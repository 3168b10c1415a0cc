// The application's view of the graphics object's sprite-file manager: its delayed loader in the
// loading run (a progress frame per item and one more) and its live files in the resource report.
#include "AppTestSupport.h"

#include "engine/sprites/SprFileManager.h"
#include "tests/animsdk/SprTestSupport.h"

#include <gtest/gtest.h>

namespace AppTest
{
namespace
{

using Engine::ref_ptr;
using Engine::Graphics::SprFile::CSprFile;

// A library of `bitmaps` bitmaps, each cut by one sprite.
std::string Library(int bitmaps)
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    for (int i = 0; i < bitmaps; ++i)
    {
        AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(document, SprTest::SmoothPicture(4, 4), profile);
        SprTest::AddSprite(document, ("s" + std::to_string(i)).c_str(), {SprTest::Piece(bitmap, 0, 0, 4, 4)});
    }
    const SprTest::Bytes bytes = SprTest::WriteLibrary(document);
    return std::string(bytes.begin(), bytes.end());
}

class SprFileLoading : public CManagedFilesFixture
{
protected:
    void SetUp() override
    {
        CManagedFilesFixture::SetUp();
        m_Files.Write("spr/menu.spr", Library(3));
        m_Files.Write("spr/font.spr", Library(1));
    }
};

TEST_F(SprFileLoading, ADelayedRunOfNItemsDrawsNPlusOneFrames)
{
    // Nothing to load: no frame.
    m_App.LoadDelayedResources(true, 0.0);
    EXPECT_TRUE(m_App.m_LoadingProgress.empty());

    std::vector<ref_ptr<CSprFile>> files;
    m_pGraphics->GetSprFileManager()->LoadAllSprFiles(true, files);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(m_pGraphics->Starting("CreateHardwareTexture").empty());

    m_App.LoadDelayedResources(true, 0.0);

    // Four bitmaps: a decode and a texture item each, 8 items, 9 frames.
    std::vector<float> expected;
    for (int i = 0; i <= 8; ++i)
        expected.push_back(float(i) / 8.0f);
    EXPECT_EQ(m_App.m_LoadingProgress, expected);
    EXPECT_EQ(m_pGraphics->Starting("CreateHardwareTexture").size(), 4u);
    for (const ref_ptr<CSprFile>& file : files)
        for (int i = 0; i < file->GetBitmapCount(); ++i)
            EXPECT_TRUE(file->GetBitmap(i)->HasLiveTexture());
    EXPECT_FALSE(m_App.IsLoading());
}

TEST_F(SprFileLoading, TheResourceReportListsTheLiveSpriteFiles)
{
    ref_ptr<CSprFile> menu = m_pGraphics->GetSprFileManager()->LoadSprFile("SPR/Menu.spr", true);
    m_App.ReportResources();
    EXPECT_TRUE(m_Log.Contains("[SprFileManager begin]")) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("'spr/menu.spr'")) << m_Log.Text();
}

} // namespace
} // namespace AppTest
