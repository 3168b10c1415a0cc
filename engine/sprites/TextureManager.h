#pragma once
// The graphics object's texture manager and the texture lists of the owners that create many
// textures (sprite files, the particle adapter). The manager makes engine textures from bitmaps
// through the driver's CreateHardwareTexture, shares a driver texture between the textures created
// under one name, counts the users of every driver texture it made and, when it is destroyed,
// reports each one that was never handed back. Depends on the graphics interface (Graphics.h) and
// the engine texture (Texture.h). Main thread only.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/Texture.h"

#include <vector>

namespace Engine
{
namespace Graphics
{

class CBitmap;
class CGraphics;

class CTextureManager : public CReferenced
{
public:
    explicit CTextureManager(CGraphics* graphics) : m_pGraphics(graphics) {}
    // Logs every driver texture still counted:
    // "CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = '%s', RefCount = %d".
    ~CTextureManager() override;
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // A new engine texture. With a name that an entry has already, it shares that entry's driver
    // texture (one user more); otherwise the driver makes one from the description built of the
    // arguments (alpha bits -1: no preference; dithering modes of the pixel converter). Throws
    // Engine::CException "CTextureManager::Create(...) : FAILED" when the driver gives none.
    ref_ptr<CTexture> Create(CBitmap* bitmap, bool buildMipmaps, const char* name, bool freePixels, int alphaBits,
                             int colourDither, int alphaDither);
    // One user less of the entry of the driver texture; the entry goes at 0.
    void Release(CHardwareTexture* texture);
    // Hands an engine texture back: releases its driver texture and clears it.
    void ReleaseTexture(CTexture* texture);

    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
    // The user count of the driver texture's entry, 0 without entry.
    int GetUserCount(const CHardwareTexture* texture) const;
    CGraphics* GetGraphics() const { return m_pGraphics; }

private:
    struct SEntry
    {
        ref_ptr<CHardwareTexture> m_pTexture;
        CString m_Name;
        int m_nUsers = 0;
    };

    std::vector<SEntry> m_Entries;
    CGraphics* m_pGraphics;
};

// Textures created together and handed back together.
class CTextureList
{
public:
    explicit CTextureList(CGraphics* graphics) : m_pGraphics(graphics) {}
    // Hands every texture back.
    ~CTextureList() { Clear(); }
    CTextureList(const CTextureList&) = delete;
    CTextureList& operator=(const CTextureList&) = delete;

    // Creates through the graphics object's manager and keeps the texture in the list.
    ref_ptr<CTexture> CreateTexture(CBitmap* bitmap, bool buildMipmaps, const char* name, bool freePixels,
                                    int alphaBits, int colourDither, int alphaDither);
    // Takes the texture out of the list and hands it back; a texture not in the list is left alone.
    void ReleaseTexture(CTexture* texture);
    // Hands every texture back in order and empties the list.
    void Clear();

    int GetCount() const { return static_cast<int>(m_Textures.size()); }
    CTexture* GetAt(int index) const { return m_Textures[static_cast<size_t>(index)].Get(); }

private:
    std::vector<ref_ptr<CTexture>> m_Textures;
    CGraphics* m_pGraphics;
};

} // namespace Graphics
} // namespace Engine
