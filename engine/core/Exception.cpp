/*
 * Builds the exception's message from a printf-style format and its arguments.
 */
#include "engine/core/Exception.h"

namespace Engine
{

CException::CException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_Message.AssignFormatV(format, args);
    va_end(args);
}

} // namespace Engine
