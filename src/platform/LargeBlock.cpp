#include "platform/LargeBlock.h"

#include <cstdint>

#if defined(__linux__)
 #include <sys/mman.h>
 #include <unistd.h>
#endif

namespace sorvane::platform
{
void preferLargePages (void* data, std::size_t size) noexcept
{
#if defined(MADV_HUGEPAGE)
    // Below a large page's size there is nothing to gain.
    constexpr std::size_t largePage = std::size_t (2) << 20;
    if (data == nullptr || size < 2 * largePage)
        return;

    // Only the whole small pages inside the block: the advice never reaches bytes the block does not own.
    const auto page = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    if (page == 0 || (page & (page - 1)) != 0)
        return;
    const auto start = ((std::uintptr_t) data + page - 1) & ~(page - 1);
    const auto end = ((std::uintptr_t) data + size) & ~(page - 1);
    if (end > start)
        (void) madvise ((void*) start, (std::size_t) (end - start), MADV_HUGEPAGE);
#else
    (void) data;
    (void) size;
#endif
}
} // namespace sorvane::platform
