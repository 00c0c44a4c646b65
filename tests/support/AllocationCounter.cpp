#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    if (auto* p = std::malloc (size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

// ThreadSanitizer brings its own global operators (it cannot see allocations made past them), so that build counts
// nothing; it runs only the tests that cross threads.
#if ! defined(__has_feature)
    #define TORVIK_THREAD_SANITIZER 0
#elif __has_feature(thread_sanitizer)
    #define TORVIK_THREAD_SANITIZER 1
#else
    #define TORVIK_THREAD_SANITIZER 0
#endif

#if ! TORVIK_THREAD_SANITIZER
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#endif

namespace torvik::testing
{
ScopedAllocationCount::ScopedAllocationCount()
{
    allocations = 0;
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    counting = false;
}

long ScopedAllocationCount::count() const
{
    return allocations;
}
} // namespace torvik::testing
