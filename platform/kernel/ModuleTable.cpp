// The in-process library table: LoadLibraryA, GetProcAddress, FreeLibrary, GetModuleHandleA,
// GetModuleFileNameA, the registration call and the test switches.
#include "platform/kernel/Kernel.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace Platform
{
namespace
{
// One table entry. Its address is the module handle, and `loads` decides whether that handle is
// answered at all.
struct SLibrary
{
    std::string name; // as first registered
    std::map<std::string, FARPROC> exports;
    // Outstanding LoadLibraryA calls minus FreeLibrary calls. Register never changes it, so a
    // registered library has no usable handle until it is loaded.
    int loads = 0;
};

// The table's key for a library name: the file name without folder, lower case, ".dll" added
// when there is no extension (a trailing '.' means "no extension"), as Windows resolves it.
std::string LibraryKey(const char* name)
{
    std::string key(name);
    const size_t slash = key.find_last_of("/\\");
    if (slash != std::string::npos)
        key.erase(0, slash + 1);
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    // Examples: "C:\\Sys\\DSound" becomes "dsound.dll", "Foo." becomes "foo", and "X.DRV" stays
    // "x.drv". Only ASCII letters are lowered.
    if (!key.empty() && key.back() == '.')
        key.pop_back();
    else if (key.find('.') == std::string::npos)
        key += ".dll";
    return key;
}

// One mutex guards every member. Entries sit behind unique_ptr, so their addresses, which are the
// handles, stay fixed as the map grows.
class CModuleTable
{
public:
    // Built on first use, with the kernel-side libraries in it; never destroyed, so handles and
    // exports stay valid until the process ends.
    static CModuleTable& Instance()
    {
        // A function-local static is built once even when threads race on the first call.
        static CModuleTable* table = new CModuleTable;
        return *table;
    }

    void Register(const char* name, std::initializer_list<SExport> exports)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Exports already present keep their value unless this call names them again.
        SLibrary& library = Entry(name);
        for (const SExport& entry : exports)
            library.exports[entry.name] = entry.proc;
    }

    HMODULE Load(const char* name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const std::string key = LibraryKey(name);
        auto found = m_libraries.find(key);
        // The switch is checked before the count changes, so a refused load leaves `loads` as it
        // was.
        if (found == m_libraries.end() || m_missingLibraries.count(key))
        {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        ++found->second->loads;
        return found->second.get();
    }

    bool Free(HMODULE module)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The executable's entry is not in the map and is never counted, so freeing it does
        // nothing.
        if (module == &m_executable)
            return true;
        SLibrary* library = Loaded(module);
        if (!library)
            return false;
        // At 0 the entry stays in the map but Loaded no longer finds it, and a later load hands
        // back the same handle.
        --library->loads;
        return true;
    }

    FARPROC Find(HMODULE module, const char* name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The executable's export map is empty, so every name asked of it ends in
        // ERROR_PROC_NOT_FOUND.
        SLibrary* library = module == &m_executable ? &m_executable : Loaded(module);
        if (!library)
        {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // Names below 0x10000 are ordinals (MAKEINTRESOURCE); no library here exports by ordinal.
        if (reinterpret_cast<uintptr_t>(name) < 0x10000)
        {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        auto found = library->exports.find(name);
        // The switch key is rebuilt from the stored name through LibraryKey, so it matches
        // whatever spelling SetExportMissing was given. Export names themselves compare
        // case-sensitively.
        if (found == library->exports.end() || m_missingExports.count({LibraryKey(library->name.c_str()), name}))
        {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        return found->second;
    }

    HMODULE Handle(const char* name)
    {
        // The executable's address never changes, so this path needs no lock.
        if (!name)
            return &m_executable;
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_libraries.find(LibraryKey(name));
        // Registered but not loaded fails here too, and this lookup never adds a load.
        if (found == m_libraries.end() || found->second->loads <= 0)
        {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return found->second.get();
    }

    // 1 for the executable, 0 for a loaded library (its name in `name`), -1 for anything else.
    int Describe(HMODULE module, std::string& name)
    {
        // A null module also means the executable.
        if (!module || module == &m_executable)
            return 1;
        std::lock_guard<std::mutex> guard(m_lock);
        // A freed or unknown handle gives -1.
        SLibrary* library = Loaded(module);
        if (!library)
            return -1;
        name = library->name;
        return 0;
    }

    void SetLibraryMissing(const char* name, bool missing)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (missing)
            m_missingLibraries.insert(LibraryKey(name));
        else
            m_missingLibraries.erase(LibraryKey(name));
    }

    void SetExportMissing(const char* name, const char* exportName, bool missing)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (missing)
            m_missingExports.insert({LibraryKey(name), exportName});
        else
            m_missingExports.erase({LibraryKey(name), exportName});
    }

    void ResetSwitches()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_missingLibraries.clear();
        m_missingExports.clear();
    }

    int LoadCount(const char* name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_libraries.find(LibraryKey(name));
        return found == m_libraries.end() ? 0 : found->second->loads;
    }

private:
    // Runs once inside Instance before any other thread can reach the table, so Entry is called
    // here without m_lock.
    CModuleTable()
    {
        // The libraries of the kernel half. advapi32 exports nothing: without
        // ConvertStringSecurityDescriptorToSecurityDescriptorA, folders get the default permissions.
        Entry("shell32.dll").exports["SHGetFolderPathA"] = reinterpret_cast<FARPROC>(&SHGetFolderPathA);
        Entry("shfolder.dll").exports["SHGetFolderPathA"] = reinterpret_cast<FARPROC>(&SHGetFolderPathA);
        Entry("advapi32.dll");
        Entry("user32.dll").exports["SetProcessDPIAware"] = reinterpret_cast<FARPROC>(&SetProcessDPIAware);
    }

    SLibrary& Entry(const char* name)
    {
        // operator[] inserts an empty pointer for a new key. The name from the first registration
        // is kept even if later calls spell it differently.
        std::unique_ptr<SLibrary>& library = m_libraries[LibraryKey(name)];
        if (!library)
        {
            library = std::make_unique<SLibrary>();
            library->name = name;
        }
        return *library;
    }

    // The library behind `module` while it is loaded, or null.
    SLibrary* Loaded(HMODULE module)
    {
        // The map is keyed by name, so a handle is found by comparing addresses one entry at a
        // time.
        for (auto& entry : m_libraries)
        {
            if (entry.second.get() == module)
                return entry.second->loads > 0 ? entry.second.get() : nullptr;
        }
        return nullptr;
    }

    std::mutex m_lock;
    std::map<std::string, std::unique_ptr<SLibrary>> m_libraries; // by LibraryKey
    std::set<std::string> m_missingLibraries;
    std::set<std::pair<std::string, std::string>> m_missingExports;
    // Never placed in m_libraries, so its `loads` stays 0 and Loaded never returns it.
    SLibrary m_executable; // the handle of GetModuleHandleA(NULL); exports nothing
};
}

void RegisterLibrary(const char* name, std::initializer_list<SExport> exports)
{
    CModuleTable::Instance().Register(name, exports);
}

void SetLibraryMissing(const char* name, bool missing)
{
    CModuleTable::Instance().SetLibraryMissing(name, missing);
}

void SetExportMissing(const char* name, const char* exportName, bool missing)
{
    CModuleTable::Instance().SetExportMissing(name, exportName, missing);
}

void ResetLibrarySwitches()
{
    CModuleTable::Instance().ResetSwitches();
}

int GetLibraryLoadCount(const char* name)
{
    return CModuleTable::Instance().LoadCount(name);
}
}

