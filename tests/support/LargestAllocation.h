#pragma once
// The largest heap block asked for while a watch is alive, seen through the sanitizer runtime's
// allocation hooks. For the tests that check a reader compares a size from a file with the bytes
// left before it reserves memory for it (a refused file must not cost what its header claims).
// Without a sanitizer runtime nothing can be watched: IsAvailable is false and the caller skips.
// Header-only.

#include <atomic>
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                          void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace Tests
{

class CLargestAllocation
{
public:
    CLargestAllocation()
    {
        s_nLargest.store(0);
        s_bWatching.store(IsAvailable());
    }
    ~CLargestAllocation() { s_bWatching.store(false); }
    CLargestAllocation(const CLargestAllocation&) = delete;
    CLargestAllocation& operator=(const CLargestAllocation&) = delete;

    // True when the hooks are installed (once per process).
    static bool IsAvailable()
    {
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks && __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        return installed;
    }

    // The largest block asked for since the watch began, in bytes.
    size_t Get() const { return s_nLargest.load(); }

private:
    static void OnMalloc(const volatile void*, size_t size)
    {
        if (!s_bWatching.load(std::memory_order_relaxed))
            return;
        size_t largest = s_nLargest.load(std::memory_order_relaxed);
        while (size > largest && !s_nLargest.compare_exchange_weak(largest, size))
        {
        }
    }
    static void OnFree(const volatile void*) {}

    static inline std::atomic<bool> s_bWatching{false};
    static inline std::atomic<size_t> s_nLargest{0};
};

} // namespace Tests
