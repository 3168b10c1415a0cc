// The quad arithmetic of every queued or immediate 2-D command: texture space from the piece or
// the texture, placement of a piece inside its frame, position (plain, centred, rotated or through
// the command's matrix), culling against the screen, clipping, colours and the sprite transform.
#include "engine/core/Color.h"
#include "engine/core/Matrix.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/PackedColor.h"
#include "engine/graphics/RenderQueue.h"

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace Graphics
{

namespace
{

// One axis of a piece placed at its offset inside the frame, cut to the source rectangle.
// `offset` is the piece's offset, `source` the source origin, `frame` the frame (or source) size
// and `size` the piece's size on input, its visible size on output. `place` receives where the
// piece starts inside the drawn area and `cut` how much of the piece lies before the source
// origin. False when nothing of the piece is visible.
bool PlaceOffsetPiece(float offset, float source, bool mirror, float frame, float& size, float& place, float& cut)
{
    place = std::max(0.0f, offset - source);
    cut = source - offset;
    if (cut >= size)
        return false;
    float limit;
    if (cut >= 0.0f)
    {
        limit = frame;
        if (mirror)
            place = std::max(0.0f, frame - size - offset);
    }
    else
    {
        limit = cut + frame;
        if (limit <= 0.0f)
            return false;
        if (mirror)
            place = std::max(0.0f, frame - size - offset);
        cut = 0.0f;
    }
    // The part of the piece before the source origin is not drawn, and the rest ends at the limit.
    size = std::min(size - cut, limit);
    return size > 0.0f;
}

// Clips one axis of an axis-aligned quad: `a` and `b` are the coordinates of its first and second
// edge (left and right, or top and bottom, in quad order), `ta` and `tb` their texture
// coordinates. False when the quad lies outside [lo, hi].
bool ClipAxis(float& a, float& b, float& ta, float& tb, float lo, float hi)
{
    const bool forward = a <= b;
    float& low = forward ? a : b;
    float& high = forward ? b : a;
    float& tLow = forward ? ta : tb;
    float& tHigh = forward ? tb : ta;
    if (low > hi || high < lo)
        return false;
    if (low < lo || high > hi)
    {
        const float step = (tHigh - tLow) / (high - low);
        if (low < lo)
        {
            tLow += (lo - low) * step;
            low = lo;
        }
        if (high > hi)
        {
            tHigh += (hi - high) * step;
            high = hi;
        }
    }
    return true;
}

void SetCorner(SQuadVertex& vertex, float x, float y, float u, float v)
{
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0.0f;
    vertex.rhw = 1.0f;
    vertex.u = u;
    vertex.v = v;
}

} // namespace

SQuadContext SQuadContext::FromGraphics(CGraphics& graphics)
{
    SQuadContext context;
    context.m_bSwapRedBlue = !graphics.UsesSwappedRedBlue();
    context.m_fGlobalAlpha = graphics.GetGlobalAlpha();
    graphics.GetPixelCenterOffset(&context.m_fPixelOffsetX, &context.m_fPixelOffsetY);
    context.m_pTransform = &graphics.GetSpriteTransform();
    context.m_bCullOffScreen = graphics.IsCullingOffScreenSprites();
    context.m_fLogicalWidth = static_cast<float>(graphics.GetParams().m_nWidth);
    context.m_fLogicalHeight = static_cast<float>(graphics.GetParams().m_nHeight);
    return context;
}

bool BuildSpriteQuad(CGraphics& graphics, SQuad& out, const CDrawCommand& command)
{
    return BuildSpriteQuad(SQuadContext::FromGraphics(graphics), out, command);
}

bool BuildSpriteQuad(const SQuadContext& context, SQuad& out, const CDrawCommand& command)
{
    const bool mirrorX = (command.m_nFlags & DRAW_MIRROR_X) != 0;
    const bool mirrorY = (command.m_nFlags & DRAW_MIRROR_Y) != 0;
    const bool animated = command.m_pSource && command.m_pSource->HasAnimation();

    // 1. Texture space: texel step, the texture coordinates of the top-left corner, the quad's
    // size and the frame's size.
    float du = 1.0f, dv = 1.0f, uLeft = 0.0f, vTop = 0.0f;
    float quadWidth = 1.0f, quadHeight = 1.0f, frameWidth = 1.0f, frameHeight = 1.0f;
    float offsetX = 0.0f, offsetY = 0.0f;
    if (animated)
    {
        SSpritePiece piece;
        if (!command.m_pSource->GetPiece(std::max(command.m_nFrame, 0), std::max(command.m_nPiece, 0), piece))
            return false;
        const float bitmapWidth = static_cast<float>(piece.m_nBitmapWidth);
        const float bitmapHeight = static_cast<float>(piece.m_nBitmapHeight);
        if (piece.m_nBitmapWidth != 0)
            du = 1.0f / bitmapWidth;
        if (piece.m_nBitmapHeight != 0)
            dv = 1.0f / bitmapHeight;
        // The piece's rectangle divided by the bitmap's size, as the animation gives it.
        uLeft = piece.m_nBitmapWidth > 0 ? static_cast<float>(piece.m_nX0) / bitmapWidth : 0.0f;
        vTop = piece.m_nBitmapHeight > 0 ? static_cast<float>(piece.m_nY0) / bitmapHeight : 0.0f;
        quadWidth = static_cast<float>(piece.m_nX1 - piece.m_nX0);
        quadHeight = static_cast<float>(piece.m_nY1 - piece.m_nY0);
        frameWidth = static_cast<float>(piece.m_nFrameWidth);
        frameHeight = static_cast<float>(piece.m_nFrameHeight);
        offsetX = static_cast<float>(piece.m_nOffsetX);
        offsetY = static_cast<float>(piece.m_nOffsetY);
    }
    else if (const CTexture* texture = CRenderQueue::LiveTexture(command))
    {
        // A texture whose bitmap is unknown draws nothing.
        int width = 0, height = 0;
        GetTextureBitmapSize(texture, width, height);
        quadWidth = frameWidth = static_cast<float>(width);
        quadHeight = frameHeight = static_cast<float>(height);
        if (width > 0)
            du = 1.0f / quadWidth;
        if (height > 0)
            dv = 1.0f / quadHeight;
    }

    // 2. Placement inside the frame and 3. the source rectangle.
    const bool wholeSource = command.m_fSourceWidth >= 0.0f && command.m_fSourceHeight >= 0.0f;
    float placeX = 0.0f, placeY = 0.0f;
    const bool offsetPiece = command.m_bPlacePiece && animated && (offsetX != 0.0f || offsetY != 0.0f);
    if (offsetPiece)
    {
        if (wholeSource)
        {
            frameWidth = command.m_fSourceWidth;
            frameHeight = command.m_fSourceHeight;
        }
        float cutX = 0.0f, cutY = 0.0f;
        if (!PlaceOffsetPiece(offsetX, command.m_fSourceX, mirrorX, frameWidth, quadWidth, placeX, cutX) ||
            !PlaceOffsetPiece(offsetY, command.m_fSourceY, mirrorY, frameHeight, quadHeight, placeY, cutY))
            return false;
        uLeft += du * cutX;
        vTop += dv * cutY;
    }
    else
    {
        if (command.m_bPlacePiece)
        {
            if (mirrorX)
                placeX = frameWidth - quadWidth;
            if (mirrorY)
                placeY = frameHeight - quadHeight;
        }
        uLeft += du * command.m_fSourceX;
        vTop += dv * command.m_fSourceY;
        if (wholeSource)
        {
            quadWidth = frameWidth = command.m_fSourceWidth;
            quadHeight = frameHeight = command.m_fSourceHeight;
        }
    }

    // 4. Texture coordinates of the corners.
    float uRight = uLeft + quadWidth * du;
    float vBottom = vTop + quadHeight * dv;
    if (mirrorX)
        std::swap(uLeft, uRight);
    if (mirrorY)
        std::swap(vTop, vBottom);

    // 5. Positions.
    const float scaleX = command.m_fScaleX;
    const float scaleY = command.m_fScaleY;
    const bool rotated = command.m_fAngle != 0.0f;
    const bool matrixMode = !rotated && command.m_bCentered && (command.m_nFlags & DRAW_MATRIX) != 0;
    SQuadVertex* v = out.v;
    // An axis-aligned quad is kept as its edges until it is culled and clipped.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool edges = false;
    if (rotated)
    {
        const float s = std::sin(command.m_fAngle);
        const float c = std::cos(command.m_fAngle);
        const float halfWidth = quadWidth / 2.0f;
        const float halfHeight = quadHeight / 2.0f;
        float px = 0.0f, py = 0.0f;
        if (command.m_bPlacePiece)
        {
            px = command.m_fPivotX - scaleX * (placeX + halfWidth - frameWidth / 2.0f);
            py = command.m_fPivotY - scaleY * (placeY + halfHeight - frameHeight / 2.0f);
        }
        const float mx = command.m_fX - (c * px - s * py) + command.m_fPivotX;
        const float my = command.m_fY - (s * px + c * py) + command.m_fPivotY;
        const float ax = scaleX * halfWidth * c, ay = scaleX * halfWidth * s;
        const float bx = -scaleY * halfHeight * s, by = scaleY * halfHeight * c;
        SetCorner(v[0], mx - ax - bx, my - ay - by, uLeft, vTop);
        SetCorner(v[1], mx + ax - bx, my + ay - by, uRight, vTop);
        SetCorner(v[2], mx + ax + bx, my + ay + by, uRight, vBottom);
        SetCorner(v[3], mx - ax + bx, my - ay + by, uLeft, vBottom);
    }
    else if (matrixMode)
    {
        const float* m = command.m_Matrix;
        const float x0 = command.m_fX - (frameWidth / 2.0f - placeX);
        const float y0 = command.m_fY - (frameHeight / 2.0f - placeY);
        const float x1 = x0 + quadWidth;
        const float y1 = y0 + quadHeight;
        auto map = [m](SQuadVertex& vertex, float x, float y, float u, float t) {
            SetCorner(vertex, m[0] * x + m[1] * y + m[2], m[3] * x + m[4] * y + m[5], u, t);
        };
        map(v[0], x0, y0, uLeft, vTop);
        map(v[1], x1, y0, uRight, vTop);
        map(v[2], x1, y1, uRight, vBottom);
        map(v[3], x0, y1, uLeft, vBottom);
        // A matrix that only scales and moves keeps the quad axis-aligned: it can be clipped.
        edges = v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[3].x && v[1].x == v[2].x;
        left = v[0].x;
        right = v[1].x;
        top = v[0].y;
        bottom = v[2].y;
    }
    else
    {
        if (command.m_bCentered)
        {
            left = command.m_fX - scaleX * (frameWidth / 2.0f - placeX);
            top = command.m_fY - scaleY * (frameHeight / 2.0f - placeY);
        }
        else
        {
            left = command.m_fX + placeX * scaleX;
            top = command.m_fY + placeY * scaleY;
        }
        right = left + scaleX * quadWidth;
        bottom = top + scaleY * quadHeight;
        edges = true;
    }

    const Geometry::CSpriteTransform* transform = context.m_pTransform;
    const bool identity = !transform || transform->m_bIdentity;
    if (edges)
    {
        // 6. Culling against the visible part of the screen.
        if (!matrixMode && context.m_bCullOffScreen && (identity || transform->m_bCullWhenTransformed))
        {
            float visibleLeft = 0.0f, visibleTop = 0.0f;
            float visibleRight = context.m_fLogicalWidth, visibleBottom = context.m_fLogicalHeight;
            if (!identity)
            {
                const Geometry::CMatrix23& inverse = transform->m_Inverse;
                visibleLeft = inverse.tx;
                visibleTop = inverse.ty;
                visibleRight = context.m_fLogicalWidth * inverse.a + inverse.tx;
                visibleBottom = context.m_fLogicalHeight * inverse.d + inverse.ty;
            }
            visibleLeft -= command.m_fTranslationX;
            visibleRight -= command.m_fTranslationX;
            visibleTop -= command.m_fTranslationY;
            visibleBottom -= command.m_fTranslationY;
            if (std::max(left, right) < visibleLeft || std::min(left, right) > visibleRight ||
                std::max(top, bottom) < visibleTop || std::min(top, bottom) > visibleBottom)
                return false;
        }
        // 7. Clipping.
        if (command.m_bClip)
        {
            if (!ClipAxis(left, right, uLeft, uRight, command.m_fClipX, command.m_fClipX + command.m_fClipWidth) ||
                !ClipAxis(top, bottom, vTop, vBottom, command.m_fClipY, command.m_fClipY + command.m_fClipHeight))
                return false;
        }
        SetCorner(v[0], left, top, uLeft, vTop);
        SetCorner(v[1], right, top, uRight, vTop);
        SetCorner(v[2], right, bottom, uRight, vBottom);
        SetCorner(v[3], left, bottom, uLeft, vBottom);
    }

    // 8. Colours: the command's corners are top-left, top-right, bottom-left, bottom-right.
    v[0].color = command.m_Colors[CDrawCommand::TOP_LEFT];
    v[1].color = command.m_Colors[CDrawCommand::TOP_RIGHT];
    v[2].color = command.m_Colors[CDrawCommand::BOTTOM_RIGHT];
    v[3].color = command.m_Colors[CDrawCommand::BOTTOM_LEFT];
    if (context.m_bSwapRedBlue)
        for (int i = 0; i < 4; ++i)
            v[i].color = SwapColorRedBlue(v[i].color);
    if (context.m_fGlobalAlpha != 1.0f)
    {
        const int factor = GlobalAlphaFactor(context.m_fGlobalAlpha);
        for (int i = 0; i < 4; ++i)
            v[i].color = ScaleAlphaByFactor(v[i].color, factor);
    }

    // 9. The sprite transform, or the translation alone, and 10. the driver's pixel centre.
    const float tx = command.m_fTranslationX;
    const float ty = command.m_fTranslationY;
    if (identity)
    {
        const float dx = tx + context.m_fPixelOffsetX;
        const float dy = ty + context.m_fPixelOffsetY;
        if (dx != 0.0f || dy != 0.0f)
        {
            for (int i = 0; i < 4; ++i)
            {
                v[i].x += dx;
                v[i].y += dy;
            }
        }
    }
    else
    {
        const Geometry::CMatrix23& m = transform->m_Matrix;
        for (int i = 0; i < 4; ++i)
        {
            const float x = v[i].x + tx;
            const float y = v[i].y + ty;
            v[i].x = m.a * x + m.b * y + m.tx + context.m_fPixelOffsetX;
            v[i].y = m.c * x + m.d * y + m.ty + context.m_fPixelOffsetY;
        }
    }
    return true;
}

uint32_t ModulateColors(uint32_t a, uint32_t b)
{
    const auto& table = CColor::ModulationTable;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= uint32_t(table[(a >> shift) & 0xFF][(b >> shift) & 0xFF]) << shift;
    return result;
}

uint32_t ScaleColorAlpha(uint32_t color, float factor)
{
    const float alpha = static_cast<float>(color >> 24) * factor;
    uint32_t scaled = 0;
    if (alpha >= 255.0f)
        scaled = 255;
    else if (alpha > 0.0f)
        scaled = static_cast<uint32_t>(alpha);
    return (color & 0x00FFFFFFu) | (scaled << 24);
}

} // namespace Graphics
} // namespace Engine
