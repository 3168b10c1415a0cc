// The engine runs a small sprite scene as a game would: an application derived from the engine's
// standard game application starts the software driver on an X server (an Xvfb the test starts),
// opens its 800 x 600 window with the render queue, takes keyboard and mouse from the window's
// messages, loads a sprite library the builder wrote from pictures and a description, and draws
// sprites through the queue every frame in dirty-rectangle mode while scripted key presses, mouse
// moves and a click arrive as the user's input. Escape closes the window and the application stops
// through its services' take-down. Every few frames the picture the dirty rectangles left is
// compared with the same scene drawn in full. The run happens in a child process (a failing start
// ends the process); the child reports what it saw into a file.
#include "AppTestSupport.h"

#include "engine/core/FileManager.h"
#include "engine/core/VirtualKeyMap.h"
#include "engine/sprites/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/sprites/AnimSprite.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/SprFileManager.h"
#include "engine/images/BitmapIO.h"
#include "tests/engine/graphics/software/DriverTestSupport.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tools/SprLibraryBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace AppTest
{
namespace
{

using Engine::ref_ptr;
using Engine::Graphics::CGraphics_SFTW;
using Engine::Graphics::CSprite;
using Engine::Graphics::CSpriteBatch;

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
using Engine::Input::KEY_ESCAPE;
using Engine::Input::KEY_LEFT;
using Engine::Input::KEY_RIGHT;
// A run that does not end by itself is closed after this many frames.
constexpr int MAX_FRAMES = 400;
// The frame from which scaled and turned sprites join the scene.
constexpr int TRANSFORMED_FROM = 20;

// ---------------------------------------------------------------------------------------------
// The sprite library: pictures written as PNG files, a description, the builder.

// A picture of standard pixels from a function of (x, y), written as PNG by the engine's writer.
template <class PIXEL>
void WritePng(const std::string& path, int width, int height, PIXEL pixel)
{
    void* block = nullptr;
    int size = 0;
    ASSERT_TRUE(CBitmapIO::SavePNG(SprTest::MakeImage(width, height, pixel), block, size, true,
                                   CBitmapIO::CHANNEL_COLOUR));
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(block), size);
    free(block);
}

uint32_t Rgba(int r, int g, int b, int a = 255)
{
    return SprTest::RGBA(uint32_t(r), uint32_t(g), uint32_t(b), uint32_t(a));
}

// "ball": four 32 x 32 frames of a disc with a soft rim and a spot that goes round; "brick": an
// opaque 32 x 32 brick; "sign": a 96 x 40 frame of two pieces, the brick and a striped block.
void BuildLibrary(const std::string& folder, const std::string& output)
{
    WritePng(folder + "/balls.png", 128, 32, [](int x, int y) {
        const int frame = x / 32;
        const float dx = float(x % 32) - 15.5f, dy = float(y) - 15.5f;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const int alpha = std::clamp(int((16.0f - distance) * 96.0f), 0, 255);
        const float angle = float(frame) * 1.5708f;
        const float sx = 8.0f * std::cos(angle) - dx, sy = 8.0f * std::sin(angle) - dy;
        const bool spot = sx * sx + sy * sy < 16.0f;
        return spot ? Rgba(250, 240, 90, alpha) : Rgba(60 + 4 * (x % 32), 90, 200 - 3 * y, alpha);
    });
    WritePng(folder + "/blocks.png", 64, 32, [](int x, int y) {
        if (x < 32)
            return (y % 8 == 0 || (x + (y / 8) * 16) % 32 == 0) ? Rgba(200, 190, 170) : Rgba(150, 60, 40);
        return ((x + y) / 4) % 2 ? Rgba(30, 120, 60) : Rgba(230, 230, 210);
    });
    std::ofstream(folder + "/run.xml") << R"(<sprlib>
  <profile name="lossless" image_method="1" alpha_method="0"/>
  <bitmap name="balls" image="balls.png"/>
  <bitmap name="blocks" image="blocks.png"/>
  <sprite name="ball">
    <strip bitmap="balls" width="32" height="32" count="4"/>
  </sprite>
  <sprite name="brick">
    <frame width="32" height="32"><piece bitmap="blocks" left="0" top="0" right="32" bottom="32"/></frame>
  </sprite>
  <sprite name="sign">
    <frame width="96" height="40">
      <piece bitmap="blocks" left="0" top="0" right="32" bottom="32" x="0" y="4"/>
      <piece bitmap="blocks" left="32" top="0" right="64" bottom="32" x="60" y="8"/>
    </frame>
  </sprite>
</sprlib>
)";
    SprBuild::BuildFile(folder + "/run.xml", output);
}

