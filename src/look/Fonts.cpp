#include "look/Fonts.h"

#include "platform/Skin.h"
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
}

TypefaceSentinel::~TypefaceSentinel()
{
    typefaces() = {};
    liveSentinel = nullptr;
}

namespace
{
juce::Typeface::Ptr loadEmbedded (const char* fileName)
{
    int size = 0;
    const auto* data = sorvane::findResource (fileName, size);
    if (data == nullptr || size <= 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

bool loadTypefaces()
{
    Typefaces loaded { loadEmbedded ("Inter-Regular.ttf"), loadEmbedded ("Inter-SemiBold.ttf"),
                       loadEmbedded ("JetBrainsMono-Regular.ttf") };
    if (loaded.sans == nullptr || loaded.sansSemibold == nullptr || loaded.mono == nullptr)
    {
        typefaces() = {};
        return false;
    }

    typefaces() = std::move (loaded);

    // JUCE deletes the sentinel at shutdown; one live sentinel is enough.
    if (liveSentinel == nullptr)
        liveSentinel = new TypefaceSentinel();
    return true;
}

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
    return mono (height).withExtraKerningFactor (factor * skin::current().letterSpacing);
}

juce::Font sansTracked (float height, bool semibold, float factor)
{
    return sans (height, semibold).withExtraKerningFactor (factor * skin::current().letterSpacing);
}
} // namespace mirrow::theme
