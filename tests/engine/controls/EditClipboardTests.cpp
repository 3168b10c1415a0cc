// The edit's copy, cut and paste through the application's clipboard on an X server (an Xvfb
// started for the suite, SDL's X11 driver), with text beyond ASCII.
#include "ControlsTestSupport.h"

#include "engine/app/Application.h"
#include "engine/controls/Edit.h"
#include "platform/windows/Windowing.h"
#include "tests/support/TestFolder.h"
#include "tests/support/Xvfb.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;

// An application that is never started: its clipboard is all the edit uses of it.
class CClipboardApplication : public Engine::CApplication
{
public:
    void Init() override {}
    void Main() override {}
    void Done() override {}
};

class EditClipboardTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { s_pServer = new Tests::CXvfb(); }
    static void TearDownTestSuite()
    {
        delete s_pServer;
        s_pServer = nullptr;
    }

protected:
    EditClipboardTest()
        : m_Display("DISPLAY", s_pServer->Display().c_str()), m_Driver("SDL_VIDEODRIVER", "x11"),
          m_Graphics(800, 600, &m_App.GetWindow()), m_Manager(&m_Graphics)
    {
        Platform::ShutdownUserInterface();
        m_Manager.Create(&m_Graphics);
        m_pFont = MakeSymbolFont(&m_Graphics, u" abcdefghijklmnopqrstuvwxyzGZ\u00fc\u00df\u00eb\u20ac\u0416", 8, 16);
        m_pEdit = new CEdit();
        m_pEdit->Create(&m_Manager, m_Manager.GetDesktop().Get(), 10, 10, 200, 20, "", 0x68000000, 1);
        m_pEdit->SetFont(m_pFont.Get(), false);
    }
    ~EditClipboardTest() override { Platform::ShutdownUserInterface(); }

    void Char(char16_t character)
    {
        CControlEvent event;
        event.m_nKind = EVENT_CHAR;
        event.m_wChar = character;
        CControlEvent::Deliver(event, m_pEdit.Get());
    }
    std::string ServerText()
    {
        char* text = SDL_GetClipboardText();
        std::string result = text ? text : "";
        SDL_free(text);
        return result;
    }

    inline static Tests::CXvfb* s_pServer = nullptr;
    Tests::CScopedEnvironment m_Display;
    Tests::CScopedEnvironment m_Driver;
    CClipboardApplication m_App;
    CQuadGraphics m_Graphics;
    CControlsManager m_Manager;
    ref_ptr<Engine::Graphics::CFont> m_pFont;
    ref_ptr<CEdit> m_pEdit;
};

TEST_F(EditClipboardTest, CopyCutAndPasteGoThroughTheServersClipboard)
{
    ASSERT_STREQ(Platform::GetVideoDriverName(), "x11") << SDL_GetError();
    m_pEdit->SetText("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    m_pEdit->SetSelection(0, 7);
    Char(CHAR_COPY);
    EXPECT_EQ(ServerText(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");

    // Another program's text, pasted at the end; a character without glyph is left out.
    SDL_SetClipboardText(" Zo\xC3\xAB \xD0\x96\xE2\x9C\x93");
    m_pEdit->SetSelection(0, 0);
    Char(CHAR_PASTE);
    EXPECT_STREQ(m_pEdit->GetText().GetString(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC Zo\xC3\xAB \xD0\x96");
    EXPECT_EQ(m_pEdit->GetCaret(), 13);

    // Cutting "Zoë" puts it on the server and takes it out of the edit.
    m_pEdit->SetSelection(8, 11);
    Char(CHAR_CUT);
    EXPECT_EQ(ServerText(), "Zo\xC3\xAB");
    EXPECT_STREQ(m_pEdit->GetText().GetString(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC  \xD0\x96");
    EXPECT_EQ(m_pEdit->GetCaret(), 8);
}

} // namespace