HMODULE LoadLibraryA(LPCSTR name)
{
    // Rejected before LibraryKey, which would turn "" into ".dll".
    if (!name || !*name)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return Platform::CModuleTable::Instance().Load(name);
}

BOOL FreeLibrary(HMODULE module)
{
    // Free fails only for a handle that is not currently loaded.
    if (!Platform::CModuleTable::Instance().Free(module))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    return Platform::CModuleTable::Instance().Find(module, name);
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    return Platform::CModuleTable::Instance().Handle(name);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    std::string name;
    const int kind = Platform::CModuleTable::Instance().Describe(module, name);
    if (kind < 0)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (kind == 1)
    {
        // readlink writes no terminating NUL. A result that fills the whole buffer may be cut
        // short, so it counts as failure.
        std::vector<char> path(4096);
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0 || static_cast<size_t>(length) >= path.size())
        {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        name.assign(path.data(), static_cast<size_t>(length));
    }
    // The buffer is checked after the module, so an unknown module still reports
    // ERROR_MOD_NOT_FOUND.
    if (!buffer || size == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Example: "dsound.dll" (10 bytes) with size 4 copies "dso" plus a NUL and returns 4.
    if (name.size() >= size)
    {
        name.copy(buffer, size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    // The returned length excludes the NUL: 10 for "dsound.dll".
    name.copy(buffer, name.size());
    buffer[name.size()] = '\0';
    return static_cast<DWORD>(name.size());
}
