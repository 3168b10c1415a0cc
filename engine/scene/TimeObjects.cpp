#include "engine/scene/TimeObjects.h"

#include <algorithm>

namespace Engine
{
namespace KeyFramer
{

namespace
{
bool IsLive(const CReferenced* object)
{
    return object && object->GetRefCount() >= 1;
}
} // namespace

CBaseTimeObject::CBaseTimeObject(CBaseTimeObject* parent, double startOffset) : m_fStart(startOffset)
{
    if (IsLive(parent))
    {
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
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->Update(m_fCurrentTime, step);
}

ref_ptr<CBaseTimeObject> CBaseTimeObject::GetChild(int index) const
{
    return m_Children[static_cast<size_t>(index)];
}

void CBaseTimeObject::AddChild(CBaseTimeObject* child)
{
    m_Children.push_back(child);
    child->Update(m_fCurrentTime, m_fLastStep);
}

void CBaseTimeObject::RemoveChild(CBaseTimeObject* child)
{
    std::vector<CBaseTimeObject*>::iterator found = std::find(m_Children.begin(), m_Children.end(), child);
    if (found == m_Children.end())
        return;
    m_Children.erase(found);
    OnChildRemoved(child);
}

bool CBaseTimeObject::AreChildrenDone() const
{
    for (const CBaseTimeObject* child : m_Children)
    {
        if (!child->IsDone())
            return false;
    }
    return true;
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
    return (m_fCurrentTime - m_fStart) / m_fDuration;
}

bool CBaseTimeSpan::IsFinished() const
{
    return m_fStart + m_fDuration < m_fCurrentTime;
}

bool CBaseTimeSpan::IsActive() const
{
    return m_fStart <= m_fCurrentTime && m_fCurrentTime <= m_fStart + m_fDuration;
}

double EaseInOut(double x, double a, double d)
{
    double s = a + d;
    if (s == 0.0)
        return x;
    if (s > 1.0)
    {
        a /= s;
        d /= s;
    }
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
