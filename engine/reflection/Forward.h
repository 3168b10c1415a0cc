#pragma once
// Forward declarations of the reflection records, for headers that only pass them around.

#include <vector>

namespace Engine
{
namespace Reflection
{

class CTypeInfo;
class CTypeRegistry;
class CValue;
class CConverter;
class CComparator;
class CCalculator;
class CTypeFormatter;
class CTypeParser;
class CCustomAttribute;
class CCustomAttributeProvider;
class CConstructorInfo;
class CMethodInfo;
class CPropertyInfo;

// The arguments of a constructor or method call, in parameter order.
typedef std::vector<CValue> CValueList;

} // namespace Reflection
} // namespace Engine
