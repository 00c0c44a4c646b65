#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
/** A file name stem made from a name that came from a user, a patch or a pack: trimmed, control characters removed,
    made legal by juce::File::createLegalFileName, then stripped of leading "~", dots and blanks (a leading "~"
    would name the home folder; leading dots hide the file or climb folders). May be empty. Any thread. */
juce::String safeFileStem (const juce::String& name);

/** What safeFileStem did to a name besides trimming it: cut it to the length a file name may have (128 characters),
    left out characters a file name cannot hold (control characters, those the framework's rule removes, and a
    leading "~", dots and blanks). Any thread. */
struct StemChanges
{
    bool cut = false;
    bool charactersLeftOut = false;
};
StemChanges stemChanges (const juce::String& name);

/** folder/(stem + extension) when the stem is not empty and the result's parent is exactly folder; otherwise an
    empty File. The stem should come from safeFileStem. Any thread. */
juce::File childFileIn (const juce::File& folder, const juce::String& stem, const juce::String& extension);
} // namespace sorvane
