// Sprite files through the graphics object's manager: loaded once per normalised name and shared
// by use count, textures made at once or by the delayed loader, local managers giving their files
// back (a holder may flag its files detached, which changes nothing else), and the reload after a
// lost device. Libraries are written by the tests into a data folder.
#include "tests/engine/graphics/TextureTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/sprites/SprFileManager.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Engine::ref_ptr;
using Engine::Graphics::SprFile::CAnimSDKBitmap;
using Engine::Graphics::SprFile::CSprFile;
using Engine::Graphics::SprFile::CSprFileLocalManager;
using Engine::Graphics::SprFile::CSprFileManager;
using GraphicsTest::CTextureGraphics;
using SprTest::RGBA;

std::string AsText(const SprTest::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// "spr/menu.spr": bitmap 0 (opaque left half, translucent right half) cut by "button" (may free
// pixels) and "glow" (keeps them, wants mip maps); bitmap 1 cut by "icon" only; bitmap 2 by none.
SprTest::Bytes MenuLibrary()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    profile->m_nAlphaBits = 4;
    profile->m_nColourDither = 2;
    profile->m_nAlphaDither = 1;
    const CBitmapIO::CImage halves =
        SprTest::MakeImage(8, 4, [](int x, int) { return RGBA(200, 100, 50, x < 4 ? 255 : 100); });
    AnimSDK::CAnimBitmap* shared = SprTest::AddBitmap(document, halves, profile);
    AnimSDK::CAnimBitmap* icon = SprTest::AddBitmap(document, SprTest::SmoothPicture(4, 4), profile);
    SprTest::AddBitmap(document, SprTest::SmoothPicture(2, 2), profile);
    SprTest::AddSprite(document, "button", {SprTest::Piece(shared, 0, 0, 4, 4), SprTest::Piece(shared, 4, 0, 8, 4)});
    AnimSDK::CAnimSprite* glow = SprTest::AddSprite(document, "glow", {SprTest::Piece(shared, 0, 0, 8, 4)});
    glow->m_bFreePixels = false;
    glow->m_bMipmaps = true;
    SprTest::AddSprite(document, "icon", {SprTest::Piece(icon, 0, 0, 4, 4)});
    return SprTest::WriteLibrary(document);
}

SprTest::Bytes FontLibrary()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(document, SprTest::SmoothPicture(16, 8), profile);
    SprTest::AddSprite(document, "glyphs", {SprTest::Piece(bitmap, 0, 0, 16, 8)});
    return SprTest::WriteLibrary(document);
}

class SprFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.Write("spr/menu.spr", AsText(MenuLibrary()));
        m_Folder.Write("spr/font.spr", AsText(FontLibrary()));
        m_Folder.Write("spr/broken.spr.txt", "not a library");
        m_Folder.Write("other/broken.spr", "not a sprite library");
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Folder.GetPath().c_str());
        m_pGraphics = std::make_unique<CTextureGraphics>(&m_Window);
        m_pManager = m_pGraphics->GetSprFileManager();
    }
    void TearDown() override
    {
        m_pManager.Reset();
        m_pGraphics.reset();
        Engine::CFileManager::GetInstance().Clear();
    }

    std::vector<std::string> TextureCalls() const { return m_pGraphics->Starting("CreateHardwareTexture"); }
    static GraphicsTest::CFakeHardwareTexture* DriverTexture(const CAnimSDKBitmap& bitmap)
    {
        return GraphicsTest::FakeOf(bitmap.GetTexture()->GetHardwareTexture());
    }

    Tests::CTestFolder m_Folder;
    GraphicsTest::CRecordingApplication m_Application;
    Engine::CWindow m_Window{&m_Application};
    std::unique_ptr<CTextureGraphics> m_pGraphics;
    ref_ptr<CSprFileManager> m_pManager;
};

