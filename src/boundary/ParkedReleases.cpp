/*
 * Keeps a list, under one mutex, of objects paired with the function that releases each. Entries
 * gather through park() and leave together in releaseAll(), in the order they were parked.
 */
#include "boundary/ParkedReleases.h"

#include "boundary/OwnLoopThread.h"

#include <mutex>
#include <utility>
#include <vector>

namespace sorvane::boundary::ParkedReleases
{
namespace
{
struct Parked
{
    void* object;
    void (*release) (void*);
};

std::mutex& lock()
{
    static std::mutex instance;
    return instance;
}

std::vector<Parked>& list()
{
    static std::vector<Parked> instance;
    return instance;
}
} // namespace

void park (void* object, void (*release) (void*))
{
    const std::lock_guard<std::mutex> held (lock());
    list().push_back ({ object, release });
}

void releaseAll()
{
    if (OwnLoopThread::isThisThread())
        return;

    std::vector<Parked> due;
    {
        const std::lock_guard<std::mutex> held (lock());
        if (list().empty())
            return;
        // Taken out whole, so that the releases run without the lock: one that parks another
        // object does not deadlock, and its entry waits for the next call.
        std::swap (due, list());
    }
    for (const auto& parked : due)
        parked.release (parked.object);
}

std::size_t waiting()
{
    const std::lock_guard<std::mutex> held (lock());
    return list().size();
}
} // namespace sorvane::boundary::ParkedReleases
