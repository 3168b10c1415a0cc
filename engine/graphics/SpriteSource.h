#pragma once
// What the render queue reads of the things its commands draw. A draw command points at its
// source: an animated sprite of a sprite file (frames made of pieces cut from the file's
// bitmaps) or a plain quad that draws the whole of one texture, or no texture at all. The queue
// asks the source for its command template, its pieces and, for frames that must be cut into
// several quads, to re-emit the command piece by piece.

#include "engine/core/Referenced.h"
#include "engine/graphics/DrawCommand.h"

namespace Engine
{
namespace Graphics
{

class CGraphics;
class CSpriteBatch;

// One piece of an animation frame.
struct SSpritePiece
{
    // The texture of the piece's bitmap; null when the piece has no bitmap. Owned by the source.
    CTexture* m_pTexture = nullptr;
    // Not every pixel of the piece is opaque.
    bool m_bHasTransparency = true;
    int m_nBitmapWidth = 0;
    int m_nBitmapHeight = 0;
    // The piece's rectangle in its bitmap (x1 and y1 exclusive).
    int m_nX0 = 0;
    int m_nY0 = 0;
    int m_nX1 = 0;
    int m_nY1 = 0;
    // Where the piece lies inside the frame.
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    // The size of the frame the piece belongs to.
    int m_nFrameWidth = 0;
    int m_nFrameHeight = 0;
};

class ISpriteSource
{
public:
    // The template every queued or immediate command of this source starts from; its source
    // field points back at this source.
    virtual const CDrawCommand& GetCommandTemplate() const = 0;
    // Frames and pieces come from an animation (otherwise the whole of the command's texture is
    // drawn).
    virtual bool HasAnimation() const = 0;
    // The pieces of a frame; 1 without animation.
    virtual int GetPieceCount(int frame) const = 0;
    // Piece `piece` of frame `frame` (both 0 or more); false when the animation has no such piece.
    virtual bool GetPiece(int frame, int piece, SSpritePiece& out) const = 0;
    // Re-emits the command as one command per piece and tile: into the batch's queue (without
    // committing them again), or drawn at once when there is no batch.
    virtual void DrawPieces(const CDrawCommand& command, CSpriteBatch* batch) = 0;

protected:
    ~ISpriteSource() = default;
};

// A source without animation: one quad that draws the whole of its template's texture, or an
// untextured quad of the command's colours when the template has none (filled rectangles, the
// recorded colour clear).
class CPlainSprite : public CReferenced, public ISpriteSource
{
public:
    explicit CPlainSprite(CGraphics* graphics, CTexture* texture = nullptr);
    ~CPlainSprite() override;
    CPlainSprite(const CPlainSprite&) = delete;
    CPlainSprite& operator=(const CPlainSprite&) = delete;

    const CDrawCommand& GetCommandTemplate() const override { return m_Template; }
    bool HasAnimation() const override { return false; }
    int GetPieceCount(int) const override { return 1; }
    bool GetPiece(int, int, SSpritePiece&) const override { return false; }
    // There is nothing to cut: the command is queued, or drawn at once, as it is.
    void DrawPieces(const CDrawCommand& command, CSpriteBatch* batch) override;

    CDrawCommand& GetTemplate() { return m_Template; }
    void SetTexture(CTexture* texture) { m_Template.m_pTexture = texture; }
    CGraphics* GetGraphics() const { return m_pGraphics; }

private:
    CGraphics* m_pGraphics;
    CDrawCommand m_Template;
};

// The size of the bitmap a texture was made from; false (and 0 x 0) when the texture has no
// driver texture or no source bitmap.
bool GetTextureBitmapSize(const CTexture* texture, int& width, int& height);

} // namespace Graphics
} // namespace Engine
