// The DirectX library loader: shared libraries and objects with their reference counts, the
// failure lines, the video-memory query and the result names.
#include "AppTestSupport.h"

#include "engine/app/DirectXDrivers.h"
#include "platform/directx/DirectDraw.h"
#include "platform/kernel/Kernel.h"
#include "platform/sound/DirectSound.h"

#include <gtest/gtest.h>

namespace AppTest
{
namespace
{

using Engine::CDirectXDrivers;

TEST(ResultNames, CodesAreNamedFromTheTable)
{
    const struct
    {
        uint32_t m_nCode;
        const char* m_pName;
    } cases[] = {
        {0x887800A0, "DSERR_OTHERAPPHASPRIO"}, {0x88760868, "Unknown HRESULT"}, {0x00000000, "S_OK"},
        {0x80070005, "E_ACCESSDENIED"},        {0x80004005, "DXERR_GENERIC"},   {0x8007001E, "DIERR_INPUTLOST"},
        {0x88781161, "DSERR_OBJECTNOTFOUND"},  {0x00000013, "DI_WRITEPROTECT"}, {0x12345678, "Unknown HRESULT"},
    };
    // Codes listed in the table map to their names; codes outside it all give "Unknown HRESULT".
    for (const auto& c : cases)
        EXPECT_STREQ(CDirectXDrivers::GetResultName(static_cast<HRESULT>(c.m_nCode)), c.m_pName) << std::hex
                                                                                                   << c.m_nCode;
}

// A DirectSound object that counts its instances.
class CDirectSoundDouble final : public Platform::CComObject<IUnknown, IID_IUnknown>
{
public:
    // Instances not yet destroyed; it falls back to zero once the last reference is released.
    static int s_nAlive;
    // Successful creations only, reset by the fixture so each test counts from zero.
    static int s_nCreated;
    // When set, creation returns an error code instead of an object; the failure test expects it
    // logged as DSERR_NODRIVER.
    static bool s_bFail;

    CDirectSoundDouble() { ++s_nAlive; }

private:
    // Private, so no caller can delete the object directly; it goes away through its reference
    // count.
    ~CDirectSoundDouble() override { --s_nAlive; }
};

int CDirectSoundDouble::s_nAlive = 0;
int CDirectSoundDouble::s_nCreated = 0;
bool CDirectSoundDouble::s_bFail = false;

HRESULT DirectSoundCreateDouble(LPCGUID, LPUNKNOWN* directSound, LPUNKNOWN)
{
    if (CDirectSoundDouble::s_bFail)
        return static_cast<HRESULT>(0x88780078);
    ++CDirectSoundDouble::s_nCreated;
    *directSound = new CDirectSoundDouble();
    return S_OK;
}

// Only its address is registered as the d3d8.dll export; it is never called.
void Direct3DCreate8Double()
{
}

class DirectXLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered per test so the loader's DirectSoundCreate is the counting double above.
        Platform::RegisterLibrary("dsound.dll", {{"DirectSoundCreate", &DirectSoundCreateDouble}});
        Platform::RegisterLibrary("d3d8.dll", {{"Direct3DCreate8", &Direct3DCreate8Double}});
        CDirectSoundDouble::s_nCreated = 0;
        CDirectSoundDouble::s_bFail = false;
    }
    void TearDown() override
    {
        // Missing libraries, missing exports and set video memory would otherwise carry over to
        // the next test.
        Platform::ResetLibrarySwitches();
        Platform::ClearVideoMemory();
        // Later tests of the process start the real DirectSound stand-in.
        Platform::RegisterLibrary("dsound.dll", {{"DirectSoundCreate", &DirectSoundCreate}});
    }

    // Captures the log lines the loader writes, for the Contains checks below.
    Tests::CLogCapture m_Log;
};

TEST_F(DirectXLoader, TwoUsersOfDirectSoundShareOneLibraryAndOneObject)
{
    ASSERT_TRUE(CDirectXDrivers::DSInit());
    // The second call only adds a reference: one object created, the library loaded once.
    ASSERT_TRUE(CDirectXDrivers::DSInit());
    EXPECT_EQ(CDirectSoundDouble::s_nCreated, 1);
    EXPECT_EQ(Platform::GetLibraryLoadCount("dsound.dll"), 1);
    EXPECT_NE(CDirectXDrivers::GetDirectSound(), nullptr);

    CDirectXDrivers::DSDone();
    // One user is left, so the object and library stay.
    EXPECT_EQ(CDirectSoundDouble::s_nAlive, 1);
    EXPECT_EQ(Platform::GetLibraryLoadCount("dsound.dll"), 1);

    // The last Done releases the object, unloads the library and clears the pointer.
    CDirectXDrivers::DSDone();
    EXPECT_EQ(CDirectSoundDouble::s_nAlive, 0);
    EXPECT_EQ(Platform::GetLibraryLoadCount("dsound.dll"), 0);
    EXPECT_EQ(CDirectXDrivers::GetDirectSound(), nullptr);
    EXPECT_TRUE(m_Log.Contains("DirectSoundCreate(...) : S_OK")) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("m_pDS->Release() : 0")) << m_Log.Text();

    // A Done too many changes nothing, and the library loads again for the next user.
    CDirectXDrivers::DSDone();
    // Since the first object was freed, a new Init creates a second one.
    ASSERT_TRUE(CDirectXDrivers::DSInit());
    EXPECT_EQ(CDirectSoundDouble::s_nCreated, 2);
    CDirectXDrivers::DSDone();
}

