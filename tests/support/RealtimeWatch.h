#pragma once

#include <cstddef>
#include <vector>

namespace torvik::testing
{
/** Watches the calling thread while it lives: every call of the C allocation functions (malloc, calloc, realloc,
    the aligned ones; the global operator new reaches them too), every free of a block (operator delete reaches it
    too) and every pthread_mutex_lock, with the mutex it locked. Other threads are not counted. One watch per thread
    at a time. */
class ScopedRealtimeWatch
{
public:
    ScopedRealtimeWatch();
    ~ScopedRealtimeWatch();

    /** Allocation calls seen so far. */
    long allocations() const;

    /** Whether frees are counted: not under ThreadSanitizer, which reports them to its hook in batches. */
    static bool recordsFrees();

    /** Blocks freed so far (freeing a null pointer is not counted; always 0 when recordsFrees is false). */
    long frees() const;

    /** Whether locks are recorded: not under ThreadSanitizer, which must see every lock itself. */
    static bool recordsLocks();

    /** The mutexes locked so far, one entry per lock call, in order (at most the first 4096). */
    std::vector<const void*> locks() const;
};
} // namespace torvik::testing
