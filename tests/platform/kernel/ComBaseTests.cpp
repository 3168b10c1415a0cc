// The IUnknown base of the DirectX stand-ins: the reference count, deletion at 0, and the
// interfaces QueryInterface answers.
#include "platform/kernel/ComBase.h"

#include <gtest/gtest.h>

namespace
{

const IID IID_ITestThing = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
const IID IID_IOther = {0x87654321, 0x4321, 0x8765, {8, 7, 6, 5, 4, 3, 2, 1}};

struct ITestThing : IUnknown
{
    virtual int Value() = 0;
};

// The base template takes the interface and its IID, and CTestThing adds only Value and a
// destructor that reports deletion.
class CTestThing final : public Platform::CComObject<ITestThing, IID_ITestThing>
{
public:
    explicit CTestThing(bool* deleted) : m_pDeleted(deleted) {}
    int Value() override { return 42; }

private:
    // The destructor is private, so the object can be destroyed only through Release. Deletion is
    // reported through a flag the test owns.
    ~CTestThing() override { *m_pDeleted = true; }
    bool* m_pDeleted;
};

TEST(ComObject, CountsReferencesAndDeletesAtZero)
{
    bool deleted = false;
    CTestThing* thing = new CTestThing(&deleted);
    // A new object starts with one reference, so the first AddRef returns 2.
    EXPECT_EQ(thing->AddRef(), 2u);
    EXPECT_EQ(thing->AddRef(), 3u);
    EXPECT_EQ(thing->Release(), 2u);
    EXPECT_EQ(thing->Release(), 1u);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_TRUE(deleted);
}

TEST(ComObject, AnswersIUnknownAndItsOwnInterfaceOnly)
{
    bool deleted = false;
    CTestThing* thing = new CTestThing(&deleted);
    // Preset to 1 so the refusal can be seen to clear the out pointer.
    void* answer = reinterpret_cast<void*>(1);
    EXPECT_EQ(thing->QueryInterface(IID_IOther, &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(thing->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // IUnknown and the object's own IID both return the same ITestThing pointer. The count goes
    // from 1 to 3, matching the three Releases below.
    for (const IID* iid : {&IID_IUnknown, &IID_ITestThing})
    {
        ASSERT_EQ(thing->QueryInterface(*iid, &answer), S_OK);
        EXPECT_EQ(answer, static_cast<ITestThing*>(thing));
        EXPECT_EQ(static_cast<ITestThing*>(answer)->Value(), 42);
    }
    // Each answer added a reference.
    EXPECT_EQ(thing->Release(), 2u);
    EXPECT_EQ(thing->Release(), 1u);
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_TRUE(deleted);
}

} // namespace
