/*
 * Keeps one flag per thread, false until that thread marks itself, then true until it ends.
 */
#include "platform/OwnLoopThread.h"

namespace sorvane::platform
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
} // namespace sorvane::platform
