#pragma once

#include "engine/VoiceSample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace sorvane::take
{
/** The longest stretch of a file that becomes a take, in seconds from its start. */
constexpr double maximumFileSeconds = 30.0;

/** Decodes the first thirty seconds of an audio file and makes a take of it with automatic trim (the name is the
    file name without its extension). Null when no registered format reads the file, it holds no samples, its
    sample rate is not plausible, or nothing audible is left. Message thread. */
std::shared_ptr<ostvel::VoiceSample> readAudioFile (const juce::File& file, juce::AudioFormatManager& formats);

/** True when one of the basic audio formats opens the file and reports at least one sample. Message thread. */
bool canRead (const juce::File& file);

/** Whether a reader's header describes audio worth decoding: some samples, at most 1024 channels and samples at most
    64 bits wide. A damaged header claiming more would have the decoders allocate or loop without end. */
bool isReadable (const juce::AudioFormatReader* reader);

/** The status line after a file failed to become the take: "nothing audible in " + the file name when a format
    reads it (it held no usable sound), else "could not read " + the file name. Message thread. */
juce::String loadFailureText (const juce::File& file);

/** The wildcard of every extension the basic audio formats read ("*.wav;*.aiff;..."). Any thread. */
juce::String audioWildcard();

/** True when the file's extension is one of those of `audioWildcard` (letter case ignored). Any thread. */
bool hasAudioExtension (const juce::File& file);
} // namespace sorvane::take
