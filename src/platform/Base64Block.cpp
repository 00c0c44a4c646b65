#include "platform/Base64Block.h"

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
} // namespace

Base64Block decodeBase64Block (const juce::String& text)
{
    Base64Block result;
    const auto* chars = text.toRawUTF8();
    const auto length = text.getNumBytesAsUTF8();
    const auto* dot = static_cast<const char*> (std::memchr (chars, '.', length));
    if (dot == nullptr || dot == chars)
        return result;

    const auto* data = dot + 1;
    const auto dataLength = length - (size_t) (data - chars);
    result.heldBytes = (juce::uint64) dataLength * 6 / 8;

    // A count beyond what 64 bits hold stays at their largest: no count of any length overflows.
    constexpr auto largest = std::numeric_limits<juce::uint64>::max();
    juce::uint64 declared = 0;
    for (const auto* c = chars; c < dot; ++c)
    {
        if (*c < '0' || *c > '9')
            return result;
        const auto digit = (juce::uint64) (*c - '0');
        declared = declared > (largest - digit) / 10 ? largest : declared * 10 + digit;
    }
    result.declaredBytes = declared;

    const auto& table = sextets();
    for (size_t i = 0; i < dataLength; ++i)
        if (table[(unsigned char) data[i]] < 0)
            return result;

    // The writer puts down the characters of every six bits the bytes need; one more, whose bits lie past the end,
    // is let through as the framework's reader lets it.
    if (declared > result.heldBytes)
    {
        result.fault = Base64Block::Fault::sizeMismatch;
        return result;
    }
    const auto needed = (declared * 8 + 5) / 6;
    if (dataLength < needed || dataLength > needed + 1)
    {
        result.fault = Base64Block::Fault::sizeMismatch;
        return result;
    }

    result.bytes.setSize ((size_t) declared, true);
    auto* out = static_cast<unsigned char*> (result.bytes.getData());
    juce::uint32 bits = 0;
    int held = 0;
    size_t written = 0;
    // The characters checked above hold at least every bit of the declared bytes.
    for (size_t i = 0; i < dataLength && written < declared; ++i)
    {
        bits |= (juce::uint32) table[(unsigned char) data[i]] << held;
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
} // namespace sorvane
