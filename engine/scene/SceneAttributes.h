#pragma once
// Attributes of the scene's reflected classes, read by the class directory: the value type a
// controller family produces, and the mark of the default controller of a value type.

#include "engine/reflection/CustomAttribute.h"

namespace Engine
{
namespace Reflection
{
class CTypeInfo;
} // namespace Reflection

namespace Scene
{

// On a controller interface: the value type its controllers produce.
class IValueTypeAttribute : public Reflection::CCustomAttribute
{
public:
    explicit IValueTypeAttribute(Reflection::CTypeInfo* valueType) : m_pValueType(valueType) {}
    Reflection::CTypeInfo* GetValueType() const { return m_pValueType; }

private:
    Reflection::CTypeInfo* m_pValueType;
};

// On a controller class: the controller created for properties of its value type.
class IDefaultController : public Reflection::CCustomAttribute
{
};

// On the Bezier float controller; nothing looks it up.
class IBezFloatKeyController : public Reflection::CCustomAttribute
{
};

} // namespace Scene
} // namespace Engine
