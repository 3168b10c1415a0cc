#pragma once
// The abstract base of all controllers: an animatable that produces a value of one value type as
// a function of time, with an out-of-range type for each side of its time range.

#include "engine/scene/Animatable.h"

namespace Engine
{
namespace Scene
{

// A time range; both ends EMPTY_TIME for a controller without one.
struct STimeRange
{
    double m_fStart;
    double m_fEnd;
};

// The start and end of the empty time range, and the end of an endless one.
constexpr double EMPTY_TIME = -2147483392.0;
constexpr double ENDLESS_TIME = 2147483392.0;

// Out-of-range types: what a controller yields before and after its range.
enum EOutOfRangeType
{
    ORT_HOLD = 0,
    ORT_REPEAT = 1,
    ORT_LOOP = 2,
    ORT_PING_PONG = 3,
    ORT_LINEAR = 4,
    ORT_RELATIVE_REPEAT = 5,
    ORT_OFFSET = 6,
};

// Sides of the range for SetORT and GetORT.
enum EOutOfRangeSide
{
    ORT_BEFORE = 1,
    ORT_AFTER = 2,
};

class CController : public CAnimatable
{
public:
    CController();

    CString GetName() const override;
    // The animatable part, then chunk 0x1080 with the two out-of-range types.
    bool Serialize(CArchive& archive, uint32_t version) override;

    // Editing queries that no controller of the engine answers with true.
    virtual bool IsReplaceable() const;
    virtual bool IsKeyable() const;
    // The time mapped for the editor; unchanged.
    virtual double MapEditTime(double time, bool flag) const;
    // The ease curves (a CStdController keeps them; other controllers ignore the calls).
    virtual void AddEaseCurve(CController* curve);
    virtual int GetEaseCurveCount() const;
    virtual void DeleteEaseCurve(int index);
    // The multiplier: 1.0 in every controller.
    virtual double GetMultiplier(double time) const;
    virtual void AddMultCurve(CController* curve);
    virtual int GetMultCurveCount() const;
    virtual void DeleteMultCurve(int index);
    // The value type named by the class's value-type attribute.
    virtual Reflection::CTypeInfo* GetValueType() const;
    // The empty range unless the controller has one.
    virtual STimeRange GetTimeRange(int flag) const;
    // Side ORT_BEFORE or ORT_AFTER; other sides set nothing and read -1.
    virtual void SetORT(int type, int side);
    virtual int GetORT(int side) const;
    virtual void GetValue(double time, Reflection::CValue& value) = 0;
    virtual void SetValue(double time, const Reflection::CValue& value, int flag) = 0;

protected:
    int32_t m_nORTBefore = ORT_HOLD;
    int32_t m_nORTAfter = ORT_HOLD;
};

} // namespace Scene
} // namespace Engine