TEST_F(SprFiles, AFileIsLoadedOncePerNormalisedNameWithItsTextures)
{
    ref_ptr<CSprFile> menu = m_pManager->LoadSprFile("SPR\\Menu.SPR", false);
    ref_ptr<CSprFile> again = m_pManager->LoadSprFile("spr/menu.spr", true);
    EXPECT_EQ(menu.Get(), again.Get());
    EXPECT_STREQ(menu->GetResourceName().GetString(), "spr/menu.spr");
    EXPECT_EQ(m_pManager->GetUseCount("spr/menu.spr"), 2);
    // One texture per bitmap, with the options of the sprites that cut from it.
    EXPECT_EQ(TextureCalls(), (std::vector<std::string>{
                                  "CreateHardwareTexture(8x4,mip 1,free 0,alpha 4,dither 2/1)",
                                  "CreateHardwareTexture(4x4,mip 0,free 1,alpha 4,dither 2/1)",
                                  "CreateHardwareTexture(2x2,mip 0,free 1,alpha 4,dither 2/1)",
                              }));
    ASSERT_EQ(menu->GetBitmapCount(), 3);
    EXPECT_TRUE(menu->GetBitmap(0)->HasDecodedPixels());
    EXPECT_FALSE(menu->GetBitmap(1)->HasDecodedPixels());
    EXPECT_FALSE(menu->GetBitmap(2)->HasDecodedPixels());
    // The uploaded pixels are the library's, and the pieces learned their transparency first.
    EXPECT_EQ(DriverTexture(*menu->GetBitmap(1))->m_Uploaded.size(), 4u * 4 * 4);
    const AnimSDK::CAnimSprite& button = *menu->GetDocument().FindSprite("button");
    EXPECT_FALSE(button.m_Frames[0].m_Pieces[0].m_bHasTransparency);
    EXPECT_TRUE(button.m_Frames[1].m_Pieces[0].m_bHasTransparency);
    EXPECT_TRUE(menu->GetDocument().FindSprite("icon")->m_Frames[0].m_Pieces[0].m_bHasTransparency);
    // The texture coordinates keep the bitmap's size after its pixels went.
    float u0, v0, u1, v1;
    button.m_Frames[1].m_Pieces[0].GetTexCoords(u0, v0, u1, v1);
    EXPECT_EQ(std::vector<float>({u0, v0, u1, v1}), std::vector<float>({0.5f, 0.0f, 1.0f, 1.0f}));

    m_pManager->ReleaseSprFile(menu.Get());
    EXPECT_EQ(m_pManager->GetUseCount("spr/menu.spr"), 1);
    m_pManager->ReleaseSprFile(again.Get());
    EXPECT_EQ(m_pManager->GetObjectCount(), 0);
    // Still held here, so alive; a new load makes a new file.
    ref_ptr<CSprFile> reloaded = m_pManager->LoadSprFile("spr/menu.spr", true);
    EXPECT_NE(reloaded.Get(), menu.Get());
}

TEST_F(SprFiles, FilesThatCannotBeLoadedRegisterNothing)
{
    const struct
    {
        const char* m_pPath;
        const char* m_pMessage;
    } cases[] = {
        {"spr/none.spr", "Unable to open .spr file 'spr/none.spr'"},
        {"other/broken.spr", ".spr File ID is Wrong"},
    };
    for (const auto& c : cases)
    {
        try
        {
            m_pManager->LoadSprFile(c.m_pPath, false);
            ADD_FAILURE() << "no exception for " << c.m_pPath;
        }
        catch (const Engine::CException& error)
        {
            EXPECT_STREQ(error.GetMessage().GetString(), c.m_pMessage);
        }
    }
    EXPECT_EQ(m_pManager->GetObjectCount(), 0);
    EXPECT_TRUE(TextureCalls().empty());
}

