/*
 * Base behaviour of a driver texture: it keeps the texture description and its counted bitmap, and
 * rebuilds the texture from them.
 */
#include "engine/graphics/HardwareTexture.h"

namespace Engine
{
namespace Graphics
{

CHardwareTexture::CHardwareTexture(CGraphics* graphics) : CDeviceObject(graphics)
{
}

CHardwareTexture::~CHardwareTexture()
{
    m_Description.m_pBitmap.Reset();
}

bool CHardwareTexture::Recreate(const STextureDescription& description)
{
    // The description is copied before the upload so that CreateFromBitmap reads the new bitmap
    // and settings.
    m_Description = description;
    CreateFromBitmap();
    return true;
}

void CHardwareTexture::SetSourceBitmap(CBitmap* bitmap)
{
    m_Description.m_pBitmap = bitmap;
}

} // namespace Graphics
} // namespace Engine
