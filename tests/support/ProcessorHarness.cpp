/*
 * Drives a processor offline: parameters are set in their own units, notes become MIDI events at
 * absolute sample positions, and the output is gathered block by block into one stereo buffer. The
 * processor must be prepared before rendering, as preparePlainSine does, because neither render
 * nor renderNote calls prepareToPlay. Nothing is reset between renders, so a second one starts
 * from the state the first left behind.
 */
#include "support/ProcessorHarness.h"

#include <cmath>

namespace torvik::testing
{
juce::Optional<juce::AudioPlayHead::PositionInfo> FakePlayHead::getPosition() const
{
    if (! reportsPosition)
        return {};

    PositionInfo info;
    if (bpm)
        info.setBpm (*bpm);
    if (ppq)
        info.setPpqPosition (*ppq);
    if (signature)
        info.setTimeSignature (*signature);
    info.setIsPlaying (playing);
    return info;
}

void setParameter (sorvane::SorvaneProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::AudioBuffer<float> render (sorvane::SorvaneProcessor& processor, const std::vector<TimedMidi>& events,
                                 int totalSamples, int blockSize)
{
    juce::AudioBuffer<float> out (2, totalSamples);
    out.clear();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        const auto n = std::min (blockSize, totalSamples - start);
        // The last block may be shorter: 1000 samples in blocks of 512 give 512, then 488. The
        // final argument keeps the existing allocation when the size shrinks.
        block.setSize (2, n, false, false, true);
        midi.clear();
        // An event's position is made relative to its block: with blocks of 512, sample 700 goes
        // into the second at offset 188. Events at or past totalSamples are never sent.
        for (const auto& e : events)
            if (e.sample >= start && e.sample < start + n)
                midi.addEvent (e.message, e.sample - start);

        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, n);
    }
    return out;
}

juce::AudioBuffer<float> renderNote (sorvane::SorvaneProcessor& processor, int note, int onSample, int offSample,
                                     int totalSamples, int blockSize, juce::uint8 velocity)
{
    std::vector<TimedMidi> events { { onSample, juce::MidiMessage::noteOn (1, note, velocity) } };
    if (offSample >= 0)
        events.push_back ({ offSample, juce::MidiMessage::noteOff (1, note) });
    return render (processor, events, totalSamples, blockSize);
}

void preparePlainSine (sorvane::SorvaneProcessor& processor, double rate, int blockSize)
{
    // A new processor plays factory program 0; start from every parameter's own default instead.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    // These settings must follow the loop above, which would otherwise overwrite them with the
    // defaults.
    setParameter (processor, "wave", 4.0f);
    setParameter (processor, "frame", 1.0f);
    setParameter (processor, "mutePair", 1.0f);
    setParameter (processor, "attack", -1.0f);
    setParameter (processor, "release", -1.0f);
    setParameter (processor, "tone", 1.0f);
    setParameter (processor, "edge", 0.0f);
    setParameter (processor, "space", 0.0f); // the Space dry: only the voices
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

double noteHz (double note)
{
    // Note 69 gives 440 Hz and 12 notes double it, so 81 gives 880; fractional notes fall in
    // between.
    return 440.0 * std::exp2 ((note - 69.0) / 12.0);
}
} // namespace torvik::testing
