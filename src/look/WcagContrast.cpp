/*
 * Measures how well one colour reads on another and changes an ink until it reads. Channels are
 * linearised, weighted into a luminance and compared as a ratio; `contrastOver` takes the worst
 * ratio over several backgrounds, and `withContrast` looks for a small change that lifts this
 * worst case to the wanted ratio. No state is kept between calls.
 */
#include "look/WcagContrast.h"

#include <algorithm>
#include <cmath>

namespace mirrow::skin
{
namespace
{
float linear (juce::uint8 channel)
{
    const auto c = (float) channel / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}
} // namespace

float relativeLuminance (juce::Colour colour)
{
    return 0.2126f * linear (colour.getRed()) + 0.7152f * linear (colour.getGreen())
           + 0.0722f * linear (colour.getBlue());
}

float contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

juce::Colour moreLegibleOn (juce::Colour background, juce::Colour first, juce::Colour second)
{
    return contrastRatio (second, background) > contrastRatio (first, background) ? second : first;
}

float contrastOver (juce::Colour ink, std::span<const juce::Colour> backgrounds)
{
    // 21 is the highest ratio possible, so it is also the answer when there are no backgrounds.
    auto least = 21.0f;
    for (auto background : backgrounds)
        least = std::min (least, contrastRatio (background.overlaidWith (ink), background));
    return least;
}

juce::Colour withContrast (juce::Colour ink, std::span<const juce::Colour> backgrounds, float ratio)
{
    if (backgrounds.empty() || contrastOver (ink, backgrounds) >= ratio)
        return ink;

    // The smallest step of a search that passes, by bisection over an amount that raises the contrast steadily.
    const auto search = [&] (auto colourAt)
    {
        // `high` is either an amount that passed or 1, which both uses below have tested
        // beforehand, so the result passes. Twelve halvings leave a gap of 1/4096.
        float low = 0.0f, high = 1.0f;
        for (int step = 0; step < 12; ++step)
        {
            const auto middle = 0.5f * (low + high);
            (contrastOver (colourAt (middle), backgrounds) >= ratio ? high : low) = middle;
        }
        return colourAt (high);
    };

    const auto opaque = ink.withAlpha ((juce::uint8) 255);
    if (contrastOver (opaque, backgrounds) >= ratio)
    {
        const auto alpha = ink.getFloatAlpha();
        // An ink with alpha 0.5 is tried first at 0.75, the middle of what is left up to opaque.
        return search ([&] (float t) { return opaque.withAlpha (alpha + (1.0f - alpha) * t); });
    }

    const juce::Colour lightest (0xffffffff), darkest (0xff000000);
    auto towards = contrastOver (lightest, backgrounds) >= contrastOver (darkest, backgrounds) ? lightest : darkest;
    // An ink on the far side of the backgrounds from that end would pass through them on the way: it goes the
    // other way when that end is enough.
    const auto inkLuminance = relativeLuminance (opaque);
    // Becomes true when at least one background lies between the ink and the chosen end. A dark
    // grey ink on mid grey that heads for white would first lose its contrast, so black is taken
    // instead if it reaches the ratio.
    auto passesThrough = false;
    for (auto background : backgrounds)
        passesThrough = passesThrough || ((towards == lightest) != (inkLuminance >= relativeLuminance (background)));
    const auto other = towards == lightest ? darkest : lightest;
    if (passesThrough && contrastOver (other, backgrounds) >= ratio)
        towards = other;
    if (contrastOver (towards, backgrounds) < ratio)
        return towards;
    return search ([&] (float t) { return opaque.interpolatedWith (towards, t); });
}
} // namespace mirrow::skin
