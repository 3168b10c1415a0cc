/*
 * Implements the base behaviour of animatable scene objects. Each object binds the reflected
 * properties of its run-time class to optional controllers. SetTime pulls each live controller's
 * value at a time into its property through m_SelfValue, while StoreValues pushes property values
 * back into the controllers as keys or as offsets. Two file-wide globals are shared by every
 * instance: a serial counter that each construction draws from, and a flag that is set while
 * values are being stored. The key methods are the defaults for an object that has no keys.
 */
#include "engine/scene/Animatable.h"

#include "engine/core/Exception.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/Controller.h"
#include "engine/scene/KeyControl.h"

#include <typeinfo>

namespace Engine
{
namespace Scene
{

using Reflection::CPropertyInfo;
using Reflection::CTypeInfo;
using Reflection::CValue;

namespace
{

// The next serial ID; each constructor takes it and increments it, and SetSerialCounter can reset
// it.
uint32_t g_nSerialCounter = CAnimatable::FIRST_SERIAL_ID;
// True while StoreValues runs; IsConstant reads it so nothing reports itself constant during a
// store.
bool g_bEvaluating = false;

// Sets the evaluation flag for a scope and puts the earlier state back when it ends.
class CEvaluationScope
{
public:
    // Saving the previous state lets scopes nest without clearing an outer scope's flag.
    CEvaluationScope() : m_bPrevious(g_bEvaluating) { g_bEvaluating = true; }
    ~CEvaluationScope() { g_bEvaluating = m_bPrevious; }
    CEvaluationScope(const CEvaluationScope&) = delete;
    CEvaluationScope& operator=(const CEvaluationScope&) = delete;

private:
    bool m_bPrevious;
};

} // namespace

uint32_t CAnimatable::GetSerialCounter()
{
    return g_nSerialCounter;
}

void CAnimatable::SetSerialCounter(uint32_t counter)
{
    g_nSerialCounter = counter;
}

bool CAnimatable::IsEvaluating()
{
    return g_bEvaluating;
}

void CAnimatable::SetEvaluating(bool evaluating)
{
    g_bEvaluating = evaluating;
}

CAnimatable::CAnimatable() : m_nSerialID(g_nSerialCounter++) {}

CAnimatable::~CAnimatable()
{
    // Dependents hear of the deletion first. Swapping the bindings out empties m_Bindings before
    // the controllers' references are dropped.
    NotifyDependents(REFMSG_DELETED, false);
    std::vector<SBinding> bindings;
    bindings.swap(m_Bindings);
    bindings.clear();
}

CString CAnimatable::GetName() const
{
    const CValue::CInstanceBoxBase* box = m_SelfValue.GetBox();
    // The self value refers to this very object (compared at its most-derived address) or to
    // nothing, so the class name is used.
    if (!box || box->GetPointer() == dynamic_cast<const void*>(this))
        return GetClassName();
    IReflectionAnimObject* object = m_SelfValue.GetValue<IReflectionAnimObject*>();
    // Comparing with `this` keeps GetName from forwarding to itself.
    if (!object || object == this)
        return GetClassName();
    return object->GetName();
}

int CAnimatable::NotifyRefChanged(CReferenceTarget* from, int message)
{
    if (message == REFMSG_CHANGE)
    {
        // The pending flag is always set; while notifications are held, propagation stops here.
        bool held = (m_nFlags & FLAG_HOLD_NOTIFY) != 0;
        m_nFlags |= FLAG_CHANGE_PENDING;
        if (held)
            return REF_STOP;
    }
    return CReferenceTarget::NotifyRefChanged(from, message);
}

void CAnimatable::DeleteAllReferences()
{
    DeleteAllLinks();
    std::vector<SBinding> bindings;
    bindings.swap(m_Bindings);
    bindings.clear();
}

// -------------------------------------------------------------------------------------------------
// Sub-anims

ref_ptr<CController> CAnimatable::GetSubController(int index) const
{
    // Out-of-range indices give a null controller, not an error.
    if (index < 0 || index >= GetBindingCount())
        return ref_ptr<CController>();
    return m_Bindings[static_cast<size_t>(index)].m_pController;
}

void CAnimatable::SetSubController(CController* controller, int index)
{
    // Out-of-range indices are ignored.
    if (index < 0 || index >= GetBindingCount())
        return;
    m_Bindings[static_cast<size_t>(index)].m_pController = controller;
}

void CAnimatable::CreateSubAnims()
{
    std::vector<CPropertyInfo*> properties;
    // One binding per property collected from the run-time class's type info, none with a
    // controller at first.
    Reflection::TypeOf(typeid(*this))->CollectProperties(properties);
    std::vector<SBinding> old;
    old.swap(m_Bindings);
    old.clear();
    for (CPropertyInfo* property : properties)
        AddBinding(nullptr, property);
    StoreValues(0.0, true);
}

void CAnimatable::SetTime(double time)
{
    // The walk guard ends reentry through reference cycles.
    CWalkGuard walk(*this, WALK_SET_TIME);
    if (walk.IsReentry())
        return;
    for (int i = 0; i < GetSubAnimCount(); ++i)
    {
        // Indices whose binding has a live controller are left to the second loop.
        if (i < GetBindingCount() && IsLive(m_Bindings[static_cast<size_t>(i)].m_pController.Get()))
            continue;
        ref_ptr<CAnimatable> subAnim = GetSubAnim(i);
        if (IsLive(subAnim.Get()))
            subAnim->SetTime(time);
    }
    for (int i = 0; i < GetBindingCount(); ++i)
    {
        ref_ptr<CController> controller = m_Bindings[static_cast<size_t>(i)].m_pController;
        // Constant controllers are skipped, so their properties keep whatever was set last.
        if (!IsLive(controller.Get()) || controller->IsConstant())
            continue;
        CValue value;
        controller->GetValue(time, value);
        CPropertyInfo* property = GetSubAnimInfo(i);
        // An empty controller result leaves the property unchanged.
        if (property && !value.IsEmpty())
            property->SetValue(m_SelfValue, value);
    }
}

void CAnimatable::DeleteSubAnim(int index)
{
    ref_ptr<CController> controller = GetSubController(index);
    if (!IsLive(controller.Get()))
        return;
    // The old controller drops all its own references before it is unbound.
    controller->DeleteAllReferences();
    SetSubController(nullptr, index);
}

int CAnimatable::GetSubAnimCount() const
{
    return GetBindingCount();
}

ref_ptr<CAnimatable> CAnimatable::GetSubAnim(int index) const
{
    // In this base class, sub-anim i is simply the controller of binding i.
    return ref_ptr<CAnimatable>(GetSubController(index).Get());
}

CString CAnimatable::GetSubAnimName(int index) const
{
    CPropertyInfo* property = GetSubAnimInfo(index);
    return property ? property->GetName() : CString();
}

CPropertyInfo* CAnimatable::GetSubAnimInfo(int index) const
{
    if (index < 0 || index >= GetBindingCount())
        return nullptr;
    return m_Bindings[static_cast<size_t>(index)].m_pProperty;
}

CString CAnimatable::GetClassName() const
{
    return Reflection::TypeOf(typeid(*this))->GetFullName();
}

CTypeInfo* CAnimatable::GetSubAnimValueType(int index) const
{
    CPropertyInfo* property = GetSubAnimInfo(index);
    return property ? property->GetValueType() : nullptr;
}

bool CAnimatable::IsConstant() const
{
    CWalkGuard walk(*this, WALK_CONSTANT);
    // A cycle reached again counts as constant, so it cannot make itself non-constant.
    if (walk.IsReentry())
        return true;
    for (const SBinding& binding : m_Bindings)
    {
        if (IsLive(binding.m_pController.Get()) && !binding.m_pController->IsConstant())
            return false;
    }
    // With the default GetKeyCount of 0, this reduces to "not evaluating".
    return !g_bEvaluating && GetKeyCount() < 2;
}

bool CAnimatable::StoreValues(double time, bool autoKey)
{
    {
        CEvaluationScope evaluation;
        for (int i = 0; i < GetSubAnimCount(); ++i)
        {
            CPropertyInfo* property = GetSubAnimInfo(i);
            ref_ptr<CController> controller = GetSubController(i);
            // Properties without a getter, and bindings without a live controller, are skipped.
            if (!property || !IsLive(controller.Get()) || !property->GetGetter())
                continue;
            CValue propertyValue = property->GetValue(m_SelfValue);
            CValue controllerValue;
            controller->GetValue(time, controllerValue);
            if (autoKey)
            {
                // A key control with no keys gets a key even when the values match, so that it
                // starts holding the property's value.
                bool keyless = dynamic_cast<IKeyControl*>(controller.Get()) && controller->GetKeyCount() == 0;
                if (controllerValue != propertyValue || keyless)
                    controller->SetValue(time, propertyValue, 1);
            }
            else
            {
                // The value operator subtracts its left operand from its right one: this is the
                // property's value minus the controller's.
                controller->OffsetKeyValues(controllerValue - propertyValue, false);
            }
        }
    }
    // This runs after the evaluation scope has ended, so dependents see the flag restored.
    NotifyDependents(REFMSG_CHANGE, true);
    return true;
}

// -------------------------------------------------------------------------------------------------
// Keys: an object without keys

IKey* CAnimatable::AddKey(double, uint32_t)
{
    return nullptr;
}

int CAnimatable::GetSelectedKeyCount() const
{
    int count = 0;
    for (int i = 0; i < GetKeyCount(); ++i)
    {
        if (IsKeySelected(i))
            ++count;
    }
    return count;
}

int CAnimatable::GetKeyCount() const
{
    return 0;
}

double CAnimatable::GetKeyTime(int) const
{
    return 0.0;
}

IKey* CAnimatable::GetKey(int) const
{
    return nullptr;
}

int CAnimatable::GetNextSelectedKey(int index) const
{
    // Searching starts after `index`; passing -1 searches from the first key, and -1 is returned
    // when none is selected.
    for (int i = index + 1; i < GetKeyCount(); ++i)
    {
        if (IsKeySelected(i))
            return i;
    }
    return -1;
}

int CAnimatable::FindKey(double) const
{
    return -1;
}

bool CAnimatable::GetNearestKeyTime(double, int, double& out) const
{
    out = 0.0;
    return false;
}

void CAnimatable::DeleteKeysAtTime(double) {}

bool CAnimatable::HasKeyAtTime(double) const
{
    return false;
}

void CAnimatable::SetKeyValue(int, float) {}

void CAnimatable::SetKeyTime(int, double) {}

void CAnimatable::DeleteKeys(uint32_t) {}

void CAnimatable::DeleteKey(int) {}

int CAnimatable::HitTest(CKeyHitList&, double, double, float, float, uint32_t) const
{
    return 2;
}

bool CAnimatable::IsKeySelected(int) const
{
    return false;
}

void CAnimatable::SelectKey(int, bool) {}

void CAnimatable::SelectKeys(uint32_t, const CKeyHitList*) {}

void CAnimatable::OffsetKeyValues(const CValue&, bool) {}

void CAnimatable::MapKeyTimes(ITimeMapper&, uint32_t) {}

void CAnimatable::SnapKeyValues(bool) {}

// -------------------------------------------------------------------------------------------------
// Bindings

void CAnimatable::AddBinding(CController* controller, CPropertyInfo* property)
{
    // The reference is always registered under index 0, whatever position the binding takes.
    if (IsLive(controller))
        AddReference(controller, 0);
    m_Bindings.push_back(SBinding{property, ref_ptr<CController>(controller)});
}

int CAnimatable::FindBindingByProperty(const CPropertyInfo* property) const
{
    // Returns the first matching index or -1; a null property matches the first binding without
    // one.
    for (int i = 0; i < GetSubAnimCount(); ++i)
    {
        if (GetSubAnimInfo(i) == property)
            return i;
    }
    return -1;
}

int CAnimatable::FindSubAnimByName(const char* name) const
{
    if (!name)
        return -1;
    // Searches only the bindings; FindAnySubAnimByName searches GetSubAnimCount, which in this
    // base class is the same count.
    for (int i = 0; i < GetBindingCount(); ++i)
    {
        if (GetSubAnimName(i).EqualsText(name))
            return i;
    }
    return -1;
}

int CAnimatable::FindAnySubAnimByName(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < GetSubAnimCount(); ++i)
    {
        if (GetSubAnimName(i).EqualsText(name))
            return i;
    }
    return -1;
}

void CAnimatable::AttachController(int index, CController* controller)
{
    // Holding the new controller keeps it alive while DeleteSubAnim releases the binding's
    // reference, in case the old and new controllers are the same object.
    ref_ptr<CController> hold(IsLive(controller) ? controller : nullptr);
    DeleteSubAnim(index);
    SetSubController(controller, index);
    if (IsLive(controller))
        AddReference(controller, index);
}

void CAnimatable::CreateDefaultControllers()
{
    CClassDir& directory = CClassDir::GetInstance();
    for (int i = 0; i < GetBindingCount(); ++i)
    {
        // Every binding must have a property here, since it is dereferenced without a check.
        CTypeInfo* valueType = m_Bindings[static_cast<size_t>(i)].m_pProperty->GetValueType();
        CTypeInfo* controllerClass = directory.FindDefaultController(valueType);
        if (!controllerClass)
            throw CException("Can't find default controller for type '%s'", valueType->GetFullName().GetString());
        ref_ptr<CAnimatable> created = CClassDir::CreateObject(controllerClass, nullptr);
        // A created object that is not a controller leaves the binding without one.
        AttachController(i, dynamic_cast<CController*>(created.Get()));
    }
    // This pushes the current property values into the new controllers as keys at time 0.
    StoreValues(0.0, true);
}

} // namespace Scene
} // namespace Engine
