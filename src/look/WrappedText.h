#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrow::theme
{
/** Breaks text into lines no wider than width in font: at the line breaks it holds, then at spaces, and inside a
    word (a path, an address) at any character where the word alone is wider than a line, so no line runs past the
    width and every character is kept. The spaces a line is broken at are left out; a character wider than the width
    gets a line of its own. Message thread or any other: it only measures. */
juce::StringArray wrapLines (const juce::String& text, const juce::Font& font, float width);

/** The narrowest width, down to half of width, at which the text still takes as few lines as at width and no word
    that fits a line whole is broken, so that its lines come out of even length rather than one long and one short
    (text of more than six lines at width is left at width). */
float balancedWidth (const juce::String& text, const juce::Font& font, float width);

/** The width of the widest of lines in font. */
float widestLine (const juce::StringArray& lines, const juce::Font& font);
} // namespace mirrow::theme
