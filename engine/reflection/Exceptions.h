#pragma once
// The reflection layer's exceptions. Only "Duplicate type name found '%s'", "Can't find formatter
// for type '%s'" and "Can't find parser for type '%s'" carry a message; the others carry an empty
// one and are told apart by their class. A failed conversion (`CValue::ConvertTo`) and a failed
// creation (`CTypeInfo::CreateInstance`) throw the plain integer 1 instead.

#include "engine/core/Exception.h"

namespace Engine
{
namespace Reflection
{

class CReflectionException : public CException
{
public:
    CReflectionException() {}
    explicit CReflectionException(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// An operation needs a value that holds no box or no type.
class CEmptyValueException : public CReflectionException
{
};

// A text does not have the form a parser reads.
class CTypeFormatException : public CReflectionException
{
};

// Neither of two compared values has a comparator.
class CComparisonNotPermittedException : public CReflectionException
{
};

// A comparator that knows only equality was asked for an ordering.
class CComparisonOperatorNotSupportedException : public CReflectionException
{
};

// A calculator refuses the operation (or an integer division that has no result).
class CCalculationNotPermittedException : public CReflectionException
{
};

// A member function bound only for modifiable objects was invoked on a read-only object.
class CConstIsConstException : public CReflectionException
{
};

// A method info without a suitable bound function was invoked.
class CInvalidFunctionPointerException : public CReflectionException
{
};

// An `Invoke` form that the method info does not provide.
class CInvokeNotImplementedException : public CReflectionException
{
};

// The failure of a conversion or of a creation by type: the plain integer 1, no message.
[[noreturn]] void ThrowConversionFailure();

} // namespace Reflection
} // namespace Engine
