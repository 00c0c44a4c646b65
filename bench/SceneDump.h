#pragma once

#include <juce_core/juce_core.h>

namespace torvik::bench
{
/** Renders `seconds` of every benchmark scene and writes each as raw interleaved little-endian floats
    (<scene>.f32) into folder, so that two builds can be compared byte for byte: a change made for speed must leave
    these files as they were. Returns 0, or 1 after printing why the files could not be written. */
int writeScenes (const juce::File& folder, double seconds);
} // namespace torvik::bench
