#include "editor/ContentText.h"

#include "look/Skin.h"

namespace sorvane::contentText
{
juce::Font sans (float height, bool semibold, float kerning)
{
    auto font = juce::Font (height, semibold ? juce::Font::bold : juce::Font::plain);
    if (kerning != 0.0f)
        font = font.withExtraKerningFactor (kerning * mirrow::skin::current().letterSpacing);
    return font;
}

juce::Font mono (float height, float kerning)
{
    auto font = juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
    if (kerning != 0.0f)
        font = font.withExtraKerningFactor (kerning * mirrow::skin::current().letterSpacing);
    return font;
}

juce::Colour lamp (juce::Colour colour, float value, bool fold)
{
    if (fold)
        value = 2.0f * std::abs (value - 0.5f);

    value = juce::jlimit (0.0f, 1.0f, value);
    const auto& skin = mirrow::skin::current();
    return colour.withMultipliedBrightness (skin.lampBase + skin.lampRange * value)
        .withMultipliedSaturation (0.82f + 0.34f * value);
}
} // namespace sorvane::contentText
