/*
 * Keeps a tree of KeyFramer time objects. Each object holds its parent and sits in the parent's
 * child list, and Update sets or advances its clock and passes the time and step down to the
 * children. A removal only clears a slot, and later compaction keeps each child's m_nIndexInParent
 * in step so RemoveChild finds the slot directly. EaseInOut shapes a 0–1 parameter.
 */
#include "engine/scene/TimeObjects.h"

namespace Engine
{
namespace KeyFramer
{

namespace
{
// An object with no references left counts as gone, so such a parent is neither joined nor told of
// a removal.
bool IsLive(const CReferenced* object)
{
    return object && object->GetRefCount() >= 1;
}
} // namespace

CBaseTimeObject::CBaseTimeObject(CBaseTimeObject* parent, double startOffset) : m_fStart(startOffset)
{
    if (IsLive(parent))
    {
        // The start is the offset from the parent's current time; with no live parent it is the
        // offset alone.
        m_fStart = startOffset + parent->GetCurrentTime();
        m_pParent = parent;
        parent->AddChild(this);
    }
}

CBaseTimeObject::~CBaseTimeObject()
{
    if (IsLive(m_pParent.Get()))
        m_pParent->RemoveChild(this);
    m_pParent.Reset();
}

void CBaseTimeObject::OnChildAdded(CBaseTimeObject*) {}

void CBaseTimeObject::OnChildRemoved(CBaseTimeObject*) {}

void CBaseTimeObject::Update(double time, double step)
{
    if (m_bLocalClock)
    {
        m_fCurrentTime += step;
    }
    else
    {
        m_fCurrentTime = time;
        m_fLastStep = step;
    }
    // Children added during the walk are appended and updated in it; removed ones leave null slots,
    // closed up once the walk is over.
    ++m_nUpdating;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i])
            m_Children[i]->Update(m_fCurrentTime, step);
    }
    --m_nUpdating;
    if (m_nUpdating == 0 && m_nRemoved > 0)
        CloseUpChildren();
}

ref_ptr<CBaseTimeObject> CBaseTimeObject::GetChild(int index) const
{
    if (m_nRemoved == 0)
        return m_Children[static_cast<size_t>(index)];
    // With gaps, the index counts only live children: in [A, null, B], index 1 gives B.
    for (CBaseTimeObject* child : m_Children)
    {
        if (child && index-- == 0)
            return child;
    }
    return nullptr;
}

void CBaseTimeObject::AddChild(CBaseTimeObject* child)
{
    child->m_nIndexInParent = static_cast<uint32_t>(m_Children.size());
    m_Children.push_back(child);
    // The child catches up at once to the parent's time and last step.
    child->Update(m_fCurrentTime, m_fLastStep);
}

void CBaseTimeObject::RemoveChild(CBaseTimeObject* child)
{
    const size_t index = child->m_nIndexInParent;
    // A child not found in its recorded slot is ignored, and OnChildRemoved is not called.
    if (index >= m_Children.size() || m_Children[index] != child)
        return;
    m_Children[index] = nullptr;
    ++m_nRemoved;
    if (m_nUpdating == 0)
    {
        while (!m_Children.empty() && !m_Children.back())
        {
            m_Children.pop_back();
            --m_nRemoved;
        }
        // Outside an update, trailing gaps are popped, and the list is compacted once gaps exceed
        // half of it: [null, null, C] becomes [C].
        if (m_nRemoved * 2 > m_Children.size())
            CloseUpChildren();
    }
    OnChildRemoved(child);
}

void CBaseTimeObject::CloseUpChildren()
{
    size_t kept = 0;
    for (CBaseTimeObject* child : m_Children)
    {
        if (!child)
            continue;
        child->m_nIndexInParent = static_cast<uint32_t>(kept);
        m_Children[kept++] = child;
    }
    m_Children.resize(kept);
    m_nRemoved = 0;
}

bool CBaseTimeObject::AreChildrenDone() const
{
    for (const CBaseTimeObject* child : m_Children)
    {
        if (child && !child->IsDone())
            return false;
    }
    return true;
}

CBaseTimeObject* CBaseTimeObject::GetFirstChild() const
{
    for (CBaseTimeObject* child : m_Children)
    {
        if (child)
            return child;
    }
    return nullptr;
}

CBaseTimeObject* CBaseTimeObject::GetLastChild() const
{
    for (size_t i = m_Children.size(); i-- > 0;)
    {
        if (m_Children[i])
            return m_Children[i];
    }
    return nullptr;
}

bool CBaseTimeObject::IsDone() const
{
    return m_fStart < m_fCurrentTime;
}

CBaseTimeSpan::CBaseTimeSpan(CBaseTimeObject* parent, double startOffset, double duration)
    : CBaseTimeObject(parent, startOffset), m_fDuration(duration)
{
}

double CBaseTimeSpan::GetProgress() const
{
    if (m_fDuration == 0.0)
        return 0.0;
    // Not clamped: with start 2 and duration 4, time 5 gives 0.75 and time 8 gives 1.5.
    return (m_fCurrentTime - m_fStart) / m_fDuration;
}

bool CBaseTimeSpan::IsFinished() const
{
    return m_fStart + m_fDuration < m_fCurrentTime;
}

bool CBaseTimeSpan::IsActive() const
{
    // At exactly start plus duration the span is active and not yet finished.
    return m_fStart <= m_fCurrentTime && m_fCurrentTime <= m_fStart + m_fDuration;
}

double EaseInOut(double x, double a, double d)
{
    double s = a + d;
    if (s == 0.0)
        return x;
    // Fractions summing past 1 are scaled to sum to 1, which leaves no straight middle part.
    if (s > 1.0)
    {
        a /= s;
        d /= s;
    }
    // g makes the curve end at 1: a quadratic rise over [0, a), a straight middle of slope 2g, and
    // a quadratic landing over the last d, all joined without jumps. With a = d = 0.25, g = 2/3,
    // and x = 0.5 gives 0.5.
    double g = 1.0 / (2.0 - a - d);
    if (x < a)
        return g * x * x / a;
    if (x < 1.0 - d)
        return g * (2.0 * x - a);
    if (d == 0.0)
        return 1.0;
    return 1.0 - g * (1.0 - x) * (1.0 - x) / d;
}

} // namespace KeyFramer
} // namespace Engine
