#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrow::theme
{
/** The three embedded typefaces: either all three are loaded or none is. */
struct Typefaces
{
    juce::Typeface::Ptr sans, sansSemibold, mono;
};

/** The one typeface cache, empty until `loadTypefaces` fills it. Message thread. */
Typefaces& typefaces();

/** Empties the typeface cache when JUCE shuts down, before the module's statics are destroyed. */
class TypefaceSentinel : public juce::DeletedAtShutdown
{
public:
    TypefaceSentinel() = default;
    ~TypefaceSentinel() override;

private:
    JUCE_DECLARE_NON_COPYABLE (TypefaceSentinel)
};

/** Loads the embedded Inter Regular, Inter SemiBold and JetBrains Mono into the cache, replacing what it held, and
    makes the shutdown sentinel once. When any of the three is missing the cache is left empty and false returned.
    Call on every processor construction. Message thread. */
bool loadTypefaces();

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
