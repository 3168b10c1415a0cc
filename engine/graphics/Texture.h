#pragma once
// The engine texture: what drawing code binds (SetTextureFromTexture) instead of a driver
// texture. It holds a reference to its driver texture, which may be empty once the texture was
// handed back. (The texture manager that creates and counts engine textures comes with the
// images' texture manager; until then whoever makes a driver texture may wrap it here.)

#include "engine/core/Referenced.h"
#include "engine/graphics/HardwareTexture.h"

namespace Engine
{
namespace Graphics
{

class CTexture : public CReferenced
{
public:
    CTexture() = default;
    explicit CTexture(CHardwareTexture* texture) : m_pHardwareTexture(texture) {}
    ~CTexture() override { m_pHardwareTexture.Reset(); }
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    // A new reference to the driver texture, or null when there is none.
    ref_ptr<CHardwareTexture> GetHardwareTexture() const { return m_pHardwareTexture; }
    void SetHardwareTexture(CHardwareTexture* texture) { m_pHardwareTexture = texture; }

private:
    ref_ptr<CHardwareTexture> m_pHardwareTexture;
};

} // namespace Graphics
} // namespace Engine
