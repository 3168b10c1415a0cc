#pragma once
// The registry stand-in: keys and values under HKEY_CURRENT_USER, kept in a small text file of
// the user's configuration folder ("moravel/registry.txt" in $XDG_CONFIG_HOME, else ~/.config), so
// they survive the program. Every change is written at once (a new file renamed over the old one,
// under a file lock, so two processes do not lose each other's values). Key paths and value names
// are compared without regard to ASCII case, as Windows does. The other roots exist but hold
// nothing. Results are Windows error codes (ERROR_SUCCESS = 0), never GetLastError.

#include "platform/kernel/Types.h"

typedef HANDLE HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003)))
#define HKEY_CURRENT_CONFIG (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000005)))

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Opens the key `subKey` (backslash-separated) of HKEY_CURRENT_USER or of an open key, creating it
// and its parents when missing; `disposition` (optional) tells which. Class, options, access and
// security are accepted and ignored; an empty `subKey` opens `key` itself again.
// ERROR_ACCESS_DENIED under the other roots (nothing can be created there),
// ERROR_INVALID_PARAMETER for HKEY_CURRENT_USER itself (an empty path), ERROR_INVALID_HANDLE for a
// bad key, a file error code when the file cannot be written.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist (always under the roots other
// than HKEY_CURRENT_USER). NULL or "" opens the key itself again.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Closes a key from the calls above; ERROR_INVALID_HANDLE for anything else.
LONG RegCloseKey(HKEY key);

// Stores `size` bytes of `data` as value `name` (NULL or "": the key's default value) with `type`,
// replacing any value of that name, and writes the file. The W form keeps REG_SZ data as the UTF-16
// units given (terminated or not); the A form converts REG_SZ / REG_EXPAND_SZ text from UTF-8 to
// UTF-16 first. ERROR_INVALID_PARAMETER when `data` is NULL with a size.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Reads value `name`: its type into `type` and its data into `data`, `size` bytes at most, setting
// `size` to the bytes it takes (data NULL: only the size). ERROR_MORE_DATA when it does not fit,
// ERROR_FILE_NOT_FOUND when there is no such value. The A form gives REG_SZ / REG_EXPAND_SZ text
// as UTF-8, always terminated (the terminator counts in the size); the W form as stored.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, BYTE* data, LPDWORD size);
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, BYTE* data, LPDWORD size);
// Removes value `name`; ERROR_FILE_NOT_FOUND when there is none.
LONG RegDeleteValueA(HKEY key, LPCSTR name);
