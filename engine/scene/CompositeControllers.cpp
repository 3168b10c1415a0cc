/*
 * Composite controllers keep a vector's components as float fields, each driven by a float
 * sub-controller. SetUpComponents, run from each final constructor, binds the fields to
 * sub-controllers. GetValue pulls the components from them into the fields and builds the vector,
 * while SetValue and OffsetKeyValues push a vector back out through ForEachComponent. CHeldChanges
 * wraps these passes so that a change flagged meanwhile reaches dependents as one REFMSG_CHANGE,
 * and CWalkGuard ends cycles.
 */
#include "engine/scene/CompositeControllers.h"

#include "engine/core/Quaternion.h"
#include "engine/reflection/Members.h"

namespace Engine
{
namespace Scene
{

using Reflection::CPropertyInfo;
using Reflection::CValue;

template <class V>
CRefController<V>::CHeldChanges::CHeldChanges(CRefController& owner) : m_Owner(owner)
{
    // A pending flag left from before is dropped, so only changes flagged under this hold send the
    // closing message.
    m_Owner.m_nFlags = (m_Owner.m_nFlags & ~FLAG_CHANGE_PENDING) | FLAG_HOLD_NOTIFY;
}

template <class V>
CRefController<V>::CHeldChanges::~CHeldChanges()
{
    m_Owner.m_nFlags &= ~FLAG_HOLD_NOTIFY;
    // Reported once, after the hold flag is already off.
    if (m_Owner.m_nFlags & FLAG_CHANGE_PENDING)
    {
        m_Owner.m_nFlags &= ~FLAG_CHANGE_PENDING;
        m_Owner.NotifyDependents(REFMSG_CHANGE, true);
    }
}

template <class V>
void CRefController<V>::SetUpComponents(const CValue& self)
{
    SetSelfValue(self);
    CreateSubAnims();
    CreateDefaultControllers();
}

template <class V>
void CRefController<V>::GetValue(double time, CValue& value)
{
    CWalkGuard walk(*this, WALK_VALUE);
    // Reached again during its own evaluation: the stored fields are answered without calling the
    // sub-controllers, which breaks the cycle.
    if (walk.IsReentry())
    {
        value = CValue(GetVectorValue());
        return;
    }
    {
        CHeldChanges held(*this);
        for (int i = 0; i < GetSubAnimCount(); ++i)
        {
            CPropertyInfo* property = GetSubAnimInfo(i);
            ref_ptr<CController> controller = GetSubController(i);
            // Constant controllers are skipped and their field stands. Example: fields (0, 5, 0),
            // X's controller answering 2.0, and Y and Z constant, give (2, 5, 0).
            if (!IsLive(controller.Get()) || controller->IsConstant() || !property || !property->GetSetter())
                continue;
            CValue component;
            controller->GetValue(time, component);
            if (!component.IsEmpty())
                property->SetValue(m_SelfValue, component);
        }
        value = CValue(GetVectorValue());
    }
}

template <class V>
template <class F>
void CRefController<V>::ForEachComponent(F&& use)
{
    for (int i = 0; i < GetSubAnimCount(); ++i)
    {
        CPropertyInfo* property = GetSubAnimInfo(i);
        ref_ptr<CController> controller = GetSubController(i);
        if (!IsLive(controller.Get()) || !property || !property->GetGetter())
            continue;
        CValue component = property->GetValue(m_SelfValue);
        if (!component.IsEmpty())
            use(*controller, component);
    }
}

template <class V>
void CRefController<V>::SetValue(double time, const CValue& value, int)
{
    CHeldChanges held(*this);
    // The fields take the vector first so that ForEachComponent reads its components; each
    // controller is then set with flag 1, whatever flag came in.
    SetVectorValue(value.GetValue<V>());
    ForEachComponent([time](CController& controller, const CValue& component) { controller.SetValue(time, component, 1); });
}

template <class V>
void CRefController<V>::OffsetKeyValues(const CValue& delta, bool selectedOnly)
{
    V saved = GetVectorValue();
    // The delta sits in the fields only while its components are handed out. Example: fields (5,
    // 5, 5) and delta (1, 0, -2) shift X by 1 and Z by -2, and the fields end as (5, 5, 5).
    SetVectorValue(delta.GetValue<V>());
    ForEachComponent([selectedOnly](CController& controller, const CValue& component) {
        controller.OffsetKeyValues(component, selectedOnly);
    });
    SetVectorValue(saved);
}

template <class V>
bool CRefController<V>::IsConstant() const
{
    CWalkGuard walk(*this, WALK_CONSTANT);
    // A cycle back into this controller counts as constant.
    if (walk.IsReentry())
        return true;
    for (int i = 0; i < GetSubAnimCount(); ++i)
    {
        ref_ptr<CController> controller = GetSubController(i);
        if (IsLive(controller.Get()) && !controller->IsConstant())
            return false;
    }
    return true;
}

// These back the extern declarations in the header; the template bodies exist only here.
template class CRefController<Geometry::CVector2>;
template class CRefController<Geometry::CVector3>;
template class CRefController<Geometry::CVector4>;
template class CRefController<Geometry::CAXYZ>;

// -------------------------------------------------------------------------------------------------

CVector2Controller::CVector2Controller()
{
    // Called here so that CValue(this) carries this class's pointer type, not the base's.
    SetUpComponents(CValue(this));
}

Geometry::CVector2 CVector2Controller::GetVectorValue() const
{
    return Geometry::CVector2(m_fComponents[0], m_fComponents[1]);
}

void CVector2Controller::SetVectorValue(const Geometry::CVector2& value)
{
    m_fComponents[0] = value.x;
    m_fComponents[1] = value.y;
}

CVector3Controller::CVector3Controller()
{
    SetUpComponents(CValue(this));
}

Geometry::CVector3 CVector3Controller::GetVectorValue() const
{
    return Geometry::CVector3(m_fComponents[0], m_fComponents[1], m_fComponents[2]);
}

void CVector3Controller::SetVectorValue(const Geometry::CVector3& value)
{
    m_fComponents[0] = value.x;
    m_fComponents[1] = value.y;
    m_fComponents[2] = value.z;
}

CVector4Controller::CVector4Controller()
{
    SetUpComponents(CValue(this));
}

Geometry::CVector4 CVector4Controller::GetVectorValue() const
{
    return Geometry::CVector4(m_fComponents[0], m_fComponents[1], m_fComponents[2], m_fComponents[3]);
}

void CVector4Controller::SetVectorValue(const Geometry::CVector4& value)
{
    m_fComponents[0] = value.x;
    m_fComponents[1] = value.y;
    m_fComponents[2] = value.z;
    m_fComponents[3] = value.w;
}

CString CRGBAController::GetSubAnimName(int index) const
{
    static const char* const names[] = {"r", "g", "b", "a"};
    return index >= 0 && index < 4 ? CString(names[index]) : CString();
}

CEuler3Controller::CEuler3Controller()
{
    SetUpComponents(CValue(this));
}

Geometry::CAXYZ CEuler3Controller::ToAxisAngle() const
{
    // Degrees to radians: 90 gives about 1.5708.
    const float degrees = 0.0174532905f;
    Geometry::CAXYZ result;
    result.FromQuaternion(
        Geometry::QuaternionFromEuler(m_fComponents[0] * degrees, m_fComponents[1] * degrees, m_fComponents[2] * degrees));
    return result;
}

} // namespace Scene
} // namespace Engine
