#include "engine/CpuPaths.h"

#include <atomic>

namespace sorvane::engine
{
namespace
{
bool processorHasAvx2() noexcept
{
#if SORVANE_AVX2_PATHS
    // The runtime library's check includes the operating system's saving of the wide registers.
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

std::atomic<bool> allowed { true };
} // namespace

bool useAvx2Paths() noexcept
{
    return allowed.load (std::memory_order_relaxed) && processorHasAvx2();
}

void allowAvx2Paths (bool allow) noexcept
{
    allowed.store (allow, std::memory_order_relaxed);
}
} // namespace sorvane::engine
