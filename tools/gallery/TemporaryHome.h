#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Points HOME at a fresh temporary folder for its lifetime, so a processor's settings stay out of the user's. */
struct TemporaryHome
{
    juce::String previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("torvik-gallery-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

    TemporaryHome()
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
};
