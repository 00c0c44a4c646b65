#pragma once

#include "plugin/Typefaces.h"

namespace mirrow::theme
{
/** The sans face (regular, or semibold when asked) at a height in pixels; the default font (bold for semibold)
    while the cache is empty. Message thread. */
juce::Font sans (float height, bool semibold = false);

/** The monospaced face at a height in pixels; the default monospaced font while the cache is empty. */
juce::Font mono (float height);

/** `mono` with an extra kerning of factor times the current skin's letter spacing. Message thread. */
juce::Font monoTracked (float height, float factor);

/** `sans` with an extra kerning of factor times the current skin's letter spacing: every tracked sans text takes its
    font here. Message thread. */
juce::Font sansTracked (float height, bool semibold, float factor);
} // namespace mirrow::theme
