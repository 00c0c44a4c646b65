/*
 * Keeps one flag per thread, false until that thread marks itself; nothing here clears it.
 */
#include "boundary/OwnLoopThread.h"

namespace sorvane::boundary
{
namespace
{
thread_local bool isOwnLoopThread = false;
}

void OwnLoopThread::markThisThread() noexcept
{
    isOwnLoopThread = true;
}

bool OwnLoopThread::isThisThread() noexcept
{
    return isOwnLoopThread;
}
} // namespace sorvane::boundary
