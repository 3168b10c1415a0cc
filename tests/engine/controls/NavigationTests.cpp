// Navigation among children: the tab walk, groups, and the nearest tab stop in a direction.
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;

// Each test starts from a visible 800 x 600 parent. Children made through Child hang under it in
// the order they are made, which is the order the walks and groups follow.
class Navigation : public ControlsFixture
{
protected:
    Navigation() { m_pParent = Make("parent", 0, 0, 800, 600, STYLE_VISIBLE); }

    // Children default to 10 x 10 at the origin, so a child placed at (x, y) has its centre at (x
    // + 5, y + 5), which is what the direction tests measure from.
    ref_ptr<CProbe> Child(const char* name, uint32_t style, int x = 0, int y = 0, int w = 10, int h = 10)
    {
        return Make(name, x, y, w, h, STYLE_CHILD | style, m_pParent.Get());
    }
    // An empty pointer reads as "null", so expectations compare names whether or not a control is
    // found.
    static std::string Name(const ref_ptr<CBaseControl>& c) { return c ? c->GetText().GetString() : "null"; }

    ref_ptr<CProbe> m_pParent;
};

TEST_F(Navigation, TheTabWalk)
{
    ref_ptr<CProbe> p = Child("P", STYLE_TABSTOP);
    ref_ptr<CProbe> x = Child("X", 0);
    ref_ptr<CProbe> q = Child("Q", STYLE_TABSTOP);
    ref_ptr<CProbe> r = Child("R", STYLE_TABSTOP | STYLE_DISABLED);
    CBaseControl& parent = *m_pParent;
    // X sits between P and Q but has no STYLE_TABSTOP, so the walk steps over it.
    EXPECT_EQ(Name(parent.GetNextTabItem(p.Get(), false)), "Q");
    // R is the last tab stop, and without wrapping nothing follows it.
    EXPECT_EQ(Name(parent.GetNextTabItem(r.Get(), false)), "null");
    // Wrapping goes back to the first tab stop in the list.
    EXPECT_EQ(Name(parent.GetNextTabItem(r.Get(), true)), "P");
    // A null start yields the first tab stop going forwards, and the last going backwards, as
    // checked below.
    EXPECT_EQ(Name(parent.GetNextTabItem(nullptr, false)), "P");
    // A start that is not itself a tab stop still gives the next stop after its place in the list.
    EXPECT_EQ(Name(parent.GetNextTabItem(x.Get(), false)), "Q");
    EXPECT_EQ(Name(parent.GetPrevTabItem(q.Get(), false)), "P");
    EXPECT_EQ(Name(parent.GetPrevTabItem(p.Get(), false)), "null");
    // Wrapping backwards from P reaches R although R is disabled, so disabled stops still count in
    // the walk.
    EXPECT_EQ(Name(parent.GetPrevTabItem(p.Get(), true)), "R");
    EXPECT_EQ(Name(parent.GetPrevTabItem(nullptr, false)), "R");

    // Iterating from null visits every tab stop once, in list order.
    std::string order;
    // Each step starts from the one before it; the non-wrapping walk returns null after R, which
    // ends the loop.
    for (ref_ptr<CBaseControl> t = parent.GetNextTabItem(nullptr, false); t; t = parent.GetNextTabItem(t.Get(), false))
        order += Name(t);
    EXPECT_EQ(order, "PQR");

    // A start that is not a child of the parent.
    ref_ptr<CProbe> stranger = Make("S", 0, 0, 1, 1, STYLE_TABSTOP);
    // The stranger was made without a parent, so it is not in the list and even a wrapping walk
    // finds nothing.
    EXPECT_EQ(Name(parent.GetNextTabItem(stranger.Get(), false)), "null");
    EXPECT_EQ(Name(parent.GetNextTabItem(stranger.Get(), true)), "null");
}

TEST_F(Navigation, AWrappingWalkWithoutTabStopsComesBackToItsStart)
{
    ref_ptr<CProbe> only = Child("X", 0);
    // With no tab stop at all, the wrapping walk returns the only child, both from null and from
    // the child itself.
    EXPECT_EQ(Name(m_pParent->GetNextTabItem(nullptr, true)), "X");
    EXPECT_EQ(Name(m_pParent->GetNextTabItem(only.Get(), true)), "X");
    // A control with no children gives null from both walks.
    ref_ptr<CProbe> empty = Make("empty", 0, 0, 1, 1, 0);
    EXPECT_EQ(Name(empty->GetNextTabItem(nullptr, true)), "null");
    EXPECT_EQ(Name(empty->GetNextChild(nullptr, true)), "null");
}

TEST_F(Navigation, GroupsRunFromAGroupStartToBeforeTheNext)
{
    // a comes before any group start, so it forms a group of its own; b starts the group that
    // holds c, and d, the last child, is alone.
    ref_ptr<CProbe> a = Child("a", 0);
    ref_ptr<CProbe> b = Child("b", STYLE_GROUP);
    ref_ptr<CProbe> c = Child("c", 0);
    ref_ptr<CProbe> d = Child("d", STYLE_GROUP);
    const struct
    {
        CProbe* child;
        const char* start;
        const char* end;
    } cases[] = {{a.Get(), "a", "a"}, {b.Get(), "b", "c"}, {c.Get(), "b", "c"}, {d.Get(), "d", "d"}};
    for (const auto& g : cases)
    {
        EXPECT_EQ(Name(m_pParent->GetGroupStart(g.child)), g.start);
        EXPECT_EQ(Name(m_pParent->GetGroupEnd(g.child)), g.end);
    }
}

