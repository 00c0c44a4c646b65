#pragma once

// The plug-in's own parameters as a host sees them, for the host programs' tests: how many there are, and a value for
// one as a person would set it.

#include "plugin/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <random>

namespace torvikhost
{
/** The parameters of the plug-in's layout, which come first in the host's list. */
inline constexpr int numOwnParameters = sorvane::params::numParameters;

/** A value for the parameter as a person would set it: on one of its steps, when it has steps (a switch, a choice),
    since the plug-in keeps a stepped value on its step while the host keeps what it sent. */
inline float valueFor (const juce::AudioProcessorParameter& parameter, std::mt19937& random)
{
    const auto value = (float) (random() % 1000) / 999.0f;
    const auto steps = parameter.getNumSteps();
    if (steps <= 1 || steps >= juce::AudioProcessor::getDefaultNumParameterSteps())
        return value;
    return std::round (value * (float) (steps - 1)) / (float) (steps - 1);
}
} // namespace torvikhost
