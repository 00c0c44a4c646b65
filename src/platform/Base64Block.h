#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace sorvane
{
/** What decoding the framework's memory-block base-64 text gave: the byte count, a dot, then six bits a character in
    the framework's own alphabet (".", "A" to "Z", "a" to "z", "0" to "9", "+"), least significant bits first. */
struct Base64Block
{
    enum class Fault
    {
        none,
        notBase64,   ///< no byte count and dot in front, or a character outside the alphabet
        sizeMismatch ///< the byte count is not what the characters present hold
    };

    Fault fault = Fault::notBase64;
    /** The decoded bytes; empty unless there is no fault. */
    juce::MemoryBlock bytes;
    /** The byte count written in front (the largest 64-bit count for one beyond it), and the count the characters
        present hold. */
    juce::uint64 declaredBytes = 0, heldBytes = 0;
};

/** The most characters of the framework's memory-block base-64 text for `bytes` bytes: room for a count of twenty
    digits, the dot and one character for each six bits. */
constexpr juce::int64 base64BlockChars (juce::int64 bytes)
{
    return 21 + (bytes * 8 + 5) / 6;
}

/** Decodes the framework's memory-block base-64 text (as `juce::MemoryBlock::toBase64Encoding` writes it) bounded by
    the characters present: the byte count written in front must be what they hold, as the framework's writer makes
    it (the characters of every six bits the bytes need, or one more whose bits lie past the end), and nothing is
    allocated before that is known. Any character outside the alphabet refuses the text. Time linear in the text's
    length. Any thread. */
Base64Block decodeBase64Block (const juce::String& text);

/** The framework's memory-block base-64 text of `size` bytes, exactly as `juce::MemoryBlock::toBase64Encoding` writes
    it (the byte count, a dot, then a character of the alphabet for every six bits, the last one's bits past the end
    zero), written three bytes at a time into a string allocated once. Any thread. */
juce::String encodeBase64Block (const void* data, std::size_t size);

/** The byte count of a text that decodeBase64Block would decode without a fault, when that count also fits the int the
    framework's own decoder (juce::MemoryBlock::fromBase64Encoding) reads it as; nothing otherwise. That decoder sizes
    its block from the count alone ("-1" or "2000000000" in front of four characters asks for gigabytes): a text this
    accepts decodes there into a block no larger than its characters carry. Decodes and allocates nothing; time linear
    in the text's length. Any thread. */
std::optional<std::size_t> base64BlockSize (const juce::String& text);
} // namespace sorvane
