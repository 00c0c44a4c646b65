#pragma once

// The built TORVIK.vst3 loaded through the framework's VST3 hosting, as the host programs' tests play it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace torvikhost
{
/** The plug-in of the built bundle (TORVIK_VST3_BUNDLE), made by the formats given (the VST3 format is added to them),
    its buses enabled and prepared for blocks of 512 samples at 48 kHz. Null, with `error` saying why, when the bundle
    does not hold exactly one plug-in or the instance could not be made. The host's message thread. */
inline std::unique_ptr<juce::AudioPluginInstance> preparedInstance (juce::AudioPluginFormatManager& formats,
                                                                    juce::String& error)
{
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (formats.getNumFormats() - 1)->findAllTypesForFile (found, TORVIK_VST3_BUNDLE);
    if (found.size() != 1)
    {
        error = "the bundle holds " + juce::String (found.size()) + " plug-ins, not one";
        return nullptr;
    }
    auto instance = formats.createPluginInstance (*found[0], 48000.0, 512, error);
    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->prepareToPlay (48000.0, 512);
    }
    return instance;
}
} // namespace torvikhost
