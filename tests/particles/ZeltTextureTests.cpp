/*
 * Checks how a loaded particle file turns its shapes and embedded images into device textures and
 * bitmaps on a fake device. It covers which shapes get textures, how many bitmaps are made, and
 * what pixel data and flags reach the device for library flags 0 and 1. It also checks that
 * invalidation, destruction and deleting the file release the textures. Each test writes a file
 * with the tool writer, loads it from a memory stream through a library initialised on the fake
 * device, then calls CreateTextures. Failure tests set the fake device's results and check the
 * thrown graphics exception's message and result code.
 */
#include "particles/ZeltFile.h"
#include "particles/ZeltParticleLibrary.h"

#include "tests/particles/FakeDevice.h"
#include "tests/support/TGAFile.h"
#include "tools/ZeltWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ZeltParticles;

namespace
{

// A 2 x 1 TGA file: one opaque red pixel and one half-transparent blue one.
std::string SmallTGA()
{
    // The pixels are four bytes each, and with flags 0 the first texture must receive exactly
    // these eight bytes.
    return TestSupport::TGAFile(2, 1, {255, 0, 0, 255, 0, 0, 255, 128});
}

// Shape 1 (two frames) is drawn by a sub-emitter's layer, shape 2 by nothing; one embedded image.
ZeltWrite::SFile TexturedFile(const std::string& picture)
{
    ZeltWrite::SFile file;
    file.m_Images.push_back({1, "image", picture});
    ZeltWrite::SShape used;
    used.m_nID = 1;
    // Both frames hold the 2 x 1 picture, so the used shape yields two textures, while the unused
    // shape's single frame must yield none; the count of 2 in the first test depends on that.
    used.m_Frames = {{picture, 2, 1}, {picture, 2, 1}};
    ZeltWrite::SShape unused;
    unused.m_nID = 2;
    unused.m_Frames = {{picture, 2, 1}};
    file.m_Shapes = {used, unused};
    ZeltWrite::SLayer drawing;
    drawing.m_bHasShape = true;
    drawing.m_nShapeID = 1;
    ZeltWrite::SEmitter sub;
    sub.m_Layers.push_back(drawing);
    ZeltWrite::SLayer parent;
    // The drawing layer sits under a sub-emitter of the parent layer, so shape 1 counts as used
    // only if the library looks through sub-emitters.
    parent.m_SubEmitters.push_back(sub);
    ZeltWrite::SEmitter emitter;
    emitter.m_Name = "effect";
    emitter.m_Layers.push_back(parent);
    file.m_Emitters.push_back(emitter);
    return file;
}


// Turns a null message into an empty string, so that a missing message compares as empty rather
// than building a std::string from a null pointer.
std::string MessageOf(const CZeltException& e) { return e.GetExceptionMessage() ? e.GetExceptionMessage() : ""; }

} // namespace

TEST(ZeltTextures, OnlyUsedShapesGetTexturesOnceAndTheyAreDestroyedAndInvalidated)
{
    // Runs the whole check for library flags 0 and 1. With 1 the texture gets the undecoded file
    // bytes and bitmap flags 1; with 0 it gets the decoded 2 x 1 pixels and bitmap flags 0.
    for (uint32_t flags : {0u, 1u})
    {
        SCOPED_TRACE(flags);
        ZeltTest::CFakeDevice device;
        CZeltParticleLibrary library(flags);
        library.Init(&device);
        const std::string picture = SmallTGA();
        ZeltTest::CMemoryStream stream(ZeltWrite::Write(TexturedFile(picture)));
        std::unique_ptr<IZeltFile> file(library.LoadZeltFileFromStream(&stream));
        file->CreateTextures();
        // The second call must make nothing new, or the texture count below would exceed 2.
        file->CreateTextures();
        ASSERT_EQ(device.m_Textures.size(), 2u); // the two frames of the used shape, once
        EXPECT_EQ(device.m_nLiveTextures, 2);
        EXPECT_EQ(device.m_nBitmapsMade, 3); // two frames and the embedded image
        const ZeltTest::CFakeTexture& texture = *device.m_Textures[0];
        if (flags & 1)
        {
            EXPECT_EQ(texture.m_nBitmapFlags, 1u);
            EXPECT_EQ(texture.m_Data, picture);
        }
        else
        {
            EXPECT_EQ(texture.m_nBitmapFlags, 0u);
            EXPECT_EQ(texture.m_nWidth, 2);
            EXPECT_EQ(texture.m_nHeight, 1);
            EXPECT_EQ(texture.m_Data, std::string("\xFF\x00\x00\xFF\x00\x00\xFF\x80", 8));
        }
        // Casts to the concrete file class to inspect the scene's images and the shapes' frames.
        auto& zelt = static_cast<CZeltFile&>(*file);
        ASSERT_NE(zelt.GetScene().m_Images[0]->m_pBitmap, nullptr);
        // The embedded image's bitmap carries the library flags unchanged.
        EXPECT_EQ(zelt.GetScene().m_Images[0]->m_pBitmap->m_nFlags, flags);
        file->InvalidateTextures();
        // Only the second texture is checked, and it must have been invalidated exactly once.
        EXPECT_EQ(device.m_Textures[1]->m_nInvalidated, 1);
        file->DestroyTextures();
        EXPECT_EQ(device.m_nLiveTextures, 0);
        // Destruction also clears each frame's texture pointer, which is what lets the later
        // CreateTextures make them again.
        EXPECT_EQ(zelt.GetShape(0).m_Frames[0].m_pTexture, nullptr);
        file->CreateTextures(); // after a loss they are made anew
        EXPECT_EQ(device.m_nLiveTextures, 2);
        // Deleting the file releases the textures made after the loss, with no explicit
        // DestroyTextures.
        file.reset();
        EXPECT_EQ(device.m_nLiveTextures, 0);
        library.Done();
    }
}

