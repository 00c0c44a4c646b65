#include "platform/Base64Block.h"

#include "platform/LargeBlock.h"

#include <array>
#include <cstring>
#include <limits>

namespace sorvane
{
namespace
{
constexpr const char* alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

/** Six bits for each character of the alphabet, -1 for every other byte. */
const std::array<signed char, 256>& sextets()
{
    static const auto table = []
    {
        std::array<signed char, 256> t {};
        t.fill (-1);
        for (int i = 0; i < 64; ++i)
            t[(unsigned char) alphabet[i]] = (signed char) i;
        return t;
    }();
    return table;
}

/** What a block's text says of itself, read without decoding it: its fault, its counts, and where its characters are. */
struct BlockScan
{
    Base64Block::Fault fault = Base64Block::Fault::notBase64;
    juce::uint64 declaredBytes = 0, heldBytes = 0;
    const char* data = nullptr;
    size_t dataLength = 0;
};

BlockScan scanBlock (const char* chars, size_t length)
{
    BlockScan scan;
    const auto* dot = static_cast<const char*> (std::memchr (chars, '.', length));
    if (dot == nullptr || dot == chars)
        return scan;

    scan.data = dot + 1;
    scan.dataLength = length - (size_t) (scan.data - chars);
    scan.heldBytes = (juce::uint64) scan.dataLength * 6 / 8;

    // A count beyond what 64 bits hold stays at their largest: no count of any length overflows.
    constexpr auto largest = std::numeric_limits<juce::uint64>::max();
    juce::uint64 declared = 0;
    for (const auto* c = chars; c < dot; ++c)
    {
        if (*c < '0' || *c > '9')
            return scan;
        const auto digit = (juce::uint64) (*c - '0');
        declared = declared > (largest - digit) / 10 ? largest : declared * 10 + digit;
    }
    scan.declaredBytes = declared;

    const auto& table = sextets();
    for (size_t i = 0; i < scan.dataLength; ++i)
        if (table[(unsigned char) scan.data[i]] < 0)
            return scan;

    // The writer puts down the characters of every six bits the bytes need; one more, whose bits lie past the end,
    // is let through as the framework's reader lets it.
    scan.fault = Base64Block::Fault::sizeMismatch;
    if (declared > scan.heldBytes)
        return scan;
    const auto needed = (declared * 8 + 5) / 6;
    if (scan.dataLength < needed || scan.dataLength > needed + 1)
        return scan;

    scan.fault = Base64Block::Fault::none;
    return scan;
}
} // namespace

Base64Block decodeBase64Block (const juce::String& text)
{
    Base64Block result;
    const auto scan = scanBlock (text.toRawUTF8(), std::strlen (text.toRawUTF8()));
    result.declaredBytes = scan.declaredBytes;
    result.heldBytes = scan.heldBytes;
    if (scan.fault != Base64Block::Fault::none)
    {
        result.fault = scan.fault;
        return result;
    }

    const auto declared = scan.declaredBytes;
    result.bytes.setSize ((size_t) declared, true);
    auto* out = static_cast<unsigned char*> (result.bytes.getData());
    platform::preferLargePages (out, (size_t) declared); // a take's audio: tens of megabytes written once
    const auto& table = sextets();
    juce::uint32 bits = 0;
    int held = 0;
    size_t written = 0;
    // The scan checked that the characters hold at least every bit of the declared bytes.
    for (size_t i = 0; i < scan.dataLength && written < declared; ++i)
    {
        bits |= (juce::uint32) table[(unsigned char) scan.data[i]] << held;
        held += 6;
        if (held >= 8)
        {
            out[written++] = (unsigned char) (bits & 0xff);
            bits >>= 8;
            held -= 8;
        }
    }
    result.fault = Base64Block::Fault::none;
    return result;
}

juce::String encodeBase64Block (const void* data, std::size_t size)
{
    juce::String text ((juce::uint64) size);
    const auto countChars = (std::size_t) text.getNumBytesAsUTF8();
    const auto dataChars = (size * 8 + 5) / 6;
    text.preallocateBytes (countChars + 1 + dataChars + 1);

    // Writes the characters into the string's own storage, as the framework's encoder does.
    auto* out = text.getCharPointer().getAddress() + countChars;
    *out++ = '.';
    const auto* in = static_cast<const unsigned char*> (data);
    const auto whole = size / 3;
    for (std::size_t group = 0; group < whole; ++group, in += 3)
    {
        const auto bits = (juce::uint32) in[0] | (juce::uint32) in[1] << 8 | (juce::uint32) in[2] << 16;
        out[0] = alphabet[bits & 63];
        out[1] = alphabet[(bits >> 6) & 63];
        out[2] = alphabet[(bits >> 12) & 63];
        out[3] = alphabet[bits >> 18];
        out += 4;
    }

    // One or two bytes left: two or three characters, the bits past the end zero.
    if (const auto left = size - whole * 3; left > 0)
    {
        const auto bits = (juce::uint32) in[0] | (left > 1 ? (juce::uint32) in[1] << 8 : 0u);
        *out++ = alphabet[bits & 63];
        *out++ = alphabet[(bits >> 6) & 63];
        if (left > 1)
            *out++ = alphabet[(bits >> 12) & 63];
    }
    *out = 0;
    return text;
}

std::optional<std::size_t> base64BlockSize (const juce::String& text)
{
    const auto scan = scanBlock (text.toRawUTF8(), std::strlen (text.toRawUTF8()));
    if (scan.fault != Base64Block::Fault::none || scan.declaredBytes > (juce::uint64) std::numeric_limits<int>::max())
        return std::nullopt;
    return (std::size_t) scan.declaredBytes;
}
} // namespace sorvane
