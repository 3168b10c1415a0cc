// Links between reference targets: clamped insertion on both sides, repeated links cut together,
// the last dependent cut, and change messages with the stop answer.

#include "tests/engine/scene/SceneTestClasses.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Scene;
using namespace SceneTest;

namespace
{

typedef ref_ptr<CReferenceTarget> CRef;

std::vector<CReferenceTarget*> References(const CReferenceTarget& object)
{
    std::vector<CReferenceTarget*> list;
    for (int i = 0; i < object.GetReferenceCount(); ++i)
        list.push_back(object.GetReference(i).Get());
    return list;
}

std::vector<CReferenceTarget*> Dependents(const CReferenceTarget& object)
{
    std::vector<CReferenceTarget*> list;
    for (int i = 0; i < object.GetDependentCount(); ++i)
        list.push_back(object.GetDependent(i).Get());
    return list;
}

} // namespace

TEST(ReferenceTarget, AddReferenceClampsTheIndexOnBothSides)
{
    CRef owner(new CReferenceTarget()), a(new CReferenceTarget()), b(new CReferenceTarget()),
        c(new CReferenceTarget()), d(new CReferenceTarget());
    struct SStep
    {
        CReferenceTarget* target;
        int index;
    };
    // Empty list: at 0; an index at or past the end: before the last entry; negative: at the front.
    const SStep steps[] = {{a.Get(), 5}, {b.Get(), 7}, {c.Get(), 1}, {d.Get(), -3}};
    for (const SStep& step : steps)
        EXPECT_TRUE(owner->AddReference(step.target, step.index));
    EXPECT_EQ(References(*owner), (std::vector<CReferenceTarget*>{d.Get(), b.Get(), c.Get(), a.Get()}));
    for (const CRef& target : {a, b, c, d})
        EXPECT_EQ(Dependents(*target), std::vector<CReferenceTarget*>{owner.Get()});

    // The dependents side clamps the same index.
    CRef second(new CReferenceTarget());
    second->AddReference(a.Get(), 9);
    EXPECT_EQ(Dependents(*a), (std::vector<CReferenceTarget*>{second.Get(), owner.Get()}));

    // Missing and dead targets are refused.
    EXPECT_FALSE(owner->AddReference(nullptr, 0));
    CReferenceTarget unheld;
    EXPECT_FALSE(owner->AddReference(&unheld, 0));
    EXPECT_EQ(owner->GetReferenceCount(), 4);

    owner->DeleteAllReferences();
    second->DeleteAllReferences();
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(owner->GetRefCount(), 1);
}

TEST(ReferenceTarget, RepeatedLinksAreCutTogether)
{
    CRef a(new CReferenceTarget()), b(new CReferenceTarget());
    a->AddReference(b.Get(), 0);
    a->AddReference(b.Get(), 0);
    EXPECT_EQ(a->GetReferenceCount(), 2);
    EXPECT_EQ(b->GetDependentCount(), 2);
    EXPECT_EQ(b->GetRefCount(), 3);
    EXPECT_TRUE(a->DeleteReference(b.Get()));
    EXPECT_EQ(a->GetReferenceCount(), 0);
    EXPECT_EQ(b->GetDependentCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_FALSE(a->DeleteReference(b.Get()));
    EXPECT_FALSE(b->RemoveDependent(a.Get()));
}

TEST(ReferenceTarget, RemovingTheLastDependentCutsTheObjectsOwnReferences)
{
    CRef owner(new CReferenceTarget()), middle(new CReferenceTarget()), leaf(new CReferenceTarget()),
        other(new CReferenceTarget());
    owner->AddReference(middle.Get(), 0);
    other->AddReference(middle.Get(), 0);
    middle->AddReference(leaf.Get(), 0);

    owner->DeleteReference(middle.Get());
    // One dependent is left: the middle keeps its reference.
    EXPECT_EQ(middle->GetReferenceCount(), 1);
    middle->RemoveDependent(other.Get());
    EXPECT_EQ(other->GetReferenceCount(), 0);
    EXPECT_EQ(middle->GetReferenceCount(), 0);
    EXPECT_EQ(leaf->GetDependentCount(), 0);
    EXPECT_EQ(leaf->GetRefCount(), 1);
    EXPECT_EQ(middle->GetRefCount(), 1);
}

TEST(ReferenceTarget, LinkedObjectsKeepEachOtherAliveUntilCut)
{
    ref_ptr<CListener> owner(new CListener()), target(new CListener());
    owner->AddReference(target.Get(), 0);
    weak_ptr<CListener> watchOwner(owner.Get()), watchTarget(target.Get());
    owner.Reset();
    target.Reset();
    ASSERT_TRUE(watchOwner.IsAlive());
    ASSERT_TRUE(watchTarget.IsAlive());
    // Cutting the links lets both go; the target is told first.
    watchOwner.Get()->DeleteAllReferences();
    EXPECT_FALSE(watchOwner.IsAlive());
    EXPECT_FALSE(watchTarget.IsAlive());
}

TEST(ReferenceTarget, NotifyDependentsStopsAtTheFirstStopAnswer)
{
    CRef source(new CReferenceTarget());
    ref_ptr<CListener> first(new CListener()), stopper(new CListener(REF_STOP)), last(new CListener());
    ref_ptr<CListener> beyond(new CListener());
    // A dependent whose own reference list is empty goes to the front of the source's dependents.
    for (CListener* listener : {last.Get(), stopper.Get(), first.Get()})
        listener->AddReference(source.Get(), 0);
    ASSERT_EQ(Dependents(*source), (std::vector<CReferenceTarget*>{first.Get(), stopper.Get(), last.Get()}));
    // With propagation `first` passes the message on to its own dependent.
    beyond->AddReference(first.Get(), 0);

    EXPECT_EQ(source->NotifyDependents(REFMSG_CHANGE, true), REF_STOP);
    EXPECT_EQ(first->m_Messages, std::vector<int>{REFMSG_CHANGE});
    EXPECT_EQ(beyond->m_Messages, std::vector<int>{REFMSG_CHANGE});
    EXPECT_EQ(stopper->m_Messages, std::vector<int>{REFMSG_CHANGE});
    EXPECT_TRUE(last->m_Messages.empty());

    stopper->DeleteReference(source.Get());
    EXPECT_EQ(source->NotifyDependents(REFMSG_ADDED, false), REF_CONTINUE);
    EXPECT_EQ(beyond->m_Messages.size(), 1u);
    EXPECT_EQ(last->m_Messages, std::vector<int>{REFMSG_ADDED});

    // Cutting all links tells the dependents that the object goes.
    source->DeleteAllLinks();
    EXPECT_EQ(first->m_Messages.back(), REFMSG_DELETED);
    EXPECT_EQ(last->m_Messages.back(), REFMSG_DELETED);
    EXPECT_EQ(source->GetDependentCount(), 0);
    beyond->DeleteAllReferences();
}
