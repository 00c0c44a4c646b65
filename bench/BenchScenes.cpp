/*
 * Drives a real processor through fixed loads. Constructing a player prepares the processor and
 * then sets the scene's parameters; each renderBlock call builds that block's MIDI and passes it
 * to processBlock with the player's one audio buffer. The block counter decides what is sent, so
 * notes are struck once and held from then on.
 */
#include "BenchScenes.h"

#include <cmath>

namespace torvik::bench
{
void setParameter (sorvane::SorvaneProcessor& processor, const juce::String& id, float value)
{
    // An unknown ID is skipped silently, so a misspelt one leaves the scene without that setting.
    if (auto* parameter = processor.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::AudioBuffer<float> stereoTakeAudio (double rate)
{
    const auto length = (int) (2.0 * rate);
    juce::AudioBuffer<float> audio (2, length);
    // The fixed seed gives every run the same noise.
    juce::Random random (7);
    for (int i = 0; i < length; ++i)
    {
        const auto t = (double) i / rate;
        const auto tone = std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                          + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 661.0 * t);
        audio.setSample (0, i, (float) (0.4 * tone) + 0.05f * (random.nextFloat() - 0.5f));
        // cos (t) falls from 1 through 0 at about 1.57 s to -0.42 at the end, so the right channel
        // fades out and returns inverted.
        audio.setSample (1, i, (float) (0.4 * tone * std::cos (t)) + 0.05f * (random.nextFloat() - 0.5f));
    }
    return audio;
}

ScenePlayer::ScenePlayer (Scene s)
    : scene (s),
      engine (std::make_unique<sorvane::SorvaneProcessor>())
{
    auto& p = *engine;
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);

    if (scene == Scene::eightVoices)
        setParameter (p, "mono", 0.0f);

    if (scene == Scene::fullLoad)
    {
        setParameter (p, "mono", 0.0f);
        const auto take = stereoTakeAudio (sampleRate);
        p.takeFromSnapshot (take, take.getNumSamples(), 2, -1);
        setParameter (p, "sampleLevel", 1.0f);
        setParameter (p, "transit", 1.0f);
        setParameter (p, "transitSet", 511.0f);
        setParameter (p, "transitRate", 4.0f);
        setParameter (p, "crackle", 0.4f);
        setParameter (p, "whispDensity", 1.0f);
        setParameter (p, "moonOn", 1.0f);
        setParameter (p, "moonMix", 0.5f);
        setParameter (p, "moonFeedback", 0.6f);
        setParameter (p, "space", 0.8f);
        setParameter (p, "shimmer", 0.6f);
        setParameter (p, "absorb", 0.7f);
        setParameter (p, "mpe", 1.0f);
        setParameter (p, "mutePair", 0.0f);
        setParameter (p, "body", 0.5f);
        setParameter (p, "edge", 0.5f);
    }
}

void ScenePlayer::renderBlock()
{
    // The buffer is reused: anything left from the last block would be sent again.
    midi.clear();
    if (blocks == 0 && scene != Scene::idle)
    {
        const auto notes = scene == Scene::fullLoad ? 24 : 8;
        for (int i = 0; i < notes; ++i)
        {
            // Member channels 2..16 in MPE; the 8-note chord stays on channel 1.
            const auto channel = scene == Scene::fullLoad ? 2 + i % 15 : 1;
            // With 24 notes, i = 15 wraps back to channel 2, so channels 2 to 10 carry two notes
            // each; keys run from 36 to 105.
            midi.addEvent (juce::MidiMessage::noteOn (channel, 36 + i * 3, (juce::uint8) 100), 0);
        }
    }
    else if (scene == Scene::fullLoad)
    {
        // Every member channel bends along its own slow sine, a new value each block.
        for (int channel = 2; channel <= 16; ++channel)
        {
            // A full cycle takes about 628 blocks (6.7 s), and 0.37 keeps the channels out of
            // step.
            const auto phase = 0.01 * (double) blocks + 0.37 * channel;
            const auto value = 8192 + (int) (3000.0 * std::sin (phase));
            // Values stay within 5192 to 11192, inside the 14-bit range; offsets run from sample
            // 58 to 464, so the bends split the block at different places.
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, value), (channel * 29) % blockSize);
        }
    }

    engine->processBlock (buffer, midi);
    ++blocks;
}
} // namespace torvik::bench
