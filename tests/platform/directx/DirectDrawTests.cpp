// The DirectDraw stand-in: creation, the video-memory query and its switch, the enumeration.
#include "platform/directx/DirectDraw.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class DirectDraw : public testing::Test
{
protected:
    // Runs after every test. Clearing the video-memory figures keeps one test's SetVideoMemory
    // from reaching the next one. The count of live DirectDraw objects must then be back to 0, so
    // a test that leaves an object unreleased fails here.
    void TearDown() override
    {
        Platform::ClearVideoMemory();
        EXPECT_EQ(Platform::GetDirectDrawObjectCount(), 0);
    }
};

TEST_F(DirectDraw, OnlyADirectDraw7ForThePrimaryDisplayIsMade)
{
    // The out pointer starts as 1, not null, so the next check shows that a failed creation writes
    // nullptr into it rather than leaving it alone.
    LPVOID object = reinterpret_cast<LPVOID>(1);
    // A zeroed GUID is refused as a driver, while the null driver pointer used below succeeds.
    GUID driver{};
    EXPECT_EQ(DirectDrawCreateEx(&driver, &object, IID_IDirectDraw7, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
    EXPECT_EQ(object, nullptr);
    // IUnknown is not a creatable interface here, and a null out pointer is refused; both give
    // DDERR_INVALIDPARAMS.
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IUnknown, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(DirectDrawCreateEx(nullptr, nullptr, IID_IDirectDraw7, nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
    IDirectDraw7* directDraw = static_cast<IDirectDraw7*>(object);
    // A non-null outer object is refused with CLASS_E_NOAGGREGATION, and the count just after
    // shows that no second object was made.
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, directDraw), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(Platform::GetDirectDrawObjectCount(), 1);
    // The new object starts with one reference, so AddRef gives 2 and two Releases bring it to 0,
    // which destroys it before TearDown counts.
    EXPECT_EQ(directDraw->AddRef(), 2u);
    EXPECT_EQ(directDraw->Release(), 1u);
    EXPECT_EQ(directDraw->Release(), 0u);
}

TEST_F(DirectDraw, TheVideoMemoryIsUnknownUntilATestSetsIt)
{
    LPVOID object = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
    IDirectDraw7* directDraw = static_cast<IDirectDraw7*>(object);
    DDSCAPS2 local{DDSCAPS_LOCALVIDMEM, 0, 0, 0};
    // Both outputs start at 7 so the check can see that a refused query leaves them untouched.
    DWORD total = 7;
    DWORD free = 7;
    EXPECT_EQ(directDraw->GetAvailableVidMem(&local, &total, &free), DDERR_UNSUPPORTED);
    EXPECT_EQ(total, 7u);

    // The total is 128 MiB (134217728 bytes) and the free amount is 100 MiB. The same object
    // answers differently once these are set, so the figures are read at each call and not fixed
    // at creation.
    Platform::SetVideoMemory(128u << 20, 100u << 20);
    EXPECT_EQ(directDraw->GetAvailableVidMem(&local, &total, &free), DD_OK);
    EXPECT_EQ(total, 128u << 20);
    EXPECT_EQ(free, 100u << 20);
    // Of the caps tried, local video memory alone is answered. Non-local is DDERR_UNSUPPORTED,
    // both flags together are DDERR_INVALIDCAPS, and null caps are DDERR_INVALIDPARAMS.
    DDSCAPS2 nonLocal{DDSCAPS_NONLOCALVIDMEM, 0, 0, 0};
    EXPECT_EQ(directDraw->GetAvailableVidMem(&nonLocal, &total, &free), DDERR_UNSUPPORTED);
    DDSCAPS2 both{DDSCAPS_LOCALVIDMEM | DDSCAPS_NONLOCALVIDMEM, 0, 0, 0};
    EXPECT_EQ(directDraw->GetAvailableVidMem(&both, &total, &free), DDERR_INVALIDCAPS);
    EXPECT_EQ(directDraw->GetAvailableVidMem(nullptr, &total, &free), DDERR_INVALIDPARAMS);
    directDraw->Release();
}

// Has the enumeration callback's signature. Each call appends "description / name", with a "guid "
// prefix when a driver GUID is passed. Returning TRUE asks for the next device.
BOOL CollectDevice(GUID* driver, LPSTR description, LPSTR name, LPVOID context, HMONITOR)
{
    static_cast<std::vector<std::string>*>(context)->push_back(std::string(driver ? "guid " : "") + description +
                                                               " / " + name);
    return TRUE;
}

TEST_F(DirectDraw, TheEnumerationReportsThePrimaryDisplayAndTheLibraryExportsBoth)
{
    std::vector<std::string> devices;
    EXPECT_EQ(DirectDrawEnumerateExA(&CollectDevice, &devices, 0), DD_OK);
    // The single entry has no "guid " prefix, so the primary display is reported with a null GUID.
    EXPECT_EQ(devices, std::vector<std::string>{"Primary Display Driver / display"});
    EXPECT_EQ(DirectDrawEnumerateExA(nullptr, &devices, 0), DDERR_INVALIDPARAMS);

    HMODULE library = LoadLibraryA("ddraw.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(GetProcAddress(library, "DirectDrawCreateEx"), reinterpret_cast<FARPROC>(&DirectDrawCreateEx));
    EXPECT_EQ(GetProcAddress(library, "DirectDrawEnumerateExA"), reinterpret_cast<FARPROC>(&DirectDrawEnumerateExA));
    FreeLibrary(library);
}

} // namespace
