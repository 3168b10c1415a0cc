// Navigation among the children of a control: stepping through them, the tab order, groups and
// the nearest tab stop in an arrow direction; and the one-line queries on a control's roles.

#include "engine/controls/BaseControl.h"

#include "engine/controls/ControlsManager.h"

namespace Engine
{
namespace Controls
{

namespace
{

// The position of a live child in the list, -1 when it is not there.
long IndexOf(const std::vector<ref_ptr<CBaseControl>>& children, const CBaseControl* child)
{
    if (!CBaseControl::IsAlive(child))
        return -1;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].Get() == child)
            return static_cast<long>(i);
    return -1;
}

Geometry::CPoint Center(const CBaseControl* control)
{
    const Geometry::CRect& r = control->GetWindowRect();
    return Geometry::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The score of a candidate `along` pixels ahead and `across` pixels aside: the across term
// dominates (the most nearly aligned candidate wins, the one above or left of the line on equal
// offsets), then the distance along. Computed in 64 bits, so that layouts of any size order the
// same way as screen-sized ones.
int64_t Score(int64_t along, int64_t across)
{
    const int64_t term = across < 0 ? 2 * -across : 2 * across + 1;
    return term * 65536 + along;
}

} // namespace

ref_ptr<CBaseControl> CBaseControl::GetNextChild(const CBaseControl* child, bool wrap) const
{
    if (!IsAlive(child))
        return m_Children.empty() ? nullptr : m_Children.front();
    const long i = IndexOf(m_Children, child);
    if (i < 0)
        return nullptr;
    if (size_t(i) + 1 < m_Children.size())
        return m_Children[size_t(i) + 1];
    return wrap ? m_Children.front() : nullptr;
}

ref_ptr<CBaseControl> CBaseControl::GetPrevChild(const CBaseControl* child, bool wrap) const
{
    if (!IsAlive(child))
        return m_Children.empty() ? nullptr : m_Children.back();
    const long i = IndexOf(m_Children, child);
    if (i < 0)
        return nullptr;
    if (i > 0)
        return m_Children[size_t(i) - 1];
    return wrap ? m_Children.back() : nullptr;
}

namespace
{
template <class STEP>
ref_ptr<CBaseControl> WalkTabItems(const CBaseControl* start, bool wrap, STEP step)
{
    ref_ptr<CBaseControl> begin = CBaseControl::IsAlive(start) ? const_cast<CBaseControl*>(start) : nullptr;
    ref_ptr<CBaseControl> q = begin;
    for (;;)
    {
        q = step(q.Get(), wrap);
        if (!begin)
            begin = q;
        else if (wrap && q == begin)
            return q;
        if (!CBaseControl::IsAlive(q.Get()))
            return nullptr;
        if (q->HasStyle(STYLE_TABSTOP))
            return q;
    }
}
} // namespace

ref_ptr<CBaseControl> CBaseControl::GetNextTabItem(const CBaseControl* start, bool wrap) const
{
    return WalkTabItems(start, wrap, [this](const CBaseControl* c, bool w) { return GetNextChild(c, w); });
}

ref_ptr<CBaseControl> CBaseControl::GetPrevTabItem(const CBaseControl* start, bool wrap) const
{
    return WalkTabItems(start, wrap, [this](const CBaseControl* c, bool w) { return GetPrevChild(c, w); });
}

ref_ptr<CBaseControl> CBaseControl::GetGroupStart(const CBaseControl* child) const
{
    if (IndexOf(m_Children, child) < 0)
        return nullptr;
    ref_ptr<CBaseControl> c = const_cast<CBaseControl*>(child);
    for (;;)
    {
        if (c->HasStyle(STYLE_GROUP))
            return c;
        ref_ptr<CBaseControl> previous = GetPrevChild(c.Get(), false);
        if (!previous)
            return c;
        c = previous;
    }
}

ref_ptr<CBaseControl> CBaseControl::GetGroupEnd(const CBaseControl* child) const
{
    if (IndexOf(m_Children, child) < 0)
        return nullptr;
    ref_ptr<CBaseControl> c = const_cast<CBaseControl*>(child);
    for (;;)
    {
        ref_ptr<CBaseControl> next = GetNextChild(c.Get(), false);
        if (!next || next->HasStyle(STYLE_GROUP))
            return c;
        c = next;
    }
}

ref_ptr<CBaseControl> CBaseControl::FindNearestTabItem(const CBaseControl* current, DistanceFunction distance) const
{
    ref_ptr<CBaseControl> best;
    int64_t bestScore = 0;
    for (ref_ptr<CBaseControl> t = GetNextTabItem(nullptr, false); t; t = GetNextTabItem(t.Get(), false))
    {
        const int64_t s = distance(current, t.Get());
        if (s != 0 && (!best || s < bestScore))
        {
            best = t;
            bestScore = s;
        }
    }
    return best;
}

ref_ptr<CBaseControl> CBaseControl::FindTabItemLeft(const CBaseControl* current) const
{
    return FindNearestTabItem(current, DistanceLeft);
}

ref_ptr<CBaseControl> CBaseControl::FindTabItemRight(const CBaseControl* current) const
{
    return FindNearestTabItem(current, DistanceRight);
}

ref_ptr<CBaseControl> CBaseControl::FindTabItemAbove(const CBaseControl* current) const
{
    return FindNearestTabItem(current, DistanceUp);
}

ref_ptr<CBaseControl> CBaseControl::FindTabItemBelow(const CBaseControl* current) const
{
    return FindNearestTabItem(current, DistanceDown);
}

namespace
{
// The score of a candidate in one direction: `sign` -1 toward smaller, +1 toward larger x
// (`horizontal`) or y; 0 when the candidate's centre does not lie that way.
int64_t DirectionalScore(const CBaseControl* current, const CBaseControl* candidate, bool horizontal, int sign)
{
    const Geometry::CPoint cur = Center(current), cand = Center(candidate);
    const int64_t along = sign * (horizontal ? int64_t(cand.x) - cur.x : int64_t(cand.y) - cur.y);
    if (along <= 0)
        return 0;
    return Score(along, horizontal ? int64_t(cand.y) - cur.y : int64_t(cand.x) - cur.x);
}
} // namespace

int64_t DistanceLeft(const CBaseControl* current, const CBaseControl* candidate)
{
    return DirectionalScore(current, candidate, true, -1);
}

int64_t DistanceRight(const CBaseControl* current, const CBaseControl* candidate)
{
    return DirectionalScore(current, candidate, true, 1);
}

int64_t DistanceUp(const CBaseControl* current, const CBaseControl* candidate)
{
    return DirectionalScore(current, candidate, false, -1);
}

int64_t DistanceDown(const CBaseControl* current, const CBaseControl* candidate)
{
    return DirectionalScore(current, candidate, false, 1);
}

bool CBaseControl::HasVisibleChild() const
{
    for (const ref_ptr<CBaseControl>& child : m_Children)
        if (child->HasStyle(STYLE_VISIBLE))
            return true;
    return false;
}

bool CBaseControl::HasFocus() const
{
    return m_pManager && m_pManager->GetFocus() == this;
}

bool CBaseControl::IsMouseOver() const
{
    return m_pManager && m_pManager->GetHover() == this;
}

bool CBaseControl::SetFocus()
{
    return m_pManager && m_pManager->SetFocus(this);
}

} // namespace Controls
} // namespace Engine
