#pragma once

#include "patches/UserPatches.h"
#include "plugin/SorvaneProcessor.h"

#include <cstdlib>

namespace torvik::bench
{
/** A home folder of its own whose presets folder holds count user presets; HOME points at it while the object
    lives. */
struct HomeOfPresets
{
    explicit HomeOfPresets (int count)
    {
        previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        home = juce::File::createTempFile ("torvik-bench-home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        sorvane::SorvaneProcessor processor;
        sorvane::UserPatches::savePreset ("Sketch 1", processor.parameters);
        const auto first = sorvane::UserPatches::presetFile ("Sketch 1");
        for (int i = 2; i <= count; ++i)
            first.copyFileTo (
                sorvane::UserPatches::folder().getChildFile ("Sketch " + juce::String (i) + ".torvikpreset"));
    }

    ~HomeOfPresets()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File home;
    juce::String previous;
};
} // namespace torvik::bench
