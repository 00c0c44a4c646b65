#include "platform/CountText.h"

namespace sorvane
{
juce::String countText (juce::int64 count)
{
    // The magnitude as unsigned, so that the lowest int64 has one too.
    const auto magnitude = count < 0 ? 0 - (juce::uint64)count : (juce::uint64)count;
    auto digits = juce::String (magnitude);
    for (int at = digits.length() - 3; at > 0; at -= 3)
        digits = digits.substring (0, at) + "," + digits.substring (at);
    return count < 0 ? "-" + digits : digits;
}
} // namespace sorvane
