// The handle table, WaitForSingleObject, CloseHandle and the per-thread last error.
#include "platform/kernel/KernelObject.h"

#include "platform/kernel/Kernel.h"

#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace Platform
{
namespace
{
// Map from each handle to the reference that keeps its object alive; the mutex guards the map
// only, never an object's own work.
struct SHandleTable
{
    std::mutex lock;
    std::unordered_map<HANDLE, std::shared_ptr<CKernelObject>> objects;
};

// Never destroyed, so a thread still running while the process exits can close its handles.
SHandleTable& Handles()
{
    // Function-local static: created on first use, with thread-safe initialisation.
    static SHandleTable* table = new SHandleTable;
    return *table;
}

// Starts at ERROR_SUCCESS in every new thread.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD CKernelObject::Wait(DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

void CKernelObject::Close()
{
}

// The default lets CloseHandle close the object; find searches override it.
bool CKernelObject::IsClosedByCloseHandle() const
{
    return true;
}

HANDLE AddHandle(std::shared_ptr<CKernelObject> object)
{
    // A live object's address is unique, so two objects in the table never share a handle.
    HANDLE handle = object.get();
    SHandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    table.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<CKernelObject> FindHandle(HANDLE handle)
{
    SHandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.objects.find(handle);
    // The copy returned is an extra reference, so the object stays alive for the caller even if
    // another thread removes the handle meanwhile.
    return found == table.objects.end() ? nullptr : found->second;
}

bool RemoveHandle(HANDLE handle)
{
    std::shared_ptr<CKernelObject> object;
    {
        SHandleTable& table = Handles();
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = table.objects.find(handle);
        if (found == table.objects.end())
            return false;
        // The moved-out reference keeps the object alive through Close even when the table held
        // the last one.
        object = std::move(found->second);
        table.objects.erase(found);
    }
    // Outside the table's lock: closing a thread or a mutex may take the object's own lock.
    object->Close();
    return true;
}

// Errno values not listed map to ERROR_INVALID_PARAMETER; EIO always becomes ERROR_WRITE_FAULT,
// even after a failed read.
DWORD ErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EILSEQ:
        return ERROR_NO_UNICODE_TRANSLATION;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

void SetLastErrorFromErrno(int error)
{
    SetLastError(ErrorFromErrno(error));
}

std::chrono::steady_clock::time_point WaitDeadline(DWORD milliseconds)
{
    // INFINITE becomes the latest possible time point, so a wait never reaches it; otherwise 250
    // gives now plus 250 ms.
    if (milliseconds == INFINITE)
        return std::chrono::steady_clock::time_point::max();
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}
}

DWORD GetLastError()
{
    return Platform::t_lastError;
}

void SetLastError(DWORD error)
{
    Platform::t_lastError = error;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    std::shared_ptr<Platform::CKernelObject> object = Platform::FindHandle(handle);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(milliseconds);
}

BOOL CloseHandle(HANDLE handle)
{
    // The pseudo handles are never in the table; closing them succeeds without effect.
    if (handle == Platform::CurrentProcessPseudoHandle() || handle == Platform::CurrentThreadPseudoHandle())
        return TRUE;
    std::shared_ptr<Platform::CKernelObject> object = Platform::FindHandle(handle);
    // Find handles fail here with ERROR_INVALID_HANDLE, as do handles another thread removes
    // between the lookup and RemoveHandle.
    if (!object || !object->IsClosedByCloseHandle() || !Platform::RemoveHandle(handle))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
