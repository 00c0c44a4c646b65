// The byte count in front of the framework's memory-block base-64 text (a project's take, the Standalone's saved
// sound), checked by platform/Base64Block, against the framework's own decoder (juce::MemoryBlock::fromBase64Encoding).
// That decoder sizes its block from the count alone, reads the count with its sign and any spaces, fills what its
// characters do not reach with zeros, decodes some characters outside the alphabet as zeros and skips others: every
// text the check lets through must decode there into a block of exactly its count, no larger than its characters
// carry, holding the bytes the check's own decoder gives. A text it refuses never reaches the framework.
#include "FuzzSupport.h"

#include "platform/Base64Block.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
/** The input as a text (way 0), or as a block of its bytes whose text is then made untrue: a count moved by a few
    bytes (1), any count of up to 64 bits with leading zeros, a sign or a space (2), or characters taken away, added or
    replaced by any byte (3). The first byte picks the way, the next eight say how much. */
juce::String fuzzedText (const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return torvik::fuzz::textOf (data, size);

    const auto way = data[0] % 4;
    std::uint64_t amount = 0;
    for (int i = 1; i < 9; ++i)
        amount = amount << 8 | data[i];
    if (way == 0)
        return torvik::fuzz::textOf (data + 9, size - 9);

    const juce::MemoryBlock block (data + 9, size - 9);
    const auto count = (juce::int64) block.getSize();
    auto characters = block.toBase64Encoding().fromFirstOccurrenceOf (".", false, false);
    juce::String front (count);

    if (way == 1)
        front = juce::String (count + (juce::int8) (amount & 0xff));
    else if (way == 2)
        front = juce::String::repeatedString ("0", (int) (amount >> 61)) + juce::String ((juce::uint64) amount);
    else
    {
        const auto at = (int) ((amount >> 8) % (std::uint64_t) (characters.length() + 1));
        const auto character = (juce::juce_wchar) (amount & 0xff);
        switch ((amount >> 56) % 3)
        {
            case 0: characters = characters.substring (0, at); break;
            case 1: characters += juce::String::repeatedString ("A", (int) (amount & 7) + 1); break;
            default: characters = characters.substring (0, at) + juce::String::charToString (character)
                                  + characters.substring (at + 1);
        }
    }

    const char* prefixes[] = { "", "", "-", " ", "+" };
    return prefixes[(amount >> 40) % 5] + front + "." + characters;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    torvik::fuzz::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzzedText (data, size);
    const auto checked = sorvane::base64BlockSize (text);
    const auto decoded = sorvane::decodeBase64Block (text);

    // The size check and the decoder agree, and what they accept is the bytes the characters hold.
    const bool accepted = decoded.fault == sorvane::Base64Block::Fault::none
                          && decoded.declaredBytes <= (juce::uint64) std::numeric_limits<int>::max();
    if (checked.has_value() != accepted)
        std::abort();
    if (! checked.has_value())
        return 0;

    const auto characters = text.fromFirstOccurrenceOf (".", false, false).getNumBytesAsUTF8();
    if (*checked != decoded.bytes.getSize() || *checked > characters * 6 / 8)
        std::abort();

    // The framework reads what the check accepted as the same block: no larger, no other bytes.
    juce::MemoryBlock framework;
    if (! framework.fromBase64Encoding (text) || framework.getSize() != *checked || framework != decoded.bytes)
        std::abort();
    return 0;
}
