#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>

namespace mirrow::presets
{
/** Hands out names in one folder that nothing else uses yet: base, then base + " 2", base + " 3" ... Names are
    compared ignoring case (as the file systems the presets travel between do), and the folder is listed once, so
    handing out n names that clean to the same base costs O(n log n), never a probe of the disk per number.
    Message thread. */
class UniqueNames
{
public:
    /** Takes every entry of folder (files and folders, hidden ones too) and the reserved names as used. */
    explicit UniqueNames (const juce::File& folder, const juce::StringArray& reserved = {});

    /** The first free name of base + suffix + extension (no suffix, then " 2", " 3" ...), which is then used. */
    juce::String claim (const juce::String& base, const juce::String& extension);

    /** Whether name (with its extension) is in use. */
    bool isUsed (const juce::String& name) const;

private:
    std::set<juce::String> used;
    std::map<juce::String, int> nextNumber;
};
} // namespace mirrow::presets