// ---------------------------------------------------------------------------------------------
// The application

// What the child reports, one "key value..." line each.
using Report = std::map<std::string, std::string>;

class CSpriteRunApplication : public Engine::CStdGameApplication
{
public:
    // The features and services that exist: the render queue and the line buffers, the keyboard
    // and the mouse through the window's messages.
    static constexpr int FEATURES = Engine::GRAPHICS_FEATURE_RENDER_QUEUE | Engine::GRAPHICS_FEATURE_LINE_BATCH;
    static constexpr int SERVICES = Engine::SERVICE_MOUSE | Engine::SERVICE_KEYBOARD |
                                    Engine::SERVICE_KEYBOARD_MESSAGES | Engine::SERVICE_MOUSE_MESSAGES;

    explicit CSpriteRunApplication(const std::string& dataFolder) : m_DataFolder(dataFolder)
    {
        SetTitle("Sprite Run");
    }

    void GetConfigFileName(Engine::CString& name) override { name = "SpriteRun.cfg"; }
    void GetPakFileName(Engine::CString& name) override { name.Empty(); }
    void GetLocaleFileName(Engine::CString& name) override { name.Empty(); }

    int GetRequestedGraphicsFeatures() const override { return FEATURES; }
    int GetRequestedServices() const override { return SERVICES; }

    void OnCreateGame() override
    {
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.SetDataFolderMode(true);
        files.AddFolder(m_DataFolder.c_str());
        m_pFile = m_pGraphics->GetSprFileManager()->LoadSprFile("spr/run.spr", false);
        Engine::Graphics::SprFile::CAnimSprite& ball = m_pFile->FindAnimSprite("ball");
        for (int i = 0; i < 6; ++i)
            m_Balls.push_back(ball.CreateSprite());
        m_pPlayer = ball.CreateSprite();
        m_pCursor = ball.CreateSprite();
        m_pBrick = m_pFile->GetSprite("brick");
        m_pSign = m_pFile->GetSprite("sign");
        m_pPlain = new CSprite(m_pGraphics.get());
    }

    void OnDestroyGame() override
    {
        m_Balls.clear();
        m_pPlayer.Reset();
        m_pCursor.Reset();
        m_pPlain.Reset();
        m_pBrick = nullptr;
        m_pSign = nullptr;
        m_pFile.Reset();
    }

    // Once per frame, after the input poll: the script's next events, the check of the last
    // frame, and what the input asks for.
    void OnBeforeTicks(double, double) override
    {
        ++m_nFrames;
        auto* software = dynamic_cast<CGraphics_SFTW*>(m_pGraphics.get());
        if (software && m_nFrames > 1)
            NoteLastFrame(*software, m_nFrames % 10 == 0);
        RunScript();

        Engine::Input::CKeyboardState& keyboard = m_pInputManager->GetKeyboard();
        Engine::Input::CMouseState& mouse = m_pInputManager->GetMouse();
        if (keyboard.IsKeyPressed(KEY_RIGHT))
            m_nPlayerX += 16;
        if (keyboard.IsKeyPressed(KEY_LEFT))
            m_nPlayerX -= 16;
        m_nCursorX = mouse.GetX();
        m_nCursorY = mouse.GetY();
        if (mouse.IsButtonPressed(0))
            m_Clicks.push_back({mouse.GetX(), mouse.GetY()});
        if (keyboard.IsKeyPressed(KEY_ESCAPE) || m_nFrames >= MAX_FRAMES)
        {
            m_bEscape = keyboard.IsKeyPressed(KEY_ESCAPE);
            PostMessageA(GetWindow().GetHandle(), WM_CLOSE, 0, 0);
        }
    }

