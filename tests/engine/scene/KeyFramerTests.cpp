// One-shot time objects: time pushed down the tree, spans and events at their edges, eased and
// falling curves, curve lists choosing their current curve.

#include "engine/scene/OneTimeCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace Engine;
using namespace Engine::KeyFramer;

namespace
{

typedef COneTimeEasyCurve<float> CEasy;
typedef COneTimeFallingCurve<float> CFalling;
typedef COneTimeCurveList<float> CCurveList;

// Logs its number at each update and runs an optional action there.
class CRecorder : public CBaseTimeObject
{
public:
    // The base object gets the parent and 0.0. All recorders in a test share one log, so one
    // vector shows the update order.
    CRecorder(CBaseTimeObject* parent, int id, std::vector<int>* log) : CBaseTimeObject(parent, 0.0), m_nId(id), m_pLog(log) {}

    void Update(double time, double step) override
    {
        // The base update runs first, so the time is current when the id is logged and the action
        // runs.
        CBaseTimeObject::Update(time, step);
        m_pLog->push_back(m_nId);
        if (m_Action)
            m_Action();
    }

    int m_nId;
    std::vector<int>* m_pLog;
    // Empty unless a test sets it. It may add or remove other children in the middle of the
    // parent's update.
    std::function<void()> m_Action;
};

// Reads the ids in the parent's child order. Every child must be a CRecorder, since the cast is
// unchecked.
std::vector<int> ChildIds(const CBaseTimeObject& parent)
{
    std::vector<int> ids;
    for (int i = 0; i < parent.GetChildCount(); ++i)
        ids.push_back(static_cast<CRecorder*>(parent.GetChild(i).Get())->m_nId);
    return ids;
}

} // namespace

TEST(TimeObjects, ChildStartsAfterTheParentsTimeAndReceivesItAtOnce)
{
    ref_ptr<CBaseTimeObject> root(new CBaseTimeObject(nullptr, 0.0));
    root->Update(5.0, 0.25);
    // Made after the root reached 5, so its start is 5 + 1 = 6. It takes the root's time 5 and
    // step 0.25 at once, before any further update.
    ref_ptr<CBaseTimeSpan> child(new CBaseTimeSpan(root.Get(), 1.0, 2.0));
    EXPECT_DOUBLE_EQ(child->GetStart(), 6.0);
    EXPECT_DOUBLE_EQ(child->GetCurrentTime(), 5.0);
    EXPECT_DOUBLE_EQ(child->GetLastStep(), 0.25);
    EXPECT_EQ(root->GetChildCount(), 1);

    root->Update(7.0, 0.5);
    EXPECT_DOUBLE_EQ(child->GetCurrentTime(), 7.0);
    // A local clock adds the steps and passes its own time down.
    ref_ptr<CBaseTimeObject> local(new CBaseTimeObject(root.Get(), 0.0));
    ref_ptr<CBaseTimeObject> grandChild(new CBaseTimeObject(local.Get(), 0.0));
    // Local was made at root time 7, so the next update with step 0.5 gives 7 + 0.5 = 7.5 despite
    // the root's 100. The grandchild gets 7.5 from it.
    local->SetLocalClock(true);
    root->Update(100.0, 0.5);
    EXPECT_DOUBLE_EQ(local->GetCurrentTime(), 7.5);
    EXPECT_DOUBLE_EQ(grandChild->GetCurrentTime(), 7.5);
}

TEST(TimeObjects, AChildLeavesItsParentWhenItGoesAndHoldsTheParentUntilThen)
{
    // The raw pointer stays usable after the ref_ptr lets go, because the remaining child still
    // references the root.
    CBaseTimeObject* rootObject = new CBaseTimeObject(nullptr, 0.0);
    ref_ptr<CBaseTimeObject> root(rootObject);
    ref_ptr<COneTimeEvent> first(new COneTimeEvent(root.Get(), 0.0));
    ref_ptr<COneTimeEvent> second(new COneTimeEvent(root.Get(), 0.0));
    // Three references: the ref_ptr, plus one from each child holding its parent.
    EXPECT_EQ(root->GetRefCount(), 3);
    // Dropping the child's last outside reference removes it from the parent's list.
    first.Reset();
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChild(0).Get(), second.Get());
    root.Reset();
    // The remaining child still holds the parent.
    EXPECT_EQ(second->GetParent(), rootObject);
    // Only the second child's reference is left.
    EXPECT_EQ(rootObject->GetRefCount(), 1);
}