TEST_F(SprFiles, TheLogNamesALibraryWhoseReadingFailed)
{
    // A library cut short: the archive's message says how many bytes were missing, not where.
    const SprTest::Bytes menu = MenuLibrary();
    m_Folder.Write("spr/cut.spr", AsText(SprTest::Bytes(menu.begin(), menu.begin() + 40)));
    const struct
    {
        const char* m_pPath;
        const char* m_pFault; // the offset reached and the reader's message
    } cases[] = {
        {"spr/cut.spr", "stopped at offset 40 : Archive serialization error: Cannot read "},
        {"other/broken.spr", "stopped at offset 4 : .spr File ID is Wrong"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pPath);
        Tests::CLogCapture log;
        EXPECT_THROW(m_pManager->LoadSprFile(c.m_pPath, false), Engine::CException);
        const std::vector<std::string> lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        const std::string expected =
            std::string("CSprFileManager::LoadSprFile(...) : FAILED : '") + c.m_pPath + "' in folder '";
        EXPECT_EQ(lines.back().rfind(expected, 0), 0u) << lines.back();
        EXPECT_NE(lines.back().find(c.m_pFault), std::string::npos) << lines.back();
    }
    try
    {
        m_pManager->LoadSprFile("spr/cut.spr", false);
    }
    catch (const Engine::CException& error)
    {
        EXPECT_EQ(std::string(error.GetMessage().GetString()).rfind("Archive serialization error: Cannot read ", 0), 0u)
            << error.GetMessage().GetString();
    }
    EXPECT_EQ(m_pManager->GetObjectCount(), 0);

    // A bit flipped in a sprite's name: the library loads, and the sprite asked for by its name is
    // missing; the line before the refusal names the library whose damage it is.
    std::string flipped = AsText(menu);
    const size_t name = flipped.find("icon");
    ASSERT_NE(name, std::string::npos);
    flipped[name + 3] = static_cast<char>(flipped[name + 3] ^ 0x01);
    m_Folder.Write("spr/flipped.spr", flipped);
    ref_ptr<CSprFile> loaded = m_pManager->LoadSprFile("spr/flipped.spr", false);
    ASSERT_TRUE(loaded);
    Tests::CLogCapture log;
    EXPECT_EQ(Tests::ThrownMessage([&] { loaded->GetSprite("icon"); }), "Can't find anim sprite 'icon'");
    EXPECT_EQ(log.LastLine(), "CSprFile::FindAnimSprite(...) : FAILED : 'spr/flipped.spr' in folder '" +
                                  m_Folder.GetPath() + "' : Can't find anim sprite 'icon'");
}