TEST_F(DirectXLoader, EachFailingStepLogsItsLineAndLeavesNothingLoaded)
{
    const struct
    {
        const char* m_pName;
        std::function<void()> m_Break;
        const char* m_pLine;
    } cases[] = {
        {"no library", [] { Platform::SetLibraryMissing("dsound.dll", true); },
         "LoadLibrary(\"dsound.dll\") : FAILED"},
        {"no export", [] { Platform::SetExportMissing("dsound.dll", "DirectSoundCreate", true); },
         "GetProcAddress(m_hDSoundLib, \"DirectSoundCreate\") : FAILED"},
        {"no device", [] { CDirectSoundDouble::s_bFail = true; }, "DirectSoundCreate(...) : DSERR_NODRIVER"},
    };
    for (const auto& c : cases)
    {
        // Names the case in any failure message from the loop.
        SCOPED_TRACE(c.m_pName);
        // A log of this case only, so a line from an earlier case cannot satisfy the check.
        Tests::CLogCapture log;
        c.m_Break();
        EXPECT_FALSE(CDirectXDrivers::DSInit());
        EXPECT_TRUE(log.Contains(c.m_pLine)) << log.Text();
        // After any failed step, the library count and the reference count are back to zero.
        EXPECT_EQ(Platform::GetLibraryLoadCount("dsound.dll"), 0);
        EXPECT_EQ(CDirectXDrivers::GetDirectSoundReferences(), 0);
        // Cleared per case so the next case breaks only its own step.
        Platform::ResetLibrarySwitches();
        CDirectSoundDouble::s_bFail = false;
    }
}

TEST_F(DirectXLoader, Direct3D8IsSharedAndMayBeMissing)
{
    ASSERT_TRUE(CDirectXDrivers::D3D8Init());
    // Direct3D 8 keeps no object, only the shared library and its creation function.
    ASSERT_TRUE(CDirectXDrivers::D3D8Init());
    EXPECT_EQ(Platform::GetLibraryLoadCount("d3d8.dll"), 1);
    EXPECT_NE(CDirectXDrivers::GetDirect3DCreate8(), nullptr);
    CDirectXDrivers::D3D8Done();
    CDirectXDrivers::D3D8Done();
    EXPECT_EQ(Platform::GetLibraryLoadCount("d3d8.dll"), 0);

    // A missing export makes Init fail and unload the library again, count back to 0.
    Platform::SetExportMissing("d3d8.dll", "Direct3DCreate8", true);
    EXPECT_FALSE(CDirectXDrivers::D3D8Init());
    EXPECT_TRUE(m_Log.Contains("GetProcAddress(m_hD3D8Lib, \"Direct3DCreate8\") : FAILED")) << m_Log.Text();
    EXPECT_EQ(Platform::GetLibraryLoadCount("d3d8.dll"), 0);
    Platform::SetLibraryMissing("d3d8.dll", true);
    EXPECT_FALSE(CDirectXDrivers::D3D8Init());
    EXPECT_TRUE(m_Log.Contains("LoadLibrary(\"d3d8.dll\") : FAILED")) << m_Log.Text();
}

