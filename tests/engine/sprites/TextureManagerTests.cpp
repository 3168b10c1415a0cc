// The texture manager and texture lists against the recording driver: textures named, shared,
// counted, handed back, and reported when the manager goes with some still counted.
#include "tests/engine/graphics/TextureTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/images/Bitmap.h"
#include "engine/sprites/SprFileManager.h"
#include "engine/sprites/TextureManager.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using Engine::ref_ptr;
using Engine::Graphics::CBitmap;
using Engine::Graphics::CTexture;
using Engine::Graphics::CTextureList;
using Engine::Graphics::CTextureManager;
using GraphicsTest::CTextureGraphics;

// Builds a width x height bitmap (4 x 2 unless given) with every pixel byte set to 0x5A; a failed
// Create is reported by EXPECT_TRUE but the test goes on.
ref_ptr<CBitmap> MakeBitmap(int width = 4, int height = 2)
{
    ref_ptr<CBitmap> bitmap = new CBitmap();
    EXPECT_TRUE(bitmap->Create(width, height));
    memset(bitmap->GetPixels(), 0x5A, bitmap->GetPixelBytes());
    return bitmap;
}

// Each test gets a fresh recording graphics object and its manager; members start in declaration
// order, so m_Graphics exists before m_pManager asks it for the manager.
class TextureManager : public ::testing::Test
{
protected:
    CTextureGraphics m_Graphics;
    ref_ptr<CTextureManager> m_pManager = m_Graphics.GetTextureManager();
};

// The manager is one object per graphics object: asking twice gives the same pointer, and it
// points back to that graphics object.
TEST_F(TextureManager, TheGraphicsObjectHoldsOneManager)
{
    ASSERT_TRUE(m_pManager);
    EXPECT_EQ(m_Graphics.GetTextureManager().Get(), m_pManager.Get());
    EXPECT_EQ(m_pManager->GetGraphics(), &m_Graphics);
    EXPECT_TRUE(m_Graphics.GetSprFileManager());
}

TEST_F(TextureManager, UnnamedTexturesEachGetADriverTexture)
{
    ref_ptr<CBitmap> bitmap = MakeBitmap();
    // The driver log shows how Create's arguments map: (true, nullptr, false, 4, 2, 1) arrives as
    // mip 1, free 0, alpha 4, dither 2/1, so the second argument is mip, the fourth free, the
    // fifth alpha and the last two dither.
    ref_ptr<CTexture> a = m_pManager->Create(bitmap.Get(), true, nullptr, false, 4, 2, 1);
    // An empty name behaves like no name: this texture gets a second driver texture and its own
    // entry.
    ref_ptr<CTexture> b = m_pManager->Create(bitmap.Get(), false, "", true, -1, 0, 0);
    EXPECT_EQ(m_Graphics.Starting("CreateHardwareTexture"),
              (std::vector<std::string>{"CreateHardwareTexture(4x2,mip 1,free 0,alpha 4,dither 2/1)",
                                        "CreateHardwareTexture(4x2,mip 0,free 1,alpha -1,dither 0/0)"}));
    EXPECT_NE(a->GetHardwareTexture().Get(), b->GetHardwareTexture().Get());
    // Each unnamed texture is one entry; the two releases below remove both.
    EXPECT_EQ(m_pManager->GetEntryCount(), 2);
    EXPECT_EQ(a->GetManager(), m_pManager.Get());
    m_pManager->ReleaseTexture(a.Get());
    m_pManager->ReleaseTexture(b.Get());
    EXPECT_EQ(m_pManager->GetEntryCount(), 0);
}

TEST_F(TextureManager, ANamedTextureIsSharedAndCounted)
{
    ref_ptr<CBitmap> bitmap = MakeBitmap();
    ref_ptr<CTexture> first = m_pManager->Create(bitmap.Get(), false, "font", false, -1, 1, 0);
    // Same name, different bitmap (8 x 8) and options: it still shares the first texture, so the
    // first Create's bitmap and options are the ones used.
    ref_ptr<CTexture> second = m_pManager->Create(MakeBitmap(8, 8).Get(), true, "font", true, 8, 0, 0);
    // A name is compared case-sensitively.
    ref_ptr<CTexture> other = m_pManager->Create(bitmap.Get(), false, "Font", false, -1, 1, 0);
    // Two driver creations: "font" once and "Font" once.
    EXPECT_EQ(m_Graphics.Starting("CreateHardwareTexture").size(), 2u);
    ref_ptr<Engine::Graphics::CHardwareTexture> shared = first->GetHardwareTexture();
    EXPECT_EQ(second->GetHardwareTexture().Get(), shared.Get());
    EXPECT_EQ(m_pManager->GetUserCount(shared.Get()), 2);

    m_pManager->ReleaseTexture(first.Get());
    // Release clears the texture's driver pointer.
    EXPECT_EQ(first->GetHardwareTexture().Get(), nullptr);
    EXPECT_EQ(m_pManager->GetUserCount(shared.Get()), 1);
    // Handing the same texture back again finds nothing to release.
    m_pManager->ReleaseTexture(first.Get());
    EXPECT_EQ(m_pManager->GetUserCount(shared.Get()), 1);
    m_pManager->ReleaseTexture(second.Get());
    EXPECT_EQ(m_pManager->GetUserCount(shared.Get()), 0);
    // The "font" entry went when its user count reached zero; the one left is "Font".
    EXPECT_EQ(m_pManager->GetEntryCount(), 1);
    // The entry's reference is gone: only ours is left.
    EXPECT_EQ(shared->GetRefCount(), 1);
}