TEST(ZeltTextures, FailuresNameTheStepAndCarryTheResult)
{
    // Each case sets the library flags, whether the picture is valid and the fake device's bitmap
    // and texture results, then gives the expected message and result code.
    struct
    {
        uint32_t m_nFlags;
        bool m_bGoodPicture;
        int m_nBitmapResult;
        int m_nTextureResult;
        const char* m_pMessage;
        int m_nCode;
    } cases[] = {
        {0, false, 0, 0, "Unable to load bitmap", -1},
        {1, true, -4, 0, "Can't create shape texture", -4},
        {0, true, -4, 0, "Can't create shape texture", -4},
        {1, true, 0, -6, "Can't create shape texture", -6},
    };
    // An unreadable picture fails with code -1. A negative bitmap or texture result from the
    // device becomes the exception's result code under the shape texture message.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pMessage);
        ZeltTest::CFakeDevice device;
        device.m_nBitmapResult = c.m_nBitmapResult;
        device.m_nTextureResult = c.m_nTextureResult;
        CZeltParticleLibrary library(c.m_nFlags);
        library.Init(&device);
        ZeltTest::CMemoryStream stream(ZeltWrite::Write(TexturedFile(c.m_bGoodPicture ? SmallTGA() : "not a picture")));
        std::unique_ptr<IZeltFile> file(library.LoadZeltFileFromStream(&stream));
        try
        {
            file->CreateTextures();
            FAIL() << "no exception";
        }
        catch (const ZeltGraphics::CZeltGraphicsException& e)
        {
            EXPECT_EQ(MessageOf(e), c.m_pMessage);
            EXPECT_EQ(e.GetResultCode(), c.m_nCode);
        }
        // No texture stays alive after the exception, whichever step failed.
        EXPECT_EQ(device.m_nLiveTextures, 0);
        library.Done();
    }
}

TEST(ZeltTextures, AnEmbeddedImageTheDeviceRefusesFailsAsAMeshBitmap)
{
    ZeltTest::CFakeDevice device;
    // The source has one embedded image and no shapes or emitters, so the only bitmap requested is
    // the image's, and its -9 is reported as a mesh bitmap failure.
    device.m_nBitmapResult = -9;
    CZeltParticleLibrary library(1);
    library.Init(&device);
    ZeltWrite::SFile source;
    source.m_Images.push_back({1, "image", SmallTGA()});
    ZeltTest::CMemoryStream stream(ZeltWrite::Write(source));
    std::unique_ptr<IZeltFile> file(library.LoadZeltFileFromStream(&stream));
    try
    {
        file->CreateTextures();
        FAIL() << "no exception";
    }
    catch (const ZeltGraphics::CZeltGraphicsException& e)
    {
        EXPECT_EQ(MessageOf(e), "Can't create mesh bitmap");
        EXPECT_EQ(e.GetResultCode(), -9);
    }
    library.Done();
}
