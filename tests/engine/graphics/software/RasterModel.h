#pragma once
// A slow reference for the rasteriser, written pixel by pixel from the rules of the routines and
// the blend formulas, sharing no code with the rasteriser. Pictures drawn by the routines are
// compared with pictures drawn by this model.

#include "engine/graphics/software/Rasteriser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RasterModel
{

enum class EPath
{
    Packed,
    Table,
};

// The four bytes of a pixel, lowest address first.
constexpr uint32_t Pixel(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3)
{
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

// One target pixel d after blending source s (a texel, or the fill colour) by `mode` on `path`.
// `colour` modulates s unless it is 0xFFFFFFFF or `modulate` is false (fills).
uint32_t Blend(uint32_t d, uint32_t s, int mode, uint32_t colour, bool modulate, EPath path);

// A picture with a margin of guard pixels around it in every direction, so that writes outside
// the target show up (and ASan sees reads beyond the buffer as well).
class CImage
{
public:
    CImage(int width, int height, int margin = 3);

    Engine::Graphics::CRasterTarget Target();
    uint32_t& At(int x, int y) { return m_Pixels[Index(x, y)]; }
    uint32_t At(int x, int y) const { return m_Pixels[Index(x, y)]; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Margin() const { return m_nMargin; }
    // Every pixel, margins included, compared.
    bool operator==(const CImage& other) const { return m_Pixels == other.m_Pixels; }
    // The first pixel (margins included, as x, y relative to the target) where two pictures
    // differ, as text; empty when they are equal.
    std::string FirstDifference(const CImage& other) const;
    void FillNoise(uint32_t seed);

private:
    size_t Index(int x, int y) const
    {
        return size_t(y + m_nMargin) * size_t(m_nWidth + 2 * m_nMargin) + size_t(x + m_nMargin);
    }

    int m_nWidth, m_nHeight, m_nMargin;
    std::vector<uint32_t> m_Pixels;
};

// A texture whose texels sit in a buffer of exactly width x height, so that ASan reports any
// read outside.
struct CTexels
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> texels;

    Engine::Graphics::CRasterTexture Source() const { return {texels.data(), nWidth, nHeight}; }
    uint32_t At(int x, int y) const { return texels[size_t(y) * nWidth + x]; }
};

// The routines, pixel by pixel.
void FillRect(CImage& image, float x0, float y0, float x1, float y1, int mode, uint32_t colour, EPath path);
void BlitRect(CImage& image, const CTexels& texture, float x0, float y0, float x1, float y1, int32_t u0, int32_t v0,
              int mode, uint32_t colour, EPath path);
void StretchRect(CImage& image, const CTexels& texture, float x0, float y0, float x1, float y1, int32_t u0,
                 int32_t v0, int32_t u1, int32_t v1, int mode, uint32_t colour, EPath path);
void DrawTriangle(CImage& image, const CTexels& texture, const Engine::Graphics::CRasterPoint (&points)[3], int mode,
                  uint32_t colour, EPath path);

// A small deterministic generator for test cases.
class CRandom
{
public:
    explicit CRandom(uint32_t seed) : m_nState(seed) {}
    uint32_t Next()
    {
        m_nState = m_nState * 1664525u + 1013904223u;
        return m_nState ^ (m_nState >> 15);
    }
    int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
    // A multiple of 1/16 in [lo, hi].
    float Coordinate(float lo, float hi) { return float(Range(int(lo * 16), int(hi * 16))) / 16.0f; }

private:
    uint32_t m_nState;
};

} // namespace RasterModel
