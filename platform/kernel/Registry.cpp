// The registry stand-in: HKEY_CURRENT_USER in a text file of the user's configuration folder.
//
// File format, one entry per line ('#' lines are comments):
//   [Software\Company\Title]      a key, by its path under HKEY_CURRENT_USER
//   Name=1:2f0068006f006d006500   a value of the key above: type, then its bytes in hexadecimal
// In key paths and value names '%', '=', '[', ']' and line breaks are written as %XX. Lines that do
// not parse are skipped, so a damaged file loses only what it cannot say.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/Registry.h"
#include "platform/kernel/TextHelpers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Platform
{
namespace
{
// One value of a key, kept in memory between a Load and a Save. Text types hold UTF-16 units here,
// because the A set call converts its UTF-8 text before storing.
struct SValue
{
    std::string name;
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

// `path` is always normalised, with no empty components, because Load, CreateKey and SetValue each
// store only the result of NormalisePath.
struct SKey
{
    std::string path;
    std::vector<SValue> values;
};

// Keys in file order. A path written twice in the file gives two entries, and FindKey returns the
// first of them.
typedef std::vector<SKey> CDocument;

// The open handles are the only state kept across calls. Values are never cached: every call loads
// the file again, so changes made by other processes are seen.
struct SRegistry
{
    std::mutex lock;
    std::map<HKEY, std::string> handles; // open keys of HKEY_CURRENT_USER, by path
    // Handles start here and step by 4, well below the roots at 0x80000000 to 0x80000006, so
    // IsRoot never mistakes one for a root.
    ULONG_PTR nextHandle = 0x00E00010;
};

SRegistry& Registry()
{
    // Allocated on first use and never destroyed, so calls made while other statics are being
    // destroyed still find the registry.
    static SRegistry* registry = new SRegistry;
    return *registry;
}

bool SameName(const std::string& a, const std::string& b)
{
    // The lengths are compared first, so _strnicmp compares the whole of both names and a prefix
    // never matches: "Ab" matches "aB", but "Ab" does not match "Abc".
    return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string Escape(const std::string& text)
{
    std::string result;
    for (unsigned char c : text)
    {
        // '#' is escaped as well, so a value name that begins with it is not read back as a
        // comment line. For example, "a=b" becomes "a%3Db".
        if (c == '%' || c == '=' || c == '[' || c == ']' || c == '\n' || c == '\r' || c == '#')
        {
            char code[4];
            snprintf(code, sizeof(code), "%%%02X", c);
            result += code;
        }
        else
            result.push_back(static_cast<char>(c));
    }
    return result;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Unescape(const std::string& text, std::string& result)
{
    result.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            result.push_back(text[i]);
            continue;
        }
        // A '%' needs two characters after it. "%4" at the end fails the whole text, and Load then
        // skips that line.
        if (i + 2 >= text.size())
            return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        result.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

// "Software\\\\A\\" -> "Software\\A": empty components are dropped.
std::string NormalisePath(const std::string& path)
{
    std::string result;
    size_t start = 0;
    // The `<=` lets a last component with no backslash after it be appended. An empty path runs
    // once and gives "".
    while (start <= path.size())
    {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
        {
            if (!result.empty())
                result.push_back('\\');
            result.append(path, start, end - start);
        }
        start = end + 1;
    }
    return result;
}

std::string FilePath()
{
    const std::string config = GetUserFolder(EUserFolder::Config, true);
    if (config.empty())
        return std::string();
    const std::string folder = config + "/moravel";
    // An existing folder is accepted; any other mkdir failure makes every caller treat the file as
    // unavailable.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return folder + "/registry.txt";
}

void Load(const std::string& path, CDocument& document)
{
    document.clear();
    // The "e" flag opens the file close-on-exec. A missing or unreadable file leaves an empty
    // document, which is how a first run starts.
    FILE* file = fopen(path.c_str(), "rbe");
    if (!file)
        return;
    std::string line;
    SKey* key = nullptr;
    // The loop also ends a line at EOF, so a last line with no newline is still parsed.
    for (int c = fgetc(file);; c = fgetc(file))
    {
        if (c != EOF && c != '\n')
        {
            line.push_back(static_cast<char>(c));
            continue;
        }
        // Strips a CR, so a file saved with CRLF line endings still parses.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string name;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        {
            // A header that fails to unescape, or that normalises to an empty path, sets `key` to
            // null, so its value lines are dropped rather than added to the previous key.
            if (Unescape(line.substr(1, line.size() - 2), name) && !NormalisePath(name).empty())
            {
                document.push_back(SKey{NormalisePath(name), {}});
                key = &document.back();
            }
            else
                key = nullptr;
        }
        else if (key && !line.empty() && line.front() != '#')
        {
            const size_t equals = line.find('=');
            // The colon is searched for only after the '='. A value name may contain ':', but it
            // cannot contain '=', because Escape encodes '='.
            const size_t colon = line.find(':', equals == std::string::npos ? 0 : equals);
            SValue value;
            // `colon > equals + 1` rejects an empty type, as in "Name=:00".
            bool good = equals != std::string::npos && colon != std::string::npos &&
                        Unescape(line.substr(0, equals), value.name) && colon > equals + 1;
            if (good)
            {
                char* end = nullptr;
                const std::string type = line.substr(equals + 1, colon - equals - 1);
                // Base 10, and the whole type text must be digits; "4x" leaves `end` at 'x' and
                // the line is dropped.
                value.type = static_cast<DWORD>(strtoul(type.c_str(), &end, 10));
                good = end && *end == '\0';
            }
            const std::string hex = good ? line.substr(colon + 1) : std::string();
            // An odd number of hex digits is rejected before the pairs are read. A bad pair stops
            // the loop, and the partly filled value is discarded.
            good = good && hex.size() % 2 == 0;
            for (size_t i = 0; good && i < hex.size(); i += 2)
            {
                const int high = HexDigit(hex[i]);
                const int low = HexDigit(hex[i + 1]);
                good = high >= 0 && low >= 0;
                value.data.push_back(static_cast<uint8_t>(high * 16 + low));
            }
            if (good)
                key->values.push_back(std::move(value));
        }
        line.clear();
        if (c == EOF)
            break;
    }
    fclose(file);
}

// Writes a new file beside the old one and renames it over, so a crash leaves one or the other.
LONG Save(const std::string& path, const CDocument& document)
{
    const std::string temporary = path + ".new";
    FILE* file = fopen(temporary.c_str(), "wbe");
    if (!file)
        return static_cast<LONG>(ErrorFromErrno(errno));
    fputs("# Values of HKEY_CURRENT_USER kept for the program; written by it, one key per [section].\n", file);
    for (const SKey& key : document)
    {
        fprintf(file, "[%s]\n", Escape(key.path).c_str());
        for (const SValue& value : key.values)
        {
            fprintf(file, "%s=%u:", Escape(value.name).c_str(), value.type);
            for (uint8_t byte : value.data)
                fprintf(file, "%02x", byte);
            fputc('\n', file);
        }
    }
    // The data is fsynced before the rename, so the name never points at a file whose contents are
    // not yet on disk.
    const bool written = fflush(file) == 0 && fsync(fileno(file)) == 0;
    // errno is saved before fclose can overwrite it. If fclose is the only failure, its own errno
    // is reported instead.
    const int error = errno;
    if (fclose(file) != 0 || !written)
    {
        unlink(temporary.c_str());
        return static_cast<LONG>(ErrorFromErrno(written ? errno : error));
    }
    // rename replaces the old file in one step. The temporary file sits beside it, on the same
    // file system.
    if (rename(temporary.c_str(), path.c_str()) != 0)
    {
        const LONG failure = static_cast<LONG>(ErrorFromErrno(errno));
        unlink(temporary.c_str());
        return failure;
    }
    return ERROR_SUCCESS;
}

// Holds the process's lock and the file lock (so other processes' changes are not lost) while a
// change reads and writes the file.
class CFileLock
{
public:
    // The lock is taken on a separate ".lock" file because Save renames a new file over the data
    // file; a lock held on the data file would stay with the old, replaced file.
    explicit CFileLock(const std::string& path)
    {
        if (!path.empty())
        {
            // If the lock file cannot be opened, the call goes on with only the process mutex.
            m_descriptor = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (m_descriptor >= 0)
                flock(m_descriptor, LOCK_EX);
        }
    }
    ~CFileLock()
    {
        if (m_descriptor >= 0)
            close(m_descriptor); // releases the lock
    }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

private:
    int m_descriptor = -1;
};

// A linear search with case-insensitive matching; the first match wins.
SKey* FindKey(CDocument& document, const std::string& path)
{
    for (SKey& key : document)
    {
        if (SameName(key.path, path))
            return &key;
    }
    return nullptr;
}

SValue* FindValue(SKey& key, const std::string& name)
{
    for (SValue& value : key.values)
    {
        if (SameName(value.name, name))
            return &value;
    }
    return nullptr;
}

bool IsRoot(HKEY key)
{
    const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(key);
    return value >= 0x80000000 && value <= 0x80000006;
}

// The path under HKEY_CURRENT_USER of `key` + `subKey`; under the registry's lock. Returns
// ERROR_SUCCESS, ERROR_INVALID_HANDLE, or `otherRoot` for the roots other than HKEY_CURRENT_USER.
LONG KeyPath(SRegistry& registry, HKEY key, const std::string& subKey, LONG otherRoot, std::string& path)
{
    // HKEY_CURRENT_USER gives an empty base. Each other root returns `otherRoot` without touching
    // `path`, so the caller chooses between "denied" and "not found".
    std::string base;
    if (key == HKEY_CURRENT_USER)
        base.clear();
    else if (IsRoot(key))
        return otherRoot;
    else
    {
        auto found = registry.handles.find(key);
        if (found == registry.handles.end())
            return ERROR_INVALID_HANDLE;
        base = found->second;
    }
    // For example, a handle for "Software\A" with subKey "B\" gives "Software\A\B". An empty
    // subKey gives the key's own path.
    path = NormalisePath(base + "\\" + subKey);
    return ERROR_SUCCESS;
}

HKEY NewHandle(SRegistry& registry, const std::string& path)
{
    // Handle values are never reused within a process, so a closed handle stays invalid.
    HKEY handle = reinterpret_cast<HKEY>(registry.nextHandle);
    registry.nextHandle += 4;
    registry.handles[handle] = path;
    return handle;
}

LONG CreateKey(HKEY key, const std::string& subKey, PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    SRegistry& registry = Registry();
    // The process mutex is always taken before the file lock, and it is held for the whole load,
    // change and save.
    std::lock_guard<std::mutex> guard(registry.lock);
    std::string path;
    const LONG status = KeyPath(registry, key, subKey, ERROR_ACCESS_DENIED, path);
    if (status != ERROR_SUCCESS)
        return status;
    if (path.empty())
        return ERROR_INVALID_PARAMETER; // HKEY_CURRENT_USER itself is not a key of the file
    const std::string file = FilePath();
    if (file.empty())
        return ERROR_PATH_NOT_FOUND;
    CFileLock lock(file);
    CDocument document;
    Load(file, document);
    bool created = false;
    // The key and every parent on its way exist afterwards.
    for (size_t end = path.find('\\');; end = path.find('\\', end + 1))
    {
        // Every prefix is checked, from the shortest up. For "A\B\C" the prefixes are "A", "A\B"
        // and "A\B\C", and each missing one is appended to the document.
        const std::string prefix = path.substr(0, end);
        if (!FindKey(document, prefix))
        {
            document.push_back(SKey{prefix, {}});
            created = true;
        }
        if (end == std::string::npos)
            break;
    }
    // The file is written only when a key was added. If saving fails, no handle is issued.
    if (created)
    {
        const LONG saved = Save(file, document);
        if (saved != ERROR_SUCCESS)
            return saved;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(registry, path);
    return ERROR_SUCCESS;
}

LONG OpenKey(HKEY key, const std::string& subKey, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    SRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    std::string path;
    const LONG status = KeyPath(registry, key, subKey, ERROR_FILE_NOT_FOUND, path);
    if (status != ERROR_SUCCESS)
        return status;
    // An empty path means HKEY_CURRENT_USER itself. It opens without reading the file, because it
    // never appears there as a key.
    if (!path.empty())
    {
        const std::string file = FilePath();
        CFileLock lock(file);
        CDocument document;
        if (!file.empty())
            Load(file, document);
        // Without a usable file the document stays empty, so the key is reported missing.
        if (!FindKey(document, path))
            return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle(registry, path);
    return ERROR_SUCCESS;
}

LONG SetValue(HKEY key, const std::string& name, DWORD type, const BYTE* data, DWORD size)
{
    // A null `data` pointer is allowed only with size 0, which stores an empty value.
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    SRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    std::string path;
    const LONG status = KeyPath(registry, key, std::string(), ERROR_ACCESS_DENIED, path);
    if (status != ERROR_SUCCESS)
        return status;
    // HKEY_CURRENT_USER itself holds no values in the file.
    if (path.empty())
        return ERROR_ACCESS_DENIED;
    const std::string file = FilePath();
    if (file.empty())
        return ERROR_PATH_NOT_FOUND;
    CFileLock lock(file);
    CDocument document;
    Load(file, document);
    SKey* entry = FindKey(document, path);
    if (!entry)
    {
        document.push_back(SKey{path, {}}); // deleted by someone else meanwhile: made again
        entry = &document.back();
    }
    // Names are matched case-insensitively, so setting "Path" replaces a stored "path". The stored
    // name keeps its first spelling.
    SValue* value = FindValue(*entry, name);
    // A value the file holds already is not written again: the program sets some values (its
    // start-up folder) on every start, and a write costs a flush to the disk.
    if (value && value->type == type && value->data.size() == size &&
        (size == 0 || memcmp(value->data.data(), data, size) == 0))
        return ERROR_SUCCESS;
    if (!value)
    {
        entry->values.push_back(SValue{name, type, {}});
        value = &entry->values.back();
    }
    value->type = type;
    value->data.assign(data, data + size);
    // The change is written at once. Its error code, if any, is the result of the set call.
    return Save(file, document);
}

LONG QueryValue(HKEY key, const std::string& name, SValue& result)
{
    SRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    std::string path;
    const LONG status = KeyPath(registry, key, std::string(), ERROR_FILE_NOT_FOUND, path);
    if (status != ERROR_SUCCESS)
        return status;
    const std::string file = FilePath();
    if (file.empty())
        return ERROR_FILE_NOT_FOUND;
    CFileLock lock(file);
    CDocument document;
    Load(file, document);
    // For HKEY_CURRENT_USER itself the path is empty, and Load never stores an empty key, so the
    // lookup finds nothing and the result is ERROR_FILE_NOT_FOUND.
    SKey* entry = FindKey(document, path);
    SValue* value = entry ? FindValue(*entry, name) : nullptr;
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    result = *value;
    return ERROR_SUCCESS;
}

// Follows the Windows rules for the buffer. A null `size` is allowed only with null `data`.
// `*size` is always set to the bytes needed, and null `data` only asks for that size.
LONG CopyOut(const SValue& value, LPDWORD type, BYTE* data, LPDWORD size)
{
    if (type)
        *type = value.type;
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(value.data.size());
    const DWORD room = *size;
    *size = needed;
    if (!data)
        return ERROR_SUCCESS;
    // With too little room nothing is copied, but `*size` already holds what is needed, ready for
    // a second call.
    if (room < needed)
        return ERROR_MORE_DATA;
    if (needed)
        memcpy(data, value.data.data(), needed);
    return ERROR_SUCCESS;
}

// These are the types converted between UTF-8 and UTF-16 by the A calls.
bool IsText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

std::string NarrowName(LPCSTR name)
{
    return name ? std::string(name) : std::string();
}

std::string WideName(LPCWSTR name)
{
    // Value names and key paths are kept as UTF-8, so the A and W calls reach the same entries.
    return Utf16ToUtf8(WideString(name));
}
}
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition)
{
    return Platform::CreateKey(key, Platform::NarrowName(subKey), result, disposition);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition)
{
    return Platform::CreateKey(key, Platform::WideName(subKey), result, disposition);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    return Platform::OpenKey(key, Platform::NarrowName(subKey), result);
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result)
{
    return Platform::OpenKey(key, Platform::WideName(subKey), result);
}

LONG RegCloseKey(HKEY key)
{
    Platform::SRegistry& registry = Platform::Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Only handles issued by the create and open calls are in the map, so the roots
    // (HKEY_CURRENT_USER too) give ERROR_INVALID_HANDLE here.
    return registry.handles.erase(key) ? ERROR_SUCCESS : static_cast<LONG>(ERROR_INVALID_HANDLE);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    // Non-text values, and null data, are stored byte for byte.
    if (!Platform::IsText(type) || !data)
        return Platform::SetValue(key, Platform::NarrowName(name), type, data, size);
    // Text is kept as UTF-16, as the wide call stores it.
    const std::u16string text =
        Platform::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)));
    // The size stored is the number of UTF-16 units times two.
    return Platform::SetValue(key, Platform::NarrowName(name), type, reinterpret_cast<const BYTE*>(text.data()),
                              static_cast<DWORD>(text.size() * sizeof(char16_t)));
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    return Platform::SetValue(key, Platform::WideName(name), type, data, size);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, BYTE* data, LPDWORD size)
{
    Platform::SValue value;
    const LONG status = Platform::QueryValue(key, Platform::NarrowName(name), value);
    if (status != ERROR_SUCCESS)
        return status;
    if (Platform::IsText(value.type))
    {
        // An odd last byte is dropped by the halving.
        std::u16string text(value.data.size() / 2, u'\0');
        memcpy(text.data(), value.data.data(), text.size() * sizeof(char16_t));
        // Trailing zero units are removed and exactly one zero byte is added after the UTF-8 text.
        // For example, "hi" stored as 6 bytes with its terminator is read back as 3 bytes, "hi\0".
        while (!text.empty() && text.back() == u'\0')
            text.pop_back();
        const std::string narrow = Platform::Utf16ToUtf8(text);
        value.data.assign(narrow.begin(), narrow.end());
        value.data.push_back(0);
    }
    return Platform::CopyOut(value, type, data, size);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, BYTE* data, LPDWORD size)
{
    Platform::SValue value;
    const LONG status = Platform::QueryValue(key, Platform::WideName(name), value);
    if (status != ERROR_SUCCESS)
        return status;
    return Platform::CopyOut(value, type, data, size);
}

LONG RegDeleteValueA(HKEY key, LPCSTR name)
{
    Platform::SRegistry& registry = Platform::Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    std::string path;
    const LONG status = Platform::KeyPath(registry, key, std::string(), ERROR_FILE_NOT_FOUND, path);
    if (status != ERROR_SUCCESS)
        return status;
    const std::string file = Platform::FilePath();
    if (file.empty())
        return ERROR_FILE_NOT_FOUND;
    Platform::CFileLock lock(file);
    Platform::CDocument document;
    Platform::Load(file, document);
    Platform::SKey* entry = Platform::FindKey(document, path);
    if (!entry)
        return ERROR_FILE_NOT_FOUND;
    const std::string wanted = Platform::NarrowName(name);
    // Only the first matching name is erased. The loop returns at once, so the erased iterator is
    // never used again.
    for (auto value = entry->values.begin(); value != entry->values.end(); ++value)
    {
        if (Platform::SameName(value->name, wanted))
        {
            entry->values.erase(value);
            return Platform::Save(file, document);
        }
    }
    return ERROR_FILE_NOT_FOUND;
}
