/*
 * Loads an optional crash library and keeps its function pointers and report handle in one
 * process-wide record. While a report is live, unhandled structured exceptions go through a filter
 * that copies the exception and turns it into a C++ exception. The application's part works out
 * the data folder, opens the reporter with the title, and attaches the log, install log and
 * settings files. The data folder must be set before the log path is built from it. Close undoes
 * Open in reverse: the filter, the report, then the library.
 */
#include "engine/app/CrashReporter.h"

#include "engine/app/Application.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"

#include <cstring>

namespace Engine
{

namespace CrashReporter
{
namespace
{
// IsActive checks only m_hReport; it is set only after all four exports are found, so a non-null
// handle means every function pointer can be called.
struct SCrashLibrary
{
    HMODULE m_hLibrary = nullptr;
    CrashInitFunction m_pInit = nullptr;
    CrashAttachFileFunction m_pAttachFile = nullptr;
    CrashReportExceptionFunction m_pReportException = nullptr;
    CrashDoneFunction m_pDone = nullptr;
    HANDLE m_hReport = nullptr;
};

SCrashLibrary s_Crash;
LPTOP_LEVEL_EXCEPTION_FILTER s_pPreviousFilter = nullptr;
bool s_bHardException = false;
// The filter copies the record and context into these statics, and ReportException later passes
// s_SavedPointers, which points at these copies.
EXCEPTION_RECORD s_SavedRecord;
CONTEXT s_SavedContext;
EXCEPTION_POINTERS s_SavedPointers = {nullptr, nullptr};

template <class Function>
Function Export(const char* name)
{
    return reinterpret_cast<Function>(GetProcAddress(s_Crash.m_hLibrary, name));
}
} // namespace

void Open(const char* title)
{
    s_Crash.m_hLibrary = LoadLibraryA("Crash.dll");
    if (!s_Crash.m_hLibrary)
        return;
    s_Crash.m_pInit = Export<CrashInitFunction>("Crash_Init");
    s_Crash.m_pAttachFile = Export<CrashAttachFileFunction>("Crash_AttachFile");
    s_Crash.m_pReportException = Export<CrashReportExceptionFunction>("Crash_ReportException");
    s_Crash.m_pDone = Export<CrashDoneFunction>("Crash_Done");
    // Crash_Init is called only when all four exports resolved; otherwise m_hReport stays null and
    // the branch below unloads the library.
    if (s_Crash.m_pInit && s_Crash.m_pAttachFile && s_Crash.m_pReportException && s_Crash.m_pDone)
        s_Crash.m_hReport = s_Crash.m_pInit(s_Crash.m_hLibrary, title, 0, 0, 0, 0, 0);
    if (!s_Crash.m_hReport)
    {
        FreeLibrary(s_Crash.m_hLibrary);
        // The whole record is reset so that no pointer into the freed library remains.
        s_Crash = SCrashLibrary();
        return;
    }
    // The previous filter is kept so that Close can put it back.
    s_pPreviousFilter = SetUnhandledExceptionFilter(&HardExceptionFilter);
}

bool IsActive()
{
    return s_Crash.m_hReport != nullptr;
}

HANDLE GetReportHandle()
{
    return s_Crash.m_hReport;
}

void AttachFile(const char* path, const char* description)
{
    if (IsActive())
        s_Crash.m_pAttachFile(s_Crash.m_hReport, path, description);
}

void ReportException()
{
    if (IsActive())
        s_Crash.m_pReportException(s_Crash.m_hReport, &s_SavedPointers);
}

void Close()
{
    if (!IsActive())
        return;
    SetUnhandledExceptionFilter(s_pPreviousFilter);
    s_pPreviousFilter = nullptr;
    s_Crash.m_pDone(s_Crash.m_hReport);
    // The handle is cleared before the library is freed, so IsActive turns false at once.
    s_Crash.m_hReport = nullptr;
    FreeLibrary(s_Crash.m_hLibrary);
    s_Crash = SCrashLibrary();
}

LONG HardExceptionFilter(EXCEPTION_POINTERS* exception)
{
    // The pointers are reset first, so that a missing record or context leaves that part null
    // instead of pointing at an earlier exception's copy.
    s_SavedPointers = {nullptr, nullptr};
    if (exception && exception->ExceptionRecord)
    {
        std::memcpy(&s_SavedRecord, exception->ExceptionRecord, sizeof(s_SavedRecord));
        s_SavedPointers.ExceptionRecord = &s_SavedRecord;
    }
    if (exception && exception->ContextRecord)
    {
        std::memcpy(&s_SavedContext, exception->ContextRecord, sizeof(s_SavedContext));
        s_SavedPointers.ContextRecord = &s_SavedContext;
    }
    s_bHardException = true;
    throw CException("HARD EXCEPTION");
}

bool HasHardException()
{
    return s_bHardException;
}

void ClearHardException()
{
    s_bHardException = false;
}

EXCEPTION_POINTERS* GetSavedException()
{
    return &s_SavedPointers;
}

} // namespace CrashReporter

void CApplication::InitDataFolder()
{
    CString folder;
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    // A major version above 5 means version 6 or later.
    const bool vistaOrLater = GetVersionExA(&version) && version.dwMajorVersion > 5;
    // If neither condition holds, folder stays empty, so m_DataFolder is empty and the log path
    // below is the bare file name.
    if (m_bUseSharedData || vistaOrLater)
    {
        typedef HRESULT (*GetFolderPathFunction)(HWND, int, HANDLE, DWORD, LPSTR);
        const auto lookUp = [](HMODULE module) -> GetFolderPathFunction
        {
            if (!module)
                return nullptr;
            return reinterpret_cast<GetFolderPathFunction>(GetProcAddress(module, "SHGetFolderPathA"));
        };
        HMODULE library = LoadLibraryA("shell32.dll");
        GetFolderPathFunction getFolderPath = lookUp(library);
        // If shell32 is missing or lacks SHGetFolderPathA, shfolder.dll is tried instead.
        if (!getFolderPath)
        {
            if (library)
                FreeLibrary(library);
            library = LoadLibraryA("shfolder.dll");
            getFolderPath = lookUp(library);
        }
        char path[MAX_PATH] = {};
        // CSIDL_FLAG_CREATE has the common application data folder created when it does not exist.
        if (getFolderPath && SUCCEEDED(getFolderPath(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                                     SHGFP_TYPE_CURRENT, path)))
        {
            // The open access list "D:(A;OICI;GA;;;BG)(A;OICI;GA;;;AN)(A;OICI;GA;;;AU)(A;OICI;GA;;;BA)"
            // is built by ConvertStringSecurityDescriptorToSecurityDescriptorA when advapi32 has it;
            // without it the folders get the default permissions.
            typedef BOOL (*ConvertFunction)(LPCSTR, DWORD, LPVOID*, ULONG*);
            HMODULE advapi = LoadLibraryA("advapi32.dll");
            ConvertFunction convert = advapi ? reinterpret_cast<ConvertFunction>(GetProcAddress(
                                                   advapi, "ConvertStringSecurityDescriptorToSecurityDescriptorA"))
                                             : nullptr;
            LPVOID descriptor = nullptr;
            // The 1 is SDDL_REVISION_1; on failure the descriptor stays null and the folders get
            // the default permissions.
            if (convert && !convert("D:(A;OICI;GA;;;BG)(A;OICI;GA;;;AN)(A;OICI;GA;;;AU)(A;OICI;GA;;;BA)", 1,
                                    &descriptor, nullptr))
                descriptor = nullptr;
            SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
            LPSECURITY_ATTRIBUTES security = descriptor ? &attributes : nullptr;

            folder = path;
            const int length = folder.GetLength();
            // A trailing separator is removed so that exactly one backslash is added. For example,
            // "C:\ProgramData\" with company "Co" and title "Game" becomes
            // "C:\ProgramData\Co\Game\".
            if (length > 0 && (folder[length - 1] == '\\' || folder[length - 1] == '/'))
                folder.SetLength(length - 1);
            folder += "\\";
            if (!m_Company.IsEmpty())
                folder += m_Company;
            CreateDirectoryA(folder.GetString(), security);
            folder += "\\";
            folder += GetCleanTitle();
            CreateDirectoryA(folder.GetString(), security);
            folder += "\\";
            // The descriptor is freed only after both directories have been created with it.
            if (descriptor)
                LocalFree(descriptor);
            if (advapi)
                FreeLibrary(advapi);
        }
        if (library)
            FreeLibrary(library);
    }
    m_DataFolder = folder;
}

void CApplication::InitCrashReporter()
{
    InitDataFolder();
    CrashReporter::Open(m_Title.GetString());

    CString baseName = "Application";
    char module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, module, sizeof(module));
    // A length equal to the buffer size means the path was truncated; in that case the base name
    // stays "Application".
    if (length > 0 && length < sizeof(module))
    {
        const char* name = module;
        // The name starts after the last separator. For example, "C:\Games\Run.exe" gives
        // "Run.exe", and the part before the last dot gives "Run".
        for (const char* c = module; *c; ++c)
        {
            if (*c == '\\' || *c == '/')
                name = c + 1;
        }
        CString file = name;
        const char* dot = std::strrchr(name, '.');
        if (dot)
            file = CString(static_cast<int>(dot - name), name);
        if (!file.IsEmpty())
            baseName = file;
    }
    // For example, a data folder of "C:\ProgramData\Co\Game\", the base name "Run" and an empty
    // suffix give "C:\ProgramData\Co\Game\Run.log".
    m_LogFilePath = m_DataFolder + baseName + m_LogNameSuffix + CString(".log");

    // These calls do nothing when the reporter is inactive. The install log and settings paths are
    // relative, so they resolve against the current directory.
    CrashReporter::AttachFile(m_LogFilePath.GetString(), "Application Log File");
    CrashReporter::AttachFile("Install.log", "Installation Log File");
    CrashReporter::AttachFile("Settings.xml", "Settings File");
}

} // namespace Engine
