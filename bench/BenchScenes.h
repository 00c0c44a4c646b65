#pragma once

#include "plugin/SorvaneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace torvik::bench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The situations the render benchmarks measure. */
enum class Scene
{
    idle,      ///< no notes, the default patch: only the always-on stages run
    eightNotes, ///< the default patch with 8 notes held (it plays mono: one voice sounds)
    eightVoices, ///< the default patch made polyphonic, 8 notes held: 8 voices sound
    fullLoad   ///< 24 notes, a stereo take, Transit, noise at its maximum, Moonbounce, Space and absorber, MPE bends
};

/** Sets a parameter by ID to a value in its own range (not normalised). */
void setParameter (sorvane::SorvaneProcessor& processor, const juce::String& id, float value);

/** A processor prepared at 48 kHz for 512-sample blocks and set up for the scene; its notes are struck by the first
    block of the player. */
class ScenePlayer
{
public:
    explicit ScenePlayer (Scene scene);

    /** Renders the next block, with the scene's MIDI for that block (note-ons in the first, bends after). */
    void renderBlock();

    sorvane::SorvaneProcessor& processor() noexcept { return *engine; }
    const juce::AudioBuffer<float>& output() const noexcept { return buffer; }

private:
    Scene scene;
    std::unique_ptr<sorvane::SorvaneProcessor> engine;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    long blocks = 0;
};

/** A two-second stereo take with some movement in it, made as a FREEZE snapshot would be. */
juce::AudioBuffer<float> stereoTakeAudio (double rate);
} // namespace torvik::bench
