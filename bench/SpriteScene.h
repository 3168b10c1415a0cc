#pragma once
// The sprite scene that the drawing benchmarks share, so that their rates compare: 200
// alpha-blended 64 x 64 discs at fixed pseudo-random places on an 800 x 600 screen, and the
// scene's sprite source.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/Texture.h"
#include "engine/images/Bitmap.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace BenchSupport
{
using namespace Engine;
using namespace Engine::Graphics;

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int SPRITE_SIZE = 64;
constexpr int SCENE_SPRITES = 200;

inline uint32_t NextNoise(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed ^ (seed >> 15);
}

// The scene's sprite: an alpha disc with a soft edge, bytes red, green, blue, alpha.
inline std::vector<uint8_t> DiscPixels()
{
    std::vector<uint8_t> pixels(size_t(SPRITE_SIZE) * SPRITE_SIZE * 4);
    uint8_t* p = pixels.data();
    const float centre = (SPRITE_SIZE - 1) / 2.0f;
    for (int y = 0; y < SPRITE_SIZE; ++y)
        for (int x = 0; x < SPRITE_SIZE; ++x, p += 4)
        {
            const float distance = std::hypot(x - centre, y - centre);
            const float alpha = std::fmin(std::fmax((centre - distance) / 6.0f, 0.0f), 1.0f);
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = uint8_t(128 + x);
            p[3] = uint8_t(alpha * 255.0f);
        }
    return pixels;
}

inline ref_ptr<CBitmap> DiscBitmap()
{
    ref_ptr<CBitmap> bitmap = new CBitmap();
    bitmap->Create(SPRITE_SIZE, SPRITE_SIZE);
    const std::vector<uint8_t> pixels = DiscPixels();
    std::memcpy(bitmap->GetPixels(), pixels.data(), pixels.size());
    return bitmap;
}

struct SPlace
{
    float x, y;
};

// The places of the scene's sprites; a larger scene starts with the places of the smaller one.
inline std::vector<SPlace> ScenePlaces(int count = SCENE_SPRITES)
{
    std::vector<SPlace> places;
    uint32_t seed = 99;
    for (int i = 0; i < count; ++i)
    {
        const int x = int(NextNoise(seed) % (SCREEN_WIDTH + SPRITE_SIZE)) - SPRITE_SIZE / 2;
        const int y = int(NextNoise(seed) % (SCREEN_HEIGHT + SPRITE_SIZE)) - SPRITE_SIZE / 2;
        places.push_back({float(x), float(y)});
    }
    return places;
}

// A sprite of one frame of one piece that covers its whole texture and has transparent pixels,
// as most sprites of a sprite file are: its commands keep alpha blending.
class CBenchSprite : public CReferenced, public ISpriteSource
{
public:
    CBenchSprite(CTexture* texture, int width, int height)
    {
        m_Template.ResetState();
        m_Template.m_pSource = this;
        m_Piece.m_pTexture = texture;
        m_Piece.m_bHasTransparency = true;
        m_Piece.m_nBitmapWidth = m_Piece.m_nX1 = m_Piece.m_nFrameWidth = width;
        m_Piece.m_nBitmapHeight = m_Piece.m_nY1 = m_Piece.m_nFrameHeight = height;
    }
    const CDrawCommand& GetCommandTemplate() const override { return m_Template; }
    bool HasAnimation() const override { return true; }
    int GetPieceCount(int) const override { return 1; }
    bool GetPiece(int frame, int piece, SSpritePiece& out) const override
    {
        if (frame != 0 || piece != 0)
            return false;
        out = m_Piece;
        return true;
    }
    void DrawPieces(const CDrawCommand& command, CSpriteBatch* batch) override
    {
        if (batch)
            batch->EmitCommand(command);
    }

private:
    CDrawCommand m_Template;
    SSpritePiece m_Piece;
};

} // namespace BenchSupport
