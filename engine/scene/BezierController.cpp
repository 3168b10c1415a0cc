/*
 * Evaluates and edits a Bezier float controller on top of the key table of its base class.
 * GetBezierValue finds the segment around a time, builds four value control points from the key
 * values, handle types, lengths and tangents, and uses SolveBezierTime to turn the time fraction
 * into a curve parameter. GetHandles turns a key's lengths and tangents into handle positions, and
 * SetHandles with TangentFromHandle turns positions back. The hit test, selection, offset and
 * time-mapping overrides each call the base version for the keys and also work on the handles
 * through that read-change-write pair.
 */
#include "engine/scene/BezierController.h"

#include <cmath>

namespace Engine
{
namespace Scene
{

namespace
{

// Value units per second and tangent unit.
constexpr float HANDLE_SCALE = 160.0f;
// The length given to a side with no neighbour, or a neighbour at the same time; lengths of 1/3 on
// both sides also take the identity fast path of SolveBezierTime.
constexpr float RESET_LENGTH = 1.0f / 3.0f;
// Enough for any walk that brackets its root; a walk over values that are not numbers stops here.
constexpr int MAX_SOLVE_STEPS = 1000;

// x / cos(atan(x)).
float Slope(float x)
{
    // Equals x * sqrt(1 + x * x): odd, 0 at 0, and about 1.414 for a tangent of 1.
    return x / std::cos(std::atan(x));
}

bool Between(float value, float a, float b)
{
    // Inclusive, and the bounds may come in either order.
    return (a <= value && value <= b) || (b <= value && value <= a);
}

} // namespace

CBezierFloatCtrl::CBezierFloatCtrl()
{
    // The table is never empty after construction.
    CBezierFloatCtrl::InsertKey(new IBezFloatKey());
}

float CBezierFloatCtrl::RawValue(double time) const
{
    return GetBezierValue(time);
}

float CBezierFloatCtrl::GetBezierValue(double time) const
{
    size_t count = m_Keys.size();
    if (count == 0)
        return 0.0f;
    // A single key, or a time at or outside the first and last key, gives a flat value with no
    // curve solved.
    if (count == 1)
        return m_Keys.front()->m_fValue;
    if (time <= m_Keys.front()->m_fTime)
        return m_Keys.front()->m_fValue;
    if (time >= m_Keys.back()->m_fTime)
        return m_Keys.back()->m_fValue;
    size_t next = 1;
    // Stops at the first key strictly later than the time, so a time equal to a key's time falls
    // into the segment that starts at that key.
    while (next < count && !(m_Keys[next]->m_fTime > time))
        ++next;
    if (next >= count)
        return m_Keys.back()->m_fValue;
    const IBezFloatKey* a = m_Keys[next - 1];
    const IBezFloatKey* b = m_Keys[next];
    // A step out-side holds the first key's value for the whole segment, whatever the second key's
    // in-side is.
    if (a->m_nOutType == IBezFloatKey::HANDLE_STEP)
        return a->m_fValue;
    float duration = static_cast<float>(b->m_fTime - a->m_fTime);
    float u = static_cast<float>((time - a->m_fTime) / duration);
    float p0 = a->m_fValue;
    float p3 = b->m_fValue;
    // A linear side puts its control point a third of the value difference along; for values 0 and
    // 3 with both sides linear, p1 is 1 and p2 is 2, a straight line.
    float p1 = a->m_nOutType == IBezFloatKey::HANDLE_LINEAR
                   ? p0 + (p3 - p0) / 3.0f
                   : p0 + HANDLE_SCALE * a->m_fOutLength * duration * Slope(a->m_fOutTangent);
    float p2 = b->m_nInType == IBezFloatKey::HANDLE_LINEAR
                   ? p0 + (p3 - p0) * 2.0f / 3.0f
                   : p3 + HANDLE_SCALE * b->m_fInLength * duration * Slope(b->m_fInTangent);
    // The time control points are the out-length and one minus the in-length. With lengths 1/3 and
    // 1/3 they are 1/3 and 2/3, and the parameter equals u.
    float s = SolveBezierTime(a->m_fOutLength, 1.0f - b->m_fInLength, u);
    float r = 1.0f - s;
    return r * r * r * p0 + 3.0f * s * r * r * p1 + 3.0f * s * s * r * p2 + s * s * s * p3;
}

float CBezierFloatCtrl::SolveBezierTime(float x1, float x2, float u)
{
    // The tolerance of 0.00011 accepts lengths stored as 0.3333 or as the exact float value of
    // 1/3.
    if (std::fabs(x1 - 0.3333f) < 0.00011f && std::fabs(x2 - 0.6666f) < 0.00011f)
        return u;
    // A fraction outside [0, 1] (not a number included) has no parameter on the curve: the nearest
    // end answers.
    if (!(u > 0.0f))
        return 0.0f;
    if (!(u < 1.0f))
        return 1.0f;
    // Within (0, 1) these snap fractions lying within 1e-6 of an end to that end.
    if (std::fabs(u) < 0.000001f)
        return 0.0f;
    if (std::fabs(u - 1.0f) < 0.000001f)
        return 1.0f;
    auto curve = [x1, x2](float s) {
        float r = 1.0f - s;
        return 3.0f * s * r * r * x1 + 3.0f * s * s * r * x2 + s * s * s;
    };
    // Starts with the sign of curve(0) - u, which is negative for u in (0, 1).
    float previous = -u;
    float s = 0.0f;
    float step = 0.25f;
    for (int i = 0; i < MAX_SOLVE_STEPS; ++i)
    {
        s += step;
        float g = curve(s) - u;
        // A sign change, an exact hit or a value that is not a number turns the walk around at a
        // fifth of the step. The walk ends when the step is no larger than 1e-6, or after
        // MAX_SOLVE_STEPS steps.
        if (!(previous * g > 0.0f))
        {
            step *= -0.2f;
            if (!(std::fabs(step) > 0.000001f))
                break;
        }
        previous = g;
    }
    return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
}

float CBezierFloatCtrl::TangentFromHandle(float value, float length, float duration, float handleValue)
{
    // Solves GetHandles' value formula for the tangent. For value 0, handle value 160, length 1
    // and duration 1 it gives about 0.786, and Slope(0.786) times 160 gives 160 back.
    double extent = static_cast<double>(duration) * length;
    double squared = extent * extent;
    if (squared == 0.0)
        return 0.0f;
    double d = static_cast<double>(value) - handleValue;
    // The result has the sign of handleValue - value.
    return static_cast<float>(std::sqrt(10.0) * d /
                              (-40.0 * std::sqrt(std::sqrt(squared * (d * d + 6400.0 * squared)) + 80.0 * squared)));
}

CBezierFloatCtrl::SHandles CBezierFloatCtrl::GetHandles(int index) const
{
    if (index < 0 || index >= GetKeyCount())
        return SHandles{0.0, 0.0f, 0.0, 0.0f};
    size_t i = static_cast<size_t>(index);
    const IBezFloatKey* key = m_Keys[i];
    // The first key has no time before it and the last none after it, so that handle sits on the
    // key.
    float before = i > 0 ? static_cast<float>(key->m_fTime - m_Keys[i - 1]->m_fTime) : 0.0f;
    float after = i + 1 < m_Keys.size() ? static_cast<float>(m_Keys[i + 1]->m_fTime - key->m_fTime) : 0.0f;
    SHandles handles;
    handles.m_fInTime = key->m_fTime - before * key->m_fInLength;
    handles.m_fInValue = key->m_fValue + HANDLE_SCALE * key->m_fInLength * before * Slope(key->m_fInTangent);
    handles.m_fOutTime = key->m_fTime + after * key->m_fOutLength;
    handles.m_fOutValue = key->m_fValue + HANDLE_SCALE * key->m_fOutLength * after * Slope(key->m_fOutTangent);
    return handles;
}

void CBezierFloatCtrl::SetHandles(int index, float inValue, float outValue, double inTime, double outTime)
{
    size_t count = m_Keys.size();
    if (count < 2 || index < 0 || static_cast<size_t>(index) >= count)
        return;
    size_t i = static_cast<size_t>(index);
    IBezFloatKey* key = m_Keys[i];
    // Equal neighbour times would divide by a zero duration, so that side is reset instead.
    if (i == 0 || m_Keys[i - 1]->m_fTime == key->m_fTime)
    {
        key->m_fInLength = RESET_LENGTH;
        key->m_fInTangent = 0.0f;
    }
    else
    {
        float duration = static_cast<float>(key->m_fTime - m_Keys[i - 1]->m_fTime);
        // For a key at 10, a previous key at 4 and an in-time of 8, the length is (10 - 8) / 6 =
        // 1/3.
        key->m_fInLength = static_cast<float>((key->m_fTime - inTime) / duration);
        key->m_fInTangent = TangentFromHandle(key->m_fValue, key->m_fInLength, duration, inValue);
    }
    if (i + 1 == count || m_Keys[i + 1]->m_fTime == key->m_fTime)
    {
        key->m_fOutLength = RESET_LENGTH;
        key->m_fOutTangent = 0.0f;
    }
    else
    {
        float duration = static_cast<float>(m_Keys[i + 1]->m_fTime - key->m_fTime);
        key->m_fOutLength = static_cast<float>((outTime - key->m_fTime) / duration);
        key->m_fOutTangent = TangentFromHandle(key->m_fValue, key->m_fOutLength, duration, outValue);
    }
}

int CBezierFloatCtrl::HitTest(CKeyHitList& hits, double firstTime, double lastTime, float lowValue, float highValue,
                              uint32_t flags) const
{
    int result = CStdFloatKeyTableCtrl<IBezFloatKey>::HitTest(hits, firstTime, lastTime, lowValue, highValue, flags);
    // Without flag 0x20 the base result is returned unchanged; with it the answer is always 1.
    if ((flags & 0x20) == 0)
        return result;
    if (m_Keys.empty())
        return 1;
    for (int i = 0; i < GetKeyCount(); ++i)
    {
        uint32_t keyFlags = m_Keys[static_cast<size_t>(i)]->m_nFlags;
        SHandles handles = GetHandles(i);
        const struct
        {
            uint32_t bit;
            double time;
            float value;
            int part;
        } sides[] = {{IKey::KEY_IN_HANDLE_SELECTED, handles.m_fInTime, handles.m_fInValue, 1},
                     {IKey::KEY_OUT_HANDLE_SELECTED, handles.m_fOutTime, handles.m_fOutValue, 2}};
        for (const auto& side : sides)
        {
            bool selected = (keyFlags & side.bit) != 0;
            // Flag 0x01 skips unselected handles, and flag 0x02 skips selected ones.
            if (((flags & 0x01) && !selected) || ((flags & 0x02) && selected))
                continue;
            if (firstTime <= side.time && side.time <= lastTime && Between(side.value, lowValue, highValue))
                hits.push_back(SKeyHit{i, side.part});
        }
    }
    return 1;
}

void CBezierFloatCtrl::SelectKeys(uint32_t mode, const CKeyHitList* hits)
{
    CStdFloatKeyTableCtrl<IBezFloatKey>::SelectKeys(mode, hits);
    // Any mode with bit 0x02 set, or no hit list, leaves handle selection as the base left it.
    if ((mode & 0x02) || !hits)
        return;
    for (const SKeyHit& hit : *hits)
    {
        // Part 0 is a key hit, which the base handled. Part 1 maps to the in-handle bit and part 2
        // to the out-handle bit.
        if ((hit.m_nPart & 3) == 0)
            continue;
        IKey* key = GetKey(hit.m_nKey);
        // A hit on an index with no key ends the loop, so later hits are ignored.
        if (!key)
            break;
        uint32_t bits = ((hit.m_nPart & 1) ? IKey::KEY_IN_HANDLE_SELECTED : 0u) |
                        ((hit.m_nPart & 2) ? IKey::KEY_OUT_HANDLE_SELECTED : 0u);
        // Mode 0 sets the bits and mode 1 clears them; any other mode without bit 0x02 changes
        // nothing.
        if (mode == 0)
            key->m_nFlags |= bits;
        else if (mode == 1)
            key->m_nFlags &= ~bits;
    }
}

void CBezierFloatCtrl::OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly)
{
    float offset = delta.GetValue<float>();
    for (int i = 0; i < GetKeyCount(); ++i)
    {
        uint32_t flags = m_Keys[static_cast<size_t>(i)]->m_nFlags;
        // Only keys that have a handle selected and are not themselves selected move handles here.
        if (!(flags & (IKey::KEY_IN_HANDLE_SELECTED | IKey::KEY_OUT_HANDLE_SELECTED)) || (flags & IKey::KEY_SELECTED))
            continue;
        SHandles handles = GetHandles(i);
        if (!selectedOnly || (flags & IKey::KEY_IN_HANDLE_SELECTED))
            handles.m_fInValue += offset;
        if (!selectedOnly || (flags & IKey::KEY_OUT_HANDLE_SELECTED))
            handles.m_fOutValue += offset;
        // Tangents are recomputed against the key values as they stand before the base call below.
        SetHandles(i, handles.m_fInValue, handles.m_fOutValue, handles.m_fInTime, handles.m_fOutTime);
    }
    CStdFloatKeyTableCtrl<IBezFloatKey>::OffsetKeyValues(delta, selectedOnly);
    NotifyDependents(REFMSG_CHANGE, true);
}

void CBezierFloatCtrl::MapKeyTimes(ITimeMapper& mapper, uint32_t flags)
{
    // Keys are mapped first, so GetHandles below places handles at the mapped key times with the
    // old lengths.
    CStdFloatKeyTableCtrl<IBezFloatKey>::MapKeyTimes(mapper, flags);
    for (int i = 0; i < GetKeyCount(); ++i)
    {
        uint32_t keyFlags = m_Keys[static_cast<size_t>(i)]->m_nFlags;
        bool selected = (keyFlags & IKey::KEY_SELECTED) != 0;
        SHandles handles = GetHandles(i);
        // Flag 0x02 maps both handles of every key. Otherwise only the selected handles of
        // unselected keys follow the mapper.
        bool mapIn = ((keyFlags & IKey::KEY_IN_HANDLE_SELECTED) && !selected) || (flags & 0x02);
        bool mapOut = ((keyFlags & IKey::KEY_OUT_HANDLE_SELECTED) && !selected) || (flags & 0x02);
        if (mapIn)
            handles.m_fInTime = mapper.MapTime(handles.m_fInTime);
        if (mapOut)
            handles.m_fOutTime = mapper.MapTime(handles.m_fOutTime);
        if (mapIn || mapOut)
            SetHandles(i, handles.m_fInValue, handles.m_fOutValue, handles.m_fInTime, handles.m_fOutTime);
    }
}

} // namespace Scene
} // namespace Engine
