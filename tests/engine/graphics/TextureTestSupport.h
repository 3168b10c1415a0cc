#pragma once
// A driver that makes textures, for the tests of the texture manager and the sprite files (header
// only: the application tests use it too). Its driver textures upload by counting, keep a copy of
// what they uploaded and free the source pixels when the description says so; an upload without
// pixels throws as a real driver does.

#include "engine/core/Exception.h"
#include "engine/graphics/HardwareTexture.h"
#include "tests/engine/graphics/GraphicsTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GraphicsTest
{

class CFakeHardwareTexture : public Engine::Graphics::CHardwareTexture
{
public:
    CFakeHardwareTexture(Engine::Graphics::CGraphics* graphics,
                         const Engine::Graphics::STextureDescription& description)
        : CHardwareTexture(graphics)
    {
        m_Description = description;
        CreateFromBitmap();
    }

    void ReleaseDeviceResources() override {}
    void CreateFromBitmap() override
    {
        Engine::Graphics::CBitmap* bitmap = m_Description.m_pBitmap.Get();
        if (!bitmap || !bitmap->GetPixels())
            throw Engine::CException("CFakeHardwareTexture : Bitmap is not loaded");
        ++m_nUploads;
        m_Uploaded.assign(bitmap->GetPixels(), bitmap->GetPixels() + bitmap->GetPixelBytes());
        if (m_Description.m_bFreeBitmapPixels)
        {
            CBitmapIO::CImage none;
            none.Assign(bitmap->GetWidth(), bitmap->GetHeight(), nullptr, 0, bitmap->GetPixelFormat());
            bitmap->TakePixels(none);
        }
    }
    void UpdateRect(const Engine::Geometry::CRect&) override {}
    void DestroyTexture() override {}

    int m_nUploads = 0;
    std::vector<uint8_t> m_Uploaded;
};

// Notes "CreateHardwareTexture(<width>x<height>,mip <0|1>,free <0|1>,alpha <bits>,dither <c>/<a>)".
inline Engine::ref_ptr<Engine::Graphics::CHardwareTexture>
CreateFakeTexture(Engine::Graphics::CGraphics* graphics, const Engine::Graphics::STextureDescription& description,
                  std::vector<std::string>& calls)
{
    const Engine::Graphics::CBitmap* bitmap = description.m_pBitmap.Get();
    calls.push_back(Text("CreateHardwareTexture(%dx%d,mip %d,free %d,alpha %d,dither %d/%d)",
                         bitmap ? bitmap->GetWidth() : -1, bitmap ? bitmap->GetHeight() : -1,
                         description.m_bBuildMipmaps, description.m_bFreeBitmapPixels, description.m_nAlphaBits,
                         description.m_nColorDither, description.m_nAlphaDither));
    return new CFakeHardwareTexture(graphics, description);
}

class CTextureGraphics : public CRecordingGraphics
{
public:
    explicit CTextureGraphics(Engine::CWindow* window = nullptr) : CRecordingGraphics(window) {}

    Engine::ref_ptr<Engine::Graphics::CHardwareTexture>
    CreateHardwareTexture(const Engine::Graphics::STextureDescription& description) override
    {
        if (m_bRefuseTextures)
            return nullptr;
        return CreateFakeTexture(this, description, calls);
    }

    bool m_bRefuseTextures = false;
};

inline CFakeHardwareTexture* FakeOf(const Engine::ref_ptr<Engine::Graphics::CHardwareTexture>& texture)
{
    return static_cast<CFakeHardwareTexture*>(texture.Get());
}

} // namespace GraphicsTest
