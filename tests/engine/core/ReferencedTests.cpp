/*
 * Tests intrusive reference counting through CReferenced with its ref_ptr and weak_ptr holders,
 * plus the vector helpers and CException's message handling. The counted helper classes bump
 * g_Destroyed in their destructors, and the fixture zeroes it before each test, so a test can read
 * how many objects died. Several tests rely on AddressSanitizer to report a second free or a leak,
 * which the count alone cannot show. The destruction cases probe references that are taken or
 * dropped while a destructor is running.
 */
#include "engine/core/Exception.h"
#include "engine/core/Referenced.h"

#include <gtest/gtest.h>

#include <vector>

using Engine::CReferenced;
using Engine::ref_ptr;
using Engine::weak_ptr;

namespace
{
// Counts destructor runs across the counted helpers, and RefTest::SetUp resets it.
int g_Destroyed = 0;

class CCounted : public CReferenced
{
public:
    ~CCounted() override { ++g_Destroyed; }
    int m_nValue = 7;
};

// Takes and drops a reference to itself while it is being destroyed.
class CSelfReferencing : public CReferenced
{
public:
    ~CSelfReferencing() override
    {
        ++g_Destroyed;
        // The test expects DESTROYING_COUNT here, a marker value rather than zero.
        m_nSeenCount = GetRefCount();
        // Taking and dropping a reference during destruction must not start a second destruction.
        ref_ptr<CSelfReferencing> self(this);
        self.Reset();
    }
    // Static, so the value outlives the object that wrote it.
    static inline LONG m_nSeenCount = 0;
};

// A weak observer that is released while its object is destroyed.
class CWithObserver : public CReferenced
{
public:
    ~CWithObserver() override
    {
        ++g_Destroyed;
        // Read before the observer is deleted. The test expects true, so the object still reports
        // alive inside its destructor.
        m_bAliveDuringDestruction = m_pObserver->IsAlive();
        // Dropping this weak reference mid-destruction must leave the freeing of memory to the
        // last step of the strong release.
        delete m_pObserver;
    }
    weak_ptr<CWithObserver>* m_pObserver = nullptr;
    static inline bool m_bAliveDuringDestruction = false;
};

struct SOtherBase
{
    virtual ~SOtherBase() {}
    // Gives SOtherBase size, so the CReferenced part of CSecondBase sits at a nonzero offset.
    char m_Padding[24] = {};
};

// The counted base is not at the start of the object.
class CSecondBase : public SOtherBase, public CReferenced
{
public:
    ~CSecondBase() override { ++g_Destroyed; }
};

class RefTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Destroyed = 0; }
};
}

TEST_F(RefTest, LastStrongReleaseDestroysOnce)
{
    CCounted* object = new CCounted;
    // A fresh object starts at zero; each ref_ptr adds one.
    EXPECT_EQ(object->GetRefCount(), 0);
    {
        ref_ptr<CCounted> a(object);
        ref_ptr<CCounted> b = a;
        EXPECT_EQ(object->GetRefCount(), 2);
        a.Reset();
        EXPECT_EQ(object->GetRefCount(), 1);
        EXPECT_EQ(g_Destroyed, 0);
    }
    // Leaving the scope releases b, taking the count from 1 to 0 and destroying the object exactly
    // once.
    EXPECT_EQ(g_Destroyed, 1);
}

TEST_F(RefTest, SelfAssignmentKeepsTheObject)
{
    ref_ptr<CCounted> a(new CCounted);
    // Both forms must leave the count at 1 and the object alive; releasing before adding would
    // destroy it.
    a = a;
    a.Assign(a.Get());
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(g_Destroyed, 0);
    EXPECT_EQ(a->m_nValue, 7);
}

TEST_F(RefTest, ReferenceTakenDuringDestructionDoesNotDestroyAgain)
{
    ref_ptr<CSelfReferencing> p(new CSelfReferencing);
    p.Reset();
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(CSelfReferencing::m_nSeenCount, CReferenced::DESTROYING_COUNT);
    // A second free would be reported by AddressSanitizer.
}

