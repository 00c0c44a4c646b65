#pragma once

#include <cstddef>

namespace sorvane::platform
{
/** Asks the system to back the whole pages of a freshly allocated, not yet written block with large pages, so that
    writing it costs a fault per two megabytes instead of one per four kilobytes. A hint, nothing more: the block's
    bytes, its size and its owner are unchanged, and where the system offers no such pages nothing happens. Worth it
    for blocks of megabytes written once (a project state holding a take); on a virtual machine each small fault
    costs far more than the copy of its page. A system call: any thread but the audio thread. */
void preferLargePages (void* data, std::size_t size) noexcept;
} // namespace sorvane::platform
