#pragma once
// One-shot curves of Engine::KeyFramer: spans that yield a value as a function of their current
// time. An easy curve eases from one value to another over its duration; a falling curve moves
// with constant acceleration from rest (or, arriving, comes to rest at its end); a curve list
// plays its child curves one after another.

#include "engine/scene/TimeObjects.h"

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace KeyFramer
{

template <class T>
class CBaseOneTimeCurve : public CBaseTimeSpan
{
public:
    // A live parent is told with OnChildAdded once the curve is complete as a span.
    CBaseOneTimeCurve(CBaseTimeObject* parent, double startOffset, double duration)
        : CBaseTimeSpan(parent, startOffset, duration)
    {
        if (m_pParent)
            m_pParent->OnChildAdded(this);
    }

    virtual T GetValue() const = 0;
};

template <class T>
class CBaseOneTimeEasyCurve : public CBaseOneTimeCurve<T>
{
public:
    CBaseOneTimeEasyCurve(CBaseTimeObject* parent, T from, T to, double startOffset, double duration)
        : CBaseOneTimeCurve<T>(parent, startOffset, duration), m_From(from), m_To(to)
    {
    }

    // `from` before the start, `to` after the end, eased in between.
    T GetValue() const override
    {
        if (this->m_fStart > this->m_fCurrentTime)
            return m_From;
        if (this->m_fCurrentTime > this->m_fStart + this->m_fDuration)
            return m_To;
        double p = this->m_fDuration == 0.0 ? 0.0 : (this->m_fCurrentTime - this->m_fStart) / this->m_fDuration;
        return static_cast<T>(m_From + Ease(p) * (m_To - m_From));
    }
    virtual double Ease(double x) const = 0;

    T GetFrom() const { return m_From; }
    T GetTo() const { return m_To; }

protected:
    T m_From;
    T m_To;
};

template <class T>
class COneTimeEasyCurve : public CBaseOneTimeEasyCurve<T>
{
public:
    COneTimeEasyCurve(CBaseTimeObject* parent, T from, T to, double startOffset, double duration,
                      double accelerationFraction, double decelerationFraction)
        : CBaseOneTimeEasyCurve<T>(parent, from, to, startOffset, duration), m_fAcceleration(accelerationFraction),
          m_fDeceleration(decelerationFraction)
    {
    }

    double Ease(double x) const override
    {
        return static_cast<float>(EaseInOut(x, m_fAcceleration, m_fDeceleration));
    }

protected:
    double m_fAcceleration;
    double m_fDeceleration;
};

template <class T>
class COneTimeFallingCurve : public CBaseOneTimeCurve<T>
{
public:
    // The duration is the time a body starting at rest needs to cover |to - from| with the
    // acceleration; without acceleration the curve jumps from `from` to `to` at its start.
    COneTimeFallingCurve(CBaseTimeObject* parent, T from, T to, bool arrive, double startOffset, double acceleration)
        : CBaseOneTimeCurve<T>(parent, startOffset, FallDuration(from, to, acceleration)),
          m_fAcceleration(acceleration), m_From(from), m_To(to), m_bArrive(arrive)
    {
    }

    T GetValue() const override
    {
        double tau = this->m_fCurrentTime - this->m_fStart;
        if (this->m_fStart > this->m_fCurrentTime)
            return m_From;
        if (this->m_fCurrentTime > this->m_fStart + this->m_fDuration)
            return m_To;
        if (!m_bArrive)
            return static_cast<T>(m_From + m_fAcceleration * tau * tau / 2.0);
        double rest = this->m_fDuration - tau;
        return static_cast<T>(m_To - m_fAcceleration * rest * rest / 2.0);
    }

    static double FallDuration(T from, T to, double acceleration)
    {
        double a = std::fabs(acceleration);
        if (a == 0.0)
            return 0.0;
        return std::sqrt(2.0 * a * std::fabs(static_cast<double>(static_cast<T>(to - from)))) / a;
    }

protected:
    double m_fAcceleration;
    T m_From;
    T m_To;
    bool m_bArrive;
};

template <class T>
class COneTimeCurveList : public CBaseTimeSpan
{
public:
    // Curves are added by creating them with the list as their parent.
    COneTimeCurveList(CBaseTimeObject* parent, double startOffset) : CBaseTimeSpan(parent, startOffset, 0.0) {}

    void OnChildAdded(CBaseTimeObject*) override { UpdateDuration(); }

    // The latest end of a child curve, relative to the list's start; 0 when none ends after it.
    void UpdateDuration()
    {
        double duration = 0.0;
        for (CBaseTimeObject* child : m_Children)
        {
            // dynamic_cast passes an emptied (null) slot through as null.
            if (CBaseOneTimeCurve<T>* curve = dynamic_cast<CBaseOneTimeCurve<T>*>(child))
                duration = std::max(duration, curve->GetStart() + curve->GetDuration() - m_fStart);
        }
        m_fDuration = duration;
    }

    // The curve to read now: the first before it starts, the last after it ends, else the first
    // active curve in order (the last child when none is).
    CBaseOneTimeCurve<T>* GetCurrentCurve() const
    {
        CBaseTimeObject* first = GetFirstChild();
        if (!first)
            return nullptr;
        if (first->GetStart() > first->GetCurrentTime())
            return dynamic_cast<CBaseOneTimeCurve<T>*>(first);
        CBaseTimeObject* last = GetLastChild();
        CBaseOneTimeCurve<T>* lastCurve = dynamic_cast<CBaseOneTimeCurve<T>*>(last);
        if (lastCurve && lastCurve->IsFinished())
            return lastCurve;
        for (CBaseTimeObject* child : m_Children)
        {
            CBaseOneTimeCurve<T>* curve = dynamic_cast<CBaseOneTimeCurve<T>*>(child);
            if (!curve)
                continue;
            if (curve->IsActive() || child == last)
                return curve;
        }
        return nullptr;
    }
};

} // namespace KeyFramer
} // namespace Engine
