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
} // namespace mirrow::skin