TEST_F(SprFiles, TheDelayedLoaderDecodesThenMakesTexturesOneItemAtATime)
{
    ref_ptr<CSprFile> menu = m_pManager->LoadSprFile("spr/menu.spr", true);
    ref_ptr<CSprFile> font = m_pManager->LoadSprFile("spr/font.spr", true);
    // Getting a delayed file again builds nothing either.
    EXPECT_EQ(m_pManager->LoadSprFile("spr/menu.spr", true).Get(), menu.Get());
    EXPECT_TRUE(TextureCalls().empty());
    EXPECT_TRUE(menu->GetBitmap(0)->GetImage().m_pPixels == nullptr);
    EXPECT_FALSE(menu->GetBitmap(0)->HasDecodedPixels());

    ref_ptr<Engine::IDelayedLoader> loader = m_pManager->CreateDelayedLoader();
    loader->Begin();
    // A decode item and a texture item per bitmap, files in name order (font before menu).
    ASSERT_EQ(loader->GetItemCount(), 8);
    loader->LoadItem(0);
    EXPECT_TRUE(font->GetBitmap(0)->HasDecodedPixels());
    EXPECT_TRUE(TextureCalls().empty());
    loader->LoadItem(1);
    EXPECT_EQ(TextureCalls().size(), 1u);
    EXPECT_TRUE(font->GetBitmap(0)->HasLiveTexture());
    for (int item = 2; item < 8; ++item)
        loader->LoadItem(item);
    loader->LoadItem(8);
    loader->LoadItem(-1);
    loader->End();
    EXPECT_EQ(TextureCalls().size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(menu->GetBitmap(i)->HasLiveTexture()) << i;

    // Nothing is left to do for the next run.
    ref_ptr<Engine::IDelayedLoader> next = m_pManager->CreateDelayedLoader();
    next->Begin();
    EXPECT_EQ(next->GetItemCount(), 0);
    next->End();
}

TEST_F(SprFiles, ALocalManagerGivesBackEveryAcquisition)
{
    {
        ref_ptr<CSprFileLocalManager> local = new CSprFileLocalManager(m_pGraphics.get());
        ref_ptr<CSprFile> menu = local->GetSprFileNow("spr/menu.spr");
        local->GetSprFileNow("SPR/MENU.SPR");
        local->LoadSprFile("spr/menu.spr");
        EXPECT_EQ(m_pManager->GetUseCount("spr/menu.spr"), 3);
        local->ReleaseSprFile(menu.Get());
        EXPECT_EQ(m_pManager->GetUseCount("spr/menu.spr"), 2);
        EXPECT_TRUE(local->Contains(menu.Get()));
        EXPECT_EQ(local->GetDistinctObjects().size(), 1u);
        local->ReleaseAll();
        EXPECT_EQ(m_pManager->GetObjectCount(), 0);
        EXPECT_TRUE(local->GetAcquiredObjects().empty());
        EXPECT_TRUE(local->GetDistinctObjects().empty());

        // Every "spr/*.spr" in delayed mode; the destructor gives them back.
        local->LoadAllSprFiles();
        EXPECT_EQ(local->GetDistinctObjects().size(), 2u);
        EXPECT_EQ(m_pManager->GetUseCount("spr/font.spr"), 1);
        EXPECT_EQ(m_pManager->GetUseCount("spr/menu.spr"), 1);
    }
    EXPECT_EQ(m_pManager->GetObjectCount(), 0);
}

TEST_F(SprFiles, TheDetachedFlagIsKeptPerHolderUntilItsLastAcquisitionGoesAndChangesNoUse)
{
    ref_ptr<CSprFileLocalManager> screen = new CSprFileLocalManager(m_pGraphics.get());
    ref_ptr<CSprFileLocalManager> dialog = new CSprFileLocalManager(m_pGraphics.get());
    ref_ptr<CSprFile> menu = screen->GetSprFileNow("spr/menu.spr");
    screen->GetSprFileNow("spr/menu.spr");
    ref_ptr<CSprFile> font = screen->GetSprFileNow("spr/font.spr");
    dialog->GetSprFileNow("spr/menu.spr");
    EXPECT_FALSE(screen->IsDetached(menu.Get()));

    screen->DetachAll();
    const struct
    {
        CSprFileLocalManager* m_pHolder;
        CSprFile* m_pFile;
        bool m_bDetached;
    } cases[] = {{screen.Get(), menu.Get(), true},
                 {screen.Get(), font.Get(), true},
                 {dialog.Get(), menu.Get(), false},
                 // Not held by the dialog: setting the flag there does nothing.
                 {dialog.Get(), font.Get(), false},
                 {screen.Get(), nullptr, false}};
    dialog->SetDetached(font.Get(), true);
    for (const auto& c : cases)
        EXPECT_EQ(c.m_pHolder->IsDetached(c.m_pFile), c.m_bDetached)
            << (c.m_pHolder == screen.Get() ? "screen " : "dialog ") << c.m_pFile;
    EXPECT_EQ(m_pManager->GetUseCount("spr/menu.spr"), 3);
    EXPECT_EQ(m_pManager->GetUseCount("spr/font.spr"), 1);
    EXPECT_EQ(screen->GetAcquiredObjects().size(), 3u);
    EXPECT_EQ(screen->GetDistinctObjects().size(), 2u);
    EXPECT_TRUE(menu->GetBitmap(0)->HasLiveTexture());
    // The flag set while the dialog did not hold the file was not kept.
    dialog->GetSprFileNow("spr/font.spr");
    EXPECT_FALSE(dialog->IsDetached(font.Get()));

    // The flag can be taken back; it stays while some acquisition of the file is left here and
    // goes with the last one, so the file held again starts without it.
    screen->SetDetached(font.Get(), false);
    EXPECT_FALSE(screen->IsDetached(font.Get()));
    screen->ReleaseSprFile(menu.Get());
    EXPECT_TRUE(screen->IsDetached(menu.Get()));
    screen->ReleaseSprFile(menu.Get());
    EXPECT_FALSE(screen->IsDetached(menu.Get()));
    screen->GetSprFileNow("spr/menu.spr");
    EXPECT_FALSE(screen->IsDetached(menu.Get()));
    EXPECT_EQ(m_pManager->GetUseCount("spr/menu.spr"), 2);
}

TEST_F(SprFiles, ReloadingTexturesUploadsEveryBitmapAgainPriorityFilesFirst)
{
    ref_ptr<CSprFile> menu = m_pManager->LoadSprFile("spr/menu.spr", false);
    ref_ptr<CSprFile> font = m_pManager->LoadSprFile("spr/font.spr", false);
    font->SetPriority(true);
    EXPECT_EQ(m_pManager->GetLoadedBitmapCount(), 3);
    m_pGraphics->SetShowReloadProgress(true);
    Tests::CLogCapture log;

    m_pGraphics->ReloadTextures();

    EXPECT_EQ(m_Application.calls, (std::vector<std::string>{"DrawProgress(3,0)", "DrawProgress(3,1)",
                                                             "DrawProgress(3,2)", "OnGraphicsRestore"}));
    std::vector<std::string> reloading;
    for (const std::string& line : log.Lines())
        if (line.find("Reloading") != std::string::npos)
            reloading.push_back(line.substr(line.find_first_not_of(' ')));
    EXPECT_EQ(reloading, (std::vector<std::string>{"Reloading 'spr/font.spr'", "Reloading 'spr/menu.spr'"}));
    for (const ref_ptr<CSprFile>& file : {menu, font})
        for (int i = 0; i < file->GetBitmapCount(); ++i)
            EXPECT_EQ(DriverTexture(*file->GetBitmap(i))->m_nUploads, 2) << file->GetResourceName().GetString() << i;
    // Pixels a sprite keeps stay; the others went again after the upload.
    EXPECT_TRUE(menu->GetBitmap(0)->HasDecodedPixels());
    EXPECT_FALSE(menu->GetBitmap(1)->HasDecodedPixels());
    EXPECT_EQ(DriverTexture(*menu->GetBitmap(1))->m_Uploaded.size(), 4u * 4 * 4);

    // Without the progress byte nothing is drawn.
    m_Application.calls.clear();
    m_pGraphics->SetShowReloadProgress(false);
    m_pGraphics->ReloadTextures();
    EXPECT_EQ(m_Application.calls, std::vector<std::string>{"OnGraphicsRestore"});
}

TEST_F(SprFiles, ReloadingAFileThatIsGoneFails)
{
    ref_ptr<CSprFile> menu = m_pManager->LoadSprFile("spr/menu.spr", false);
    Engine::CFileManager::GetInstance().Clear();
    Engine::CFileManager::GetInstance().SetDataFolderMode(true);
    Engine::CFileManager::GetInstance().AddFolder(m_Folder.File("other").c_str());
    try
    {
        m_pManager->ReloadBitmaps(false, nullptr, nullptr);
        FAIL() << "no exception";
    }
    catch (const Engine::CException& error)
    {
        EXPECT_STREQ(error.GetMessage().GetString(), "Unable to open .spr file 'spr/menu.spr'");
    }
}

TEST_F(SprFiles, TheGraphicsObjectTakesItsSpriteFilesTexturesWithIt)
{
    Tests::CLogCapture log;
    m_pManager->LoadSprFile("spr/menu.spr", false);
    m_pManager.Reset();
    m_pGraphics.reset();
    EXPECT_FALSE(log.Contains("NOT DELETED TEXTURE")) << log.Text();
    EXPECT_FALSE(log.Contains("Undeleted device objects found!")) << log.Text();
}

} // namespace
