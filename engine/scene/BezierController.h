#pragma once
// The Bezier float controller: every segment between two keys is a cubic curve in time and value
// whose inner control points are the out-handle of the first key and the in-handle of the second.
// A handle lies at a fraction (its length) of the segment in time, and its value follows from the
// key's tangent; handle types make a side straight towards the neighbour or a step.

#include "engine/scene/ControllerInterfaces.h"
#include "engine/scene/KeyTableController.h"

namespace Engine
{
namespace Scene
{

class CBezierFloatCtrl : public CStdFloatKeyTableCtrl<IBezFloatKey>,
                         public IFloatController,
                         public ISupportGetORTControllerValue
{
public:
    // The positions of a key's two handles.
    struct SHandles
    {
        double m_fInTime;
        float m_fInValue;
        double m_fOutTime;
        float m_fOutValue;
    };

    // Starts with one default key at time 0.
    CBezierFloatCtrl();

    float RawValue(double time) const override;
    // The key hits, then with flag 0x20 the hits of eligible handles (parts 1 and 2).
    int HitTest(CKeyHitList& hits, double firstTime, double lastTime, float lowValue, float highValue,
                uint32_t flags) const override;
    // The key selection, then the handle selection of the hits on handles.
    void SelectKeys(uint32_t mode, const CKeyHitList* hits) override;
    // Moves the selected handles of unselected keys, then the key values; tells the dependents.
    void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly) override;
    // Maps the key times, then the times of handles that follow the mapper.
    void MapKeyTimes(ITimeMapper& mapper, uint32_t flags) override;

    SHandles GetHandles(int index) const;
    // Recomputes a key's lengths and tangents from handle positions; the first key's in-side and
    // the last key's out-side are reset. A table of fewer than two keys is left alone.
    void SetHandles(int index, float inValue, float outValue, double inTime, double outTime);
    // The tangent that puts a handle of that length over that duration at the handle value; 0 for
    // a handle without extent.
    static float TangentFromHandle(float value, float length, float duration, float handleValue);
    // The curve parameter whose time fraction is u on the time curve with control points 0, x1,
    // x2, 1; always within [0, 1].
    static float SolveBezierTime(float x1, float x2, float u);
    // The value at the time without the out-of-range types.
    float GetBezierValue(double time) const;
};

} // namespace Scene
} // namespace Engine
