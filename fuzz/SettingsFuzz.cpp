// The Standalone's settings file, read as the Standalone reads it. Whatever it accepts goes to the framework's own
// readers as its window and player take the values (the device setup parsed as XML, the sound decoded from base-64),
// and what the Standalone would write of them must read back as the same values, both here and in the framework's
// own settings file, which an earlier build reads it with.
#include "FuzzSupport.h"

#include "platform/StandaloneSettings.h"

#include "../tests/support/FrameworkSettings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    torvik::fuzz::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace sorvane::standalone;
    const auto text = torvik::fuzz::textOf (data, size);
    torvik::fuzz::requireShallowXml (text, maximumSettingsDepth);

    const auto read = readSettingsText (text);
    if (read.problem.isNotEmpty())
        return 0;

    // As the framework's player and window decode what they are given.
    juce::PropertySet settings;
    settings.getAllProperties() = read.values;
    for (const auto& name : read.values.getAllKeys())
        settings.getXmlValue (name);
    juce::MemoryBlock sound;
    sound.fromBase64Encoding (settings.getValue (filterStateName));

    // What the Standalone writes of them reads back as they are, here and in an earlier build.
    const auto written = settingsText (read.values);
    const auto again = readSettingsText (written);
    if (again.problem.isNotEmpty() || ! torvik::testing::sameSettings (again.values, read.values))
        std::abort();
    if (! torvik::testing::sameSettings (torvik::testing::readByTheFramework (written), read.values))
        std::abort();
    return 0;
}
