#pragma once

#include <cstddef>

namespace sorvane::boundary
{
/** Releases of the host's objects that came due on the plug-in's own message thread, which never calls the host
    (OwnLoopThread): the count is handed back later, on a thread of the host's (the next call HostObject makes there),
    with the message gate open. Any thread; the lock guards the list alone and is never held while the host is
    called. */
namespace ParkedReleases
{
/** Keeps `object`'s release (`release (object)`) for a thread of the host's. */
void park (void* object, void (*release) (void*));

/** Releases every object parked, unless this is the plug-in's own thread (then nothing). Call with the gate open. */
void releaseAll();

/** How many releases wait. */
std::size_t waiting();
} // namespace ParkedReleases
} // namespace sorvane::boundary
