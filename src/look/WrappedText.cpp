/*
 * Breaks text into lines greedily, by measuring it in the font, and builds a balanced width on top
 * of that. The wrapper takes the text paragraph by paragraph and word by word; the balancer calls
 * it again at trial widths and compares line counts. Nothing is kept between calls, so balanced
 * text still has to be wrapped at the width returned.
 */
#include "look/WrappedText.h"

namespace mirrow::theme
{
juce::StringArray wrapLines (const juce::String& text, const juce::Font& font, float width)
{
    const auto fits = [&font, width] (const juce::String& line) { return font.getStringWidthFloat (line) <= width; };

    juce::StringArray lines;
    for (const auto& paragraph : juce::StringArray::fromLines (text))
    {
        juce::String line;
        // A flag rather than a test for an empty line: a leading space gives an empty first word,
        // which starts the line, so " a" keeps its space.
        auto started = false;
        const auto finishLine = [&]
        {
            lines.add (line);
            line = {};
            started = false;
        };

        juce::StringArray words;
        words.addTokens (paragraph.replaceCharacter ('\t', ' '), " ", {});
        for (const auto& word : words)
        {
            if (started)
            {
                if (const auto joined = line + " " + word; fits (joined))
                {
                    line = joined;
                    continue;
                }
                finishLine();
            }
            if (fits (word))
            {
                line = word;
                started = true;
                continue;
            }

            // Wider than a line on its own: broken where the line is full, character by character.
            for (auto p = word.getCharPointer(); ! p.isEmpty();)
            {
                const auto character = juce::String::charToString (p.getAndAdvance());
                // Without the check of started, a character wider than the width would first push
                // out an empty line.
                if (started && ! fits (line + character))
                    finishLine();
                line += character;
                started = true;
            }
        }
        // Added even when empty, so a blank line in the text stays a blank line.
        lines.add (line);
    }
    return lines;
}

float balancedWidth (const juce::String& text, const juce::Font& font, float width)
{
    const auto count = wrapLines (text, font, width).size();
    if (count <= 1 || count > 6)
        return width;

    // Never so narrow that a word which fits a line whole would be broken.
    auto widestWord = 0.0f;
    for (const auto& paragraph : juce::StringArray::fromLines (text))
    {
        juce::StringArray words;
        words.addTokens (paragraph.replaceCharacter ('\t', ' '), " ", {});
        for (const auto& word : words)
            widestWord = std::max (widestWord, font.getStringWidthFloat (word));
    }

    // With width 200 and a widest word of 120, the search runs from 120 to 200.
    auto low = std::max (width * 0.5f, std::min (width, widestWord)), high = width;
    if (low >= high)
        return width;
    // Throughout, high is a width known to give count lines, which is why it is the one returned.
    // Ten halvings narrow a gap of 80 to under 0.1.
    for (int i = 0; i < 10; ++i)
    {
        const auto middle = (low + high) * 0.5f;
        (wrapLines (text, font, middle).size() == count ? high : low) = middle;
    }
    return high;
}

float widestLine (const juce::StringArray& lines, const juce::Font& font)
{
    auto widest = 0.0f;
    for (const auto& line : lines)
        widest = std::max (widest, font.getStringWidthFloat (line));
    return widest;
}
} // namespace mirrow::theme