TEST_F(RefTest, WeakReferenceOutlivesTheObject)
{
    CCounted* object = new CCounted;
    ref_ptr<CCounted> strong(object);
    // Built from the strong holder, it adds only to the weak count.
    weak_ptr<CCounted> weak(strong);
    EXPECT_EQ(weak.Get(), object);
    EXPECT_EQ(object->GetWeakCount(), 1);

    {
        weak_ptr<CCounted> second(weak);
        EXPECT_EQ(object->GetWeakCount(), 2);
    }
    EXPECT_EQ(object->GetWeakCount(), 1) << "releasing a weak reference of a live object only lowers the count";
    EXPECT_EQ(g_Destroyed, 0);

    // The last strong release runs the destructor even though a weak reference remains, and Get
    // then yields null.
    strong.Reset();
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_FALSE(weak.IsAlive());
    EXPECT_EQ(weak.Get(), nullptr);
    // The memory is still there for the weak reference; leaving the scope frees it (a leak or a
    // double free would be reported by AddressSanitizer).
}

TEST_F(RefTest, WeakReferenceReleasedDuringDestructionLetsTheLastStepFree)
{
    CWithObserver* object = new CWithObserver;
    // The weak observer is made from the raw pointer before any strong reference exists.
    object->m_pObserver = new weak_ptr<CWithObserver>(object);
    ref_ptr<CWithObserver> strong(object);
    strong.Reset();
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_TRUE(CWithObserver::m_bAliveDuringDestruction) << "the object reports alive while its destructor runs";
}

TEST_F(RefTest, ObjectWhoseCountedBaseIsNotFirstIsFreedWhole)
{
    CSecondBase* object = new CSecondBase;
    weak_ptr<CSecondBase> weak(object);
    {
        ref_ptr<CSecondBase> strong(object);
        // Converting to the base holder shares the same count, which becomes 2.
        ref_ptr<CReferenced> asBase(strong);
        EXPECT_EQ(object->GetRefCount(), 2);
    }
    // Releasing through the base subobject must still destroy the whole CSecondBase.
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_FALSE(weak.IsAlive());
}

TEST_F(RefTest, VectorHelpers)
{
    std::vector<ref_ptr<CCounted>> items{ref_ptr<CCounted>(new CCounted)};
    // GetRefAt returns a new strong reference, so the count is the vector's plus this one, which
    // makes 2.
    ref_ptr<CCounted> got = Engine::GetRefAt(items, 0);
    EXPECT_EQ(got->GetRefCount(), 2);

    std::vector<CCounted*> owned{new CCounted, nullptr, new CCounted};
    // Deletes each non-null pointer and skips the null one, then empties the vector and releases
    // its storage.
    Engine::DeleteAllPointers(owned);
    EXPECT_TRUE(owned.empty());
    EXPECT_EQ(owned.capacity(), 0u);
    EXPECT_EQ(g_Destroyed, 2);
}

TEST(Exception, CopySharesTheMessageBlock)
{
    Engine::CException original("CThing::Do(...) : FAILED : %s (%d)", "reason", 42);
    EXPECT_STREQ(original.GetStringOrNull(), "CThing::Do(...) : FAILED : reason (42)");
    Engine::CException copy(original);
    // Copies return the same pointer, so they share one message block.
    EXPECT_EQ(copy.GetStringOrNull(), original.GetStringOrNull());

    try
    {
        // The percent sign comes in through an argument, not the format, so it is printed as is.
        throw Engine::CException("%s", "100% text");
    }
    catch (const Engine::CException& e)
    {
        EXPECT_STREQ(e.GetStringOrNull(), "100% text");
    }
    // A default-built exception has no message and yields null.
    EXPECT_EQ(Engine::CException().GetStringOrNull(), nullptr);
}
