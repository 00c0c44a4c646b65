#pragma once

namespace torvik::testing
{
/** Counts the calls of the global operator new made by the calling thread while it lives. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    /** Allocations counted so far. */
    long count() const;
};
} // namespace torvik::testing
