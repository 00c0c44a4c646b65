#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <span>

namespace mirrow::skin
{
/** The relative luminance of an opaque colour as WCAG 2 defines it (sRGB channels linearised), 0 for black to 1 for
    white. The alpha is ignored. Any thread. */
float relativeLuminance (juce::Colour colour);

/** The WCAG 2 contrast ratio of two opaque colours, (L1 + 0.05) / (L2 + 0.05) with L1 the lighter: 1 for equal
    colours up to 21 for black on white. Text wants 4.5, marks 3. Any thread. */
float contrastRatio (juce::Colour a, juce::Colour b);

/** Of two colours, the one that stands out more from a background (the first on a tie). Any thread. */
juce::Colour moreLegibleOn (juce::Colour background, juce::Colour first, juce::Colour second);

/** The smallest contrast of an ink (composited over each background when translucent) against any of the
    backgrounds, which are opaque. Any thread. */
float contrastOver (juce::Colour ink, std::span<const juce::Colour> backgrounds);

/** The ink itself when it stands out from every background by the ratio; otherwise the nearest colour that does:
    first the ink made more opaque, then the opaque ink taken toward white or black, whichever stands out more from
    the backgrounds (black or white itself when even that falls short). Keeps the ink's hue as far as it can.
    Any thread. */
juce::Colour withContrast (juce::Colour ink, std::span<const juce::Colour> backgrounds, float ratio);

inline float contrastOver (juce::Colour ink, std::initializer_list<juce::Colour> backgrounds)
{
    return contrastOver (ink, std::span<const juce::Colour> (backgrounds.begin(), backgrounds.size()));
}

inline juce::Colour withContrast (juce::Colour ink, std::initializer_list<juce::Colour> backgrounds, float ratio)
{
    return withContrast (ink, std::span<const juce::Colour> (backgrounds.begin(), backgrounds.size()), ratio);
}
} // namespace mirrow::skin
