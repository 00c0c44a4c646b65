#pragma once

// Runs code on a thread whose stack is small, as a host's worker thread's may be: a parser that recurses once per level
// of a deeply nested text overflows it within a few thousand levels, and the test process dies there.

#include <functional>

#include <pthread.h>

namespace torvik::testing
{
/** The stack a reader of outside text is tried on: 256 KiB. */
inline constexpr std::size_t smallStackBytes = 256 * 1024;

/** Runs work on a new thread with a stack of the given size and waits for it. */
inline void runOnSmallStack (const std::function<void()>& work, std::size_t stackBytes = smallStackBytes)
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, stackBytes);

    auto* job = new std::function<void()> (work);
    pthread_t thread;
    const auto started = pthread_create (
        &thread, &attributes,
        [] (void* argument) -> void*
        {
            auto* f = static_cast<std::function<void()>*> (argument);
            (*f)();
            delete f;
            return nullptr;
        },
        job);
    pthread_attr_destroy (&attributes);

    if (started != 0)
    {
        // No thread could be made with so small a stack: run here instead, which is never smaller.
        (*job)();
        delete job;
        return;
    }
    pthread_join (thread, nullptr);
}
} // namespace torvik::testing
