#pragma once
// The drawable sprite instance. A CSprite draws one animated sprite of a sprite file: its frames
// and their pieces come from the file's AnimSDK document, the textures from the file's bitmaps. It
// carries the current frame and the draw-command template that every queued or immediate draw
// starts from. Instances of a sprite file live in the file's pool (SpritePool.h) and are shared
// through references; an instance that outlives its file stays valid for its holders but has no
// frames any more, so it draws nothing. A sprite made on the graphics object alone has no
// animation: it draws the whole of its template's texture, or an untextured quad without one.
//
// The render queue reads a sprite through ISpriteSource (SpriteSource.h).

#include "engine/core/Matrix.h"
#include "engine/core/Referenced.h"
#include "engine/graphics/DrawCommand.h"
#include "engine/graphics/SpriteSource.h"

#include <algorithm>
#include <cstdint>

namespace AnimSDK
{
class CAnimFrame;
}

namespace Engine
{
namespace Graphics
{

class CGraphics;
class CSpriteBatch;
class CSpritePool;

namespace SprFile
{
class CSprFile;
class CAnimSprite;
} // namespace SprFile

class CSprite : public CReferenced, public ISpriteSource
{
public:
    // An instance of an animated sprite of a sprite file; made in a slot of the file's pool
    // (CAnimSprite::CreateSprite, CSprFile::GetSprite). A file that is already dead is not kept.
    CSprite(SprFile::CSprFile* file, SprFile::CAnimSprite* entry);
    // A sprite without animation or texture (plain coloured quads).
    explicit CSprite(CGraphics* graphics);
    // The entry's shared instance clears the entry's cache; any other instance leaves the file's
    // list of live instances. An instance whose file is gone touches nothing of it.
    ~CSprite() override;
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // ---------------------------------------------------------------------------------------
    // What the render queue reads.

    const CDrawCommand& GetCommandTemplate() const override { return m_Template; }
    // Made for an animated sprite of a sprite file (also after the file went: then it has no frames).
    bool HasAnimation() const override { return m_bAnimated; }
    // Pieces of the frame: 1 without animation, 0 for a frame the animation lacks.
    int GetPieceCount(int frame) const override;
    bool GetPiece(int frame, int piece, SSpritePiece& out) const override;
    // Cuts the command into one command per piece and tile: each piece of the frame, repeated
    // over the source area when a tiling bit is set, cut to that area; queued into the batch, or
    // drawn at once without one.
    void DrawPieces(const CDrawCommand& command, CSpriteBatch* batch) override;

    // ---------------------------------------------------------------------------------------
    // State.

    // Frame 0, no piece, at (0, 0), the whole frame, no rotation, scale 1, no pivot or
    // translation, no clip, pieces placed, flags 0, not centred, opaque white.
    void ResetState() { m_Template.ResetState(); }
    CDrawCommand& GetTemplate() { return m_Template; }
    int GetFrame() const { return m_Template.m_nFrame; }
    void SetFrame(int frame) { m_Template.m_nFrame = frame; }
    // Frames of the animation; 1 without animation, 0 once the file is gone.
    int GetFrameCount() const;
    // The last frame (0 without animation).
    void SelectLastFrame();
    // The current frame's size; the size of the texture's bitmap without animation (1 x 1 without
    // a texture).
    void GetFrameSize(int& width, int& height) const;
    // The texture a sprite without animation draws.
    void SetTexture(CTexture* texture) { m_Template.m_pTexture = texture; }

    // The frame record of the animation, or null.
    const AnimSDK::CAnimFrame* GetAnimFrame(int frame) const;
    // Null once the file is gone.
    SprFile::CSprFile* GetSprFile() const { return m_pSprFile; }
    SprFile::CAnimSprite* GetAnimSprite() const { return m_pAnimSprite; }
    CGraphics* GetGraphics() const { return m_pGraphics; }

    // The sprite file is going: the instance forgets it and its animated sprite.
    void Detach();

    // ---------------------------------------------------------------------------------------
    // Drawing (SpriteDraw.cpp).