TEST_F(Navigation, TheNearestTabStopInEachDirection)
{
    // Centres: current (100, 100); candidates around it.
    ref_ptr<CProbe> current = Child("cur", STYLE_TABSTOP, 95, 95);
    // Centre (150, 90): 50 to the right and 10 above.
    ref_ptr<CProbe> rightAbove = Child("rightAbove", STYLE_TABSTOP, 145, 85);
    // Centre (150, 110): 50 to the right and 10 below.
    ref_ptr<CProbe> rightBelow = Child("rightBelow", STYLE_TABSTOP, 145, 105);
    // Centre (600, 105): 500 to the right but only 5 below.
    ref_ptr<CProbe> farSlightlyBelow = Child("farBelow", STYLE_TABSTOP, 595, 100);
    ref_ptr<CProbe> sameColumn = Child("sameColumn", STYLE_TABSTOP | STYLE_DISABLED, 95, 295);
    // Directly right at (120, 100), but without STYLE_TABSTOP it is never a candidate.
    ref_ptr<CProbe> notTab = Child("notTab", 0, 115, 95);
    CBaseControl& parent = *m_pParent;
    // A candidate 5 below beats 10 above or below, however far along.
    EXPECT_EQ(Name(parent.FindTabItemRight(current.Get())), "farBelow");
    EXPECT_EQ(Name(parent.FindTabItemLeft(current.Get())), "null") << "nothing has a smaller x";
    EXPECT_EQ(Name(parent.FindTabItemBelow(current.Get())), "sameColumn") << "disabled stops count";
    EXPECT_EQ(Name(parent.FindTabItemAbove(current.Get())), "rightAbove");
    farSlightlyBelow->Destroy();
    // With farBelow gone, rightAbove and rightBelow are both 10 off the line; the offset above
    // scores 20 and the one below scores 21, so above wins.
    EXPECT_EQ(Name(parent.FindTabItemRight(current.Get())), "rightAbove") << "above wins at equal offsets";

    struct SDistance
    {
        int64_t (*distance)(const CBaseControl*, const CBaseControl*);
        CProbe* candidate;
        int64_t expected;
    };
    // A score is the across part times 65536 plus the distance along the direction. The across
    // part is twice the offset, plus one when the offset is zero or positive (below or right), so
    // it dominates, and 0 means the candidate is not in that direction. For example, rightBelow is
    // 10 across, giving 21, and 50 along.
    const SDistance distances[] = {
        {DistanceRight, rightAbove.Get(), 20 * 65536 + 50},
        {DistanceRight, rightBelow.Get(), 21 * 65536 + 50},
        {DistanceDown, sameColumn.Get(), 1 * 65536 + 200},
        {DistanceLeft, rightAbove.Get(), 0},
        {DistanceUp, rightAbove.Get(), 101 * 65536 + 10},
        {DistanceRight, current.Get(), 0},
    };
    for (const SDistance& d : distances)
        EXPECT_EQ(d.distance(current.Get(), d.candidate), d.expected) << Name(d.candidate);
}

TEST_F(Navigation, ScoresOfLargeLayoutsKeepTheirOrder)
{
    // 20000 pixels across would overflow a 32-bit score and turn it negative.
    ref_ptr<CProbe> current = Child("cur", STYLE_TABSTOP, 0, 0);
    // Centre (105, 20005): 100 along and 20000 across, so its score is (2 x 20000 + 1) x 65536 +
    // 100, which is past the 32-bit range.
    ref_ptr<CProbe> farAcross = Child("farAcross", STYLE_TABSTOP, 100, 20000);
    ref_ptr<CProbe> near = Child("near", STYLE_TABSTOP, 1000, 100);
    EXPECT_GT(DistanceRight(current.Get(), farAcross.Get()), DistanceRight(current.Get(), near.Get()));
    EXPECT_EQ(DistanceRight(current.Get(), farAcross.Get()), int64_t(2 * 20000 + 1) * 65536 + 100);
    // near scores 201 x 65536 + 1000 and so wins, although it is ten times further along.
    EXPECT_EQ(Name(m_pParent->FindTabItemRight(current.Get())), "near");
}

TEST_F(Navigation, RoleQueries)
{
    ref_ptr<CProbe> a = Child("a", STYLE_TABSTOP);
    // a is a child but lacks STYLE_VISIBLE, so it does not count.
    EXPECT_FALSE(m_pParent->HasVisibleChild());
    ref_ptr<CProbe> b = Child("b", STYLE_VISIBLE);
    EXPECT_TRUE(m_pParent->HasVisibleChild());
    // a is a tab stop, and SetFocus on it reports success.
    EXPECT_TRUE(a->SetFocus());
    EXPECT_TRUE(a->HasFocus());
    EXPECT_FALSE(b->HasFocus());
    // The hover set through the manager is what IsMouseOver reports.
    m_Manager.SetHover(b.Get());
    EXPECT_TRUE(b->IsMouseOver());
    EXPECT_EQ(IntersectRect(CRect(0, 0, 10, 10), CRect(5, -5, 20, 8)), CRect(5, 0, 10, 8));
    // Rectangles that do not meet give the larger left and top with the smaller right and bottom,
    // which leaves right less than left.
    EXPECT_EQ(IntersectRect(CRect(0, 0, 10, 10), CRect(20, 20, 30, 30)), CRect(20, 20, 10, 10));
}

} // namespace
