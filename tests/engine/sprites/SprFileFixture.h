#pragma once
// A data folder with sprite libraries written by the tests, mounted in data-folder mode, and a
// graphics object whose driver makes counting textures: what the sprite-file, map-file and
// wallpaper tests load from (header only, so that those test programs share it).

#include "engine/core/FileManager.h"
#include "engine/sprites/SprFileManager.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace SprTest
{

// "tiles": one 8 x 4 bitmap, red on its left half and blue, half transparent, on its right;
// "wall" cuts the left half, "floor" the right half (and keeps its pixels, asks for mip maps),
// "both" has one frame of both halves side by side and a second frame of the left half alone.
inline Bytes TilesLibrary()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = AddLosslessProfile(document);
    const CBitmapIO::CImage halves =
        MakeImage(8, 4, [](int x, int) { return x < 4 ? RGBA(255, 0, 0) : RGBA(0, 0, 255, 128); });
    AnimSDK::CAnimBitmap* bitmap = AddBitmap(document, halves, profile);
    AddSprite(document, "wall", {Piece(bitmap, 0, 0, 4, 4)});
    AnimSDK::CAnimSprite* floor = AddSprite(document, "floor", {Piece(bitmap, 4, 0, 8, 4)});
    floor->m_bFreePixels = false;
    floor->m_bMipmaps = true;
    AnimSDK::CAnimSprite* both = AddSprite(document, "both", {Piece(bitmap, 0, 0, 4, 4)});
    both->m_Frames[0].m_nWidth = 8;
    both->m_Frames[0].m_Pieces.push_back(Piece(bitmap, 4, 0, 8, 4, 4, 0));
    AnimSDK::CAnimFrame second(both);
    second.m_nWidth = 4;
    second.m_nHeight = 4;
    second.m_Pieces.push_back(Piece(bitmap, 0, 0, 4, 4));
    both->m_Frames.push_back(second);
    return WriteLibrary(document);
}

class CSprFileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteData("spr/tiles.spr", TilesLibrary());
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Data.GetPath().c_str());
        m_pGraphics = std::make_unique<GraphicsTest::CTextureGraphics>(&m_Window);
        m_pSprFiles = m_pGraphics->GetSprFileManager();
    }
    void TearDown() override
    {
        m_pSprFiles.Reset();
        m_pGraphics.reset();
        Engine::CFileManager::GetInstance().Clear();
    }

    void WriteData(const std::string& name, const Bytes& bytes)
    {
        m_Data.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<std::string> TextureCalls() const { return m_pGraphics->Starting("CreateHardwareTexture"); }

    Tests::CTestFolder m_Data;
    GraphicsTest::CRecordingApplication m_Application;
    Engine::CWindow m_Window{&m_Application};
    std::unique_ptr<GraphicsTest::CTextureGraphics> m_pGraphics;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFileManager> m_pSprFiles;
};

} // namespace SprTest
