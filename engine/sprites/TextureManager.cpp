/*
 * Makes engine textures from bitmaps through the graphics object's driver, and keeps one entry per
 * driver texture with its optional name and user count. Create either reuses a named entry's
 * driver texture or makes a new one, and each CTexture it returns points back at this manager.
 * ReleaseTexture and Release then count the entry down and drop it at zero. CTextureList creates
 * textures through the graphics object's manager and holds each one it made, handing them back one
 * at a time or all together. The destructor does not free anything; it only logs the entries that
 * are still counted.
 */
#include "engine/sprites/TextureManager.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"
#include "engine/core/ObjectManager.h"

namespace Engine
{
namespace Graphics
{

CTexture::CTexture(CHardwareTexture* texture, CTextureManager* manager)
    : m_pHardwareTexture(texture), m_pManager(manager)
{
}

CTextureManager::~CTextureManager()
{
    // An entry left here was never handed back down to zero users; it is logged with its count,
    // and an unnamed one is logged as "<null>".
    for (const SEntry& entry : m_Entries)
        CLog::GetInstance().WriteLine(
            "CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = '%s', RefCount = %d",
            entry.m_Name.IsEmpty() ? "<null>" : entry.m_Name.GetString(), entry.m_nUsers);
    m_Entries.clear();
}

ref_ptr<CTexture> CTextureManager::Create(CBitmap* bitmap, bool buildMipmaps, const char* name, bool freePixels,
                                          int alphaBits, int colourDither, int alphaDither)
{
    // A null or empty name never shares, so every such call makes a new driver texture and a new
    // entry.
    const bool named = name && *name;
    if (named)
    {
        for (SEntry& entry : m_Entries)
        {
            if (entry.m_Name.EqualsText(name))
            {
                // Only the name is compared; the bitmap and the other arguments are not looked at,
                // so a second texture under the same name gets the first one's driver texture.
                ++entry.m_nUsers;
                return new CTexture(entry.m_pTexture.Get(), this);
            }
        }
    }

    STextureDescription description;
    description.m_pBitmap = bitmap;
    description.m_bBuildMipmaps = buildMipmaps;
    description.m_bFreeBitmapPixels = freePixels;
    description.m_nAlphaBits = alphaBits;
    description.m_nColorDither = colourDither;
    description.m_nAlphaDither = alphaDither;
    ref_ptr<CHardwareTexture> texture = m_pGraphics ? m_pGraphics->CreateHardwareTexture(description) : nullptr;
    // With no graphics object, or no live driver texture, this throws before an entry is added, so
    // no count changes.
    if (!IsLiveObject(texture.Get()))
        throw CException("CTextureManager::Create(...) : FAILED");

    SEntry entry;
    entry.m_pTexture = texture;
    if (named)
        entry.m_Name = name;
    entry.m_nUsers = 1;
    m_Entries.push_back(entry);
    return new CTexture(texture.Get(), this);
}

void CTextureManager::Release(CHardwareTexture* texture)
{
    if (!IsLiveObject(texture))
        return;
    // Only the first entry holding this driver texture is counted down, and erasing it drops that
    // entry's hold on the texture.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->m_pTexture.Get() == texture)
        {
            if (--it->m_nUsers == 0)
                m_Entries.erase(it);
            return;
        }
    }
}

void CTextureManager::ReleaseTexture(CTexture* texture)
{
    if (!texture)
        return;
    // Read before the texture is cleared, because Release looks the entry up by this pointer.
    ref_ptr<CHardwareTexture> driverTexture = texture->GetHardwareTexture();
    Release(driverTexture.Get());
    texture->SetHardwareTexture(nullptr);
}

int CTextureManager::GetUserCount(const CHardwareTexture* texture) const
{
    // Entries are matched by pointer, not by name.
    for (const SEntry& entry : m_Entries)
        if (entry.m_pTexture.Get() == texture)
            return entry.m_nUsers;
    return 0;
}

ref_ptr<CTexture> CTextureList::CreateTexture(CBitmap* bitmap, bool buildMipmaps, const char* name, bool freePixels,
                                              int alphaBits, int colourDither, int alphaDither)
{
    // Without a graphics object or a manager this throws the same message as a failed Create, and
    // the list is left unchanged.
    ref_ptr<CTextureManager> manager = m_pGraphics ? m_pGraphics->GetTextureManager() : nullptr;
    if (!manager)
        throw CException("CTextureManager::Create(...) : FAILED");
    ref_ptr<CTexture> texture =
        manager->Create(bitmap, buildMipmaps, name, freePixels, alphaBits, colourDither, alphaDither);
    // The texture is kept only after Create returns, so a Create that throws adds nothing to the
    // list.
    m_Textures.push_back(texture);
    return texture;
}

namespace
{
// Hands a texture back to the manager that made it, while that manager lives.
void HandBack(CTexture* texture)
{
    // A texture whose GetManager gives null is skipped and is not released.
    if (CTextureManager* manager = texture ? texture->GetManager() : nullptr)
        manager->ReleaseTexture(texture);
}
} // namespace

void CTextureList::ReleaseTexture(CTexture* texture)
{
    if (!IsLiveObject(texture))
        return;
    for (auto it = m_Textures.begin(); it != m_Textures.end(); ++it)
    {
        if (it->Get() == texture)
        {
            // Copied out before the erase, so the texture is still held while HandBack works on
            // it.
            ref_ptr<CTexture> held = *it;
            m_Textures.erase(it);
            HandBack(held.Get());
            return;
        }
    }
}

void CTextureList::Clear()
{
    // Every texture is handed back before the list drops its hold on them.
    for (const ref_ptr<CTexture>& texture : m_Textures)
        HandBack(texture.Get());
    m_Textures.clear();
}

} // namespace Graphics
} // namespace Engine
