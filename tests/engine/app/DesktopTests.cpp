// The clipboard, the wallpaper file and the small string and look-up helpers.
#include "AppTestSupport.h"

#include "engine/app/SystemUtilities.h"
#include "engine/images/Bitmap.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace AppTest
{
namespace
{

class Desktop : public CAppFixture
{
protected:
    void SetUp() override
    {
        CAppFixture::SetUp();
        // gsettings stand-in: records its arguments, fails when told to.
        m_Folder.Write("bin/gsettings", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + (m_Folder / "gsettings.txt") +
                                            "\"\ntest ! -e \"" + (m_Folder / "fail") + "\"\n");
        // Owner-only read, write and execute, so the script can be run as a program.
        std::filesystem::permissions(m_Folder / "bin/gsettings", std::filesystem::perms::owner_all);
        // PATH is narrowed to the test's bin folder, so the gsettings run by the wallpaper code is
        // the script written above; TearDown restores the old value.
        m_pPath = std::make_unique<Tests::CScopedEnvironment>("PATH", (m_Folder / "bin").c_str());
        SFakeDriverBehaviour behaviour;
        behaviour.m_bRealWindow = false;
        // No real window is opened; the driver record is the one named "SFTW".
        m_pGraphics = new CFakeGraphics(&m_App.GetWindow(), "SFTW", behaviour);
        // The wallpaper tests expect a stretched picture to come out at this 64 by 48 size.
        m_pGraphics->SetDesktop(64, 48, 32);
        m_App.AttachGraphics(m_pGraphics);
    }
    void TearDown() override
    {
        // PATH is restored before the base fixture tears down its folder, so nothing later runs
        // from a folder that is gone.
        m_pPath.reset();
        CAppFixture::TearDown();
    }

    // A bitmap of one colour.
    static Engine::ref_ptr<Engine::Graphics::CBitmap> Picture(int width, int height, uint32_t colour)
    {
        Engine::ref_ptr<Engine::Graphics::CBitmap> bitmap = new Engine::Graphics::CBitmap();
        // Create must succeed before the pixel buffer is written; a failure is reported but the
        // loop still runs on whatever GetPixels returns.
        EXPECT_TRUE(bitmap->Create(width, height));
        uint32_t* pixels = reinterpret_cast<uint32_t*>(bitmap->GetPixels());
        // One 32-bit word per pixel, rows packed with no padding, e.g. 16 by 16 writes 256 words.
        for (int i = 0; i < width * height; ++i)
            pixels[i] = colour;
        return bitmap;
    }

    std::string TempFolder() const
    {
        // GetTempPathA writes the folder with its trailing separator, which is why callers append
        // the bare file name.
        char folder[MAX_PATH];
        GetTempPathA(sizeof(folder), folder);
        return folder;
    }

    // Width and height from a BMP header.
    static std::pair<int, int> BitmapSize(const std::string& bytes)
    {
        // Anything shorter than the 26 bytes that reach the height field, or without the "BM"
        // mark, counts as no bitmap and gives {0, 0}.
        if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0)
            return {0, 0};
        // Little-endian: byte at plus the next byte shifted by 8, e.g. 0x40 0x00 gives 64; only
        // the low two bytes of each field are read, enough for these sizes.
        const auto word = [&bytes](size_t at)
        { return int(uint8_t(bytes[at])) | int(uint8_t(bytes[at + 1])) << 8; };
        return {word(18), word(22)};
    }

    CTestApplication m_App;
    CFakeGraphics* m_pGraphics = nullptr;
    std::unique_ptr<Tests::CScopedEnvironment> m_pPath;
};

TEST_F(Desktop, TextGoesThroughTheClipboardAndBack)
{
    const Engine::CWideString text(u"Gr\u00FC\u00DFe \u20AC 5");
    m_App.SetClipboardText(text);
    EXPECT_TRUE(m_App.GetClipboardText() == text);
    // Both forms hold the text: the ANSI one as UTF-8 here.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    // The literal is split after \x9F because "\x9Fe" would be read as one hex escape and swallow
    // the 'e'.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC 5");
    GlobalUnlock(ansi);
    CloseClipboard();

    // An empty text empties the clipboard.
    m_App.SetClipboardText(Engine::CWideString());
    EXPECT_TRUE(m_App.GetClipboardText().IsEmpty());
}

TEST_F(Desktop, TheWallpaperIsResampledToTheDesktopAndWrittenIntoTheUsersTemporaryFolder)
{
    // Stretched, so the 16 by 16 picture must come out at the desktop's 64 by 48.
    Engine::ref_ptr<Engine::Graphics::CBitmap> bitmap = Picture(16, 16, 0xFF0000FF);
    EXPECT_TRUE(m_App.SetWallpaper(*bitmap, "moravel1", true));
    const std::string path = TempFolder() + "moravel1.bmp";
    // In the user's cache, which lasts beyond the login, not in the runtime folder emptied at logout.
    EXPECT_EQ(path, m_Folder / "cache-home/moravel/tmp/moravel1.bmp");
    const std::string bytes = Tests::CTestFolder::Read(path);
    EXPECT_EQ(BitmapSize(bytes), std::make_pair(64, 48));
    // Blue-green-red rows: the red picture's first pixel.
    ASSERT_GT(bytes.size(), 57u);
    // The file and info headers take 54 bytes, so bytes 54 to 56 are the first pixel's blue, green
    // and red; GE allows rounding from the resampling.
    EXPECT_EQ(uint8_t(bytes[54]), 0x00);
    EXPECT_GE(uint8_t(bytes[56]), 0xFE);
    EXPECT_NE(Tests::CTestFolder::Read(m_Folder / "gsettings.txt").find("picture-uri file://" + path),
              std::string::npos);

    // Not stretched, or already the desktop's size: written as it is.
    Engine::ref_ptr<Engine::Graphics::CBitmap> small = Picture(8, 4, 0xFF00FF00);
    EXPECT_TRUE(m_App.SetWallpaper(*small, "moravel2", false));
    EXPECT_EQ(BitmapSize(Tests::CTestFolder::Read(TempFolder() + "moravel2.bmp")), std::make_pair(8, 4));
    // No temporary files are left behind.
    int entries = 0;
    // Only moravel1.bmp and moravel2.bmp may remain; any scratch file used while writing would
    // raise the count.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(TempFolder()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

TEST_F(Desktop, TheWallpaperReplacesALinkWithoutWritingThroughIt)
{
    // The link target holds known text so a write through the link would show as changed content.
    m_Folder.Write("victim.txt", "keep me");
    std::filesystem::create_symlink(m_Folder / "victim.txt", TempFolder() + "moravel3.bmp");
    Engine::ref_ptr<Engine::Graphics::CBitmap> bitmap = Picture(64, 48, 0xFFFFFFFF);
    // 64 by 48 already matches the desktop, so the file is written without resampling.
    EXPECT_TRUE(m_App.SetWallpaper(*bitmap, "moravel3", true));
    EXPECT_EQ(Tests::CTestFolder::Read(m_Folder / "victim.txt"), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(TempFolder() + "moravel3.bmp"));
    EXPECT_EQ(BitmapSize(Tests::CTestFolder::Read(TempFolder() + "moravel3.bmp")), std::make_pair(64, 48));
}

TEST_F(Desktop, TheWallpaperFailsWithoutADesktopCallAGraphicsObjectOrAPlainName)
{
    Engine::ref_ptr<Engine::Graphics::CBitmap> bitmap = Picture(64, 48, 0xFFFFFFFF);
    // With this file present the script exits with a non-zero status, which SetWallpaper must
    // report as false.
    m_Folder.Write("fail", "");
    EXPECT_FALSE(m_App.SetWallpaper(*bitmap, "moravel4", true));
    // The file was written; only the desktop refused it.
    EXPECT_TRUE(std::filesystem::exists(TempFolder() + "moravel4.bmp"));

    // Each name either leaves the temporary folder, contains a separator, is empty or is the
    // parent folder; all must be refused.
    for (const char* name : {"../escape", "a/b", "", ".."})
        EXPECT_FALSE(m_App.SetWallpaper(*bitmap, name, true)) << name;
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "runtime/escape.bmp"));

    // A second application with no graphics attached, so there is no desktop size to resample to.
    CTestApplication withoutGraphics;
    EXPECT_FALSE(withoutGraphics.SetWallpaper(*bitmap, "moravel5", true));
}

