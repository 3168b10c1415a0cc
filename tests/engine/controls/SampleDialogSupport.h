#pragma once
// What building dialogs from the sample layout needs besides the layout, shared by the controls
// tests, the dialog fuzz target and the controls benchmark (header-only): "spr/dialog.spr" with the
// sample's sprite names, a locale with the sample's text ids, and a driver that draws nothing but
// gives textures of their bitmaps' sizes, so that sprite files with pictures load.

#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/NullGraphics.h"

#include <utility>
#include <vector>

namespace DialogSample
{

// "spr/dialog.spr": every frame 4 x 4 pixels with one column of pixels at x = its number, so a
// quad drawn from a frame tells which frame it was; "panel" has one frame, "push", "radio" and
// "check" four.
inline SprTest::Bytes Library()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    AnimSDK::CAnimBitmap* bitmap =
        SprTest::AddBitmap(document, SprTest::MakeImage(4, 4, [](int, int) { return SprTest::RGBA(10, 20, 30); }), profile);
    const std::pair<const char*, int> sprites[] = {{"panel", 1}, {"push", 4}, {"radio", 4}, {"check", 4}};
    for (const auto& [name, count] : sprites)
    {
        std::vector<AnimSDK::CAnimFramePiece> pieces;
        for (int frame = 0; frame < count; ++frame)
            pieces.push_back(SprTest::Piece(bitmap, frame, 0, frame + 1, 4, frame, 0));
        for (AnimSDK::CAnimFrame& frame : SprTest::AddSprite(document, name, pieces)->m_Frames)
            frame.m_nWidth = 4;
    }
    return SprTest::WriteLibrary(document);
}

// "Locale.xml" with the text ids of the sample layout, in English.
constexpr const char LOCALE_XML[] =
    "<locales active=\"EN\"><locale lang=\"EN\"><strings>"
    "<string id=\"WINDOW_TITLE\">MORAVEL</string><string id=\"OK\">OK</string>"
    "<string id=\"CANCEL\">CANCEL</string><string id=\"YES\">YES</string>"
    "<string id=\"NO\">NO</string><string id=\"MUSIC\">MUSIC</string>"
    "<string id=\"QUIT_QUESTION\">QUIT THE GAME?</string>"
    "<string id=\"FULL_SCREEN\">FULL SCREEN</string></strings></locale></locales>";

// The null driver of the tests with textures of their bitmaps' sizes, its render queue ready.
class CSizedNullGraphics : public Tests::CNullGraphics
{
public:
    CSizedNullGraphics(int width, int height, Engine::CWindow* window) : CNullGraphics(width, height, window)
    {
        GetRenderQueue().CreateVertexBuffer();
        GetRenderQueue().AllocateCommands();
    }
    Engine::ref_ptr<Engine::Graphics::CHardwareTexture>
    CreateHardwareTexture(const Engine::Graphics::STextureDescription& description) override
    {
        const Engine::Graphics::CBitmap* bitmap = description.m_pBitmap.Get();
        return new Tests::CNullTexture(this, bitmap ? bitmap->GetWidth() : 1, bitmap ? bitmap->GetHeight() : 1);
    }
};

} // namespace DialogSample