TEST(TimeObjects, RemainingChildrenKeepTheirOrderWhateverLeaves)
{
    // Which of twelve children go, outside an update: the first, the last, runs, more than half.
    const std::vector<std::vector<int>> cases = {
        {0}, {11}, {3, 4, 5}, {0, 2, 4, 6, 8, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 10, 9, 0, 1}};
    // Twelve recorders per case; expected keeps, in order, the ids not listed in gone.
    for (const std::vector<int>& gone : cases)
    {
        std::vector<int> log;
        ref_ptr<CBaseTimeObject> root(new CBaseTimeObject(nullptr, 0.0));
        std::vector<ref_ptr<CRecorder>> children;
        for (int id = 0; id < 12; ++id)
            children.push_back(new CRecorder(root.Get(), id, &log));
        std::vector<int> expected;
        for (int id = 0; id < 12; ++id)
        {
            if (std::find(gone.begin(), gone.end(), id) == gone.end())
                expected.push_back(id);
        }
        // Resetting the test's only reference to a child takes it out of the root's list.
        for (int id : gone)
            children[static_cast<size_t>(id)].Reset();
        EXPECT_EQ(ChildIds(*root), expected) << gone.size();
        log.clear();
        // The update visits the remaining children in that same order.
        root->Update(1.0, 1.0);
        EXPECT_EQ(log, expected) << gone.size();
        // Added after the removals: last in order.
        ref_ptr<CRecorder> late(new CRecorder(root.Get(), 12, &log));
        // A child made after the removals comes last, both in the log and in the list.
        expected.push_back(12);
        log.clear();
        root->Update(2.0, 1.0);
        EXPECT_EQ(log, expected) << gone.size();
        EXPECT_EQ(ChildIds(*root), expected) << gone.size();
    }
}

TEST(TimeObjects, ChildrenMayComeAndGoDuringTheParentsUpdate)
{
    std::vector<int> log;
    ref_ptr<CBaseTimeObject> root(new CBaseTimeObject(nullptr, 0.0));
    std::vector<ref_ptr<CRecorder>> children;
    for (int id = 0; id < 6; ++id)
        children.push_back(new CRecorder(root.Get(), id, &log));
    ref_ptr<CRecorder> added;
    // The third removes an earlier and a later child and adds one; the fifth removes the second.
    // Every child still there when its turn comes is updated once, the new one last.
    bool once = true;
    // Child 2's action runs only on the first update. It removes child 0, already updated, and
    // child 3, not yet reached, and adds child 6.
    children[2]->m_Action = [&]() {
        if (!once)
            return;
        once = false;
        children[0].Reset();
        children[3].Reset();
        added = new CRecorder(root.Get(), 6, &log);
    };
    // Child 4 removes child 1, which already ran earlier in this pass, so child 1's log entry
    // stays.
    children[4]->m_Action = [&]() { children[1].Reset(); };
    root->Update(1.0, 1.0);
    // In this pass 0, 1 and 2 run, 3 is gone before its turn, 4 and 5 run, and the new child 6
    // runs last.
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(ChildIds(*root), (std::vector<int>{2, 4, 5, 6}));
    log.clear();
    root->Update(2.0, 1.0);
    EXPECT_EQ(log, (std::vector<int>{2, 4, 5, 6}));
    // The child added mid-update takes the root's time 2 at the next update.
    EXPECT_DOUBLE_EQ(added->GetCurrentTime(), 2.0);
}

