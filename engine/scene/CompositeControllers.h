#pragma once
// Composite controllers: a vector, colour or rotation value whose components are reflected float
// properties of the controller, each bound to a float controller of its own. Evaluating writes the
// components from their controllers and answers the vector; change messages of the component
// controllers are held meanwhile and passed on once.

#include "engine/core/GeometryTypes.h"
#include "engine/scene/Controller.h"
#include "engine/scene/ControllerInterfaces.h"

namespace Engine
{
namespace Scene
{

// The part shared by the composites over their value type V.
template <class V>
class CRefController : public CController
{
public:
    virtual V GetVectorValue() const = 0;
    virtual void SetVectorValue(const V& value) = 0;

    // Every component from its non-constant controller, then the vector.
    void GetValue(double time, Reflection::CValue& value) override;
    // Stores the vector, then hands each component to its controller.
    void SetValue(double time, const Reflection::CValue& value, int flag) override;
    // Each component controller shifted by its component of the delta.
    void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly) override;
    // True when every component controller is constant.
    bool IsConstant() const override;

protected:
    // The object's own pointer as the self value, one binding per component property, a default
    // float controller on each; called by the constructors of the final classes.
    void SetUpComponents(const Reflection::CValue& self);

private:
    // Calls `use` (controller, component value) for each component whose controller is live and
    // whose property can be read.
    template <class F>
    void ForEachComponent(F&& use);

    // Holds change messages for the length of an evaluation and sends one afterwards when any came.
    class CHeldChanges
    {
    public:
        explicit CHeldChanges(CRefController& owner);
        ~CHeldChanges();
        CHeldChanges(const CHeldChanges&) = delete;
        CHeldChanges& operator=(const CHeldChanges&) = delete;

    private:
        CRefController& m_Owner;
    };
};

// A composite over N float components, the reflected properties X, Y, Z and W in that order
// (their accessors are SetComponent<I> and GetComponent<I>).
template <class V, int N>
class CComponentController : public CRefController<V>
{
public:
    template <int I>
    void SetComponent(float value)
    {
        m_fComponents[I] = value;
    }
    template <int I>
    float GetComponent()
    {
        return m_fComponents[I];
    }
    float GetComponentAt(int index) const { return m_fComponents[index]; }
    void SetComponentAt(int index, float value) { m_fComponents[index] = value; }

protected:
    float m_fComponents[N] = {};
};

class CVector2Controller : public CComponentController<Geometry::CVector2, 2>, public IVector2Controller
{
public:
    CVector2Controller();
    Geometry::CVector2 GetVectorValue() const override;
    void SetVectorValue(const Geometry::CVector2& value) override;
};

class CVector3Controller : public CComponentController<Geometry::CVector3, 3>, public IVector3Controller
{
public:
    CVector3Controller();
    Geometry::CVector3 GetVectorValue() const override;
    void SetVectorValue(const Geometry::CVector3& value) override;
};

class CVector4Controller : public CComponentController<Geometry::CVector4, 4>, public IVector4Controller
{
public:
    CVector4Controller();
    Geometry::CVector4 GetVectorValue() const override;
    void SetVectorValue(const Geometry::CVector4& value) override;
};

// A colour as four components named "r", "g", "b", "a".
class CRGBAController : public CVector4Controller
{
public:
    CRGBAController() {}
    CString GetSubAnimName(int index) const override;
};

// A rotation from three Euler angles in degrees, answered as axis and angle. Setting a rotation
// keeps the angles as they are.
class CEuler3Controller : public CComponentController<Geometry::CAXYZ, 3>, public IAXYZController
{
public:
    CEuler3Controller();
    Geometry::CAXYZ GetVectorValue() const override { return ToAxisAngle(); }
    void SetVectorValue(const Geometry::CAXYZ&) override {}
    void OffsetKeyValues(const Reflection::CValue&, bool) override {}

    Geometry::CAXYZ ToAxisAngle() const;
};

extern template class CRefController<Geometry::CVector2>;
extern template class CRefController<Geometry::CVector3>;
extern template class CRefController<Geometry::CVector4>;
extern template class CRefController<Geometry::CAXYZ>;

} // namespace Scene
} // namespace Engine
