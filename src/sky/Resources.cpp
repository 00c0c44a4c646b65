/*
 * Finds embedded files by their original names and decodes them as text. Two parallel tables link
 * a file name to the symbol its bytes are stored under; built-in weeks go through the same search,
 * with a file name built from their id. An unknown name yields null or empty text rather than an
 * error.
 */
#include "sky/Resources.h"

#include "sky/BuiltInWeeks.h"

#include "TorvikResources.h"

namespace sorvane
{
const std::array<const char*, numResources> resourceNames { {
    "primer01_json", "primer02_json", "primer03_json", "primer04_json", "primer05_json", "primer06_json",
    "primer07_json", "primer08_json", "primer09_json", "primer10_json", "primer11_json", "primer12_json",
    "primer13_json", "primer14_json", "primer15_json", "primer16_json", "primer17_json", "primer18_json",
    "primer19_json", "primer20_json", "primer21_json", "primer22_json", "primer23_json", "primer24_json",
    "primer25_json", "primer26_json", "primer27_json", "primer28_json", "primer29_json", "primer30_json",
    "factory2_json", "factory3_json", "factory_json",
    "InterRegular_ttf", "InterSemiBold_ttf", "JetBrainsMonoRegular_ttf",
    "provenance_json",
} };

// Row i here must name the same resource as row i of resourceNames, since findResource matches in
// this table and fetches by the other. A row added or moved in one has to be added or moved in the
// other, and numResources kept in step.
const std::array<const char*, numResources> resourceFileNames { {
    "primer-01.json", "primer-02.json", "primer-03.json", "primer-04.json", "primer-05.json", "primer-06.json",
    "primer-07.json", "primer-08.json", "primer-09.json", "primer-10.json", "primer-11.json", "primer-12.json",
    "primer-13.json", "primer-14.json", "primer-15.json", "primer-16.json", "primer-17.json", "primer-18.json",
    "primer-19.json", "primer-20.json", "primer-21.json", "primer-22.json", "primer-23.json", "primer-24.json",
    "primer-25.json", "primer-26.json", "primer-27.json", "primer-28.json", "primer-29.json", "primer-30.json",
    "factory-2.json", "factory-3.json", "factory.json",
    "Inter-Regular.ttf", "Inter-SemiBold.ttf", "JetBrainsMono-Regular.ttf",
    "provenance.json",
} };

const char* findResource (const juce::String& fileName, int& size)
{
    size = 0;
    for (size_t i = 0; i < resourceFileNames.size(); ++i)
        if (fileName == resourceFileNames[i])
            return getNamedResource (resourceNames[i], size);
    return nullptr;
}

juce::String resourceText (const juce::String& fileName)
{
    int size = 0;
    const auto* data = findResource (fileName, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::String::fromUTF8 (data, size);
}

juce::String builtInWeekJson (std::int32_t index)
{
    // The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and is refused like
    // any index past the end.
    if ((std::uint32_t) index >= (std::uint32_t) builtInWeeks.size())
        return {};
    return resourceText (juce::String (builtInWeeks[(size_t) index].id) + ".json");
}
} // namespace sorvane
