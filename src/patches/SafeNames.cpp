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

/** The characters juce::File::createLegalFileName removes. */
const char* const illegalCharacters = "\"#@,;:<>*^|?\\/";
/** The longest name juce::File::createLegalFileName leaves. */
constexpr int longestName = 128;

/** Without a leading "~", dots and blanks. Stripped in a loop: ". ~/.x" must not leave a "~" or a dot in front after
    the first pass. */
juce::String withoutLeadingMarks (juce::String stem)
{
    for (;;)
    {
        const auto before = stem;
        stem = stem.trimStart().trimCharactersAtStart ("~.");
        if (stem == before)
            return stem;
    }
}
} // namespace

juce::String safeFileStem (const juce::String& name)
{
    return withoutLeadingMarks (juce::File::createLegalFileName (withoutControls (name).trim())).trimEnd();
}

StemChanges stemChanges (const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto legal = withoutControls (trimmed).trim().removeCharacters (illegalCharacters);
    StemChanges changes;
    changes.cut = legal.length() > longestName;
    changes.charactersLeftOut = legal != trimmed || withoutLeadingMarks (legal) != legal;
    return changes;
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
