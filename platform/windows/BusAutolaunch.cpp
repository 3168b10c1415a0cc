// The session bus address while SDL's video starts (BusAutolaunch.h).
#include "platform/windows/BusAutolaunch.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace Platform
{
namespace
{
constexpr const char* ADDRESS = "DBUS_SESSION_BUS_ADDRESS";
}

CBusAutolaunchOff::CBusAutolaunchOff()
{
    // An address already set is kept, and m_bSet stays false, so the destructor leaves it alone.
    const char* address = getenv(ADDRESS);
    if (address && *address)
        return;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat socket;
    if (runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &socket) == 0)
        return;
    // m_bSet is true only when setenv succeeded, and only then does the destructor remove the
    // address.
    m_bSet = setenv(ADDRESS, "disabled:", 1) == 0;
}

CBusAutolaunchOff::~CBusAutolaunchOff()
{
    if (m_bSet)
        unsetenv(ADDRESS);
}

} // namespace Platform
