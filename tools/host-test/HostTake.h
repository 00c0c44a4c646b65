#pragma once

// A take as a project keeps it, for the host programs' tests.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace torvikhost
{
/** Four seconds of a 220 Hz sine as 16-bit mono WAV, base-64 encoded as a project keeps its take. */
inline juce::String sineTakeText()
{
    constexpr double rate = 44100.0;
    juce::AudioBuffer<float> tone (1, (int) (4 * rate));
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate));

    juce::MemoryBlock wav;
    {
        auto* stream = new juce::MemoryOutputStream (wav, false);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, rate, 1, 16, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    return wav.toBase64Encoding();
}
} // namespace torvikhost
