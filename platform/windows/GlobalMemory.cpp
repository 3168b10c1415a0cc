// Global memory blocks: GlobalAlloc, GlobalLock, GlobalUnlock, GlobalSize, GlobalFree.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <cstring>
#include <map>
#include <mutex>

namespace Platform
{
namespace
{
// One allocation. size is the byte count asked for and may be 0 while the buffer still holds one
// byte; locks counts GlobalLock calls not yet matched by GlobalUnlock.
struct SBlock
{
    std::unique_ptr<uint8_t[]> bytes;
    SIZE_T size = 0;
    int locks = 0;
    bool clipboard = false; // owned by the clipboard: only it may free the block
};

// Every live block, keyed by its handle, guarded by one mutex. Moveable handles come from
// nextHandle, counting up by 8 (0x00C00010, then 0x00C00018, ...), and are never reused.
struct SBlockTable
{
    std::mutex lock;
    std::map<HGLOBAL, SBlock> blocks;
    ULONG_PTR nextHandle = 0x00C00010;
};

SBlockTable& Blocks()
{
    // Allocated once and never deleted, so the table stays usable while static objects are being
    // destroyed.
    static SBlockTable* table = new SBlockTable;
    return *table;
}

// GMEM_ZEROINIT zeroes the buffer, GMEM_MOVEABLE gives a counted handle, and otherwise the handle
// is the buffer's address. On allocation failure it returns null with ERROR_NOT_ENOUGH_MEMORY.
HGLOBAL Allocate(UINT flags, SIZE_T bytes)
{
    SBlock block;
    // One byte at least, so every live block has an address of its own.
    block.bytes.reset(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
    if (!block.bytes)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT)
        memset(block.bytes.get(), 0, bytes ? bytes : 1);
    // The requested size is kept, not the padded one, so a 0-byte block reports size 0 although
    // one byte exists.
    block.size = bytes;
    SBlockTable& table = Blocks();
    // The mutex is taken only after the buffer is made, so it is not held during the allocation.
    std::lock_guard<std::mutex> guard(table.lock);
    HGLOBAL handle;
    if (flags & GMEM_MOVEABLE)
    {
        handle = reinterpret_cast<HGLOBAL>(table.nextHandle);
        table.nextHandle += 8;
    }
    else
        handle = block.bytes.get(); // a fixed block's handle is its address, as on Windows
    table.blocks[handle] = std::move(block);
    return handle;
}
}

// While the mark is set, GlobalFree refuses the block. Returns false for an unknown handle.
bool SetGlobalOwnedByClipboard(HGLOBAL handle, bool owned)
{
    SBlockTable& table = Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.blocks.find(handle);
    if (found == table.blocks.end())
        return false;
    found->second.clipboard = owned;
    return true;
}

// Erases the block whatever its clipboard mark or lock count is; an unknown handle does nothing.
void FreeClipboardGlobal(HGLOBAL handle)
{
    SBlockTable& table = Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    table.blocks.erase(handle);
}

HGLOBAL MakeGlobalBlock(const void* bytes, size_t size)
{
    // Allocate takes and releases the table lock itself, so the lock is taken again here for the
    // copy.
    HGLOBAL handle = Allocate(GMEM_MOVEABLE, size);
    if (!handle)
        return nullptr;
    SBlockTable& table = Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    // With size 0 there is nothing to copy, and `bytes` is not read.
    if (size)
        memcpy(table.blocks[handle].bytes.get(), bytes, size);
    return handle;
}

bool ReadGlobalBlock(HGLOBAL handle, std::vector<uint8_t>& bytes)
{
    SBlockTable& table = Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.blocks.find(handle);
    if (found == table.blocks.end())
        return false;
    // Copies exactly `size` bytes, so a 0-byte block gives an empty vector; the lock count is not
    // consulted.
    bytes.assign(found->second.bytes.get(), found->second.bytes.get() + found->second.size);
    return true;
}
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    return Platform::Allocate(flags, bytes);
}

LPVOID GlobalLock(HGLOBAL handle)
{
    Platform::SBlockTable& table = Platform::Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.blocks.find(handle);
    if (found == table.blocks.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Both fixed and moveable handles hand out the buffer's address, and it stays the same until
    // the block is freed.
    ++found->second.locks;
    return found->second.bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    Platform::SBlockTable& table = Platform::Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.blocks.find(handle);
    if (found == table.blocks.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (found->second.locks == 0)
    {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // As on Windows, TRUE means the block is still locked. Reaching 0 returns FALSE with
    // ERROR_SUCCESS, so callers tell it apart from a failure by GetLastError.
    if (--found->second.locks > 0)
        return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    Platform::SBlockTable& table = Platform::Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.blocks.find(handle);
    // 0 both for an unknown handle and for a block of 0 bytes.
    return found == table.blocks.end() ? 0 : found->second.size;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    Platform::SBlockTable& table = Platform::Blocks();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.blocks.find(handle);
    // Returns the handle on failure and null on success. A block owned by the clipboard is
    // reported as an invalid handle.
    if (found == table.blocks.end() || found->second.clipboard)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    table.blocks.erase(found);
    return nullptr;
}
