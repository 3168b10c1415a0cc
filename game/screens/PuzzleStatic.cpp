/*
 * Draws the game's static either through the engine static, for a picture, or as its own text in
 * the client rectangle.
 */
#include "game/screens/PuzzleStatic.h"

#include "engine/controls/ControlsDrawContext.h"
#include "engine/graphics/DrawCommand.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/TextRenderer.h"

void CPuzzleStatic::Draw(Engine::Controls::CControlsDrawContext& context)
{
    // A sprite-object picture goes to the engine static's drawing, and no text is drawn.
    if (GetPlaceSpriteObject())
    {
        CStatic::Draw(context);
        return;
    }
    Engine::ref_ptr<Engine::Graphics::CFont> font = GetFont();
    // Without a font nothing is drawn.
    if (!font)
        return;
    Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
    renderer.SetFont(font.Get());
    renderer.SetColor(m_dwTextColor);
    context.EnableAlphaBlend();
    const Engine::CWideString& text = GetTextW();
    // The text is laid out from the client's top-left across its full width and height at scale 1,
    // then flushed.
    renderer.DrawText(0.0f, 0.0f, text.GetString(), text.GetLength(), float(m_rcClient.right - m_rcClient.left),
                      float(m_rcClient.bottom - m_rcClient.top), 1.0f, 1.0f, GetTextLayout(m_dwStyle),
                      Engine::Graphics::DRAW_SMOOTH);
    context.Flush();
}
