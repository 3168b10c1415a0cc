#pragma once
// The painted scenes of the story: landscapes with depth (sky gradients, layered hills and
// mountains, water, woods, buildings) and the story's two heroes, Mira and her llama Paco, shaded
// and outlined. The story pages and the wallpapers show them (ScreenPainter.h).

#include "tools/Canvas.h"

#include <string>

namespace Paint
{

// A box of the canvas that a scene fills: u and v run 0 .. 1 across it.
struct SArea
{
    float m_fLeft = 0, m_fTop = 0, m_fWidth = 0, m_fHeight = 0;
    float X(float u) const { return m_fLeft + u * m_fWidth; }
    float Y(float v) const { return m_fTop + v * m_fHeight; }
    // A length of the given share of the box's height.
    float S(float share) const { return share * m_fHeight; }
};

// The scenes by name: "title", "village", "road", "river", "woods", "mountains", "temple",
// "castle", "home". Throws Engine::CException for another name.
void PaintScene(CCanvas& canvas, const SArea& area, const std::string& scene);
bool IsScene(const std::string& scene);

// The heroes, standing with their feet on (x, y), `height` pixels tall (the llama's back at about
// two thirds of it), facing right unless `left`.
void PaintGirl(CCanvas& canvas, float x, float y, float height, bool left = false);
void PaintLlama(CCanvas& canvas, float x, float y, float height, bool left = false);

} // namespace Paint
