// The application's view of the graphics object's sprite-file manager: its delayed loader in the
// loading run (a progress frame per item and one more), its live files in the resource report,
// and the start's read-ahead of the sprite files the application names, which the manager holds
// from the graphics' start to the end of the first-frame set-up.
#include "AppTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/sprites/SprFileManager.h"
#include "engine/sprites/SprFileReadAhead.h"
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

// Names two libraries of the data folder and one it lacks for the read-ahead; the first-frame
// set-up loads the first at once and notes what the manager held before and after.
class CReadAheadApplication : public CTestApplication
{
public:
    CReadAheadApplication() { SetDebugMode(true); }

    void GetReadAheadSprFiles(std::vector<Engine::CString>& names) const override
    {
        names = {"spr/first.spr", "spr/missing.spr", "spr/second.spr"};
    }
    void OnCreateGame() override
    {
        const ref_ptr<Engine::Graphics::SprFile::CSprFileManager> files = m_pGraphics->GetSprFileManager();
        m_nHeldAtCreate = Held(*files);
        m_pFirst = files->LoadSprFile("spr/first.spr", false);
        m_nHeldAfterLoad = Held(*files);
        CTestApplication::OnCreateGame();
    }
    void OnStarted() override
    {
        m_nHeldAtStarted = Held(*m_pGraphics->GetSprFileManager());
        CTestApplication::OnStarted();
    }

    static int Held(const Engine::Graphics::SprFile::CSprFileManager& files)
    {
        return files.GetReadAhead() ? files.GetReadAhead()->GetCount() : -1;
    }

    int m_nHeldAtCreate = -2;
    int m_nHeldAfterLoad = -2;
    int m_nHeldAtStarted = -2;
    ref_ptr<CSprFile> m_pFirst;
};

class SprFileReadAheadStart : public CAppFixture
{
protected:
    SprFileReadAheadStart() : CAppFixture(false) {}
    void SetUp() override
    {
        CAppFixture::SetUp();
        for (int id : {Engine::GRAPHICS_DRIVER_D3D8, Engine::GRAPHICS_DRIVER_OPENGL, Engine::GRAPHICS_DRIVER_SOFTWARE})
        {
            FakeDriver(id).m_bRealWindow = false;
            FakeDriver(id).m_bTextures = true;
        }
        m_Folder.Write("game/data/spr/first.spr", Library(3));
        m_Folder.Write("game/data/spr/second.spr", Library(2));
    }
};

TEST_F(SprFileReadAheadStart, TheManagerHoldsTheReadAheadFromTheGraphicsToTheEndOfTheFirstFrameSetUp)
{
    Tests::CLogCapture log;
    CReadAheadApplication application;
    try
    {
        application.Init();
    }
    catch (const Engine::CException& exception)
    {
        application.DestroyServices(false);
        FAIL() << exception.GetMessage().GetString() << "\n" << log.Text();
    }
    // The two files there; the missing one left out without a word in the log.
    EXPECT_EQ(application.m_nHeldAtCreate, 2);
    EXPECT_EQ(application.m_nHeldAfterLoad, 1);
    EXPECT_EQ(application.m_nHeldAtStarted, -1);
    EXPECT_FALSE(log.Contains("missing.spr")) << log.Text();
    ASSERT_NE(application.m_pFirst, nullptr);
    EXPECT_EQ(application.m_pFirst->GetBitmapCount(), 3);
    EXPECT_TRUE(log.Contains("File : spr/first.spr")) << log.Text();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(application.m_pFirst->GetBitmap(i)->HasLiveTexture()) << i;
    application.m_pFirst.Reset();
    application.Done();
}

} // namespace
} // namespace AppTest
