// C run-time stand-ins with Windows semantics.
#include "platform/kernel/Runtime.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args)
{
    va_list attempt;
    va_copy(attempt, args);
    int needed = vsnprintf(buffer, count, format, attempt);
    va_end(attempt);
    // A result longer than `count` is a failure (-1), as on Windows.
    if (needed < 0 || static_cast<size_t>(needed) > count)
        return -1;
    // When the text is exactly `count` long, glibc has written only count − 1 characters and a
    // terminator. So it is formatted again into count + 1 bytes and the first `count` are copied.
    // For example, count 5 with "hello" gives "hello" with no terminator.
    if (static_cast<size_t>(needed) == count && count > 0)
    {
        // Windows fills the whole buffer without a terminator; glibc wrote count - 1 characters.
        std::vector<char> whole(count + 1);
        va_copy(attempt, args);
        vsnprintf(whole.data(), whole.size(), format, attempt);
        va_end(attempt);
        memcpy(buffer, whole.data(), count);
    }
    // When the text is shorter than `count`, glibc's terminated output is already right.
    return needed;
}

int _snprintf(char* buffer, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = _vsnprintf(buffer, count, format, args);
    va_end(args);
    return result;
}

int _stricmp(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

int _strnicmp(const char* a, const char* b, size_t count)
{
    return strncasecmp(a, b, count);
}
