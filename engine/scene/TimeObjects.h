#pragma once
// Engine::KeyFramer: small timed objects for one-off motions and delays. They form trees: a root
// receives the game tick's time and step through Update and passes its current time on to its
// children, so a group of motions can be started, shifted in time and tested for completion
// together. A child holds a strong reference to its parent; the parent lists its children by plain
// pointer, and a child leaves that list when it goes. Leaving costs constant time: the child's slot
// is emptied and the list closed up at the parent's next update (or once half of it is empty), so
// the remaining children keep their order and a child may go during its parent's update.

#include "engine/core/Referenced.h"

#include <cstdint>
#include <vector>

namespace Engine
{
namespace KeyFramer
{

class CBaseTimeObject : public CReferenced
{
public:
    // The start is `startOffset` after the parent's current time (after 0 without a live parent).
    // A live parent is held and lists this object among its children, which receives the parent's
    // time at once.
    CBaseTimeObject(CBaseTimeObject* parent, double startOffset);
    ~CBaseTimeObject() override;
    CBaseTimeObject(const CBaseTimeObject&) = delete;
    CBaseTimeObject& operator=(const CBaseTimeObject&) = delete;

    virtual void OnChildAdded(CBaseTimeObject* child);
    virtual void OnChildRemoved(CBaseTimeObject* child);
    // Takes the time and step (or, with the local clock, adds the step to its own time) and passes
    // its current time and the step on to every child in order.
    virtual void Update(double time, double step);

    // The live children in order; an index skips the emptied slots.
    ref_ptr<CBaseTimeObject> GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(m_Children.size() - m_nRemoved); }
    void AddChild(CBaseTimeObject* child);
    void RemoveChild(CBaseTimeObject* child);
    // True when every child has finished (a span past its end, an event past its time); an endless
    // span never finishes. True without children.
    bool AreChildrenDone() const;

    double GetStart() const { return m_fStart; }
    void SetStart(double start) { m_fStart = start; }
    double GetCurrentTime() const { return m_fCurrentTime; }
    double GetLastStep() const { return m_fLastStep; }
    bool HasLocalClock() const { return m_bLocalClock; }
    void SetLocalClock(bool localClock) { m_bLocalClock = localClock; }
    CBaseTimeObject* GetParent() const { return m_pParent.Get(); }

protected:
    // True when the object has passed its end at its current time.
    virtual bool IsDone() const;
    // The first and the last live child; null without children.
    CBaseTimeObject* GetFirstChild() const;
    CBaseTimeObject* GetLastChild() const;

    double m_fStart;
    double m_fCurrentTime = 0.0;
    double m_fLastStep = 0.0;
    ref_ptr<CBaseTimeObject> m_pParent;
    // In order of adding; a removed child leaves a null slot until the list is closed up.
    std::vector<CBaseTimeObject*> m_Children;
    bool m_bLocalClock = false;

private:
    // Drops the null slots, keeping the order and each child's index in this list.
    void CloseUpChildren();

    // 32 bits each, beside the flag: a flying score keeps seven of these objects.
    uint32_t m_nIndexInParent = 0;
    uint32_t m_nRemoved = 0;
    int m_nUpdating = 0;
};

class CBaseTimeSpan : public CBaseTimeObject
{
public:
    CBaseTimeSpan(CBaseTimeObject* parent, double startOffset, double duration);

    double GetDuration() const { return m_fDuration; }
    // (current - start) / duration, not clamped; 0 for a span without duration.
    double GetProgress() const;
    // Strictly past start + duration.
    bool IsFinished() const;
    // start <= current <= start + duration.
    bool IsActive() const;

protected:
    bool IsDone() const override { return IsFinished(); }

    double m_fDuration;
};

class CEndlessTimeSpan : public CBaseTimeObject
{
public:
    CEndlessTimeSpan(CBaseTimeObject* parent, double startOffset) : CBaseTimeObject(parent, startOffset) {}

protected:
    bool IsDone() const override { return false; }
};

class COneTimeEvent : public CBaseTimeObject
{
public:
    COneTimeEvent(CBaseTimeObject* parent, double startOffset) : CBaseTimeObject(parent, startOffset) {}

    // Strictly after the start, until the owner marks the event fired.
    bool IsDue() const { return !m_bFired && m_fStart < m_fCurrentTime; }
    bool IsFired() const { return m_bFired; }
    void SetFired(bool fired) { m_bFired = fired; }

protected:
    bool m_bFired = false;
};

// Quadratic ease in over the fraction a, linear middle, quadratic ease out over the fraction d;
// the fractions are scaled down together when they add up to more than 1. 0 at 0, 1 at 1.
double EaseInOut(double x, double a, double d);

} // namespace KeyFramer
} // namespace Engine
