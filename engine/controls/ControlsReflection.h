#pragma once
// The controls' declarations to the reflection registry (stage REGISTRATION_CONTROLS): the frame
// drawing flags enumeration, then the thirteen control classes with their bases, their default
// styles and, where the registry may create them, a constructor without arguments. The controls
// builder creates controls by these names and reads their default styles here.

#include "engine/reflection/CustomAttribute.h"
#include "engine/reflection/Registration.h"

#include <cstdint>

namespace Engine
{
namespace Reflection
{
class CTypeInfo;
}

namespace Controls
{

// The default style word of a control class (the m_dwStyle bits with the class bits).
class CDefaultStyleAttribute : public Reflection::CCustomAttribute
{
public:
    explicit CDefaultStyleAttribute(uint32_t style) : m_dwStyle(style) {}
    ~CDefaultStyleAttribute() override;

    uint32_t GetStyle() const { return m_dwStyle; }

private:
    uint32_t m_dwStyle;
};

// The default-style attribute of the type: its own, else the first one its bases carry (depth
// first in base-list order); null when there is none.
const CDefaultStyleAttribute* FindDefaultStyleAttribute(const Reflection::CTypeInfo* type);

// The enumeration with its one value name.
void RegisterFrameControlDrawingFlagsType();
// The control classes, from CBaseControl to CDesktop.
void RegisterControlClasses();
// Adds both, in this order, to the controls stage of a program's registration list.
Reflection::CRegistrationList& AddControlsRegistrations(Reflection::CRegistrationList& registrations);

} // namespace Controls
} // namespace Engine