    // The scene moves by whole pixels once per frame, so that every frame has changes; from frame
    // TRANSFORMED_FROM on, some balls are also drawn scaled or turned at fractional positions.
    void OnAfterTicks(double, double) override
    {
        ++m_nStep;
        m_bTransformed = m_nFrames >= TRANSFORMED_FROM;
    }

    void Draw() override
    {
        CSpriteBatch batch(m_pGraphics.get());
        batch.DrawColoredRegion(0xFF402818u, m_pPlain.Get(), WIDTH, HEIGHT);
        // The floor: the brick repeated along the bottom, drawn at once behind what is queued next.
        batch.FlushIfBatching();
        m_pBrick->GetTemplate().m_nFlags = Engine::Graphics::DRAW_TILE_X | Engine::Graphics::DRAW_OPAQUE;
        m_pBrick->DrawRegion(0, HEIGHT - 32, float(WIDTH), 32.0f);
        m_pBrick->GetTemplate().m_nFlags = 0;

        batch.DrawColored(0xFFFFFFFFu, m_pSign, 320, 80);
        for (size_t i = 0; i < m_Balls.size(); ++i)
        {
            CSprite& ball = *m_Balls[i];
            ball.SetFrameWrapped(m_nStep + int(i));
            const int x = int((40 + 130 * i + size_t(m_nStep) * (i + 1)) % (WIDTH - 32));
            batch.DrawColored(i % 2 ? 0xFFFFFFFFu : 0xC0FFC080u, &ball, float(x), float(180 + 50 * i));
        }
        if (m_bTransformed)
        {
            for (size_t i = 0; i < 3; ++i)
            {
                CSprite& ball = *m_Balls[i];
                const float at[2] = {150.5f + 200.0f * float(i) + 0.25f * float(m_nStep), 130.25f};
                if (i == 1)
                    batch.DrawColoredRotated(0xFFFFFFFFu, &ball, at, 0.3f + 0.05f * float(m_nStep), 0);
                else
                    batch.DrawColoredScaled(0xE0FFFFFFu, &ball, at[0], at[1], 1.5f, 1.25f);
            }
        }
        for (const auto& click : m_Clicks)
            batch.DrawColoredWithFlags(0xFF4080FFu, m_pBrick, float(click.first - 16), float(click.second - 16),
                                       Engine::Graphics::DRAW_BLEND_ADD);
        batch.DrawColored(0xFFFFFFFFu, m_pPlayer.Get(), float(m_nPlayerX), float(HEIGHT - 64));
        batch.DrawColored(0xA0FFFFFFu, m_pCursor.Get(), float(m_nCursorX - 16), float(m_nCursorY - 16));
    }

    void Main() override
    {
        Engine::CStdGameApplication::Main();
        if (auto* software = dynamic_cast<CGraphics_SFTW*>(m_pGraphics.get()))
        {
            NoteLastFrame(*software, true);
            m_Report["window_shows_back_buffer"] =
                DriverTest::WindowColours(GetWindow().GetHandle(), WIDTH, HEIGHT) ==
                        DriverTest::BackBufferColours(*software)
                    ? "1"
                    : "0";
        }
        m_Report["frames"] = std::to_string(m_nFrames);
        m_Report["escape"] = m_bEscape ? "1" : "0";
        m_Report["player_x"] = std::to_string(m_nPlayerX);
        m_Report["cursor"] = std::to_string(m_nCursorX) + " " + std::to_string(m_nCursorY);
        std::string clicks;
        for (const auto& click : m_Clicks)
            clicks += std::to_string(click.first) + "," + std::to_string(click.second) + " ";
        m_Report["clicks"] = clicks;
        m_Report["queue_ready"] = m_pGraphics->GetRenderQueue().IsReady() ? "1" : "0";
        m_Report["line_batch_ready"] = m_pGraphics->GetLineBatch().IsReady() ? "1" : "0";
        m_Report["dirty_rects"] = m_pGraphics->GetDirtyRects() ? "1" : "0";
    }

