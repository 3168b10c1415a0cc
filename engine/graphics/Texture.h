#pragma once
// The engine texture: what drawing code binds (SetTextureFromTexture) instead of a driver
// texture. The graphics object's texture manager (engine/sprites/TextureManager.h) creates engine
// textures from bitmaps and counts the users of every driver texture it made; handing a texture
// back clears its driver texture. A texture made directly on a driver texture belongs to no
// manager.

#include "engine/core/Referenced.h"
#include "engine/graphics/HardwareTexture.h"

namespace Engine
{
namespace Graphics
{

class CTextureManager;

class CTexture : public CReferenced
{
public:
    CTexture() = default;
    // A texture of no manager.
    explicit CTexture(CHardwareTexture* texture) : m_pHardwareTexture(texture) {}
    // A texture of `manager` (TextureManager.cpp).
    CTexture(CHardwareTexture* texture, CTextureManager* manager);
    ~CTexture() override { m_pHardwareTexture.Reset(); }
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    // A new reference to the driver texture, or null when there is none.
    ref_ptr<CHardwareTexture> GetHardwareTexture() const { return m_pHardwareTexture; }
    void SetHardwareTexture(CHardwareTexture* texture) { m_pHardwareTexture = texture; }
    // The manager that made the texture while it lives; null for a texture of no manager.
    CTextureManager* GetManager() const { return m_pManager.Get(); }

private:
    ref_ptr<CHardwareTexture> m_pHardwareTexture;
    weak_ptr<CTextureManager> m_pManager;
};

} // namespace Graphics
} // namespace Engine
