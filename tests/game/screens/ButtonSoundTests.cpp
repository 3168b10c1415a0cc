// The game button's sounds through the application's common sound part, recorded by the sound
// tests' scripted driver: the click on a press and the hover sound on entering, each time, and
// none while the button's dialog fades or the button is hidden.
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Window.h"
#include "engine/sound/SampleBank.h"
#include "game/screens/GameApplication.h"
#include "game/screens/PuzzleButton.h"
#include "game/screens/PuzzleDlg.h"
#include "tests/engine/controls/ControlsTestSupport.h"
#include "tests/engine/sound/ScriptedDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Engine::ref_ptr;
using namespace Engine::Controls;

// The game application with nothing started but the common sound part the test gives it.
class CSoundingApplication : public CGameApplication
{
public:
    // Stores the raw pointer only. The fixture's m_pPart keeps the part alive, so TearDown clears
    // this pointer before it drops m_pPart.
    void SetCommonSoundPart(Engine::Sound::CSampleBankPart* part) { m_pCommonSoundPart = part; }
};

// Sets up a sample bank loaded from in-memory XML with one part, "common". It also makes a
// controls manager over quad graphics, a visible 400 x 300 dialog on the desktop and a child
// button inside it.
class ButtonSounds : public Tests::CSoundManagerFixture
{
protected:
    void SetUp() override
    {
        CSoundManagerFixture::SetUp();
        m_pBank = std::make_unique<Engine::Sound::CSampleBank>(m_pManager);
        // The ids button1 and button2 name the files click and hover, and Plays looks samples up
        // by those file names.
        std::string document = "<sounds><parts><part name='common'><sample id='button1' file='click'/>"
                               "<sample id='button2' file='hover'/></part></parts></sounds>";
        Engine::CMemoryFile file(document.data(), static_cast<int>(document.size()));
        Engine::CXMLFile xml;
        ASSERT_TRUE(xml.Parse(file));
        m_pBank->Load(*xml.GetRoot());
        m_pPart = m_pBank->GetPart("common");
        m_pPart->LoadSamples();
        m_Application.SetCommonSoundPart(m_pPart.Get());
        m_pControls = std::make_unique<CControlsManager>(&m_Graphics);
        m_pControls->Create(&m_Graphics);
        m_pDialog = new CPuzzleDlg();
        // The dialog gets id 1 and the button id 2. The button sits at 10,10 with size 50 x 20
        // inside the dialog.
        m_pDialog->Create(m_pControls.get(), m_pControls->GetDesktop().Get(), 0, 0, 400, 300, "", STYLE_VISIBLE, 1);
        m_pButton = new CPuzzleButton();
        m_pButton->Create(m_pControls.get(), m_pDialog.Get(), 10, 10, 50, 20, "", STYLE_CHILD | STYLE_VISIBLE, 2);
    }
    void TearDown() override
    {
        // Teardown runs in reverse order of setup. The controls go before the application forgets
        // the part, the part before the bank is cleared, and the bank, built over m_pManager,
        // before the fixture's own TearDown.
        m_pButton = nullptr;
        m_pDialog = nullptr;
        m_pControls.reset();
        m_Application.SetCommonSoundPart(nullptr);
        m_pPart = nullptr;
        m_pBank->Clear();
        m_pBank.reset();
        CSoundManagerFixture::TearDown();
    }

    // The plays of a sample file so far, over all its voices.
    int Plays(const char* file)
    {
        // Looks under the "ogg/" prefix first, then under the bare name. A result of -1 means no
        // such sample, which is different from a sample with zero plays.
        Tests::CScriptedSample* sample = m_Driver.Find(std::string("ogg/") + file);
        if (!sample)
            sample = m_Driver.Find(file);
        if (!sample)
            return -1;
        int plays = 0;
        // Adds up every voice, since one sample's plays may land on different voices.
        for (int i = 0; i < sample->GetVoiceCount(); ++i)
            plays += sample->Voice(i)->m_nPlays;
        return plays;
    }

    // Declaration order matters here: the window takes the application's address and the graphics
    // take the window's. Each therefore exists before the next is built, and they are destroyed in
    // reverse order.
    CSoundingApplication m_Application;
    Engine::CWindow m_Window{&m_Application};
    ControlsTest::CQuadGraphics m_Graphics{800, 600, &m_Window};
    std::unique_ptr<Engine::Sound::CSampleBank> m_pBank;
    ref_ptr<Engine::Sound::CSampleBankPart> m_pPart;
    std::unique_ptr<CControlsManager> m_pControls;
    ref_ptr<CPuzzleDlg> m_pDialog;
    ref_ptr<CPuzzleButton> m_pButton;
};

TEST_F(ButtonSounds, APressClicksAndEveryEntryHovers)
{
    ASSERT_EQ(Plays("click"), 0);
    ASSERT_EQ(Plays("hover"), 0);
    EXPECT_TRUE(m_pButton->OnMouseEnter());
    EXPECT_EQ(Plays("hover"), 1);
    EXPECT_EQ(Plays("click"), 0);
    // A press clicks once and leaves the button pressed. It does not count as a hover.
    EXPECT_TRUE(m_pButton->OnLButtonDown(0, 0, 0, 1));
    EXPECT_EQ(Plays("click"), 1);
    EXPECT_TRUE(m_pButton->IsPressed());
    // Capture is released before the second entry, which must hover again and bring the count to
    // 2.
    m_pControls->ReleaseCapture();
    EXPECT_TRUE(m_pButton->OnMouseEnter());
    EXPECT_EQ(Plays("hover"), 2);
}

TEST_F(ButtonSounds, NothingSoundsWhileTheDialogFadesOrTheButtonIsHidden)
{
    // While the dialog fades in, both handlers return false and the button does not become
    // pressed.
    m_pDialog->FadeIn();
    EXPECT_FALSE(m_pButton->OnMouseEnter());
    EXPECT_FALSE(m_pButton->OnLButtonDown(0, 0, 0, 1));
    EXPECT_FALSE(m_pButton->IsPressed());
    // The same calls are then repeated with the dialog's and the button's styles changed, the
    // button hidden.
    m_pDialog->ModifyStyle(STATE_INACTIVE, 0);
    m_pButton->ModifyStyle(STYLE_VISIBLE, 0);
    EXPECT_FALSE(m_pButton->OnMouseEnter());
    EXPECT_FALSE(m_pButton->OnLButtonDown(0, 0, 0, 1));
    // Checked last, so neither round played either sample.
    EXPECT_EQ(Plays("click"), 0);
    EXPECT_EQ(Plays("hover"), 0);
}

} // namespace