TEST_F(TextureManager, ADriverWithoutATextureFails)
{
    // The recording driver now returns no texture, so Create throws the manager's own message.
    m_Graphics.m_bRefuseTextures = true;
    try
    {
        m_pManager->Create(MakeBitmap().Get(), false, "x", false, -1, 1, 0);
        FAIL() << "no exception";
    }
    catch (const Engine::CException& error)
    {
        EXPECT_STREQ(error.GetMessage().GetString(), "CTextureManager::Create(...) : FAILED");
    }
    // A failed Create leaves no entry behind.
    EXPECT_EQ(m_pManager->GetEntryCount(), 0);
    // A driver failure of its own reaches the caller, and nothing is added either.
    m_Graphics.m_bRefuseTextures = false;
    // This bitmap was never created, so the driver throws its own exception, which passes through
    // unchanged.
    ref_ptr<CBitmap> empty = new CBitmap();
    EXPECT_THROW(m_pManager->Create(empty.Get(), false, nullptr, false, -1, 1, 0), Engine::CException);
    EXPECT_EQ(m_pManager->GetEntryCount(), 0);
}

TEST_F(TextureManager, TexturesStillCountedAreReportedWhenTheManagerGoes)
{
    Tests::CLogCapture log;
    {
        // An inner scope, so the graphics object and manager are destroyed before the log is read.
        CTextureGraphics graphics;
        ref_ptr<CTextureManager> manager = graphics.GetTextureManager();
        ref_ptr<CBitmap> bitmap = MakeBitmap();
        // The returned textures are dropped at once, but the manager still counts them.
        manager->Create(bitmap.Get(), false, nullptr, false, -1, 1, 0);
        manager->Create(bitmap.Get(), false, "font", false, -1, 1, 0);
        manager->Create(bitmap.Get(), false, "font", false, -1, 1, 0);
        ref_ptr<CTexture> handedBack = manager->Create(bitmap.Get(), false, "gone", false, -1, 1, 0);
        manager->ReleaseTexture(handedBack.Get());
    }
    std::vector<std::string> reported;
    for (const std::string& line : log.Lines())
        if (line.find("NOT DELETED TEXTURE") != std::string::npos)
            reported.push_back(line);
    // Expected report: the unnamed texture as '<null>' with count 1, and "font" with count 2 from
    // its two Creates; "gone" was handed back, so it is absent.
    EXPECT_EQ(reported,
              (std::vector<std::string>{
                  "CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = '<null>', RefCount = 1",
                  "CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = 'font', RefCount = 2"}))
        << log.Text();
    // The driver textures went with the manager, before the graphics object's device-object check.
    EXPECT_FALSE(log.Contains("Undeleted device objects found!")) << log.Text();
}

TEST_F(TextureManager, AListHandsItsTexturesBackOnce)
{
    ref_ptr<CBitmap> bitmap = MakeBitmap();
    ref_ptr<CTexture> named = m_pManager->Create(bitmap.Get(), false, "shared", false, -1, 1, 0);
    ref_ptr<Engine::Graphics::CHardwareTexture> shared = named->GetHardwareTexture();
    {
        // The list creates through this graphics object's manager, so a named texture it makes
        // joins the manager's shared entry.
        CTextureList list(&m_Graphics);
        ref_ptr<CTexture> a = list.CreateTexture(bitmap.Get(), false, "shared", false, -1, 1, 0);
        ref_ptr<CTexture> b = list.CreateTexture(bitmap.Get(), false, nullptr, false, -1, 1, 0);
        list.CreateTexture(bitmap.Get(), false, nullptr, false, -1, 1, 0);
        EXPECT_EQ(list.GetCount(), 3);
        // Two users: the texture made directly and the one the list made.
        EXPECT_EQ(m_pManager->GetUserCount(shared.Get()), 2);

        list.ReleaseTexture(a.Get());
        list.ReleaseTexture(a.Get()); // no longer in the list
        EXPECT_EQ(m_pManager->GetUserCount(shared.Get()), 1);
        EXPECT_EQ(list.GetCount(), 2);
        // A texture the list never made is left alone.
        list.ReleaseTexture(named.Get());
        EXPECT_EQ(m_pManager->GetUserCount(shared.Get()), 1);
        // Three entries: "shared", and the list's two unnamed textures.
        EXPECT_EQ(m_pManager->GetEntryCount(), 3);

        // Clear hands back every texture still in the list: b loses its driver texture and only
        // "shared" (held by named) stays.
        list.Clear();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(b->GetHardwareTexture().Get(), nullptr);
        EXPECT_EQ(m_pManager->GetEntryCount(), 1);
        // Left in the list so that the destructor has one texture to hand back.
        list.CreateTexture(bitmap.Get(), false, nullptr, false, -1, 1, 0);
    }
    // The list's destructor handed its last texture back.
    EXPECT_EQ(m_pManager->GetEntryCount(), 1);
    m_pManager->ReleaseTexture(named.Get());
    EXPECT_EQ(m_pManager->GetEntryCount(), 0);
}

} // namespace
