#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace sorvane
{
/** The byte count of a block in the framework's memory-block base-64 text (juce::MemoryBlock::toBase64Encoding: the
    count in decimal digits, a dot, then six bits a character from ".A-Za-z0-9+"), when the text is exactly such a
    block: the count has only digits and fits an int (the framework reads it as one), and the characters after the
    dot are all of that alphabet and exactly as many as the count needs. Nothing otherwise.

    The framework's decoder sizes its block from the count alone ("-1" or "2000000000" in front of four characters
    asks for gigabytes) and passes over characters it does not know: a text this accepts decodes there into a block
    no larger than its characters carry. Linear in the text's length; allocates nothing. Any thread. */
std::optional<std::size_t> base64BlockSize (const juce::String& text);
} // namespace sorvane
