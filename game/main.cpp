// The game's entry point. The game itself is not built yet: until it is, this program runs the
// engine's sprite demo and says so. The demo is an application of the engine's framework started
// the standard way ("Settings.xml" of the current folder names the software driver and the 800 x
// 600 window), asking for the render queue and for keyboard and mouse from the window's messages.
// It loads the sample sprite library the build made ("spr/demo.spr" in the "data" folder next to
// the executable) and draws, through the render queue in dirty-rectangle mode, a tiled floor, a
// ribbon of six pieces, turning gems, a gem the arrow keys move, the mouse cursor and a mark where
// the mouse was clicked. Escape or closing the window ends it, and so does the time limit (the
// first argument, in seconds; default 30; 0 for none).
#include "engine/app/ApplicationMain.h"
#include "engine/app/StdGameApplication.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/sprites/Sprite.h"
#include "engine/core/VirtualKeyMap.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/sprites/AnimSprite.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/SprFileManager.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Modules.h"
#include "platform/windows/Windowing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace
{
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
using Input::KEY_DOWN;
using Input::KEY_ESCAPE;
using Input::KEY_LEFT;
using Input::KEY_RIGHT;
using Input::KEY_UP;
constexpr int GEMS = 12;
constexpr size_t MAX_MARKS = 32;

double g_fSeconds = 30.0;
std::string g_LogPath;
int g_nFrames = 0;

// The folder of the executable, with a trailing separator.
std::string ExecutableFolder()
{
    char path[4096] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string folder(path, length);
    const size_t slash = folder.find_last_of("/\\");
    return slash == std::string::npos ? std::string("./") : folder.substr(0, slash + 1);
}

class CDemoApplication : public CStdGameApplication
{
public:
    // What the demo asks of the engine: the render queue, keyboard and mouse through messages.
    static constexpr int FEATURES = GRAPHICS_FEATURE_RENDER_QUEUE;
    static constexpr int SERVICES =
        SERVICE_MOUSE | SERVICE_KEYBOARD | SERVICE_KEYBOARD_MESSAGES | SERVICE_MOUSE_MESSAGES;

    CDemoApplication()
    {
        SetTitle("Moravel");
        SetWindowTitle("Moravel (engine sprite demo: the game is not built yet)");
        SetWindowSize(WIDTH, HEIGHT);
        SetMaxFps(60);
    }

    void GetConfigFileName(CString& name) override { name = "Moravel.cfg"; }
    void GetPakFileName(CString& name) override { name.Empty(); }
    void GetLocaleFileName(CString& name) override { name.Empty(); }

    // The engine's standard start-up asks for these only: the rest (sound, controls, particles,
    // the line batch) is not built yet.
    int GetRequestedGraphicsFeatures() const override { return FEATURES; }
    int GetRequestedServices() const override { return SERVICES; }
    // A window of 32-bit colour unless "Settings.xml" says otherwise.
    void GetGraphicsParams(CGraphics::CParams& params) override
    {
        CStdGameApplication::GetGraphicsParams(params);
        params.m_bFullScreen = false;
        params.m_nColorBits = 24;
    }

    void OnCreateGame() override
    {
        g_LogPath = GetLogFilePath().GetString();
        std::replace(g_LogPath.begin(), g_LogPath.end(), '\\', '/');
        if (!CLog::GetInstance().IsOpen())
            g_LogPath = "(none: '" + g_LogPath + "' cannot be written)";
        // The library the build made lies in the "data" folder next to the executable.
        CFileManager& files = CFileManager::GetInstance();
        files.SetDataFolderMode(true);
        files.AddFolder((ExecutableFolder() + "data").c_str());
        m_pFile = m_pGraphics->GetSprFileManager()->LoadSprFile("spr/demo.spr", false);
        SprFile::CAnimSprite& gem = m_pFile->FindAnimSprite("gem");
        for (int i = 0; i < GEMS; ++i)
            m_Gems.push_back(gem.CreateSprite());
        m_pPlayer = gem.CreateSprite();
        m_pFloor = m_pFile->GetSprite("floor");
        m_pBanner = m_pFile->GetSprite("banner");
        m_pCursor = m_pFile->GetSprite("cursor");
    }

    void OnDestroyGame() override
    {
        m_Gems.clear();
        m_pPlayer.Reset();
        m_pFloor = m_pBanner = m_pCursor = nullptr;
        m_pFile.Reset();
    }

    // Input, once per frame.
    void OnBeforeTicks(double time, double) override
    {
        ++g_nFrames;
        const Input::CKeyboardState& keyboard = m_pInputManager->GetKeyboard();
        const Input::CMouseState& mouse = m_pInputManager->GetMouse();
        const int step = 4;
        if (keyboard.IsKeyDown(KEY_LEFT))
            m_nPlayerX = std::max(0, m_nPlayerX - step);
        if (keyboard.IsKeyDown(KEY_RIGHT))
            m_nPlayerX = std::min(WIDTH - 32, m_nPlayerX + step);
        if (keyboard.IsKeyDown(KEY_UP))
            m_nPlayerY = std::max(0, m_nPlayerY - step);
        if (keyboard.IsKeyDown(KEY_DOWN))
            m_nPlayerY = std::min(HEIGHT - 32, m_nPlayerY + step);
        if (mouse.IsButtonPressed(0))
        {
            m_Marks.push_back({mouse.GetX(), mouse.GetY()});
            if (m_Marks.size() > MAX_MARKS)
                m_Marks.pop_front();
        }
        const bool timeUp = g_fSeconds > 0 && time - double(m_nStartTime) * 1e-6 >= g_fSeconds;
        if ((keyboard.IsKeyPressed(KEY_ESCAPE) || timeUp) && !m_bClosing)
        {
            m_bClosing = true;
            PostMessageA(GetWindow().GetHandle(), WM_CLOSE, 0, 0);
        }
    }

    void OnTick(double time, double) override { m_fTime = time - double(m_nStartTime) * 1e-6; }

    void Draw() override
    {
        CSpriteBatch batch(m_pGraphics.get());
        // The floor, at once: the stone tile repeated over the screen, opaque.
        m_pFloor->GetTemplate().m_nFlags = DRAW_TILE_X | DRAW_TILE_Y | DRAW_OPAQUE;
        m_pFloor->DrawRegion(0, 0, float(WIDTH), float(HEIGHT));
        m_pFloor->GetTemplate().m_nFlags = 0;

        // Everything else is queued: the ribbon, the gems going round, the player's gem, the
        // marks of the clicks and the cursor.
        batch.DrawColored(0xFFFFFFFFu, m_pBanner, float(WIDTH / 2 - 160), 24);
        const float t = float(m_fTime);
        for (int i = 0; i < GEMS; ++i)
        {
            CSprite& gem = *m_Gems[size_t(i)];
            gem.SetFrameWrapped(int(t * 12.0f) + i);
            const float angle = t * 0.6f + float(i) * 6.2832f / GEMS;
            const int x = int(std::lround(WIDTH / 2 - 16 + 220 * std::cos(angle)));
            const int y = int(std::lround(HEIGHT / 2 + 8 + 180 * std::sin(angle)));
            const uint32_t colours[] = {0xFFFFFFFFu, 0xFF80C0FFu, 0xFFFF80C0u, 0xFFC0FF80u};
            batch.DrawColored(colours[i % 4], &gem, float(x), float(y));
        }
        m_pPlayer->SetFrameWrapped(int(t * 20.0f));
        batch.DrawColored(0xFF40E0FFu, m_pPlayer.Get(), float(m_nPlayerX), float(m_nPlayerY));
        for (const auto& mark : m_Marks)
            batch.DrawColoredWithFlags(0xFF3060A0u, m_Gems[0].Get(), float(mark.first - 16), float(mark.second - 16),
                                       DRAW_BLEND_ADD);
        const Input::CMouseState& mouse = m_pInputManager->GetMouse();
        batch.DrawColored(0xFFFFFFFFu, m_pCursor, float(mouse.GetX()), float(mouse.GetY()));
    }

private:
    ref_ptr<SprFile::CSprFile> m_pFile;
    std::vector<ref_ptr<CSprite>> m_Gems;
    ref_ptr<CSprite> m_pPlayer;
    CSprite* m_pFloor = nullptr;
    CSprite* m_pBanner = nullptr;
    CSprite* m_pCursor = nullptr;
    std::deque<std::pair<int, int>> m_Marks;
    int m_nPlayerX = WIDTH / 2 - 16;
    int m_nPlayerY = HEIGHT / 2 - 16;
    double m_fTime = 0;
    bool m_bClosing = false;
};

CStdApplication* MakeApplication()
{
    return new CDemoApplication();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        g_fSeconds = std::atof(argv[1]);
    std::printf("Moravel: the game is not built yet. Showing the engine's sprite demo instead "
                "(arrow keys, mouse, Escape).\n");
    const int result = ApplicationMain(GetModuleHandleA(nullptr), "", &MakeApplication);
    std::printf("Moravel: %d frames. Log: %s\n", g_nFrames, g_LogPath.empty() ? "(none)" : g_LogPath.c_str());
    return result;
}
