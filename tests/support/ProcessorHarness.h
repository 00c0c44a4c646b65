#pragma once

#include "plugin/SorvaneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace torvik::testing
{
/** One MIDI event at an absolute sample position of a render. */
struct TimedMidi
{
    int sample;
    juce::MidiMessage message;
};

/** A host play head with settable values; unset optionals are not reported. */
struct FakePlayHead : juce::AudioPlayHead
{
    std::optional<double> bpm;
    std::optional<double> ppq;
    std::optional<juce::AudioPlayHead::TimeSignature> signature;
    bool playing = false;
    bool reportsPosition = true;

    juce::Optional<PositionInfo> getPosition() const override;
};

/** Sets a parameter by ID to a value in its own range (not normalised), notifying as a host would. */
void setParameter (sorvane::SorvaneProcessor& processor, const juce::String& id, float value);

/** Renders totalSamples in blocks of blockSize (the last block shorter) with the events placed in their blocks. */
juce::AudioBuffer<float> render (sorvane::SorvaneProcessor& processor, const std::vector<TimedMidi>& events,
                                 int totalSamples, int blockSize = 512);

/** Renders one note: on at onSample, off at offSample (none when negative), totalSamples long. */
juce::AudioBuffer<float> renderNote (sorvane::SorvaneProcessor& processor, int note, int onSample, int offSample,
                                     int totalSamples, int blockSize = 512, juce::uint8 velocity = 127);

/** A processor prepared at rate with a plain, steady sound: the sine of the "PHASE" wave's last frame, the pair
    muted, a short attack and release, an open filter. */
void preparePlainSine (sorvane::SorvaneProcessor& processor, double rate, int blockSize = 512);

/** Frequency of MIDI note n in equal temperament. */
double noteHz (double note);
} // namespace torvik::testing
