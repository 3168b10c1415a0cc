// Immediate drawing of a sprite, frame selection and the matrix-mode command. The queued twins of
// the drawing variants are the builders of CSpriteBatch; the cutting into pieces and tiles is
// CSprite::DrawPieces (Sprite.cpp).
#include "engine/sprites/Sprite.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/RenderQueue.h"

#include <cstdint>

namespace Engine
{
namespace Graphics
{

// Frame counts of zero or less leave the current frame as it is and report 0. Otherwise the frame
// becomes index modulo the count, with negative indexes counted back from the last frame. The
// return is the number of whole cycles the index lies outside the range, and it is never negative.
int CSprite::SetFrameWrapped(int index)
{
    const int count = GetFrameCount();
    if (count <= 0)
        return 0;
    // In 64 bits: count - index - 1 does not fit an int for the most negative indexes.
    const int64_t total = count;
    const int64_t wanted = index;
    if (wanted < 0)
    {
        // back counts steps from the last frame toward the first. With 4 frames and -1, back is 4,
        // so the frame is 4 - 0 - 1 = 3 and 1 is returned. With -5, back is 8, so the frame is 3
        // and 2 is returned.
        const int64_t back = total - wanted - 1;
        m_Template.m_nFrame = static_cast<int>(total - back % total - 1);
        return static_cast<int>(back / total);
    }
    // With 4 frames and index 9, the frame is 1 and 2 is returned.
    m_Template.m_nFrame = static_cast<int>(wanted % total);
    return static_cast<int>(wanted / total);
}

void CSprite::GetBitmapSize(const CTexture* texture, int& width, int& height)
{
    GetTextureBitmapSize(texture, width, height);
}

// Fills command for a draw through a 2x3 matrix without drawing it. The template supplies the
// frame and the other defaults, the source rectangle and color are overridden, and DRAW_MATRIX is
// added to the given flags.
void CSprite::InitWithMatrix(CDrawCommand& command, const Geometry::CMatrix23& matrix, float sourceX, float sourceY,
                             float sourceWidth, float sourceHeight, uint32_t color, uint32_t flags) const
{
    command = m_Template;
    command.m_bCentered = 1;
    // The six coefficients go in the order a, b, tx, then c, d, ty.
    command.m_Matrix[0] = matrix.a;
    command.m_Matrix[1] = matrix.b;
    command.m_Matrix[2] = matrix.tx;
    command.m_Matrix[3] = matrix.c;
    command.m_Matrix[4] = matrix.d;
    command.m_Matrix[5] = matrix.ty;
    command.m_fSourceX = sourceX;
    command.m_fSourceY = sourceY;
    command.m_fSourceWidth = sourceWidth;
    command.m_fSourceHeight = sourceHeight;
    command.SetColor(color);
    command.m_nFlags = flags | DRAW_MATRIX;
}

// This is the common end of every immediate draw below. It settles the flags on command, and the
// caller sees the change because command is a reference. It then draws either through DrawPieces
// or as a single quad on the render queue.
void CSprite::DrawCommandNow(CDrawCommand& command, bool smooth)
{
    // Smooth replaces all flags, including any tiling or blend bits from the template, with
    // smoothing plus alpha blending. Otherwise a command with no blend bits gets alpha blending,
    // so flags of 0 still draw blended.
    if (smooth)
        command.m_nFlags = DRAW_SMOOTH | DRAW_BLEND_ALPHA;
    else if ((command.m_nFlags & DRAW_BLEND_MASK) == 0)
        command.m_nFlags |= DRAW_BLEND_ALPHA;
    // Without a graphics object nothing is drawn, but the flag changes above have already been
    // made.
    if (!m_pGraphics)
        return;
    // Only animated sprites go through DrawPieces, and only when the frame has more than one piece
    // or tiling is asked for. A negative frame is looked up as frame 0. Everything else is drawn
    // as one quad at once.
    if (m_bAnimated &&
        (GetPieceCount(std::max(command.m_nFrame, 0)) > 1 || (command.m_nFlags & DRAW_TILING_MASK) != 0))
        DrawPieces(command, nullptr);
    else
        m_pGraphics->GetRenderQueue().DrawQuadNow(command);
}

namespace
{
// These helpers only fill fields of a copy of the template, so the draw methods never change the
// sprite's own template.
void SetSource(CDrawCommand& command, float x, float y, float width, float height)
{
    command.m_fSourceX = x;
    command.m_fSourceY = y;
    command.m_fSourceWidth = width;
    command.m_fSourceHeight = height;
}

void SetPosition(CDrawCommand& command, float x, float y)
{
    command.m_fX = x;
    command.m_fY = y;
}

void SetScale(CDrawCommand& command, float x, float y)
{
    command.m_fScaleX = x;
    command.m_fScaleY = y;
}
} // namespace

void CSprite::Draw(float x, float y)
{
    // Everything but the position comes from the template as set on the sprite.
    CDrawCommand command = m_Template;
    SetPosition(command, x, y);
    DrawCommandNow(command, false);
}

void CSprite::DrawSmooth(float x, float y)
{
    // This works like Draw, except that the template's flags are replaced by smoothing and alpha
    // blending.
    CDrawCommand command = m_Template;
    SetPosition(command, x, y);
    DrawCommandNow(command, true);
}

void CSprite::DrawColored(uint32_t color, float x, float y)
{
    CDrawCommand command = m_Template;
    SetPosition(command, x, y);
    command.SetColor(color);
    DrawCommandNow(command, false);
}

void CSprite::DrawColoredWithFlags(uint32_t color, float x, float y, uint32_t flags)
{
    CDrawCommand command = m_Template;
    SetPosition(command, x, y);
    command.SetColor(color);
    // The given flags replace the template's flags outright. If they hold no blend bits, alpha
    // blending is added.
    command.m_nFlags = flags;
    DrawCommandNow(command, false);
}

void CSprite::DrawRegionFromRowAt(float x, float y, int top, int width, int height)
{
    CDrawCommand command = m_Template;
    SetPosition(command, x, y);
    // The source starts at column 0 and row top of the bitmap and is width by height.
    SetSource(command, 0.0f, static_cast<float>(top), static_cast<float>(width), static_cast<float>(height));
    DrawCommandNow(command, false);
}

void CSprite::DrawScaledCenteredSmooth(float x, float y, float scaleX, float scaleY)
{
    CDrawCommand command = m_Template;
    SetPosition(command, x, y);
    command.m_bCentered = 1;
    SetScale(command, scaleX, scaleY);
    // Drawn smooth, so the template's flags are dropped.
    DrawCommandNow(command, true);
}

void CSprite::DrawColoredScaledCenteredWithFlags(uint32_t color, float x, float y, float scaleX, float scaleY,
                                                 uint32_t flags)
{
    CDrawCommand command = m_Template;
    SetPosition(command, x, y);
    command.m_bCentered = 1;
    command.SetColor(color);
    SetScale(command, scaleX, scaleY);
    // These flags replace the template's flags. The call is not smooth, so any blend bits in flags
    // are kept.
    command.m_nFlags = flags;
    DrawCommandNow(command, false);
}

void CSprite::DrawColoredScaledFloat(uint32_t color, float x, float y, int scaleX, int scaleY)
{
    CDrawCommand command = m_Template;
    SetPosition(command, x, y);
    command.SetColor(color);
    // The integer scale factors go in as floats, so 3 becomes 3.0f.
    SetScale(command, static_cast<float>(scaleX), static_cast<float>(scaleY));
    DrawCommandNow(command, false);
}

void CSprite::DrawRotatedRegionFromRow(float x, float y, float angle, int top, int width, int height)
{
    CDrawCommand command = m_Template;
    SetPosition(command, x, y);
    command.m_bCentered = 1;
    // Adds an angle and the centred flag to the row-based source cut of DrawRegionFromRowAt.
    command.m_fAngle = angle;
    SetSource(command, 0.0f, static_cast<float>(top), static_cast<float>(width), static_cast<float>(height));
    DrawCommandNow(command, false);
}

void CSprite::DrawColoredAt(uint32_t color, const float (&point)[2])
{
    DrawColored(color, point[0], point[1]);
}

void CSprite::DrawRegionAt(const float (&point)[2], int width, int height)
{
    CDrawCommand command = m_Template;
    SetPosition(command, point[0], point[1]);
    // The source starts at the bitmap's top-left corner and is width by height.
    SetSource(command, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    DrawCommandNow(command, false);
}

void CSprite::DrawColoredRegionAt(uint32_t color, const float (&point)[2], int width, int height)
{
    CDrawCommand command = m_Template;
    SetPosition(command, point[0], point[1]);
    command.SetColor(color);
    SetSource(command, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    DrawCommandNow(command, false);
}

void CSprite::DrawInt(int x, int y)
{
    Draw(static_cast<float>(x), static_cast<float>(y));
}

void CSprite::DrawColoredInt(uint32_t color, int x, int y)
{
    DrawColored(color, static_cast<float>(x), static_cast<float>(y));
}

void CSprite::DrawRegion(int x, int y, float width, float height)
{
    CDrawCommand command = m_Template;
    SetPosition(command, static_cast<float>(x), static_cast<float>(y));
    // Unlike the other region draws, width and height arrive as floats and are used as given, so
    // fractional source sizes pass through.
    SetSource(command, 0.0f, 0.0f, width, height);
    DrawCommandNow(command, false);
}

void CSprite::DrawRegionFromRow(int x, int y, int top, int width, int height)
{
    DrawRegionFromRowAt(static_cast<float>(x), static_cast<float>(y), top, width, height);
}

void CSprite::DrawRegionFromColumnSmooth(int x, int y, int left, int width, int height)
{
    CDrawCommand command = m_Template;
    SetPosition(command, static_cast<float>(x), static_cast<float>(y));
    // The source starts at column left of row 0, the column counterpart of DrawRegionFromRowAt. It
    // is drawn smooth, which drops the template's flags.
    SetSource(command, static_cast<float>(left), 0.0f, static_cast<float>(width), static_cast<float>(height));
    DrawCommandNow(command, true);
}

void CSprite::DrawColoredCenteredInt(uint32_t color, int x, int y)
{
    CDrawCommand command = m_Template;
    SetPosition(command, static_cast<float>(x), static_cast<float>(y));
    command.m_bCentered = 1;
    command.SetColor(color);
    DrawCommandNow(command, false);
}

void CSprite::DrawColoredScaledAtOrigin(uint32_t color, float scaleX, float scaleY)
{
    CDrawCommand command = m_Template;
    SetPosition(command, 0.0f, 0.0f);
    command.SetColor(color);
    SetScale(command, scaleX, scaleY);
    // Drawn with smoothing, so the template's flags are replaced by smoothing and alpha blending.
    DrawCommandNow(command, true);
}

void CSprite::DrawColoredScaledCenteredSmoothInt(uint32_t color, int x, int y, float scaleX, float scaleY)
{
    CDrawCommand command = m_Template;
    SetPosition(command, static_cast<float>(x), static_cast<float>(y));
    command.m_bCentered = 1;
    command.SetColor(color);
    SetScale(command, scaleX, scaleY);
    DrawCommandNow(command, true);
}

void CSprite::DrawColoredSizedAtOrigin(uint32_t color, int scaleX, int scaleY)
{
    CDrawCommand command = m_Template;
    SetPosition(command, 0.0f, 0.0f);
    command.SetColor(color);
    // This matches DrawColoredScaledAtOrigin except for the integer scales and no smoothing, so
    // the template's flags stay.
    SetScale(command, static_cast<float>(scaleX), static_cast<float>(scaleY));
    DrawCommandNow(command, false);
}

void CSprite::DrawAtPoint(const int (&point)[2])
{
    DrawInt(point[0], point[1]);
}

void CSprite::DrawColoredAtPoint(uint32_t color, const int (&point)[2])
{
    DrawColoredInt(color, point[0], point[1]);
}

void CSprite::DrawCenteredAtPoint(const int (&point)[2])
{
    CDrawCommand command = m_Template;
    SetPosition(command, static_cast<float>(point[0]), static_cast<float>(point[1]));
    command.m_bCentered = 1;
    DrawCommandNow(command, false);
}

void CSprite::DrawRotatedAtPoint(const int (&point)[2], float angle)
{
    CDrawCommand command = m_Template;
    SetPosition(command, static_cast<float>(point[0]), static_cast<float>(point[1]));
    command.m_bCentered = 1;
    command.m_fAngle = angle;
    DrawCommandNow(command, false);
}

void CSprite::DrawTransformedAtPoint(const int (&point)[2], float angle, float scaleX, float scaleY,
                                     const float (&pivot)[2])
{
    CDrawCommand command = m_Template;
    SetPosition(command, static_cast<float>(point[0]), static_cast<float>(point[1]));
    command.m_bCentered = 1;
    command.m_fAngle = angle;
    SetScale(command, scaleX, scaleY);
    // Only this draw sets a pivot. The others keep whatever pivot the template holds.
    command.m_fPivotX = pivot[0];
    command.m_fPivotY = pivot[1];
    // Smooth, so any flags the template carried are replaced.
    DrawCommandNow(command, true);
}

} // namespace Graphics
} // namespace Engine