    const Report& GetReport() const { return m_Report; }

private:
    // How much of the screen the frame just presented showed, and with `compare` its picture
    // against the same scene drawn in full (dirty rectangles off for one frame).
    void NoteLastFrame(CGraphics_SFTW& graphics, bool compare)
    {
        int presented = 0;
        for (const auto& rect : graphics.GetPresentationList())
            presented += (std::min(rect.right, WIDTH) - rect.left) * (std::min(rect.bottom, HEIGHT) - rect.top);
        m_nLeastPresented = std::min(m_nLeastPresented, presented);
        m_Report["least_presented"] = std::to_string(m_nLeastPresented);
        if (!compare)
            return;
        const std::vector<uint32_t> dirty = DriverTest::BackBufferColours(graphics);
        graphics.DisableDirtyRects();
        RenderFrame();
        const std::vector<uint32_t> full = DriverTest::BackBufferColours(graphics);
        graphics.EnableDirtyRects();
        int differing = 0;
        for (size_t i = 0; i < dirty.size() && i < full.size(); ++i)
            differing += dirty[i] != full[i];
        if (m_bTransformed)
        {
            ++m_nTransformedChecks;
            m_nWorstTransformed = std::max(m_nWorstTransformed, differing);
        }
        else
        {
            ++m_nChecks;
            m_nWorstDifference = std::max(m_nWorstDifference, differing);
        }
        m_Report["checks"] = std::to_string(m_nChecks);
        m_Report["worst_difference"] = std::to_string(m_nWorstDifference);
        m_Report["transformed_checks"] = std::to_string(m_nTransformedChecks);
        m_Report["worst_transformed_difference"] = std::to_string(m_nWorstTransformed);
    }

    // Frame by frame: the player's key, the mouse and a click, Escape.
    void RunScript()
    {
        const HWND window = GetWindow().GetHandle();
        switch (m_nFrames)
        {
        case 3:
            PlatformTest::PushKey(window, true, SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0);
            break;
        case 5:
            PlatformTest::PushKey(window, false, SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0);
            break;
        case 7:
            PlatformTest::PushMotion(window, 400, 300);
            break;
        case 9:
            PlatformTest::PushButton(window, true, SDL_BUTTON_LEFT, 400, 300);
            break;
        case 11:
            PlatformTest::PushButton(window, false, SDL_BUTTON_LEFT, 400, 300);
            break;
        case 13:
            PlatformTest::PushMotion(window, 620, 90);
            break;
        case 40:
            PlatformTest::PushKey(window, true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0);
            break;
        default:
            break;
        }
    }

    std::string m_DataFolder;
    ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pFile;
    std::vector<ref_ptr<CSprite>> m_Balls;
    ref_ptr<CSprite> m_pPlayer;
    ref_ptr<CSprite> m_pCursor;
    ref_ptr<CSprite> m_pPlain;
    CSprite* m_pBrick = nullptr;
    CSprite* m_pSign = nullptr;
    int m_nFrames = 0;
    int m_nStep = 0;
    int m_nPlayerX = 100;
    int m_nCursorX = 0;
    int m_nCursorY = 0;
    bool m_bEscape = false;
    std::vector<std::pair<int, int>> m_Clicks;
    int m_nLeastPresented = WIDTH * HEIGHT;
    int m_nChecks = 0;
    int m_nWorstDifference = 0;
    bool m_bTransformed = false;
    int m_nTransformedChecks = 0;
    int m_nWorstTransformed = 0;
    Report m_Report;
};

Report ReadReport(const std::string& path)
{
    Report report;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            report[line.substr(0, space)] = line.substr(space + 1);
    }
    return report;
}

// ---------------------------------------------------------------------------------------------
// Fixture: an X server for the program, SDL's X11 video on it, the software driver's factory.

class SpriteRun : public CAppFixture
{
protected:
    SpriteRun() : CAppFixture(false) {}

    static void SetUpTestSuite() { s_pServer = new PlatformTest::CXvfb(); }
    static void TearDownTestSuite()
    {
        delete s_pServer;
        s_pServer = nullptr;
    }
    void SetUp() override
    {
        CAppFixture::SetUp();
        Platform::ShutdownUserInterface();
        m_pDisplay = std::make_unique<Tests::CScopedEnvironment>("DISPLAY", s_pServer->Display().c_str());
        m_pVideo = std::make_unique<Tests::CScopedEnvironment>("SDL_VIDEODRIVER", "x11");
    }
    void TearDown() override
    {
        Platform::ShutdownUserInterface();
        m_pVideo.reset();
        m_pDisplay.reset();
        CAppFixture::TearDown();
    }

