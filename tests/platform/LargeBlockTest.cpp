#include "platform/LargeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sorvane::platform
{
namespace
{
/** The hint leaves every byte of the block and of its neighbours as it was, and the block writable, wherever the
    block starts and whatever its size (below a large page, unaligned at both ends, none at all). */
TEST (LargeBlock, AHintChangesNoByteInOrBesideTheBlock)
{
    constexpr std::size_t megabyte = 1 << 20;
    std::vector<unsigned char> memory (12 * megabyte);
    for (std::size_t i = 0; i < memory.size(); ++i)
        memory[i] = (unsigned char) (i * 131 + 7);

    const struct
    {
        std::size_t offset, size;
    } blocks[] = { { 0, 0 }, { 3, 100 }, { 4097, 5 * megabyte + 13 }, { 1, 12 * megabyte - 2 }, { 0, 12 * megabyte } };
    for (const auto& block : blocks)
    {
        SCOPED_TRACE (testing::Message() << "offset " << block.offset << ", size " << block.size);
        preferLargePages (memory.data() + block.offset, block.size);
        for (std::size_t i = 0; i < memory.size(); ++i)
            if (memory[i] != (unsigned char) (i * 131 + 7))
                FAIL() << "byte " << i << " changed";
        memory[block.offset] ^= 0xff;
        memory[block.offset] ^= 0xff;
    }
    preferLargePages (nullptr, 8 * megabyte);
}
} // namespace
} // namespace sorvane::platform
