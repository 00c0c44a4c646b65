/*
 * Builds the fonts for the look from the cached typefaces, with JUCE's default fonts as the
 * fallback when a face is null. The tracked variants add kerning on top of the plain ones.
 */
#include "look/Fonts.h"

#include "platform/Skin.h"

namespace mirrow::theme
{
juce::Font sans (float height, bool semibold)
{
    const auto& face = semibold ? typefaces().sansSemibold : typefaces().sans;
    if (face != nullptr)
        return juce::Font (face).withHeight (height);
    return juce::Font (height, semibold ? juce::Font::bold : juce::Font::plain);
}

juce::Font mono (float height)
{
    if (typefaces().mono != nullptr)
        return juce::Font (typefaces().mono).withHeight (height);
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
}

juce::Font monoTracked (float height, float factor)
{
    // The letter spacing is read on each call, so a font kept across a skin change holds the old
    // spacing.
    return mono (height).withExtraKerningFactor (factor * skin::current().letterSpacing);
}

juce::Font sansTracked (float height, bool semibold, float factor)
{
    return sans (height, semibold).withExtraKerningFactor (factor * skin::current().letterSpacing);
}
} // namespace mirrow::theme
