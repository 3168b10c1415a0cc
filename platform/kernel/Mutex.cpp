// Mutex handles: CMutex is private to the process; CNamedMutex adds an flock'ed file in the user's
// runtime folder, which makes the name visible to other processes (the single-instance guard).
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Platform
{
namespace
{
// Ownership by one thread at a time, re-entrant for the owner.
class CMutex : public CKernelObject
{
public:
    explicit CMutex(bool initialOwner)
    {
        if (initialOwner)
            Own();
    }

    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_owner == GetCurrentThreadId())
        {
            ++m_count;
            return WAIT_OBJECT_0;
        }
        auto free = [this] { return m_owner == 0; };
        if (milliseconds == INFINITE)
            m_changed.wait(lock, free);
        else if (!m_changed.wait_until(lock, WaitDeadline(milliseconds), free))
            return WAIT_TIMEOUT;
        Own();
        return WAIT_OBJECT_0;
    }

    // False when the calling thread does not own the mutex.
    virtual bool Release()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_owner != GetCurrentThreadId())
            return false;
        if (--m_count == 0)
        {
            m_owner = 0;
            m_changed.notify_one();
        }
        return true;
    }

protected:
    void Own()
    {
        m_owner = GetCurrentThreadId();
        m_count = 1;
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    DWORD m_owner = 0; // GetCurrentThreadId of the owner, 0 when free
    DWORD m_count = 0;
};

// The same ownership, and a thread owns it only while the handle holds the file's lock, so at most
// one handle in all processes is owned at a time. The creating handle takes the lock at once.
class CNamedMutex : public CMutex
{
public:
    // `file` is open; `created` tells whether this handle got the lock (the name was free).
    CNamedMutex(int file, bool created, bool initialOwner) : CMutex(created && initialOwner), m_file(file), m_holdsLock(created)
    {
    }

    ~CNamedMutex() override
    {
        Close();
    }

    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_file < 0)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (m_owner == GetCurrentThreadId())
        {
            ++m_count;
            return WAIT_OBJECT_0;
        }
        const auto deadline = WaitDeadline(milliseconds);
        for (;;)
        {
            if (m_owner == 0 && !m_acquiring)
            {
                if (!m_holdsLock)
                {
                    DWORD result = AcquireFileLock(lock, deadline);
                    if (result != WAIT_OBJECT_0)
                        return result;
                }
                Own();
                return WAIT_OBJECT_0;
            }
            // Another thread of this process owns the handle or is taking the file lock.
            if (milliseconds == INFINITE)
                m_changed.wait(lock);
            else if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout)
                return WAIT_TIMEOUT;
        }
    }

    bool Release() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_owner != GetCurrentThreadId())
            return false;
        if (--m_count == 0)
        {
            m_owner = 0;
            if (m_holdsLock && m_file >= 0)
                flock(m_file, LOCK_UN);
            m_holdsLock = false;
            m_changed.notify_all();
        }
        return true;
    }

    void Close() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_file >= 0)
            close(m_file); // gives up the file lock
        m_file = -1;
        m_holdsLock = false;
        m_owner = 0;
        m_changed.notify_all();
    }

private:
    // Polls the file lock until `deadline`, without holding m_lock while it sleeps.
    DWORD AcquireFileLock(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline)
    {
        m_acquiring = true;
        DWORD result = WAIT_TIMEOUT;
        for (;;)
        {
            if (m_file < 0)
            {
                SetLastError(ERROR_INVALID_HANDLE);
                result = WAIT_FAILED;
                break;
            }
            if (flock(m_file, LOCK_EX | LOCK_NB) == 0)
            {
                m_holdsLock = true;
                result = WAIT_OBJECT_0;
                break;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
            {
                SetLastErrorFromErrno(errno);
                result = WAIT_FAILED;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lock.lock();
        }
        m_acquiring = false;
        m_changed.notify_all();
        return result;
    }

    int m_file;
    bool m_holdsLock;
    bool m_acquiring = false;
};

// The lock file's name: letters, digits, '-', '_' and inner '.' stay, every other byte becomes
// %XX, so distinct names stay distinct and no name can leave the folder. Long names keep a prefix
// and a hash of the whole name.
std::string LockFileName(const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && i > 0);
        if (plain)
        {
            escaped += static_cast<char>(c);
        }
        else
        {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    const size_t longest = 200;
    if (escaped.size() > longest)
    {
        uint64_t hash = 14695981039346656037ull; // FNV-1a
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        escaped.resize(longest - 17);
        escaped += '~';
        for (int shift = 60; shift >= 0; shift -= 4)
            escaped += hex[(hash >> shift) & 15];
    }
    return escaped + ".lock";
}

HANDLE CreateNamedMutex(bool initialOwner, const std::string& name)
{
    const std::string runtime = GetUserFolder(EUserFolder::Runtime);
    if (runtime.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    const std::string folder = runtime + "/moravel-locks";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        SetLastErrorFromErrno(errno);
        return nullptr;
    }
    const std::string path = folder + "/" + LockFileName(name);
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
    {
        SetLastErrorFromErrno(errno);
        return nullptr;
    }
    int locked;
    do
        locked = flock(file, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno != EWOULDBLOCK)
    {
        const int error = errno;
        close(file);
        SetLastErrorFromErrno(error);
        return nullptr;
    }
    const bool created = locked == 0;
    HANDLE handle = AddHandle(std::make_shared<CNamedMutex>(file, created, initialOwner));
    SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}
}
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    if (name && *name)
        return Platform::CreateNamedMutex(initialOwner != FALSE, name);
    HANDLE handle = Platform::AddHandle(std::make_shared<Platform::CMutex>(initialOwner != FALSE));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    auto object = Platform::FindHandleOf<Platform::CMutex>(mutex);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->Release())
    {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
