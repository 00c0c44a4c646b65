#include "FuzzSupport.h"

#include "platform/TextFromBytes.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>

namespace torvik::fuzz
{
namespace
{
juce::File& home()
{
    static juce::File folder;
    return folder;
}
} // namespace

void startUp()
{
    // Each run gets its own folder; several harnesses may run at once.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("torvik-fuzz-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                     + juce::String (juce::Random::getSystemRandom().nextInt()));
    folder.createDirectory();
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    home() = folder;

    // Never destroyed: the fuzzer leaves through exit() and the processor needs the message manager to the end.
    static auto* juceRunning = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceRunning);
}

juce::String textOf (const std::uint8_t* data, std::size_t size)
{
    return sorvane::textFromBytes (data, size);
}

juce::File scratchFile (const std::uint8_t* data, std::size_t size, const juce::String& extension)
{
    auto file = home().getChildFile ("input" + extension);
    file.replaceWithData (data, size);
    return file;
}

sorvane::SorvaneProcessor& processor()
{
    static auto* shared = new sorvane::SorvaneProcessor();
    return *shared;
}
} // namespace torvik::fuzz