TEST_F(DirectXLoader, DirectInputCreatesItsObjectOnceAndFreesItWithTheLastReference)
{
    // Counted from the starting figure, so objects left by earlier tests do not matter.
    const int objects = Platform::GetDirectInputObjectCount();
    ASSERT_TRUE(CDirectXDrivers::DIInit());
    ASSERT_TRUE(CDirectXDrivers::DIInit());
    EXPECT_EQ(Platform::GetDirectInputObjectCount(), objects + 1);
    // Two Init calls, one object and two references.
    EXPECT_EQ(CDirectXDrivers::GetDirectInputReferences(), 2);
    CDirectXDrivers::DIDone();
    // One reference remains, so the object is still there.
    EXPECT_NE(CDirectXDrivers::GetDirectInput(), nullptr);
    CDirectXDrivers::DIDone();
    EXPECT_EQ(CDirectXDrivers::GetDirectInput(), nullptr);
    EXPECT_EQ(Platform::GetDirectInputObjectCount(), objects);
    EXPECT_EQ(Platform::GetLibraryLoadCount("dinput.dll"), 0);
    EXPECT_TRUE(m_Log.Contains("DirectInputCreate(...) : S_OK")) << m_Log.Text();

    // Without its export the library is not kept: a later start loads it afresh and works.
    Platform::SetExportMissing("dinput.dll", "DirectInputCreateA", true);
    EXPECT_FALSE(CDirectXDrivers::DIInit());
    EXPECT_TRUE(m_Log.Contains("GetProcAddress(m_hDInputLib, \"DirectInputCreateA\") : FAILED")) << m_Log.Text();
    EXPECT_EQ(Platform::GetLibraryLoadCount("dinput.dll"), 0);
    Platform::ResetLibrarySwitches();
    // With the switches cleared the library loads again and Init succeeds.
    EXPECT_TRUE(CDirectXDrivers::DIInit());
    CDirectXDrivers::DIDone();
}

TEST_F(DirectXLoader, AMissingDirectDrawLeavesTheVideoMemoryUnknown)
{
    Platform::SetLibraryMissing("ddraw.dll", true);
    // Both start at 1 so the check shows they were overwritten with the unknown value.
    DWORD total = 1;
    DWORD free = 1;
    EXPECT_FALSE(CDirectXDrivers::GetVideoMemory(total, free));
    EXPECT_EQ(total, 0xFFFFFFFFu);
    EXPECT_EQ(free, 0xFFFFFFFFu);
    EXPECT_TRUE(m_Log.Contains("LoadLibrary(\"ddraw.dll\") : FAILED")) << m_Log.Text();
}

TEST_F(DirectXLoader, TheVideoMemoryQueryReleasesTheObjectAndTheLibraryOnEveryPath)
{
    // The stand-in cannot tell: unknown, nothing logged.
    DWORD total = 1;
    DWORD free = 1;
    // With no figures set the query fails and reports both as unknown.
    EXPECT_FALSE(CDirectXDrivers::GetVideoMemory(total, free));
    EXPECT_EQ(total, 0xFFFFFFFFu);
    EXPECT_EQ(free, 0xFFFFFFFFu);
    // Even on failure the DirectDraw object and library are released.
    EXPECT_EQ(Platform::GetDirectDrawObjectCount(), 0);
    EXPECT_EQ(Platform::GetLibraryLoadCount("ddraw.dll"), 0);

    // Known figures: reported, logged, and still everything released.
    Platform::SetVideoMemory(64u << 20, 8u << 20);
    EXPECT_TRUE(CDirectXDrivers::GetVideoMemory(total, free));
    EXPECT_EQ(total, 64u << 20);
    EXPECT_EQ(free, 8u << 20);
    EXPECT_TRUE(m_Log.Contains("Total Video Memory (local) : 67108864")) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("Free Video Memory (local) : 8388608")) << m_Log.Text();
    // This line shows the query ended through DDDone, which frees the library.
    EXPECT_TRUE(m_Log.Contains("Engine::CDirectXDrivers::DDDone() : FreeLibrary(...)")) << m_Log.Text();
    EXPECT_EQ(Platform::GetDirectDrawObjectCount(), 0);
    EXPECT_EQ(Platform::GetLibraryLoadCount("ddraw.dll"), 0);
    EXPECT_EQ(CDirectXDrivers::GetDirectDrawReferences(), 0);
}

TEST_F(DirectXLoader, DirectDrawNeedsOnlyItsCreationFunction)
{
    // Without the enumeration export Init still succeeds and that pointer stays null.
    Platform::SetExportMissing("ddraw.dll", "DirectDrawEnumerateExA", true);
    ASSERT_TRUE(CDirectXDrivers::DDInit());
    EXPECT_EQ(CDirectXDrivers::GetDirectDrawEnumerateEx(), nullptr);
    CDirectXDrivers::DDDone();

    // Without the creation export Init fails and the library is not kept.
    Platform::SetExportMissing("ddraw.dll", "DirectDrawCreateEx", true);
    EXPECT_FALSE(CDirectXDrivers::DDInit());
    EXPECT_TRUE(m_Log.Contains("GetProcAddress(m_hDDrawLib, \"DirectDrawCreateEx\") : FAILED")) << m_Log.Text();
    EXPECT_EQ(Platform::GetLibraryLoadCount("ddraw.dll"), 0);
}

} // namespace
} // namespace AppTest
