#include "support/RealtimeWatch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <array>
#include <algorithm>
#include <atomic>
#include <cstdlib>

// Sanitizer builds own the allocation functions: there the watch counts through the sanitizer's allocation hook, and
// under ThreadSanitizer (which must see every lock) it leaves pthread_mutex_lock alone and records no locks.
#if defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define TORVIK_SANITIZED_ALLOCATOR 1
    #endif
    #if __has_feature(thread_sanitizer)
        #define TORVIK_SANITIZED_LOCKS 1
    #endif
#endif
#ifndef TORVIK_SANITIZED_ALLOCATOR
    #define TORVIK_SANITIZED_ALLOCATOR 0
#endif
#ifndef TORVIK_SANITIZED_LOCKS
    #define TORVIK_SANITIZED_LOCKS 0
#endif

#if TORVIK_SANITIZED_ALLOCATOR
    #include <sanitizer/allocator_interface.h>
#endif

// The C library's own entry points, which the replacements below forward to.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
constexpr std::size_t maxLocks = 4096;

// Plain thread-locals of the executable: reading them never allocates.
thread_local bool watching = false;
thread_local long allocationCalls = 0;
thread_local long freeCalls = 0;
thread_local std::size_t lockCalls = 0;
thread_local std::array<const void*, maxLocks> lockedMutexes {};

inline void countAllocation() noexcept
{
    if (watching)
        ++allocationCalls;
}

inline void countFree (const volatile void* p) noexcept
{
    if (watching && p != nullptr)
        ++freeCalls;
}

using LockFunction = int (*) (pthread_mutex_t*);
std::atomic<LockFunction> realLock { nullptr };
} // namespace

extern "C"
{
#if TORVIK_SANITIZED_ALLOCATOR
static void countHookedAllocation (const volatile void*, std::size_t)
{
    countAllocation();
}

static void countHookedFree (const volatile void* p)
{
    // ThreadSanitizer runs the free hooks of a thread in batches, not at each free: there frees are not counted.
    if (! TORVIK_SANITIZED_LOCKS)
        countFree (p);
}

/** Installs the hooks before any test runs. */
[[maybe_unused]] static const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countHookedAllocation, countHookedFree);
#else
void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void free (void* p)
{
    countFree (p);
    __libc_free (p);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    countAllocation();
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

#endif

#if ! TORVIK_SANITIZED_LOCKS
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    auto real = realLock.load (std::memory_order_acquire);
    if (real == nullptr)
    {
        real = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        realLock.store (real, std::memory_order_release);
    }

    if (watching)
    {
        if (lockCalls < maxLocks)
            lockedMutexes[lockCalls] = mutex;
        ++lockCalls;
    }
    return real (mutex);
}
#endif
}

namespace torvik::testing
{
ScopedRealtimeWatch::ScopedRealtimeWatch()
{
    allocationCalls = 0;
    freeCalls = 0;
    lockCalls = 0;
    watching = true;
}

ScopedRealtimeWatch::~ScopedRealtimeWatch()
{
    watching = false;
}

long ScopedRealtimeWatch::allocations() const
{
    return allocationCalls;
}

bool ScopedRealtimeWatch::recordsLocks()
{
    return ! TORVIK_SANITIZED_LOCKS;
}

bool ScopedRealtimeWatch::recordsFrees()
{
    return ! TORVIK_SANITIZED_LOCKS;
}

long ScopedRealtimeWatch::frees() const
{
    return freeCalls;
}

std::vector<const void*> ScopedRealtimeWatch::locks() const
{
    const auto wasWatching = watching;
    watching = false; // the copy below allocates
    std::vector<const void*> result (lockedMutexes.begin(), lockedMutexes.begin() + (long) std::min (lockCalls, maxLocks));
    watching = wasWatching;
    return result;
}
} // namespace torvik::testing
