// The game's entry point. The game itself is not built yet: until it is, this program shows what
// the engine has so far and says so. It opens the engine's window with the software graphics
// driver and draws a moving test picture through the software rasteriser for a few seconds (the
// first argument, default 5) or until the window is closed.
#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Window.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "platform/Files.h"
#include "platform/Kernel.h"
#include "platform/Multimedia.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Engine;
using namespace Engine::Graphics;

namespace
{
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

struct SVertex
{
    float x, y, z, rhw;
    uint32_t colour; // alpha, red, green, blue from the top byte down: the driver's order
    float u, v;
};

uint32_t Argb(float a, float r, float g, float b)
{
    auto byte = [](float c) { return uint32_t(std::fmin(std::fmax(c, 0.0f), 1.0f) * 255.0f + 0.5f); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

void AddQuad(std::vector<SVertex>& out, const float (&x)[4], const float (&y)[4], uint32_t colour)
{
    const float u[4] = {0, 1, 1, 0};
    const float v[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        out.push_back(SVertex{x[i], y[i], 0, 1, colour, u[i], v[i]});
}

void AddRect(std::vector<SVertex>& out, float x0, float y0, float x1, float y1, uint32_t colour)
{
    AddQuad(out, {x0, x1, x1, x0}, {y0, y0, y1, y1}, colour);
}

void Draw(CGraphics& graphics, const std::vector<SVertex>& vertices, CTexture* texture, bool blend)
{
    if (vertices.empty())
        return;
    const int count = int(vertices.size());
    ref_ptr<CVertexBuffer> buffer = graphics.CreateVertexBuffer(count, sizeof(SVertex), VERTEX_FORMAT_SPRITE, true);
    buffer->Lock(0, count * int(sizeof(SVertex)), true);
    std::memcpy(buffer->GetLockedPointer(), vertices.data(), vertices.size() * sizeof(SVertex));
    buffer->Unlock();
    graphics.SetTextureFromTexture(0, texture);
    graphics.gSwitch(RS_ALPHA_BLEND, blend);
    graphics.DrawPrimitive(PRIM_QUAD_LIST, buffer, 0, count / 4, nullptr);
}

// A soft white disc with a dark rim, 64 x 64.
ref_ptr<CTexture> MakeDisc(CGraphics& graphics)
{
    ref_ptr<CBitmap> bitmap = new CBitmap();
    if (!bitmap->Create(64, 64))
        return nullptr;
    uint8_t* p = bitmap->GetPixels();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x, p += 4)
        {
            const float d = std::hypot(x - 31.5f, y - 31.5f) / 32.0f;
            const float shade = d < 0.8f ? 1.0f : 0.3f;
            p[0] = p[1] = p[2] = uint8_t(255 * shade);
            p[3] = uint8_t(255 * std::fmax(0.0f, std::fmin(1.0f, (1.0f - d) * 6.0f)));
        }
    STextureDescription description;
    description.m_pBitmap = bitmap;
    return new CTexture(graphics.CreateHardwareTexture(description).Get());
}

void DrawFrame(CGraphics& graphics, CTexture* disc, float t)
{
    graphics.SetBlendFunc(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, 0);
    std::vector<SVertex> bands;
    for (int i = 0; i < 16; ++i)
    {
        const float phase = t * 0.7f + float(i) * 0.4f;
        AddRect(bands, float(i) * WIDTH / 16, 0, float(i + 1) * WIDTH / 16, HEIGHT,
                Argb(1, 0.15f + 0.1f * std::sin(phase), 0.1f, 0.25f + 0.15f * std::cos(phase)));
    }
    Draw(graphics, bands, nullptr, false);

    // Discs on a circle (one-to-one blits), a pulsing one in the middle (stretched) and a turning
    // square (triangles).
    std::vector<SVertex> sprites;
    for (int i = 0; i < 12; ++i)
    {
        const float a = t + float(i) * 0.5236f;
        const float x = WIDTH / 2 + 220 * std::cos(a) - 32, y = HEIGHT / 2 + 200 * std::sin(a) - 32;
        const uint32_t colour =
            Argb(0.85f, 0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::sin(a + 2.1f), 0.5f + 0.5f * std::sin(a + 4.2f));
        AddRect(sprites, std::floor(x), std::floor(y), std::floor(x) + 64, std::floor(y) + 64, colour);
    }
    const float size = 90 + 40 * std::sin(t * 2);
    AddRect(sprites, WIDTH / 2 - size, HEIGHT / 2 - size, WIDTH / 2 + size, HEIGHT / 2 + size,
            Argb(0.6f, 1, 0.9f, 0.5f));
    float x[4], y[4];
    for (int k = 0; k < 4; ++k)
    {
        const float a = -t * 1.3f + float(k) * 1.5708f;
        x[k] = WIDTH / 2 + 60 * std::cos(a);
        y[k] = HEIGHT / 2 + 60 * std::sin(a);
    }
    AddQuad(sprites, x, y, 0xFFFFFFFF);
    Draw(graphics, sprites, disc, true);
    graphics.SetTextureFromTexture(0, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    std::printf("Moravel: the game is not built yet. Showing the engine's software renderer instead.\n");
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof(folder), folder);
    const std::string logPath = std::string(folder) + "moravel.log";
    CLog::GetInstance().Init(logPath.c_str());
    CLog::GetInstance().WriteLine("Moravel: the game is not built yet; engine preview with the software driver");

    CWindow window;
    {
        CGraphics_SFTW graphics(&window);
        CGraphics::CParams params;
        params.m_nWidth = WIDTH;
        params.m_nHeight = HEIGHT;
        params.m_nColorBits = 24;
        if (!graphics.Create("Moravel (engine preview: the game is not built yet)", &params))
        {
            std::printf("Moravel: no window could be opened (is there a display?). Log: %s\n", logPath.c_str());
            graphics.Destroy();
            return 1;
        }
        ref_ptr<CTexture> disc = MakeDisc(graphics);
        const DWORD start = timeGetTime();
        int frames = 0;
        for (;;)
        {
            const float t = float(timeGetTime() - start) / 1000.0f;
            if (graphics.PumpMessages(false) || t >= seconds)
                break;
            graphics.gBeginScene();
            DrawFrame(graphics, disc.Get(), t);
            graphics.gEndScene();
            graphics.gFlipBuffers();
            ++frames;
            Sleep(10);
        }
        const double elapsed = (timeGetTime() - start) / 1000.0;
        CLog::GetInstance().WriteLine("Drew %d frames in %.1f s", frames, elapsed);
        std::printf("Moravel: drew %d frames in %.1f s. Log: %s\n", frames, elapsed, logPath.c_str());
        disc.Reset();
        graphics.Destroy();
    }
    Platform::ShutdownUserInterface();
    CLog::GetInstance().Init(nullptr);
    return 0;
}
