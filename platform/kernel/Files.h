#pragma once
// Files and folders by their Windows names, plus the case-insensitive path resolution that the
// data folders need on a case-sensitive file system. Every path accepts '\' and '/' as separators
// and is looked up without regard to the case of ASCII letters (an exact name always wins), as
// the NTFS names the engine was written for are. Paths handed back use '/'. The per-user folders
// follow the XDG base-directory rules and are created with mode 0700 when missing.

#include "platform/kernel/Types.h"

#include <cstdio>
#include <string>

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// One entry of a folder enumeration.
struct WIN32_FIND_DATAA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime; // the last status change: Linux keeps no creation time
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14]; // always empty: there are no 8.3 names
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

// Attributes of a file or folder: FILE_ATTRIBUTE_DIRECTORY for folders, FILE_ATTRIBUTE_HIDDEN for
// names starting with '.' (Linux's hidden files), FILE_ATTRIBUTE_READONLY when this user cannot
// write it, FILE_ATTRIBUTE_NORMAL when none of these apply. INVALID_FILE_ATTRIBUTES when missing,
// with ERROR_FILE_NOT_FOUND (or ERROR_PATH_NOT_FOUND when a folder on the way is missing).
DWORD GetFileAttributesA(LPCSTR path);

// Creates one folder (the parent must exist) with the default permissions; the security
// attributes are ignored. An existing file or folder of that name: FALSE with ERROR_ALREADY_EXISTS,
// as on Windows (callers that only need the folder treat that as success).
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);

// Deletes a file. A folder gives FALSE with ERROR_ACCESS_DENIED, as on Windows.
BOOL DeleteFileA(LPCSTR path);

// Renames a file or folder in one atomic step. An existing target is replaced only with
// MOVEFILE_REPLACE_EXISTING (else FALSE with ERROR_ALREADY_EXISTS); MOVEFILE_WRITE_THROUGH also
// flushes the target's folder to the disk. Differs: no copy across file systems even with
// MOVEFILE_COPY_ALLOWED (FALSE with ERROR_NOT_SAME_DEVICE).
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
// MoveFileExA without flags: an existing target is an error.
BOOL MoveFileA(LPCSTR existing, LPCSTR target);

// Starts an enumeration of the entries of one folder that match the last component of `pattern`
// ('*' any run of characters, '?' exactly one, compared without case; "*.*" means "*"), e.g.
// "root/sub/*". Lists "." and ".." first, as Windows does, then the other entries in byte order of
// their names; dot-files carry FILE_ATTRIBUTE_HIDDEN. Returns INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
// The next entry; FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);
// Ends an enumeration; FALSE with ERROR_INVALID_HANDLE for anything but a find handle.
BOOL FindClose(HANDLE search);

// The current folder (with '/' separators) and its length. When `size` is too small nothing is
// written and the size needed, terminator included, is returned; 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
// The same in UTF-16 units (char16_t).
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);

// The full path of the executable (NULL or GetModuleHandleA(NULL)) from /proc/self/exe, or the
// registered name of a library of the in-process table. Returns the length written; a path that
// does not fit is cut and terminated, and `size` is returned with ERROR_INSUFFICIENT_BUFFER.
// 0 with ERROR_MOD_NOT_FOUND for an unknown module.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// A per-user temporary folder with a trailing '/', created with mode 0700 when missing:
// "moravel/tmp/" in the user's cache folder (see GetUserFolder), never the shared /tmp itself. Like
// the temporary folder of Windows it lasts across logins (the runtime folder does not): the desktop
// wallpaper is written here. A folder there of another owner is refused (0,
// ERROR_ACCESS_DENIED); a widened mode is made 0700 again. Length and size rules as
// GetCurrentDirectoryA.
DWORD GetTempPathA(DWORD size, LPSTR buffer);

// With unique 0: creates a new empty file in `path` (mode 0600, never an existing file or link)
// named `prefix` (its first three characters) and a unique part, ".tmp" at the end, writes its
// path into `tempFileName` (MAX_PATH bytes) and returns nonzero; 0 with the error on failure.
// Another unique value only makes the name, as Windows does. Stand-in: mkstemps.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);

namespace Platform
{
// The per-user folders of the XDG base-directory rules.
enum class EUserFolder
{
    Data,    // $XDG_DATA_HOME, else ~/.local/share
    Config,  // $XDG_CONFIG_HOME, else ~/.config
    Cache,   // $XDG_CACHE_HOME, else ~/.cache
    Runtime, // $XDG_RUNTIME_DIR when it is ours with mode 0700, else "moravel/runtime" in the cache
};

// The path of a per-user folder (no trailing '/'), created with mode 0700 when missing (with any
// missing parents) unless `create` is false. Empty when it cannot be found or made (or is missing
// and not to be made), or when the runtime folder is not owned by this user. The environment is
// read on every call; relative paths in it are ignored, as the XDG rules say.
std::string GetUserFolder(EUserFolder folder, bool create = true);

// Turns '\' into '/' and finds each component of `path` on disk whatever the case of its ASCII
// letters: an exact name wins; among several names that differ only in case, the first in byte
// order. Names of another length never match. Returns true when the whole path exists; otherwise
// `resolved` holds the part found followed by the rest as given, which is the path to create.
bool ResolvePath(const char* path, std::string& resolved);

// fopen through ResolvePath: "DATA\Xml\Game.XML" opens "data/xml/game.xml". For writing, the
// folders on the way are matched without case and a last component that matches nothing is
// created as given. The Windows text flag 't' is accepted and means nothing (no CR/LF
// translation); the stream is not inherited by spawned programs; a folder is never opened.
// NULL with errno on failure.
FILE* OpenFile(const char* path, const char* mode);
}
