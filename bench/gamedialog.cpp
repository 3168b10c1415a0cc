// A game dialog of 12 controls drawn per frame by the software driver (SDL's dummy video driver),
// in frames per second (the "frames" counter): a fading CGameMenuDlg of a 400 x 300 picture at
// half opacity holding six CPuzzleButtons with their four-frame pictures and texts (one under the
// mouse, one pressed, one disabled), three CPuzzleStatics of text, a CPuzzleEdit with a name, a
// CPuzzleVolumeSlider with its sprite thumb and a CPlayersList of five players, one selected. The
// layout and its sprite library are written by our own writers into a scratch folder.
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/ControlsReflection.h"
#include "engine/controls/Desktop.h"
#include "engine/graphics/Window.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/sprites/SprFileManager.h"
#include "game/screens/GameReflection.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PlayersList.h"
#include "game/screens/PuzzleButton.h"
#include "game/screens/PuzzleSliders.h"
#include "platform/windows/DisplayModes.h"
#include "tests/engine/sprites/FontTestSupport.h"
#include "tests/game/screens/DialogTestLibrary.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/DataFolder.h"
#include "tools/PlaceBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace
{

using namespace Engine;
using namespace Engine::Controls;

// The 400 x 300 root placed at 200,150 sits centred on this screen: (800 - 400) / 2 = 200 and (600
// - 300) / 2 = 150.
constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int BUTTONS = 6;

// The dialog's layer: the root and its twelve controls, with ids from 1001.
std::string Layout()
{
    std::ostringstream text;
    text << DialogTest::LayoutHeader() << "layer dialog\n"
         << "object sprite root at=200,150 size=400,300 pivot=0,0 sprite=back\nvalue class CGameMenuDlg\n"
         << "value visible true\n";
    // The ids run on without gaps. Buttons get 1001–1006, labels 1007–1009, the edit 1010, the
    // slider 1011 and the players list 1012. The constructor looks up 1001, 1002, 1011 and 1012,
    // so changing a count shifts those lookups.
    int id = 1001;
    // The buttons form three columns 120 apart and two rows 50 apart. For example, i = 4 lands at
    // 340,220. Only i = 5 (id 1006) is disabled.
    for (int i = 0; i < BUTTONS; ++i, ++id)
        text << "object sprite button" << i << " at=" << 220 + (i % 3) * 120 << "," << 170 + (i / 3) * 50
             << " size=100,40 pivot=0,0 sprite=four\nvalue class CPuzzleButton\nvalue visible true\nvalue id " << id
             << "\nvalue text ABC\n" << (i == 5 ? "value disabled true\n" : "");
    // The labels sit at y 280, 300 and 320. Only the middle one has word wrap set.
    for (int i = 0; i < 3; ++i, ++id)
        text << "object point label" << i << " at=220," << 280 + i * 20
             << " size=160,18 pivot=0,0\nvalue class CPuzzleStatic\nvalue visible true\nvalue id " << id
             << "\nvalue text ABC ABC ABC\n" << (i == 1 ? "value wordwrap true\n" : "");
    // The post-increment streams the current id (1010) and leaves 1011 for the slider.
    text << "object point name at=400,280 size=180,20 pivot=0,0\nvalue class CPuzzleEdit\nvalue visible true\nvalue id "
         << id++ << "\nvalue text ABCABC\n";
    text << "object sprite volume at=400,310 size=180,12 pivot=0,0 sprite=back\nvalue class CPuzzleVolumeSlider\n"
         << "value visible true\nvalue id " << id++ << "\n";
    text << "object point players at=400,340 size=180,90 pivot=0,0\nvalue class CPlayersList\nvalue visible true\n"
         << "value id " << id++ << "\n";
    return text.str();
}

class CDialogScreen
{
public:
    // m_Input is declared before m_Window, so it is already constructed when the window receives
    // its address.
    CDialogScreen() : m_Window(&m_Input)
    {
        // Set before Create, so SDL starts its dummy video driver and needs no display. The final
        // 1 overwrites any existing value.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Platform::SetDisplayModeList({{SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60}});
        m_pGraphics = std::make_unique<Graphics::CGraphics_SFTW>(&m_Window);
        Graphics::CGraphics::CParams params;
        params.m_nWidth = SCREEN_WIDTH;
        params.m_nHeight = SCREEN_HEIGHT;
        params.m_nColorBits = 24;
        // Any failure returns with m_bReady still false, and the benchmark then skips instead of
        // drawing.
        if (!m_pGraphics->Create("Game dialog benchmark", &params) || !m_pGraphics->GetRenderQueue().CreateVertexBuffer() ||
            !m_pGraphics->GetRenderQueue().AllocateCommands())
            return;
        const SprTest::Bytes library = DialogTest::DialogLibrary();
        m_Data.Write("spr/screens.spr", std::string(library.begin(), library.end()));
        const std::vector<uint8_t> layout = PlaceBuild::BuildPlace(Layout());
        m_Data.Write("place/dialog.place", std::string(layout.begin(), layout.end()));

        m_pManager = std::make_unique<CControlsManager>(m_pGraphics.get());
        m_pManager->Create(m_pGraphics.get());
        m_pFile = m_pGraphics->GetPlaceFileManager()->LoadPlaceFile("place/dialog.place");
        CControlsBuilder builder(m_pManager.get());
        // The root built from the layer is the CGameMenuDlg that the layout names, which the
        // static_cast below relies on.
        m_pDialog = builder.CreateControlsFromPlaceLayer(m_pManager->GetDesktop().Get(), &m_pFile->GetLayer("dialog"),
                                                         nullptr);
        // The glyph file covers only "A", "B", "C" and space, the only characters used by the
        // layout's texts and the player names.
        m_pFont = m_pGraphics->CreateFont(
            FontTest::MakeGlyphFile(m_pGraphics.get(), "glyphs", FontTest::SameSizes(4, 8, 14)).Get(),
            FontTest::Describe(u"ABC "));
        m_pDialog->SetFont(m_pFont.Get(), true);
        CGameMenuDlg* menu = static_cast<CGameMenuDlg*>(m_pDialog.Get());
        menu->m_fAlpha = 0.5f;
        // The first button is put under the mouse. The second receives a button-down with no
        // matching button-up, so it is drawn as pressed.
        m_pManager->SetHover(menu->FindChildByID(1001).Get());
        menu->FindChildByID(1002)->OnLButtonDown(0, 0, 0, 1);
        m_pSprites = m_pGraphics->GetSprFileManager()->LoadSprFile("spr/screens.spr", false);
        CPuzzleVolumeSlider* volume = static_cast<CPuzzleVolumeSlider*>(menu->FindChildByID(1011).Get());
        volume->SetThumbSprite(m_pSprites.Get(), "thumb");
        // The slider is set to position 60, so the thumb sprite is drawn at that position when the
        // slider draws.
        volume->SetPosition(60);
        CPlayersList* players = static_cast<CPlayersList*>(menu->FindChildByID(1012).Get());
        for (const char* name : {"ABC", "CBA", "BAC", "ACB", "CAB"})
            players->AddItem(name, 0, 0);
        // Selects the third row, "BAC".
        players->SetSelection(players->GetRow(2));
        m_bReady = true;
    }
    ~CDialogScreen()
    {
        // Capture is released before the dialog is destroyed. The dialog is destroyed before the
        // manager is reset, and every object obtained from the graphics is released before the
        // graphics object is destroyed.
        if (m_pManager)
            m_pManager->ReleaseCapture();
        if (m_pDialog)
            m_pDialog->Destroy();
        m_pDialog.Reset();
        m_pManager.reset();
        m_pFont.Reset();
        m_pSprites.Reset();
        m_pFile.Reset();
        if (m_pGraphics)
            m_pGraphics->Destroy();
        m_pGraphics.reset();
    }
    bool IsReady() const { return m_bReady; }

    // One frame is one scene that draws the root and all twelve controls.
    void Frame()
    {
        m_pGraphics->gBeginScene();
        m_pManager->DrawControl(m_pDialog.Get(), nullptr);
        m_pGraphics->gEndScene();
    }

private:
    Tests::CScriptedInput m_Input;
    CWindow m_Window;
    std::unique_ptr<Graphics::CGraphics_SFTW> m_pGraphics;
    Tests::CDataFolder m_Data;
    std::unique_ptr<CControlsManager> m_pManager;
    ref_ptr<Graphics::PlaceFile::CPlaceFile> m_pFile;
    ref_ptr<CDialog> m_pDialog;
    ref_ptr<Graphics::CFont> m_pFont;
    ref_ptr<Graphics::SprFile::CSprFile> m_pSprites;
    bool m_bReady = false;
};

void BM_GameDialogSoftwareDriver(benchmark::State& state)
{
    // Registration happens before the screen is built, because building the layout and its
    // controls looks up the class names in the "value class" lines.
    Reflection::CRegistrationList registrations;
    PlaceBuild::AddRegistrations(registrations);
    Controls::AddControlsRegistrations(AddGameRegistrations(registrations));
    Reflection::RegisterAll(registrations);
    CDialogScreen screen;
    if (!screen.IsReady())
    {
        state.SkipWithError("the software driver did not start");
        return;
    }
    for (auto _ : state)
    {
        screen.Frame();
        // Forces the frame's memory writes to count as observed, so drawing cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    // kIsRate divides the iteration count by the elapsed time, which turns the counter into frames
    // per second.
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameDialogSoftwareDriver);

} // namespace