TEST(TimeObjects, SpansAndEventsAtTheirEdges)
{
    struct SCase
    {
        double time;
        bool finished, active, due;
        double progress;
    };
    // A span [2, 4] and an event at 2, both children of a root.
    const SCase cases[] = {
        {1.0, false, false, false, -0.5}, {2.0, false, true, false, 0.0}, {3.0, false, true, true, 0.5},
        {4.0, false, true, true, 1.0},    {5.0, true, false, true, 1.5},
    };
    // Per the cases, the span is active from 2 through 4 inclusive and finished only after 4. The
    // event is due only once the time is past 2, so not at 2 itself. The root counts its children
    // done once the span has finished, even with the event due and not fired.
    for (const SCase& c : cases)
    {
        ref_ptr<CBaseTimeObject> root(new CBaseTimeObject(nullptr, 0.0));
        // The span starts at 2 and lasts 2, so its progress is (t − 2) / 2: −0.5 at 1 and 1.5 at
        // 5.
        ref_ptr<CBaseTimeSpan> span(new CBaseTimeSpan(root.Get(), 2.0, 2.0));
        ref_ptr<COneTimeEvent> event(new COneTimeEvent(root.Get(), 2.0));
        root->Update(c.time, 0.1);
        EXPECT_EQ(span->IsFinished(), c.finished) << c.time;
        EXPECT_EQ(span->IsActive(), c.active) << c.time;
        EXPECT_EQ(event->IsDue(), c.due) << c.time;
        EXPECT_DOUBLE_EQ(span->GetProgress(), c.progress) << c.time;
        EXPECT_EQ(root->AreChildrenDone(), c.finished) << c.time;
        // Firing the event ends its due state at every time in the cases.
        event->SetFired(true);
        EXPECT_FALSE(event->IsDue());
    }
    // A span of zero length reports progress 0 at time 3.
    ref_ptr<CBaseTimeSpan> empty(new CBaseTimeSpan(nullptr, 0.0, 0.0));
    empty->Update(3.0, 0.0);
    EXPECT_EQ(empty->GetProgress(), 0.0);
}

TEST(TimeObjects, AreChildrenDoneWithEventsAndEndlessSpans)
{
    ref_ptr<CBaseTimeObject> root(new CBaseTimeObject(nullptr, 0.0));
    // A root with no children counts as done.
    EXPECT_TRUE(root->AreChildrenDone());
    ref_ptr<COneTimeEvent> event(new COneTimeEvent(root.Get(), 1.0));
    // At its own time 1 the event keeps the root from being done. At 1.5 it no longer does, though
    // it was never fired.
    root->Update(1.0, 0.0);
    EXPECT_FALSE(root->AreChildrenDone());
    root->Update(1.5, 0.0);
    EXPECT_TRUE(root->AreChildrenDone());
    // An endless span keeps the root from being done even at 1e9.
    ref_ptr<CEndlessTimeSpan> endless(new CEndlessTimeSpan(root.Get(), 0.0));
    root->Update(1.0e9, 0.0);
    EXPECT_FALSE(root->AreChildrenDone());
}

