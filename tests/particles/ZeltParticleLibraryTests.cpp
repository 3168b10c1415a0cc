/*
 * Checks how the particle library is created and destroyed against an SDK version word. Init
 * builds the shared vertex buffer on a fake device and Done releases it, with Done safe to call
 * any number of times. A failed buffer creation raises a graphics exception that carries the
 * device's result. Exception messages are formatted from arguments and copied on copy and
 * assignment.
 */
#include "particles/ZeltParticleLibrary.h"

#include "tests/particles/FakeDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ZeltParticles;

namespace
{

struct CLibraryDeleter
{
    // Frees the library through DestroyParticleLibrary, the partner of CreateParticleLibrary,
    // whenever the unique_ptr goes out of scope.
    void operator()(IZeltParticleLibrary* library) const { DestroyParticleLibrary(library); }
};
using CLibraryPtr = std::unique_ptr<IZeltParticleLibrary, CLibraryDeleter>;

// A null message becomes an empty string, so the tests can compare std::string values.
std::string MessageOf(const CZeltException& e) { return e.GetExceptionMessage() ? e.GetExceptionMessage() : ""; }

} // namespace

TEST(ZeltParticleLibrary, VersionWordIsCheckedAndItsPartsNamed)
{
    struct
    {
        uint32_t m_nVersion;
        const char* m_pMessage; // null: accepted
    } cases[] = {
        {0x10109, "Incompatible Zelt.dll and SDK version (DLL = 1.1.9, SDK = 1.1.10)"},
        {0x2010A, "Incompatible Zelt.dll and SDK version (DLL = 2.1.10, SDK = 1.1.10)"},
        {0x0, "Incompatible Zelt.dll and SDK version (DLL = 0.0.0, SDK = 1.1.10)"},
        {0x1010A, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nVersion);
        if (c.m_pMessage)
        {
            try
            {
                CLibraryPtr library(CreateParticleLibrary(c.m_nVersion, 1));
                FAIL() << "accepted";
            }
            catch (const CZeltException& e)
            {
                EXPECT_EQ(MessageOf(e), c.m_pMessage);
            }
        }
        else
        {
            CLibraryPtr library(CreateParticleLibrary(c.m_nVersion, 1));
            ASSERT_NE(library, nullptr);
            EXPECT_EQ(library->GetBatchCapacity(), 512);
            // The second argument of CreateParticleLibrary comes back unchanged from GetFlags.
            EXPECT_EQ(static_cast<CZeltParticleLibrary*>(library.get())->GetFlags(), 1u);
        }
    }
}

TEST(ZeltParticleLibrary, InitMakesTheSharedBufferAndDoneReleasesItAnyNumberOfTimes)
{
    CLibraryPtr library(CreateParticleLibrary(ZELT_SDK_VERSION, 0));
    auto& object = *static_cast<CZeltParticleLibrary*>(library.get());
    ZeltTest::CFakeDevice device;
    // Done before any Init has nothing to release and must not fail.
    library->Done(); // before Init: nothing to release
    library->Init(&device);
    ASSERT_EQ(device.m_Buffers.size(), 1u);
    // 2048 vertices is 512 quads of 4 corners, matching the batch capacity. The stride of 28 fits
    // seven 4-byte vertex fields.
    EXPECT_EQ(device.m_Buffers[0]->m_nVertexCount, 2048);
    EXPECT_EQ(device.m_Buffers[0]->m_nStride, 28);
    EXPECT_EQ(device.m_Buffers[0]->m_nFlags, 0x1000Du);
    EXPECT_NE(object.GetScratch(), nullptr);
    EXPECT_EQ(device.m_nLiveBuffers, 1);
    library->Done();
    // A second Done releases nothing more: the live count stays 0 and both pointers stay null.
    library->Done();
    EXPECT_EQ(device.m_nLiveBuffers, 0);
    EXPECT_EQ(object.GetVertexBuffer(), nullptr);
    EXPECT_EQ(object.GetScratch(), nullptr);
}

TEST(ZeltParticleLibrary, AFailedBufferIsAGraphicsExceptionWithTheDeviceResult)
{
    CLibraryPtr library(CreateParticleLibrary(ZELT_SDK_VERSION, 0));
    ZeltTest::CFakeDevice device;
    // The fake device fails buffer creation with -7.
    device.m_nCreateResult = -7;
    try
    {
        library->Init(&device);
        FAIL() << "no exception";
    }
    catch (const CZeltException& e) // the base catches the graphics exception
    {
        EXPECT_EQ(MessageOf(e), "Can't particles vertex buffer");
        // The exception is caught as the base class and cast back, which shows that the graphics
        // exception derives from CZeltException and keeps the device's code.
        auto* graphics = dynamic_cast<const ZeltGraphics::CZeltGraphicsException*>(&e);
        ASSERT_NE(graphics, nullptr);
        EXPECT_EQ(graphics->GetResultCode(), -7);
    }
    // Done after a failed Init must still be harmless.
    library->Done();
}

TEST(ZeltException, MessagesAreCopiedAndAnEmptyTextIsNull)
{
    EXPECT_EQ(CZeltException().GetExceptionMessage(), nullptr);
    // A message that formats to empty text is stored as null, the same as a default-constructed
    // exception.
    EXPECT_EQ(CZeltException("%s", "").GetExceptionMessage(), nullptr);
    // Texts from outside go in as arguments: a '%' in them is kept as it is.
    CZeltException original("Unable to find Zelt emitter '%s'", "100%d");
    CZeltException copy(original);
    CZeltException assigned;
    assigned = copy;
    EXPECT_EQ(MessageOf(copy), "Unable to find Zelt emitter '100%d'");
    EXPECT_EQ(MessageOf(assigned), MessageOf(original));
    // Copies and assignments own their own text: the pointers differ while the strings are equal.
    EXPECT_NE(copy.GetExceptionMessage(), original.GetExceptionMessage());
}
