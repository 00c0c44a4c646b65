/*
 * Loads the embedded fonts into a function-local static cache, and ties its emptying to JUCE's
 * shutdown through a self-registering sentinel.
 */
#include "plugin/Typefaces.h"

#include "sky/Resources.h"

namespace mirrow::theme
{
Typefaces& typefaces()
{
    static Typefaces cache;
    return cache;
}

namespace
{
TypefaceSentinel* liveSentinel = nullptr;

juce::Typeface::Ptr loadEmbedded (const char* fileName)
{
    int size = 0;
    const auto* data = sorvane::findResource (fileName, size);
    if (data == nullptr || size <= 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

TypefaceSentinel::~TypefaceSentinel()
{
    // Drops the cache's typeface references while JUCE is still up, not at static destruction.
    typefaces() = {};
    // Lets a later load in the same process make a new sentinel.
    liveSentinel = nullptr;
}

bool loadTypefaces()
{
    Typefaces loaded { loadEmbedded ("Inter-Regular.ttf"), loadEmbedded ("Inter-SemiBold.ttf"),
                       loadEmbedded ("JetBrainsMono-Regular.ttf") };
    if (loaded.sans == nullptr || loaded.sansSemibold == nullptr || loaded.mono == nullptr)
        return false;

    typefaces() = std::move (loaded);

    // JUCE deletes the sentinel at shutdown; one live sentinel is enough.
    if (liveSentinel == nullptr)
        liveSentinel = new TypefaceSentinel();
    return true;
}
} // namespace mirrow::theme