TEST(OneTimeCurves, EaseInOutEdgeCases)
{
    struct SCase
    {
        double x, a, d, expected;
    };
    // Each expected value fits g = 1 / (2 − a − d): easing in gives g · x² / a, easing out gives 1
    // − g · (1 − x)² / d, and the part between is linear. With a = d = 0.5, g = 1 and 0.25² / 0.5
    // = 0.125. With both 0 the curve is x itself, 0.3 at 0.3.
    const SCase cases[] = {
        {0.5, 0.5, 0.5, 0.5},
        {0.0, 0.5, 0.5, 0.0},
        {1.0, 0.5, 0.5, 1.0},
        {0.3, 0.0, 0.0, 0.3},
        // Fractions 0.6 and 0.6 act as 0.5 and 0.5.
        {0.25, 0.6, 0.6, 0.125},
        {0.25, 0.5, 0.5, 0.125},
        // Ease in over 0.2, then linear: g = 1 / 1.8.
        {0.1, 0.2, 0.0, 0.01 / 1.8 / 0.2},
        {0.6, 0.2, 0.0, (1.2 - 0.2) / 1.8},
        {1.0, 0.2, 0.0, 1.0},
        // Ease out over 0.4: 1 - g (1 - x)^2 / d with g = 1 / 1.6.
        {0.9, 0.0, 0.4, 1.0 - 0.01 / 1.6 / 0.4},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(EaseInOut(c.x, c.a, c.d), c.expected, 1e-12) << c.x << " " << c.a << " " << c.d;
}

TEST(OneTimeCurves, EaseInOutIsContinuousAtItsJoints)
{
    const double fractions[][2] = {{0.2, 0.3}, {0.5, 0.5}, {0.6, 0.6}, {0.1, 0.0}, {0.0, 0.7}, {0.9, 0.4}};
    for (const auto& f : fractions)
    {
        // Fractions that add up past 1 are scaled to add up to 1, as 0.6 and 0.6 become 0.5 and
        // 0.5. The joints are then a and 1 − d.
        double s = f[0] + f[1];
        double a = s > 1.0 ? f[0] / s : f[0];
        double d = s > 1.0 ? f[1] / s : f[1];
        for (double joint : {a, 1.0 - d})
        {
            // A joint at 0 or 1, such as a = 0 for (0.0, 0.7), has no inner point on one side to
            // compare.
            if (joint <= 0.0 || joint >= 1.0)
                continue;
            // Values 1e-9 either side of a joint must agree within 1e-7.
            double below = EaseInOut(joint - 1e-9, f[0], f[1]);
            double above = EaseInOut(joint + 1e-9, f[0], f[1]);
            EXPECT_NEAR(below, above, 1e-7) << f[0] << " " << f[1] << " at " << joint;
        }
        double previous = 0.0;
        // The 1001 samples from 0 to 1 must never fall, allowing 1e-12 of rounding, and must end
        // at 1.
        for (int i = 0; i <= 1000; ++i)
        {
            double value = EaseInOut(i / 1000.0, f[0], f[1]);
            EXPECT_GE(value, previous - 1e-12);
            previous = value;
        }
        EXPECT_NEAR(previous, 1.0, 1e-12);
    }
}

TEST(OneTimeCurves, EasyCurveValues)
{
    ref_ptr<CBaseTimeObject> root(new CBaseTimeObject(nullptr, 0.0));
    // Runs from 0 to 10 over times 0 to 2 with no easing.
    ref_ptr<CEasy> linear(new CEasy(root.Get(), 0.0f, 10.0f, 0.0, 2.0, 0.0, 0.0));
    // Runs from 10 to 20 over times 1 to 3 with easing fractions 0.5 at both ends.
    ref_ptr<CEasy> eased(new CEasy(root.Get(), 10.0f, 20.0f, 1.0, 2.0, 0.5, 0.5));
    struct SCase
    {
        double time;
        float linearValue, easedValue;
    };
    // Before its start each curve holds its first value, and after its end its last. The eased
    // curve at 1.5 is a quarter in, giving 10 + 10 · 0.125 = 11.25. Halfway, at 2, it gives 15.
    const SCase cases[] = {{-1.0, 0.0f, 10.0f}, {0.0, 0.0f, 10.0f}, {1.0, 5.0f, 10.0f},
                           {1.5, 7.5f, 11.25f}, {2.0, 10.0f, 15.0f}, {3.5, 10.0f, 20.0f}};
    for (const SCase& c : cases)
    {
        root->Update(c.time, 0.0);
        EXPECT_FLOAT_EQ(linear->GetValue(), c.linearValue) << c.time;
        EXPECT_FLOAT_EQ(eased->GetValue(), c.easedValue) << c.time;
    }
}

TEST(OneTimeCurves, FallingCurves)
{
    struct SCase
    {
        float from, to;
        bool arrive;
        double acceleration, duration, time;
        float expected;
    };
    // From 0 to 100 with acceleration 200 the fall lasts sqrt(2 · 100 / 200) = 1. At 0.5 it has
    // fallen ½ · 200 · 0.25 = 25. The arriving form gives 100 − ½ · 200 · (1 − 0.5)² = 75, and a
    // negative acceleration from 100 to 0 also reaches 75.
    const SCase cases[] = {
        {0.0f, 100.0f, false, 200.0, 1.0, 0.5, 25.0f},
        {0.0f, 100.0f, true, 200.0, 1.0, 0.5, 75.0f},
        {0.0f, 100.0f, false, 200.0, 1.0, -0.5, 0.0f},
        {0.0f, 100.0f, true, 200.0, 1.0, 1.5, 100.0f},
        {100.0f, 0.0f, false, -200.0, 1.0, 0.5, 75.0f},
        // Without acceleration the curve jumps at its start.
        {3.0f, 9.0f, false, 0.0, 0.0, -0.1, 3.0f},
        {3.0f, 9.0f, false, 0.0, 0.0, 0.1, 9.0f},
        {3.0f, 9.0f, true, 0.0, 0.0, 0.1, 9.0f},
    };
    for (const SCase& c : cases)
    {
        ref_ptr<CBaseTimeObject> root(new CBaseTimeObject(nullptr, 0.0));
        ref_ptr<CFalling> curve(new CFalling(root.Get(), c.from, c.to, c.arrive, 0.0, c.acceleration));
        // The duration follows from the values and the acceleration, and is 0 when the
        // acceleration is 0.
        EXPECT_DOUBLE_EQ(curve->GetDuration(), c.duration) << c.acceleration;
        root->Update(c.time, 0.0);
        float value = curve->GetValue();
        // The isfinite check matters most for the cases whose duration is 0.
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_FLOAT_EQ(value, c.expected) << c.from << " " << c.to << " at " << c.time;
    }
}

TEST(OneTimeCurves, CurveListPlaysItsCurvesInTurn)
{
    ref_ptr<CBaseTimeObject> root(new CBaseTimeObject(nullptr, 0.0));
    // The list is made at root time 10, so its curves count their start times from 10.
    root->Update(10.0, 0.0);
    ref_ptr<CCurveList> list(new CCurveList(root.Get(), 0.0));
    // With no curves there is no current curve.
    EXPECT_EQ(list->GetCurrentCurve(), nullptr);
    ref_ptr<CEasy> first(new CEasy(list.Get(), 0.0f, 1.0f, 0.0, 1.0, 0.0, 0.0));
    // The first curve ends at 0 + 1, so the list lasts 1.
    EXPECT_DOUBLE_EQ(list->GetDuration(), 1.0);
    // Starts 1 after the list and lasts 2, so the list now lasts 1 + 2 = 3.
    ref_ptr<CEasy> second(new CEasy(list.Get(), 1.0f, 5.0f, 1.0, 2.0, 0.0, 0.0));
    // Falling curves count with their computed duration.
    EXPECT_DOUBLE_EQ(list->GetDuration(), 3.0);
    struct SCase
    {
        double time;
        CBaseOneTimeCurve<float>* current;
        float value;
    };
    // At 10.5 the first curve is half through, giving 0.5. At 12 the second is (12 − 11) / 2
    // through, giving 1 + 4 · 0.5 = 3. Before 10 the first curve is current and holds 0, and from
    // 13 the second holds 5.
    const SCase cases[] = {{9.0, first.Get(), 0.0f},   {10.5, first.Get(), 0.5f}, {12.0, second.Get(), 3.0f},
                           {13.0, second.Get(), 5.0f}, {14.0, second.Get(), 5.0f}};
    for (const SCase& c : cases)
    {
        root->Update(c.time, 0.0);
        ASSERT_EQ(list->GetCurrentCurve(), c.current) << c.time;
        EXPECT_FLOAT_EQ(list->GetCurrentCurve()->GetValue(), c.value) << c.time;
    }
    // Made at root time 14, four after the list's start. The fall from 0 to 100 at 200 lasts 1, so
    // the list now ends at 4 + 1 = 5.
    ref_ptr<CFalling> fall(new CFalling(list.Get(), 0.0f, 100.0f, false, 0.0, 200.0));
    EXPECT_DOUBLE_EQ(list->GetDuration(), 5.0);
    // With the first curve gone the list reads from the next one, before it starts and after the
    // last has ended.
    first.Reset();
    root->Update(9.0, 0.0);
    EXPECT_EQ(list->GetCurrentCurve(), second.Get());
    fall.Reset();
    root->Update(14.0, 0.0);
    EXPECT_EQ(list->GetCurrentCurve(), second.Get());
}
