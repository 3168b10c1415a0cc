/*
 * Builds the printf-style message of a reflection exception and throws the bare integer for failed
 * conversions.
 */
#include "engine/reflection/Exceptions.h"

#include <cstdarg>

namespace Engine
{
namespace Reflection
{

CReflectionException::CReflectionException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_Message.AssignFormatV(format, args);
    va_end(args);
}

void ThrowConversionFailure()
{
    throw 1;
}

} // namespace Reflection
} // namespace Engine
