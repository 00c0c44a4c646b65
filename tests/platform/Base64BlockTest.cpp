/*
 * Holds encodeBase64Block, decodeBase64Block and base64BlockSize against JUCE's own text form of a
 * MemoryBlock: a decimal byte count, a dot, then characters of six bits each. Blocks from
 * randomBytes go through the framework's writer, and the results must agree with its reader byte
 * for byte. Hand-made texts then cover the refusals, where decoding must name a fault and hand
 * back no bytes, and base64BlockSize must give no size.
 */
#include "platform/Base64Block.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace sorvane
{
namespace
{
// The seed fixes the whole sequence, so a failing size meets the same bytes on the next run.
juce::MemoryBlock randomBytes (size_t size, unsigned seed)
{
    std::mt19937 random (seed);
    juce::MemoryBlock bytes (size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char) (random() & 0xff);
    return bytes;
}

TEST (Base64Block, DecodesWhatTheFrameworkWritesExactlyAsTheFrameworkReadsIt)
{
    // Three bytes fill four characters exactly, so 0 to 8 and 44 to 46 meet each remainder of a
    // division by three: one byte left over takes two characters, two take three.
    for (size_t size : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 44, 45, 46, 1000, 65537 })
    {
        SCOPED_TRACE (size);
        const auto bytes = randomBytes (size, (unsigned) size);
        const auto text = bytes.toBase64Encoding();
        const auto decoded = decodeBase64Block (text);
        ASSERT_EQ (decoded.fault, Base64Block::Fault::none);
        EXPECT_EQ (decoded.bytes, bytes);
        EXPECT_EQ (decoded.declaredBytes, (juce::uint64) size);

        // One more character, whose bits lie past the end, reads as the framework's reader reads it.
        juce::MemoryBlock framework;
        // The count before the dot sets the block's size: 44 bytes are 352 bits and 59 characters
        // carry 354, so a sixtieth adds only bits that are dropped.
        ASSERT_TRUE (framework.fromBase64Encoding (text + "A"));
        const auto longer = decodeBase64Block (text + "A");
        ASSERT_EQ (longer.fault, Base64Block::Fault::none);
        EXPECT_EQ (longer.bytes, framework);
    }
}

TEST (Base64Block, EncodesExactlyAsTheFrameworkWrites)
{
    for (size_t size : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 44, 45, 46, 1000, 65537, 1 << 20 })
    {
        SCOPED_TRACE (size);
        const auto bytes = randomBytes (size, (unsigned) size + 1);
        EXPECT_EQ (encodeBase64Block (bytes.getData(), bytes.getSize()), bytes.toBase64Encoding());
    }

    // Every byte value in every position of a group of three.
    juce::MemoryBlock all (3 * 256 + 2);
    for (size_t i = 0; i < all.getSize(); ++i)
        all[i] = (char) ((i * 7 + i / 3) & 0xff);
    EXPECT_EQ (encodeBase64Block (all.getData(), all.getSize()), all.toBase64Encoding());
}

TEST (Base64Block, RefusesWhatItsCharactersDoNotHold)
{
    const auto good = randomBytes (44, 7).toBase64Encoding(); // "44." and 59 characters
    // The dot is itself in the alphabet, so the split must be at the first one, which ends the
    // count.
    const auto characters = good.fromFirstOccurrenceOf (".", false, false);
    using F = Base64Block::Fault;
    const struct
    {
        const char* what;
        juce::String text;
        F fault;
        // Compared only for sizeMismatch. A count too long for 64 bits is expected as the largest
        // uint64, not as a wrapped number.
        juce::uint64 declared;
    } cases[] = {
        { "no dot", "AAAA", F::notBase64, 0 },
        { "no count", ".AAAA", F::notBase64, 0 },
        { "a negative count", "-1.AAAA", F::notBase64, 0 },
        { "a count with a space", " 3.AAAA", F::notBase64, 0 },
        { "a character outside the alphabet", "3.AA-A", F::notBase64, 0 },
        { "a character beyond ASCII", juce::String::fromUTF8 ("3.AA\xc3\xa9"), F::notBase64, 0 },
        { "a huge count", "2000000000.AAAA", F::sizeMismatch, 2000000000 },
        { "a count past 64 bits", "99999999999999999999999.AAAA", F::sizeMismatch, ~(juce::uint64) 0 },
        { "one byte more than present", "45." + characters, F::sizeMismatch, 45 },
        { "far fewer bytes than present", "4." + characters, F::sizeMismatch, 4 },
        { "cut short", "44." + characters.dropLastCharacters (2), F::sizeMismatch, 44 },
        { "two characters too many", "44." + characters + "AA", F::sizeMismatch, 44 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto decoded = decodeBase64Block (c.text);
        EXPECT_EQ (decoded.fault, c.fault);
        EXPECT_EQ (decoded.bytes.getSize(), 0u);
        if (c.fault == F::sizeMismatch)
        {
            EXPECT_EQ (decoded.declaredBytes, c.declared);
            // Six bits a character, rounded down to whole bytes: 57 characters give 342 / 8 = 42.
            // Both 60 and 61 give 45, yet with a count of 44 one surplus character decodes and two
            // are refused, so this figure alone does not decide the fault.
            EXPECT_EQ (decoded.heldBytes,
                       (juce::uint64) c.text.fromFirstOccurrenceOf (".", false, false).length() * 6 / 8);
        }
    }
}

TEST (Base64Block, TheFrameworksOwnBlocksAreAcceptedAtTheirSizeForItsOwnDecoder)
{
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 64; ++size)
        sizes.push_back (size);
    sizes.insert (sizes.end(), {1000, 4817, 100003, 3 << 20});

    for (const auto size : sizes)
    {
        SCOPED_TRACE (size);
        const auto block = randomBytes (size, (unsigned) size + 50);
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

// Valid characters are not enough: in "3.AAAA3.AAAA" the second count and dot are in the alphabet
// too, so ten characters stand where three bytes need four. In "3.AA-AA" the four valid ones would
// do, but the dash still refuses it.
TEST (Base64Block, CountsTheFrameworksDecoderWouldTrustAreRefusedWhenTheyDisagree)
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

    // An empty block has a size of 0, which is distinct from the empty optional of a refusal.
    EXPECT_EQ (base64BlockSize ("0."), std::optional<std::size_t> (0));
    EXPECT_EQ (base64BlockSize ("3.AAAA"), std::optional<std::size_t> (3));
    // Leading zeros are allowed, and after the first dot "+.9z" is four characters, 24 bits, for
    // three bytes.
    EXPECT_EQ (base64BlockSize ("0003.+.9z"), std::optional<std::size_t> (3));
}
} // namespace
} // namespace sorvane
