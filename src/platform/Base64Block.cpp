#include "platform/Base64Block.h"

#include <limits>

namespace sorvane
{
namespace
{
bool isBlockCharacter (juce::juce_wchar c)
{
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
} // namespace

std::optional<std::size_t> base64BlockSize (const juce::String& text)
{
    auto p = text.getCharPointer();

    std::uint64_t size = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
    {
        size = size * 10 + (std::uint64_t) (*p - '0');
        if (size > (std::uint64_t) std::numeric_limits<int>::max())
            return std::nullopt;
    }
    if (digits == 0 || *p != '.')
        return std::nullopt;
    ++p;

    std::uint64_t characters = 0;
    for (; ! p.isEmpty(); ++p, ++characters)
        if (! isBlockCharacter (*p))
            return std::nullopt;

    // The writer puts down one character per six bits, the last one padded.
    if (characters != (size * 8 + 5) / 6)
        return std::nullopt;
    return (std::size_t) size;
}
} // namespace sorvane
