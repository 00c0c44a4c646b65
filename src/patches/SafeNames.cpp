#include "patches/SafeNames.h"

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
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (! isControl (c))
            result << juce::String::charToString (c);
    }
    return result;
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
