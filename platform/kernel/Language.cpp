// The system language from the locale's environment.
#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/TextHelpers.h"

#include <cstdlib>
#include <initializer_list>

namespace
{
using Platform::LowerAscii;

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, as POSIX orders them.
const char* LocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = getenv(variable);
        if (value && *value)
            return value;
    }
    return "";
}
}

LANGID GetSystemDefaultLangID()
{
    struct SLanguage
    {
        const char* code;
        WORD primary;
    };
    static const SLanguage languages[] = {
        {"de", LANG_GERMAN},  {"es", LANG_SPANISH}, {"fr", LANG_FRENCH},     {"it", LANG_ITALIAN},
        {"ja", LANG_JAPANESE}, {"nl", LANG_DUTCH},  {"pl", LANG_POLISH},     {"pt", LANG_PORTUGUESE},
        {"ru", LANG_RUSSIAN}, {"sv", LANG_SWEDISH},
    };
    // "de_AT.UTF-8@euro": the language is what comes before '_', '.' or '@'.
    const char* locale = LocaleName();
    size_t length = 0;
    while (locale[length] && locale[length] != '_' && locale[length] != '.' && locale[length] != '@')
        ++length;
    if (length == 2)
    {
        for (const SLanguage& language : languages)
        {
            if (LowerAscii(locale[0]) == language.code[0] && LowerAscii(locale[1]) == language.code[1])
                return MAKELANGID(language.primary, SUBLANG_DEFAULT);
        }
    }
    return MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
}

LANGID GetUserDefaultLangID()
{
    return GetSystemDefaultLangID();
}
