#pragma once
// Interfaces without operations that name the value type of a controller family (their reflection
// declarations carry the value-type attribute), the mark of controllers that evaluate their
// out-of-range types themselves, and the scene's time value record.

namespace Engine
{
namespace Scene
{

class IFloatController
{
};

class IBoolController
{
};

class IVector2Controller
{
};

class IVector3Controller
{
};

class IVector4Controller
{
};

class IAXYZController
{
};

// Carried by controllers whose GetValueWithORT applies the out-of-range types.
class ISupportGetORTControllerValue
{
};

// A time in seconds, as the scene's editing tools pass it.
class CTimeValue
{
public:
    double m_fTime = 0.0;
};

} // namespace Scene
} // namespace Engine
