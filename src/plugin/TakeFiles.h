#pragma once

#include "engine/VoiceSample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace sorvane::take
{
/** The longest stretch of a file that becomes a take, in seconds from its start. */
constexpr double maximumFileSeconds = 30.0;

/** Beyond the highest rate any audio interface runs at: a header claiming more is damaged. */
constexpr double highestSampleRate = 768000.0;

/** What an audio file holds for a take: its first thirty seconds, decoded no further than the audio the file
    really holds. */
struct FileAudio
{
    /** Two channels for a stereo file, else the mean of its channels; empty when nothing could be read. */
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    /** The frames the header promises in all, and how many of them the file holds: fewer when it ends before the
        audio its header promises (a copy or download cut short). Only formats that keep their samples uncompressed
        in the file can tell; for the others the two are equal. */
    juce::int64 promisedFrames = 0, heldFrames = 0;
    /** A registered format reads the file, its header is plausible and it promises at least one sample. */
    bool readable = false;

    /** The file ends before the audio its header promises. */
    bool isCutShort() const noexcept { return heldFrames < promisedFrames; }
};

/** Opens an audio file and decodes what FileAudio describes. Anything but a regular file (a named pipe, a device) is
    not opened and reads as nothing. Message thread. */
FileAudio readFileAudio (const juce::File& file, juce::AudioFormatManager& formats);

/** Decodes the first thirty seconds of an audio file, no further than the audio it holds, and makes a take of it
    with automatic trim (the name is the file name without its extension). Null when no registered format reads
    the file, it holds no samples, its sample rate is not plausible, or nothing audible and long enough is left.
    Message thread. */
std::shared_ptr<ostvel::VoiceSample> readAudioFile (const juce::File& file, juce::AudioFormatManager& formats);

/** True when the file is a regular file that one of the basic audio formats opens and that reports at least one
    sample. Message thread. */
bool canRead (const juce::File& file);

/** Whether a reader's header describes audio worth decoding: some samples, at most 1024 channels and samples at most
    64 bits wide. A damaged header claiming more would have the decoders allocate or loop without end. */
bool isReadable (const juce::AudioFormatReader* reader);

/** The status line after a file failed to become the take: a sentence saying that nothing was loaded when the path
    is a named pipe, a device or a socket; "could not read " + the file name when no format reads it; a sentence saying so when the file holds less audio than its header promises, or when its sound is too
    short to play; else "nothing audible in " + the file name. Message thread. */
juce::String loadFailureText (const juce::File& file);

/** After a file became the take: a sentence saying that it holds less audio than its header promises and that the
    take is what it holds; empty for a whole file. Message thread. */
juce::String cutShortText (const juce::File& file);

/** A length of audio as a person reads it: whole milliseconds below a second ("4 ms"; "1 ms" for any sound
    shorter, "0 ms" for none), else seconds with one decimal ("3.0 s"). */
juce::String durationText (double seconds);

/** The wildcard of every extension the basic audio formats read ("*.wav;*.aiff;..."). Any thread. */
juce::String audioWildcard();

/** True when the file's extension is one of those of `audioWildcard` (letter case ignored). Any thread. */
bool hasAudioExtension (const juce::File& file);
} // namespace sorvane::take
