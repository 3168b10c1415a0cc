// The desktop wallpaper made from a frame of a sprite: the frame is rendered into a bitmap,
// resampled to the desktop and written as a BMP into the temporary folder; a frame whose pixels are
// not in memory fails without writing anything.
#include "AppTestSupport.h"

#include "engine/core/FileManager.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SprFileManager.h"
#include "tests/engine/sprites/SprFileFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace AppTest
{
namespace
{

using Engine::ref_ptr;
using Engine::Graphics::SprFile::CSprFile;

class Wallpaper : public CAppFixture
{
protected:
    void SetUp() override
    {
        CAppFixture::SetUp();
        // gsettings stand-in: records its arguments.
        m_Folder.Write("bin/gsettings",
                       "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + (m_Folder / "gsettings.txt") + "\"\n");
        // The owner needs execute permission, or the shell could not run the script.
        std::filesystem::permissions(m_Folder / "bin/gsettings", std::filesystem::perms::owner_all);
        // PATH is replaced by the bin folder alone, so running gsettings finds only this script.
        // The unique_ptr lets TearDown restore PATH at a chosen point.
        m_pPath = std::make_unique<Tests::CScopedEnvironment>("PATH", (m_Folder / "bin").c_str());
        const SprTest::Bytes tiles = SprTest::TilesLibrary();
        m_Data.Write("spr/tiles.spr", std::string(tiles.begin(), tiles.end()));
        // The "gone" sprite is built from a 4x4 lossless bitmap. The second test expects its frame
        // to fail with "No bitmap image".
        AnimSDK::CAnimFile document;
        AnimSDK::CAnimBitmap* bitmap =
            SprTest::AddBitmap(document, SprTest::SmoothPicture(4, 4), SprTest::AddLosslessProfile(document));
        SprTest::AddSprite(document, "gone", {SprTest::Piece(bitmap, 0, 0, 4, 4)});
        const SprTest::Bytes freed = SprTest::WriteLibrary(document);
        m_Data.Write("spr/freed.spr", std::string(freed.begin(), freed.end()));
        // Data-folder mode plus the registered folder let LoadSprFile resolve the relative
        // "spr/..." names.
        Engine::CFileManager::GetInstance().SetDataFolderMode(true);
        Engine::CFileManager::GetInstance().AddFolder(m_Data.GetPath().c_str());
        SFakeDriverBehaviour windowless;
        windowless.m_bRealWindow = false;
        m_pGraphics = new CTextureFakeGraphics(&m_App.GetWindow(), "SFTW", windowless);
        // The 16x8 desktop fixes the size that the picture is stretched to, which the first test
        // reads from the BMP header.
        m_pGraphics->SetDesktop(16, 8, 32);
        m_App.AttachGraphics(m_pGraphics);
    }
    void TearDown() override
    {
        // PATH is restored before the base class tears down its own state.
        m_pPath.reset();
        CAppFixture::TearDown();
    }

    static std::string TempFile(const char* name)
    {
        // The name is appended directly to the folder as GetTempPathA returns it.
        char folder[MAX_PATH];
        GetTempPathA(sizeof(folder), folder);
        return std::string(folder) + name;
    }

    Tests::CTestFolder m_Data;
    CTestApplication m_App;
    CTextureFakeGraphics* m_pGraphics = nullptr;
    std::unique_ptr<Tests::CScopedEnvironment> m_pPath;
};

TEST_F(Wallpaper, AFrameOfASpriteBecomesTheDesktopPicture)
{
    ref_ptr<CSprFile> tiles = m_pGraphics->GetSprFileManager()->LoadSprFile("spr/tiles.spr", false);
    // Frame 0 of "both": red on the left, half-transparent blue on the right, 8 x 4.
    ASSERT_TRUE(m_App.SetWallpaperFromSprite(tiles->GetSprite("both"), 0, "moravel1"));
    const std::string bytes = Tests::CTestFolder::Read(TempFile("moravel1.bmp"));
    // The header takes 54 bytes, followed by 16 × 8 pixels at 3 bytes each (384), so the file must
    // be at least 438 bytes long.
    ASSERT_GT(bytes.size(), 54u + 16 * 8 * 3 - 1);
    EXPECT_EQ(bytes.compare(0, 2, "BM"), 0);
    // Stretched to the desktop's 16 x 8.
    EXPECT_EQ(uint8_t(bytes[18]), 16);
    EXPECT_EQ(uint8_t(bytes[22]), 8);
    // Rows of blue, green, red: the first pixel red, the last of the row blue.
    const size_t row = 54;
    EXPECT_EQ(std::vector<int>({uint8_t(bytes[row]), uint8_t(bytes[row + 1]), uint8_t(bytes[row + 2])}),
              std::vector<int>({0, 0, 255}));
    // Each 16-pixel row is 48 bytes, a multiple of 4, so no padding is needed. Pixel 15 starts at
    // byte 45 of the row, with blue first.
    EXPECT_EQ(uint8_t(bytes[row + 15 * 3]), 255);
    EXPECT_EQ(uint8_t(bytes[row + 15 * 3 + 2]), 0);
    // The script's record must hold the full path of the written file, which shows that gsettings
    // was called with it.
    EXPECT_NE(Tests::CTestFolder::Read(m_Folder / "gsettings.txt").find(TempFile("moravel1.bmp")), std::string::npos);
}

TEST_F(Wallpaper, AFrameThatCannotBeRenderedWritesNothing)
{
    Tests::CLogCapture log;
    ref_ptr<CSprFile> freed = m_pGraphics->GetSprFileManager()->LoadSprFile("spr/freed.spr", false);
    // The failure comes from the sprite's GenerateBitmap, and its message is added to the
    // application's own failure line.
    EXPECT_FALSE(m_App.SetWallpaperFromSprite(freed->GetSprite("gone"), 0, "moravel2"));
    EXPECT_TRUE(log.Contains("CApplication::SetWallpaperFromSprite(...) : FAILED : Graphics::SprFile::CAnimSprite::"
                             "GenerateBitmap(...) : FAILED : No bitmap image, sprite name = 'gone'"))
        << log.Text();
    EXPECT_FALSE(std::filesystem::exists(TempFile("moravel2.bmp")));

    ref_ptr<CSprFile> tiles = m_pGraphics->GetSprFileManager()->LoadSprFile("spr/tiles.spr", false);
    // Each of these calls fails: frame 2 of "both", a null sprite, and a plain CSprite that was
    // not loaded from a sprite file. None of them writes moravel3.bmp.
    EXPECT_FALSE(m_App.SetWallpaperFromSprite(tiles->GetSprite("both"), 2, "moravel3"));
    EXPECT_FALSE(m_App.SetWallpaperFromSprite(nullptr, 0, "moravel3"));
    Engine::Graphics::CSprite plain(m_pGraphics);
    EXPECT_FALSE(m_App.SetWallpaperFromSprite(&plain, 0, "moravel3"));
    EXPECT_FALSE(std::filesystem::exists(TempFile("moravel3.bmp")));
}

} // namespace
} // namespace AppTest
