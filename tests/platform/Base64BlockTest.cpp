#include "platform/Base64Block.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
juce::MemoryBlock randomBlock (std::size_t size, juce::Random& random)
{
    juce::MemoryBlock block (size);
    random.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}
} // namespace

TEST (Base64Block, TheFrameworksOwnBlocksAreAcceptedAtTheirSize)
{
    juce::Random random (50);
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 64; ++size)
        sizes.push_back (size);
    sizes.insert (sizes.end(), {1000, 4817, 100003, 3 << 20});

    for (const auto size : sizes)
    {
        SCOPED_TRACE (size);
        const auto block = randomBlock (size, random);
        const auto text = block.toBase64Encoding();
        const auto accepted = base64BlockSize (text);
        ASSERT_TRUE (accepted.has_value());
        EXPECT_EQ (*accepted, size);

        // What the framework then makes of it is that block, no larger.
        juce::MemoryBlock decoded;
        ASSERT_TRUE (decoded.fromBase64Encoding (text));
        EXPECT_EQ (decoded, block);
    }
}

TEST (Base64Block, CountsThatDisagreeWithTheCharactersPresentAreRefused)
{
    const struct
    {
        const char* what;
        const char* text;
    } cases[] = {
        { "a negative count (the framework asks for 2^64 - 1 bytes)", "-1.AAAA" },
        { "a count of two thousand million over four characters", "2000000000.AAAA" },
        { "a count past the framework's int", "2147483648.AAAA" },
        { "a count of many digits", "99999999999999999999999.AAAA" },
        { "more bytes counted than the characters carry", "10.AAAA" },
        { "fewer bytes counted than the characters carry", "1.AAAA" },
        { "a count with a plus sign", "+3.AAAA" },
        { "a count after a space", " 3.AAAA" },
        { "no count", ".AAAA" },
        { "no dot", "3AAAA" },
        { "nothing", "" },
        { "a character outside the framework's alphabet", "3.AA=A" },
        { "a character the framework's decoder passes over", "3.AA-AA" },
        { "a line end after the block", "3.AAAA\n" },
        { "a second block after the first", "3.AAAA3.AAAA" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (base64BlockSize (c.text).has_value());
    }

    EXPECT_EQ (base64BlockSize ("0."), std::optional<std::size_t> (0));
    EXPECT_EQ (base64BlockSize ("3.AAAA"), std::optional<std::size_t> (3));
    EXPECT_EQ (base64BlockSize ("0003.+.9z"), std::optional<std::size_t> (3));
}
} // namespace sorvane
