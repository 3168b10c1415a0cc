#pragma once
// The two curve lists of every standard controller: the ease curve list remaps the time before the
// controller evaluates itself (the last curve decides); the multiplier curve list is held, listed
// as sub-anims and stored, while no controller value is ever scaled. Their sub-anims are their
// curves; they have no bindings and no reflected properties.

#include "engine/scene/Controller.h"

#include <vector>

namespace Engine
{
namespace Scene
{

// What both lists share: the curves (strong references to controllers, each also linked as a
// reference of the list, so that cutting the list's controller cuts its curves) and their archive
// chunk.
class CCurveList : public CAnimatable
{
public:
    // The chunk id of the list's archive form and its name.
    CCurveList(uint32_t chunkID, const char* name);
    ~CCurveList() override;

    CString GetName() const override;
    // The animatable part, then the chunk with the count and the curves as object references.
    // Reading refuses a curve that is no float controller with Engine::CException
    // "CCurveList::Serialize(...) : FAILED : A controller of class '%s' is no float curve".
    bool Serialize(CArchive& archive, uint32_t version) override;
    // Cuts the links and lets go of the curves.
    void DeleteAllReferences() override;

    // Sub-anims are the curves.
    void SetSubController(CController* curve, int index) override;
    void DeleteSubAnim(int index) override;
    int GetSubAnimCount() const override;
    ref_ptr<CAnimatable> GetSubAnim(int index) const override;
    // A curve's class name; no property.
    CString GetSubAnimName(int index) const override;
    Reflection::CTypeInfo* GetSubAnimValueType(int index) const override;

    // Appends a curve and links it.
    void Add(CController* curve);
    CController* GetCurve(int index) const { return m_Curves[static_cast<size_t>(index)].Get(); }

protected:
    bool HasOldBindingChunk() const override { return false; }

    std::vector<ref_ptr<CController>> m_Curves;

private:
    uint32_t m_nChunkID;
    const char* m_pName;
};

class CEaseCurveList : public CCurveList
{
public:
    CEaseCurveList();
    // The value of the last curve at `time` (each curve is read at the time given); the time itself
    // for an empty list, and for a curve that eases itself through this list again.
    virtual double EaseTime(double time);
};

class CMultCurveList : public CCurveList
{
public:
    CMultCurveList();
};

} // namespace Scene
} // namespace Engine
