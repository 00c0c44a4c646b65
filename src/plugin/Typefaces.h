#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirrow::theme
{
// The cache stands in plugin/ because the processor fills it when it is made (loadTypefaces), and plugin/ is below
// look/, whose font makers (look/Fonts) read it; this header is all that look/ takes from plugin/.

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
    makes the shutdown sentinel once. When any of the three is missing the cache keeps what it held and false is
    returned. Every processor construction calls it. Message thread. */
bool loadTypefaces();
} // namespace mirrow::theme
