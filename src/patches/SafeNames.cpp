#include "patches/SafeNames.h"

#include <vector>

namespace sorvane
{
namespace
{
bool isControl (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

juce::String withoutControls (const juce::String& text)
{
    // Gathered first and made into a string once: appending to the framework's string measures it every time.
    std::vector<juce::juce_wchar> kept;
    kept.reserve ((std::size_t) text.length() + 1);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); ! isControl (c))
            kept.push_back (c);
    kept.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (kept.data()));
}
} // namespace

juce::String safeFileStem (const juce::String& name)
{
    auto stem = juce::File::createLegalFileName (withoutControls (name).trim());

    // Strip in a loop: ". ~/.x" must not leave a "~" or a dot in front after the first pass.
    for (;;)
    {
        const auto before = stem;
        stem = stem.trimStart().trimCharactersAtStart ("~.");
        if (stem == before)
            break;
    }
    return stem.trimEnd();
}

juce::File childFileIn (const juce::File& folder, const juce::String& stem, const juce::String& extension)
{
    if (stem.isEmpty() || folder == juce::File())
        return {};

    const auto file = folder.getChildFile (stem + extension);
    if (file.getParentDirectory() != folder)
        return {};
    return file;
}
} // namespace sorvane
