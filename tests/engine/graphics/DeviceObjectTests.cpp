// Device objects: the list of the graphics object, release and restore of all of them, and the
// report of objects left when the graphics object goes.
#include "GraphicsTestSupport.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Engine::Graphics;
using Engine::ref_ptr;
using GraphicsTest::CRecordingGraphics;

namespace
{
// The exact text the device-object list logs when the graphics object is destroyed with objects
// still on it. The two leftover tests search the captured log for it.
const char* const UNDELETED_LINE = "Engine::Graphics::CDeviceObjectManager() : Undeleted device objects found!";

// A device object that writes each release, restore and destruction into the test's journal, so
// that a test can check their order.
class CNotingObject : public CDeviceObject
{
public:
    CNotingObject(CGraphics* graphics, std::vector<std::string>& journal, const char* name)
        : CDeviceObject(graphics), m_Journal(journal), m_Name(name)
    {
    }
    // The journal is held by reference, so it must outlive every object that writes into it. The
    // tests declare it before the objects for that reason.
    ~CNotingObject() override { m_Journal.push_back(m_Name + " destroyed"); }

    void ReleaseDeviceResources() override
    {
        // The count printed here is 2 in the tests: the test's own reference plus the one the list
        // holds while the call runs.
        m_Journal.push_back(m_Name + " release (count " + std::to_string(GetRefCount()) + ")");
        // An owner may let go of the object while its resources are dropped.
        if (m_pOwner)
            m_pOwner->Reset();
    }
    void Restore() override { m_Journal.push_back(m_Name + " restore"); }

    // When this is set, the release resets the holder it points to, so the object can lose its
    // last outside reference in the middle of ReleaseAll.
    ref_ptr<CNotingObject>* m_pOwner = nullptr;

private:
    std::vector<std::string>& m_Journal;
    std::string m_Name;
};

// A texture whose driver work only counts releases and uploads and notes the alpha bits the
// description held at upload time.
class CNotingTexture : public CHardwareTexture
{
public:
    explicit CNotingTexture(CGraphics* graphics) : CHardwareTexture(graphics) {}
    void ReleaseDeviceResources() override { ++releases; }
    void CreateFromBitmap() override
    {
        ++uploads;
        // Read at upload time, so a test can tell whether Recreate stored the new description
        // before uploading.
        uploadedAlphaBits = m_Description.m_nAlphaBits;
    }
    void UpdateRect(const Engine::Geometry::CRect&) override {}
    void DestroyTexture() override {}

    int releases = 0;
    int uploads = 0;
    int uploadedAlphaBits = 0;
};
} // namespace

TEST(DeviceObjects, JoinTheListInOrderAndLeaveItWhenDestroyed)
{
    CRecordingGraphics graphics;
    std::vector<std::string> journal;
    ref_ptr<CNotingObject> a = new CNotingObject(&graphics, journal, "a");
    ref_ptr<CNotingObject> b = new CNotingObject(&graphics, journal, "b");
    ref_ptr<CNotingObject> c = new CNotingObject(&graphics, journal, "c");
    CDeviceObjectManager& list = graphics.GetDeviceObjectManager();
    // Objects join the list in the order they are built: a at 0, b at 1 and c at 2.
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetAt(0), a.Get());
    EXPECT_EQ(list.GetAt(2), c.Get());
    // Dropping b's only reference destroys it, and its destruction takes it off the list.
    b.Reset();
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(1), c.Get()) << "the gap is closed";
    EXPECT_EQ(a->GetGraphics(), &graphics);
}

TEST(DeviceObjects, ReleaseAllHoldsEachObjectWhileItRuns)
{
    CRecordingGraphics graphics;
    std::vector<std::string> journal;
    ref_ptr<CNotingObject> a = new CNotingObject(&graphics, journal, "a");
    ref_ptr<CNotingObject> b = new CNotingObject(&graphics, journal, "b");
    ref_ptr<CNotingObject> c = new CNotingObject(&graphics, journal, "c");
    // b now resets its own holder while it releases, so the list's reference is the last one left
    // during that call.
    b->m_pOwner = &b;

    graphics.GetDeviceObjectManager().ReleaseAll();
    const std::vector<std::string> expected = {"a release (count 2)", "b release (count 2)", "b destroyed",
                                               "c release (count 2)"};
    EXPECT_EQ(journal, expected) << "b goes only when its release is over, and c is still reached";
    // Only a and c are left, since b was destroyed during the pass.
    EXPECT_EQ(graphics.GetDeviceObjectManager().GetCount(), 2u);
}

