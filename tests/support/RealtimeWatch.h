#pragma once

#include <cstddef>
#include <vector>

namespace torvik::testing
{
/** Watches the calling thread while it lives: every call of the C allocation functions (malloc, calloc, realloc,
    the aligned ones; the global operator new reaches them too) and every pthread_mutex_lock, with the mutex it
    locked. Other threads are not counted. One watch per thread at a time. */
class ScopedRealtimeWatch
{
public:
    ScopedRealtimeWatch();
    ~ScopedRealtimeWatch();

    /** Allocation calls seen so far. */
    long allocations() const;

    /** The mutexes locked so far, one entry per lock call, in order (at most the first 4096). */
    std::vector<const void*> locks() const;
};
} // namespace torvik::testing
