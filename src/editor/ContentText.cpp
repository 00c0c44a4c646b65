/*
 * Both functions treat a kerning of exactly 0 as a request for the plain face; any other value,
 * negative ones included, takes the tracked variant.
 */
#include "editor/ContentText.h"

#include "look/Fonts.h"
#include "platform/Skin.h"

namespace sorvane::contentText
{
juce::Font sans (float height, bool semibold, float kerning)
{
    return kerning != 0.0f ? mirrow::theme::sansTracked (height, semibold, kerning)
                           : mirrow::theme::sans (height, semibold);
}

juce::Font mono (float height, float kerning)
{
    return kerning != 0.0f ? mirrow::theme::monoTracked (height, kerning) : mirrow::theme::mono (height);
}
} // namespace sorvane::contentText
