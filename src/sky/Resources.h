#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace sorvane
{
/** Number of resources the module carries: 30 weeks, 3 factory banks, 3 fonts and the provenance data. */
inline constexpr int numResources = 37;

/** The resource names, in table order: the weeks 01 to 30, the banks 2, 3 and 1, the fonts regular, semibold and
    mono, the provenance data. */
extern const std::array<const char*, numResources> resourceNames;

/** The file each resource was made from, parallel to resourceNames. */
extern const std::array<const char*, numResources> resourceFileNames;

/** The bytes of the resource made from fileName (exact, case-sensitive match), with their size; null and 0 when no
    such resource is embedded. Any thread. */
const char* findResource (const juce::String& fileName, int& size);

/** The resource made from fileName decoded as UTF-8; empty when there is none or it is empty. Any thread. */
juce::String resourceText (const juce::String& fileName);

/** The text of built-in week index (a row of builtInWeeks); empty outside 0..29. Any thread. */
juce::String builtInWeekJson (std::int32_t index);
} // namespace sorvane