    static PlatformTest::CXvfb* s_pServer;
    std::unique_ptr<Tests::CScopedEnvironment> m_pDisplay;
    std::unique_ptr<Tests::CScopedEnvironment> m_pVideo;
};

PlatformTest::CXvfb* SpriteRun::s_pServer = nullptr;

} // namespace

TEST_F(SpriteRun, TheEngineDrawsSpritesOfABuiltLibraryAndAnswersScriptedInput)
{
    const std::string data = m_Folder / "data";
    m_Folder.MakeFolder("data/spr");
    m_Folder.MakeFolder("pictures");
    BuildLibrary(m_Folder / "pictures", data + "/spr/run.spr");
    const std::string reportPath = m_Folder / "report.txt";
    // The software driver in an 800 x 600 window, as the settings file asks.
    WriteSettings(R"(<settings><graphics driver="SFTW" fullscreen="Off" bpp32="1" window_width="800" )"
                  R"(window_height="600"/></settings>)");

    const int status = RunInChild([&] {
        CSpriteRunApplication application(data);
        if (!application.Execute())
            return 2;
        std::ofstream out(reportPath);
        for (const auto& entry : application.GetReport())
            out << entry.first << " " << entry.second << "\n";
        return out ? 0 : 3;
    });
    ASSERT_EQ(status, 0);

    Report report = ReadReport(reportPath);
    // The log of the child, written where the application writes it.
    CSpriteRunApplication named(data);
    named.InitCrashReporter();
    std::string logPath = named.GetLogFilePath().GetString();
    std::replace(logPath.begin(), logPath.end(), '\\', '/');
    const std::string log = Tests::CTestFolder::Read(logPath);

    ASSERT_EQ(report.count("frames"), 1u) << log;
    EXPECT_EQ(report["escape"], "1") << "Escape ended the run after " << report["frames"] << " frames";
    EXPECT_EQ(report["player_x"], "116") << "one press of the right arrow";
    EXPECT_EQ(report["cursor"], "620 90");
    EXPECT_EQ(report["clicks"], "400,300 ");
    EXPECT_EQ(report["queue_ready"], "1");
    EXPECT_EQ(report["line_batch_ready"], "1");
    EXPECT_EQ(report["dirty_rects"], "1");

    // Integer positions, no scaling: the redrawn rectangles give the full redraw's picture.
    EXPECT_GE(std::atoi(report["checks"].c_str()), 2);
    EXPECT_EQ(report["worst_difference"], "0");
    // Scaled and turned sprites: cut quads recompute their texture coordinates and cut turned
    // quads become other triangles, so single pixels along cuts and edges may differ. Tolerance:
    // 0.02 % of the screen (96 pixels) in any frame.
    EXPECT_GE(std::atoi(report["transformed_checks"].c_str()), 3);
    EXPECT_LE(std::atoi(report["worst_transformed_difference"].c_str()), WIDTH * HEIGHT / 5000);
    EXPECT_LT(std::atoi(report["least_presented"].c_str()), WIDTH * HEIGHT / 2)
        << "only the changed cells are presented";
    EXPECT_EQ(report["window_shows_back_buffer"], "1");
    RecordProperty("frames", report["frames"]);
    RecordProperty("least_presented_pixels", report["least_presented"]);
    RecordProperty("worst_transformed_difference", report["worst_transformed_difference"]);

    // Start and stop with their log sections, in order.
    const char* const sections[] = {
        "[CPU Info begin]",
        "[Memory Status begin]",
        "Initializing Graphic Driver 'Software Emulation'",
        "[Initializing Standard Application begin]",
        "[Initializing Keyboard begin]",
        "[Initializing Keyboard end]",
        "[Initializing Mouse begin]",
        "[Initializing Mouse end]",
        "[Initializing Standard Application end]",
        "[Destroying Standard Application begin]",
        "[Destroying Standard Application end]",
    };
    size_t position = 0;
    for (const char* section : sections)
    {
        const size_t found = log.find(section, position);
        ASSERT_NE(found, std::string::npos) << section << " (in order) in\n" << log;
        position = found;
    }
    EXPECT_EQ(log.find("EXCEPTION FOUND"), std::string::npos) << log;
}

} // namespace AppTest