    // Selects frame `index` modulo the frame count, negative indexes counting back from the last
    // frame; returns the number of whole cycles the index passed (for -1: 1). Without frames the
    // frame stays and 0 is returned.
    int SetFrameWrapped(int index);
    // Pieces of the current frame (1 without animation).
    int GetPieceCount() const { return GetPieceCount(std::max(m_Template.m_nFrame, 0)); }
    // Width and height of the bitmap a texture was made from; 0 x 0 when it has none.
    static void GetBitmapSize(const CTexture* texture, int& width, int& height);
    // Fills `command` from the template for the matrix mode: centred, the matrix (a, b, tx, c, d,
    // ty), the source rectangle, the colour on every corner and the flags with DRAW_MATRIX.
    void InitWithMatrix(CDrawCommand& command, const Geometry::CMatrix23& matrix, float sourceX, float sourceY,
                        float sourceWidth, float sourceHeight, uint32_t color, uint32_t flags) const;

    // Immediate drawing: each draws the sprite at once (or records it in dirty-rectangle mode),
    // before anything still queued in the render queue; a frame of several pieces or a tiled
    // command is cut into its pieces and tiles first. Each starts from the template and sets what
    // its name says; "Smooth" variants draw with linear filtering and alpha blending (their flags
    // are replaced), the others blend by alpha unless the template names another blend mode.
    void Draw(float x, float y);
    void DrawSmooth(float x, float y);
    void DrawColored(uint32_t color, float x, float y);
    void DrawColoredWithFlags(uint32_t color, float x, float y, uint32_t flags);
    // Source rectangle (0, top, width, height).
    void DrawRegionFromRowAt(float x, float y, int top, int width, int height);
    void DrawScaledCenteredSmooth(float x, float y, float scaleX, float scaleY);
    void DrawColoredScaledCenteredWithFlags(uint32_t color, float x, float y, float scaleX, float scaleY,
                                            uint32_t flags);
    void DrawColoredScaledFloat(uint32_t color, float x, float y, int scaleX, int scaleY);
    // Centred, turned by `angle` radians; source rectangle (0, top, width, height).
    void DrawRotatedRegionFromRow(float x, float y, float angle, int top, int width, int height);
    void DrawColoredAt(uint32_t color, const float (&point)[2]);
    // Source rectangle (0, 0, width, height).
    void DrawRegionAt(const float (&point)[2], int width, int height);
    void DrawColoredRegionAt(uint32_t color, const float (&point)[2], int width, int height);
    void DrawInt(int x, int y);
    void DrawColoredInt(uint32_t color, int x, int y);
    void DrawRegion(int x, int y, float width, float height);
    void DrawRegionFromRow(int x, int y, int top, int width, int height);
    // Source rectangle (left, 0, width, height).
    void DrawRegionFromColumnSmooth(int x, int y, int left, int width, int height);
    void DrawColoredCenteredInt(uint32_t color, int x, int y);
    void DrawColoredScaledAtOrigin(uint32_t color, float scaleX, float scaleY);
    void DrawColoredScaledCenteredSmoothInt(uint32_t color, int x, int y, float scaleX, float scaleY);
    void DrawColoredSizedAtOrigin(uint32_t color, int scaleX, int scaleY);
    void DrawAtPoint(const int (&point)[2]);
    void DrawColoredAtPoint(uint32_t color, const int (&point)[2]);
    void DrawCenteredAtPoint(const int (&point)[2]);
    void DrawRotatedAtPoint(const int (&point)[2], float angle);
    void DrawTransformedAtPoint(const int (&point)[2], float angle, float scaleX, float scaleY,
                                const float (&pivot)[2]);

private:
    friend class CSpritePool;

    // Completes an immediate command (the default blending, or the smooth flags) and draws it,
    // cut into pieces and tiles when it needs that.
    void DrawCommandNow(CDrawCommand& command, bool smooth);

    SprFile::CSprFile* m_pSprFile;
    SprFile::CAnimSprite* m_pAnimSprite;
    CGraphics* m_pGraphics;
    CDrawCommand m_Template;
    bool m_bAnimated;
    // The pool slot the instance lives in; none for a sprite made on the graphics object.
    CSpritePool* m_pPool;
    int m_nPoolSlot;
};

} // namespace Graphics
} // namespace Engine
