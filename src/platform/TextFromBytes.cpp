#include "platform/TextFromBytes.h"

#include "platform/LargeBlock.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace sorvane
{
namespace
{
/** The length of the well-formed UTF-8 sequence at bytes[at] and its code point, or 0 when there is none there. */
int wellFormedSequence (const unsigned char* bytes, std::size_t size, std::size_t at, juce::juce_wchar& codePoint)
{
    const auto lead = bytes[at];
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }

    int length = 0;
    juce::juce_wchar value = 0, smallest = 0;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2, value = lead & 0x1f, smallest = 0x80;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3, value = lead & 0x0f, smallest = 0x800;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4, value = lead & 0x07, smallest = 0x10000;
    else
        return 0;

    if (size - at < (std::size_t) length)
        return 0;

    for (int i = 1; i < length; ++i)
    {
        const auto next = bytes[at + (std::size_t) i];
        if ((next & 0xc0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3f);
    }

    if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;

    codePoint = value;
    return length;
}
/** The characters of UTF-16 units in the given byte order: a surrogate pair is one character, a surrogate without
    its other half is U+FFFD, the text ends at a zero unit and an odd last byte is left out. */
juce::String fromUtf16 (const unsigned char* bytes, std::size_t size, bool bigEndian)
{
    const auto units = size / 2;
    const auto unitAt = [&] (std::size_t i) -> juce::juce_wchar
    {
        const auto first = bytes[2 * i], second = bytes[2 * i + 1];
        return bigEndian ? (juce::juce_wchar) (first << 8 | second) : (juce::juce_wchar) (second << 8 | first);
    };
    const auto isHigh = [] (juce::juce_wchar u) { return u >= 0xd800 && u <= 0xdbff; };
    const auto isLow = [] (juce::juce_wchar u) { return u >= 0xdc00 && u <= 0xdfff; };

    std::vector<juce::juce_wchar> characters;
    characters.reserve (units + 1);
    for (std::size_t i = 0; i < units; ++i)
    {
        const auto unit = unitAt (i);
        if (unit == 0)
            break;
        if (isHigh (unit) && i + 1 < units && isLow (unitAt (i + 1)))
        {
            characters.push_back (0x10000 + ((unit - 0xd800) << 10) + (unitAt (i + 1) - 0xdc00));
            ++i;
        }
        else
        {
            characters.push_back (isHigh (unit) || isLow (unit) ? (juce::juce_wchar) 0xfffd : unit);
        }
    }
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}
} // namespace

juce::String stringFromWellFormedUtf8 (const char* bytes, std::size_t size)
{
    if (bytes == nullptr || size == 0)
        return {};

    // Written into the string's own storage, as the framework's conversions do.
    juce::String text;
    text.preallocateBytes (size + 1);
    auto* out = text.getCharPointer().getAddress();
    platform::preferLargePages (out, size + 1); // a state holding a take: tens of megabytes written once
    std::memcpy (out, bytes, size);
    out[size] = 0;
    return text;
}

juce::String textFromBytes (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    auto bytes = static_cast<const unsigned char*> (data);

    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return fromUtf16 (bytes + 2, size - 2, bytes[0] == 0xfe);

    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }

    // The text ends at the first zero byte.
    if (const auto* zero = std::memchr (bytes, 0, size))
        size = (std::size_t) (static_cast<const unsigned char*> (zero) - bytes);

    // Almost always the bytes are well-formed UTF-8 already and are taken as they are.
    auto wellFormed = true;
    for (std::size_t at = 0; at < size && wellFormed;)
    {
        // Plain ASCII, most of any state, eight bytes at a time.
        for (std::uint64_t eight = 0; size - at >= 8; at += 8)
        {
            std::memcpy (&eight, bytes + at, 8);
            if ((eight & 0x8080808080808080ull) != 0)
                break;
        }
        if (at == size)
            break;

        juce::juce_wchar codePoint = 0;
        const auto length = wellFormedSequence (bytes, size, at, codePoint);
        wellFormed = length > 0;
        at += (std::size_t) length;
    }
    if (wellFormed)
        return stringFromWellFormedUtf8 (reinterpret_cast<const char*> (bytes), size);

    std::vector<juce::juce_wchar> characters;
    characters.reserve (size + 1);
    for (std::size_t at = 0; at < size;)
    {
        juce::juce_wchar codePoint = 0;
        const auto length = wellFormedSequence (bytes, size, at, codePoint);
        characters.push_back (length > 0 ? codePoint : (juce::juce_wchar) bytes[at]);
        at += (std::size_t) juce::jmax (1, length);
    }
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}
} // namespace sorvane
