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

#include "engine/core/Referenced.h"
#include "engine/graphics/DrawCommand.h"
#include "engine/graphics/SpriteSource.h"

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

private:
    friend class CSpritePool;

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
