#pragma once
// SDL's X11 video asks the session bus for input methods. With no bus address and no bus socket of
// the user's, libdbus would fork the whole program to run "dbus-launch --autolaunch" and wait for
// it, which costs the start a process creation (and, where that program exists, leaves a bus of
// its own behind). While SDL's video starts, the address "disabled:" makes that connection fail
// at once instead; SDL does not try again, and the environment is left as it was afterwards.
//
// The object changes the process's environment, which no other thread may read meanwhile
// (getenv walks the table that setenv reallocates): it is made and destroyed only while the
// program's other threads that read the environment are not running. The video start holds one;
// the GL driver load (platform/wgl/GLDriverLoad.h) holds one from before its thread starts until
// after it has ended, so the video start within that span finds the address set and changes
// nothing.

namespace Platform
{

class CBusAutolaunchOff
{
public:
    // Sets the address to "disabled:" when there is neither an address nor a bus socket under
    // XDG_RUNTIME_DIR.
    CBusAutolaunchOff();
    // Removes the address again if this object set it.
    ~CBusAutolaunchOff();
    CBusAutolaunchOff(const CBusAutolaunchOff&) = delete;
    CBusAutolaunchOff& operator=(const CBusAutolaunchOff&) = delete;

    // Whether this object set the address.
    bool Set() const { return m_bSet; }

private:
    bool m_bSet = false;
};

} // namespace Platform