TEST(DeviceObjects, RestoreAllRestoresOneGroup)
{
    CRecordingGraphics graphics;
    std::vector<std::string> journal;
    ref_ptr<CNotingObject> a = new CNotingObject(&graphics, journal, "a");
    ref_ptr<CNotingObject> b = new CNotingObject(&graphics, journal, "b");
    ref_ptr<CNotingObject> c = new CNotingObject(&graphics, journal, "c");
    // a and c stay in group 0. RestoreAll calls Restore only on the objects of the group it is
    // given, in list order.
    b->SetRestoreGroup(1);
    graphics.GetDeviceObjectManager().RestoreAll(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a restore", "c restore"}));
    journal.clear();
    graphics.GetDeviceObjectManager().RestoreAll(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"b restore"}));
}

TEST(DeviceObjects, ObjectsLeftOverAreReportedAndCanStillBeReleased)
{
    Tests::CLogCapture capture;
    std::vector<std::string> journal;
    ref_ptr<CNotingObject> leaked;
    {
        auto graphics = std::make_unique<CRecordingGraphics>();
        ref_ptr<CNotingObject> released = new CNotingObject(graphics.get(), journal, "released");
        leaked = new CNotingObject(graphics.get(), journal, "leaked");
        // Releasing this one first leaves only leaked on the list when the graphics object goes.
        released.Reset();
        // Destroying the graphics object while leaked is still held logs the report and detaches
        // leaked, whose GetGraphics then returns null.
        graphics.reset();
    }
    EXPECT_TRUE(capture.Contains(UNDELETED_LINE)) << capture.Text();
    EXPECT_EQ(leaked->GetGraphics(), nullptr);
    // Releasing it later touches no list of the graphics object that is gone.
    leaked.Reset();
    EXPECT_EQ(journal.back(), "leaked destroyed");
}

TEST(DeviceObjects, NoReportWhenEverythingWasReleased)
{
    Tests::CLogCapture capture;
    std::vector<std::string> journal;
    {
        CRecordingGraphics graphics;
        // object is declared after graphics, so it is destroyed first and the list is empty when
        // the graphics object goes.
        ref_ptr<CNotingObject> object = new CNotingObject(&graphics, journal, "object");
    }
    EXPECT_FALSE(capture.Contains(UNDELETED_LINE)) << capture.Text();
}

TEST(HardwareTexture, DescriptionDefaultsRecreateAndRestore)
{
    CRecordingGraphics graphics;
    ref_ptr<CNotingTexture> texture = new CNotingTexture(&graphics);
    const STextureDescription& description = texture->GetDescription();
    EXPECT_EQ(description.m_pBitmap, nullptr);
    EXPECT_FALSE(description.m_bBuildMipmaps);
    EXPECT_TRUE(description.m_bFreeBitmapPixels);
    EXPECT_EQ(description.m_nAlphaBits, -1);
    EXPECT_EQ(description.m_nColorDither, 1);
    EXPECT_EQ(description.m_nAlphaDither, 0);

    STextureDescription wanted;
    wanted.m_nAlphaBits = 4;
    wanted.m_bBuildMipmaps = true;
    // wanted keeps the default fields except alpha bits and mipmaps, and Recreate returns true on
    // this upload.
    EXPECT_TRUE(texture->Recreate(wanted));
    EXPECT_EQ(texture->uploads, 1);
    EXPECT_EQ(texture->uploadedAlphaBits, 4) << "the description is in place before the upload";
    EXPECT_TRUE(texture->GetDescription().m_bBuildMipmaps);

    // A lost device: every texture drops its API object and uploads again.
    graphics.GetDeviceObjectManager().ReleaseAll();
    // The texture was never moved out of group 0, so this restore reaches it and it uploads a
    // second time.
    graphics.GetDeviceObjectManager().RestoreAll(0);
    EXPECT_EQ(texture->releases, 1);
    EXPECT_EQ(texture->uploads, 2);
}

TEST(HardwareTexture, DescriptionCountsItsBitmap)
{
    CRecordingGraphics graphics;
    ref_ptr<CBitmap> bitmap = new CBitmap();
    ref_ptr<CNotingTexture> texture = new CNotingTexture(&graphics);
    {
        STextureDescription description;
        description.m_pBitmap = bitmap;
        texture->Recreate(description);
        // Three references: the test's bitmap, the description's m_pBitmap and the texture's own
        // copy of the description.
        EXPECT_EQ(bitmap->GetRefCount(), 3);
    }
    EXPECT_EQ(texture->GetSourceBitmap(), bitmap.Get());
    // The description went out of scope with its reference, leaving the test's and the texture's.
    EXPECT_EQ(bitmap->GetRefCount(), 2);
    texture->SetSourceBitmap(nullptr);
    EXPECT_EQ(bitmap->GetRefCount(), 1);
    // The texture holds the bitmap again (count 2), so releasing the texture must bring the count
    // back to 1.
    texture->SetSourceBitmap(bitmap.Get());
    texture.Reset();
    EXPECT_EQ(bitmap->GetRefCount(), 1) << "the texture's reference goes with it";
}
