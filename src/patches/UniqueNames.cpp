#include "patches/UniqueNames.h"

namespace mirrow::presets
{
UniqueNames::UniqueNames (const juce::File& folder, const juce::StringArray& reserved)
{
    for (const auto& name : reserved)
        used.insert (name.toLowerCase());

    if (folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            used.insert (entry.getFile().getFileName().toLowerCase());
}

bool UniqueNames::isUsed (const juce::String& name) const
{
    return used.count (name.toLowerCase()) > 0;
}

juce::String UniqueNames::claim (const juce::String& base, const juce::String& extension)
{
    auto name = base + extension;
    if (! isUsed (name))
    {
        used.insert (name.toLowerCase());
        return name;
    }

    // Each number is tried at most once per base: the count carries on where the last claim of this base ended.
    auto& number = nextNumber.try_emplace ((base + extension).toLowerCase(), 2).first->second;
    for (;; ++number)
    {
        name = base + " " + juce::String (number) + extension;
        if (! isUsed (name))
            break;
    }
    used.insert (name.toLowerCase());
    ++number;
    return name;
}
} // namespace mirrow::presets
