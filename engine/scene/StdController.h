#pragma once
// The standard controller: a controller with an ease curve list and a multiplier curve list,
// that maps the time through its ease curves and applies its out-of-range types (or lets a
// controller carrying ISupportGetORTControllerValue apply them itself). Key-table and procedural
// controllers derive from it. Its sub-anims are its bindings, then the ease curves, then the
// multiplier curves.

#include "engine/scene/Controller.h"
#include "engine/scene/CurveLists.h"

namespace Engine
{
namespace Scene
{

class CStdController : public CController
{
public:
    // Creates both curve lists and links them.
    CStdController();
    ~CStdController() override;

    // The controller part, then chunk 0x0C0B with the two lists as object references. A list read
    // as none or as an object that is no list of its kind leaves the list in place.
    bool Serialize(CArchive& archive, uint32_t version) override;

    void SetSubController(CController* controller, int index) override;
    void DeleteSubAnim(int index) override;
    int GetSubAnimCount() const override;
    ref_ptr<CAnimatable> GetSubAnim(int index) const override;
    CString GetSubAnimName(int index) const override;
    Reflection::CTypeInfo* GetSubAnimValueType(int index) const override;

    // A curve without keys that has the key interface gets the keys (0, 0) and (100, 100) first.
    void AddEaseCurve(CController* curve) override;
    int GetEaseCurveCount() const override;
    void DeleteEaseCurve(int index) override;
    int GetMultCurveCount() const override;

    // The raw value at the eased time: out of the range the out-of-range types decide.
    void GetValue(double time, Reflection::CValue& value) override;
    // SetValueAtTime (time, value, 1).
    void SetValue(double time, const Reflection::CValue& value, int flag) override;

    // The controller's own value inside its range.
    virtual void GetRawValue(double time, Reflection::CValue& value) = 0;
    virtual void SetValueAtTime(double time, const Reflection::CValue& value, int flag);
    // Classes with ISupportGetORTControllerValue apply the out-of-range types here.
    virtual void GetValueWithORT(double time, Reflection::CValue& value);
    virtual double GetStartSlope() const;
    virtual double GetEndSlope() const;
    virtual double EaseTime(double time);
    virtual void GetOutOfRangeValue(double start, double end, double time, Reflection::CValue& value, int type);

    CEaseCurveList* GetEaseCurveList() const { return m_pEaseList.Get(); }
    CMultCurveList* GetMultCurveList() const { return m_pMultList.Get(); }

protected:
    ref_ptr<CEaseCurveList> m_pEaseList;
    ref_ptr<CMultCurveList> m_pMultList;
};

} // namespace Scene
} // namespace Engine
