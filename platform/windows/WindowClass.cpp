// Window classes: RegisterClassA/W, UnregisterClassA and the class table.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <map>
#include <mutex>

namespace Platform
{
namespace
{
// Classes whose windows draw through OpenGL (the Direct3D 8 stand-in renders with it too): their
// SDL window must be GL-capable from creation, since the visual cannot change afterwards.
const char* const OpenGLClassNames[] = {"Direct3D8 Rendering Class", "OpenGL Rendering Class"};

// Folds only the ASCII letters A to Z to lower case and leaves every other byte as it is, so
// "OpenGL Rendering Class" and "opengl rendering CLASS" give the same key. The UTF-8 bytes of a
// name from RegisterClassW are never changed.
std::string ClassKey(const std::string& name)
{
    std::string key(name);
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Keyed by the folded name. The entries are shared, so a window or a FindWindowClass caller that
// holds a class keeps it alive after UnregisterClassA erases its entry.
struct SClassTable
{
    std::mutex lock;
    std::map<std::string, std::shared_ptr<SWindowClass>> classes;
    ATOM nextAtom = 0xC000; // registered class atoms start here, as on Windows
};

SClassTable& Classes()
{
    // Allocated once and never deleted, so the table is still there for calls made while static
    // objects are being destroyed.
    static SClassTable* table = new SClassTable;
    return *table;
}

ATOM Register(const std::string& name, const WNDCLASSA& description, bool unicode)
{
    // Everything is checked before the lock is taken. cbClsExtra must be 0 because SWindowClass
    // has no place for class extra bytes.
    if (name.empty() || !description.lpfnWndProc || description.cbWndExtra < 0 || description.cbClsExtra != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto windowClass = std::make_shared<SWindowClass>();
    windowClass->name = name;
    windowClass->style = description.style;
    windowClass->procedure = description.lpfnWndProc;
    windowClass->windowExtraBytes = description.cbWndExtra;
    windowClass->instance = description.hInstance;
    windowClass->icon = description.hIcon;
    windowClass->cursor = description.hCursor;
    windowClass->background = description.hbrBackground;
    windowClass->unicode = unicode;
    const std::string key = ClassKey(name);
    // Each GL class name is folded too, so a match ignores case.
    for (const char* glName : OpenGLClassNames)
    {
        if (key == ClassKey(glName))
            windowClass->openGL = true;
    }
    SClassTable& table = Classes();
    std::lock_guard<std::mutex> guard(table.lock);
    // The duplicate check and the insert happen under one lock, so when two threads register the
    // same name, exactly one succeeds.
    if (table.classes.count(key))
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    table.classes[key] = windowClass;
    // The post-increment hands out the current atom and then advances it: the first class gets
    // 0xC000 and the next 0xC001. A failed registration uses no atom.
    return table.nextAtom++;
}
}

std::shared_ptr<SWindowClass> FindWindowClass(const std::string& name)
{
    SClassTable& table = Classes();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.classes.find(ClassKey(name));
    return found == table.classes.end() ? nullptr : found->second;
}
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    // A name given as a number below 0x10000 is refused, because the table only holds string keys.
    if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Platform::Register(windowClass->lpszClassName, *windowClass, false);
}

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The wide description is copied field by field into a WNDCLASSA so both entry points share
    // Register. The name fields stay null because Register takes the name separately.
    WNDCLASSA description{};
    description.style = windowClass->style;
    description.lpfnWndProc = windowClass->lpfnWndProc;
    description.cbClsExtra = windowClass->cbClsExtra;
    description.cbWndExtra = windowClass->cbWndExtra;
    description.hInstance = windowClass->hInstance;
    description.hIcon = windowClass->hIcon;
    description.hCursor = windowClass->hCursor;
    description.hbrBackground = windowClass->hbrBackground;
    const std::string name = Platform::Utf16ToUtf8(Platform::WideString(windowClass->lpszClassName));
    return Platform::Register(name, description, true);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    // A null or numeric name is reported as an unknown class, not as an invalid parameter.
    if (!className || IS_INTRESOURCE(className))
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    Platform::SClassTable& table = Platform::Classes();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.classes.find(Platform::ClassKey(className));
    if (found == table.classes.end())
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Removal is refused while the class's live-window count is above zero.
    if (found->second->windows > 0)
    {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    table.classes.erase(found);
    return TRUE;
}
