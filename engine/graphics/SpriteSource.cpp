/*
 * Implements the plain, unanimated sprite source and a helper that reads a texture's bitmap size.
 * A plain sprite owns one command template, reset to defaults and pointed back at the sprite. It
 * hands each command either to a sprite batch or straight to the render queue as an immediate
 * quad.
 */
#include "engine/graphics/SpriteSource.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"

namespace Engine
{
namespace Graphics
{

// Sets the template defaults: no rotation or translation, unit scale, clipping off, flags cleared
// and an opaque white colour.
void CDrawCommand::ResetState()
{
    m_nFrame = 0;
    m_nPiece = -1;
    m_fX = 0.0f;
    m_fY = 0.0f;
    m_fSourceX = 0.0f;
    m_fSourceY = 0.0f;
    m_fSourceWidth = -1.0f;
    m_fSourceHeight = -1.0f;
    m_fAngle = 0.0f;
    m_fScaleX = 1.0f;
    m_fScaleY = 1.0f;
    m_fPivotX = 0.0f;
    m_fPivotY = 0.0f;
    m_fTranslationX = 0.0f;
    m_fTranslationY = 0.0f;
    m_bClip = false;
    m_bPlacePiece = true;
    m_fClipX = 0.0f;
    m_fClipY = 0.0f;
    m_fClipWidth = -1.0f;
    m_fClipHeight = -1.0f;
    m_nFlags = 0;
    m_bCentered = 0;
    SetColor(COLOR_OPAQUE_WHITE);
}

CPlainSprite::CPlainSprite(CGraphics* graphics, CTexture* texture) : m_pGraphics(graphics)
{
    m_Template.ResetState();
    m_Template.m_pSource = this;
    m_Template.m_pTexture = texture;
}

CPlainSprite::~CPlainSprite()
{
    m_Template.m_pTexture.Reset();
}

// A batch takes precedence over immediate drawing. With neither a batch nor a graphics object, the
// command is dropped without being drawn.
void CPlainSprite::DrawPieces(const CDrawCommand& command, CSpriteBatch* batch)
{
    if (batch)
        batch->EmitCommand(command);
    else if (m_pGraphics)
        m_pGraphics->GetRenderQueue().DrawQuadNow(command);
}

bool GetTextureBitmapSize(const CTexture* texture, int& width, int& height)
{
    width = 0;
    height = 0;
    if (!texture)
        return false;
    const ref_ptr<CHardwareTexture> driverTexture = texture->GetHardwareTexture();
    const CBitmap* bitmap = driverTexture ? driverTexture->GetSourceBitmap() : nullptr;
    if (!bitmap)
        return false;
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    return true;
}

} // namespace Graphics
} // namespace Engine
