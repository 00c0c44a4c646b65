#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace sorvane
{
class SorvaneProcessor;

/** A new SorvaneEditor for the processor: what SorvaneProcessor::editorFactory is set to where the plug-in is created
    (createPluginFilter), and by anything else that builds a processor and wants its editor. Message thread. */
juce::AudioProcessorEditor* makeSorvaneEditor (SorvaneProcessor& processor);
} // namespace sorvane
