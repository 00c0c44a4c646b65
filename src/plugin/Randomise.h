#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace sorvane::randomise
{
/** One drawn value: a parameter ID and its plain (not normalised) value. */
struct Draw
{
    const char* id;
    float value;
};

/** How many parameters a randomisation sets. */
inline constexpr int numDraws = 28;

/** Draws a new sound from `random`, in the fixed order the values are taken: wave, interval, pair, detune, frame,
    gravity, tone, space, attack, release, edge, absorb, temperature, resonance, shimmer, grainMs, retrograde,
    crackle, glide, wander, width, then the seven biases in anchor order. The same seed gives the same draws. Any
    thread. */
std::array<Draw, numDraws> drawPatch (juce::Random& random);

/** Sets one parameter of the tree to a plain value (snapped to its step and clamped to its range), notifying the host.
    The caller makes the gesture around the whole draw (a History::Transaction). An unknown ID is skipped. Message
    thread. */
void setPlainValue (juce::AudioProcessorValueTreeState& tree, const char* id, float value);
} // namespace sorvane::randomise