TEST(DeleteChar, RemovesOneCharacterAndReturnsTheOldLength)
{
    const struct
    {
        const char* m_pText;
        int m_nIndex;
        const char* m_pResult;
    } cases[] = {{"abc", 5, "abc"}, {"abc", -1, "bc"}, {"abc", 1, "ac"}, {"abc", 2, "ab"}, {"abc", 3, "abc"},
                 {"", 0, ""}};
    for (const auto& c : cases)
    {
        Engine::CString text(c.m_pText);
        // The copy shares the string's block, so DeleteChar must detach before changing it.
        Engine::CString shared = text;
        EXPECT_EQ(Engine::DeleteChar(text, c.m_nIndex), static_cast<int>(std::strlen(c.m_pText)));
        EXPECT_STREQ(text.GetString(), c.m_pResult) << c.m_pText << " at " << c.m_nIndex;
        // A shared block is left to its other holder.
        EXPECT_STREQ(shared.GetString(), c.m_pText);
    }
}

// Its address serves as the exported function; it is never called.
void ExportedByItsFirst511Characters()
{
}

TEST(GetProcAddressW, TheWideNameIsLookedUpByItsFirst511Characters)
{
    const std::string name(511, 'f');
    // The export is registered under a 511-character narrow name.
    Platform::RegisterLibrary("widename.dll", {{name.c_str(), &ExportedByItsFirst511Characters}});
    HMODULE library = LoadLibraryA("widename.dll");
    ASSERT_NE(library, nullptr);
    const std::u16string longName(600, u'f');
    // A 600-character wide name matches because only its first 511 characters are compared.
    EXPECT_EQ(Engine::GetProcAddressW(longName.c_str(), library),
              reinterpret_cast<FARPROC>(&ExportedByItsFirst511Characters));
    // A name with no registered export gives a null pointer.
    EXPECT_EQ(Engine::GetProcAddressW(u"ffff", library), nullptr);
    FreeLibrary(library);
}

} // namespace
} // namespace AppTest
