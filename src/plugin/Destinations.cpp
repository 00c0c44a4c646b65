/*
 * Maps a stored destination choice to its display name and to the parameter ID it moves, and walks
 * the choices in menu order. Stored order and menu order differ: names and destinationTargets
 * share the stored index, while destinationSections arranges those indices for the menus. The mod
 * wheel's list has one extra entry at 1, so from there on its indices are one higher, and the
 * wheel functions add or subtract that one.
 */
#include "plugin/Destinations.h"

#include <cmath>

namespace sorvane::params
{
namespace
{
// Entry i names what destinationTargets[i] moves, so the two arrays must change together: entry 12
// is "Spread" here and "detune" there. An entry inserted in the middle would shift the meaning of
// the stored choices after it.
const char* const names[numDestinations] = {
    "off",
    "Edge",
    "Tone",
    "Resonance",
    "Temperature",
    "Attack",
    "Release",
    "Space",
    "Shimmer",
    "Absorb",
    "Level",
    "Frame",
    "Spread",
    "Waves level",
    "Binary star",
    "Retrograde",
    "Capture level",
    "Grain",
    "Tune",
    "Wind level",
    "Wind tone",
    "Wind release",
    "Wind density",
    "Gravity",
    "Drift",
    "Halo",
    "Glass",
    "Tide",
    "Iron",
    "Hollow",
    "Flare",
    "Temp LFO int",
    "Temp LFO rate",
    "LFO 1 int",
    "LFO 1 rate",
    "LFO 2 int",
    "LFO 2 rate",
    "LFO 3 int",
    "LFO 3 rate",
    "LFO 4 int",
    "LFO 4 rate",
    "Pitch",
    "Decay",
    "Sustain",
    "Body",
    "Transit rate",
    "Glide",
    "Wander",
    "Width",
    "Tremolo rate",
    "Env int",
    "Env attack",
    "Env decay",
    "Env sustain",
    "Moon feedback",
    "Moon mix",
    "LFO 1 phase",
    "LFO 2 phase",
    "LFO 3 phase",
    "LFO 4 phase"
};
} // namespace

const std::array<const char*, numDestinations> destinationTargets { {
    nullptr,
    "edge",
    "tone",
    "resonance",
    "temperature",
    "attack",
    "release",
    "space",
    "shimmer",
    "absorb",
    "level",
    "frame",
    "detune",
    "waveLevel",
    "pair",
    "retrograde",
    "sampleLevel",
    "grainMs",
    "sampleTune",
    "crackle",
    "whispTone",
    "whispRelease",
    "whispDensity",
    "gravity",
    "biasDrift",
    "biasHalo",
    "biasGlass",
    "biasTide",
    "biasIron",
    "biasHollow",
    "biasFlare",
    "tempLfoDepth",
    "tempLfoRate",
    "lfoDepth",
    "lfoRate",
    "lfo2Depth",
    "lfo2Rate",
    "lfo3Depth",
    "lfo3Rate",
    "lfo4Depth",
    "lfo4Rate",
    "pitch",
    "decay",
    "sustain",
    "body",
    "transitRate",
    "glide",
    "wander",
    "width",
    "tremoloRate",
    "envAmount",
    "envAttack",
    "envDecay",
    "envSustain",
    "moonFeedback",
    "moonMix",
    "lfoPhase",
    "lfo2Phase",
    "lfo3Phase",
    "lfo4Phase"
} };

juce::StringArray destinationNames()
{
    return juce::StringArray (names, numDestinations);
}

juce::StringArray wheelDestinationNames()
{
    auto list = destinationNames();
    // Pushes "Edge" from 1 to 2 and the last entry from 59 to 60.
    list.insert (1, "Tremolo");
    return list;
}

const std::vector<DestinationSection>& destinationSections()
{
    // Each index from 0 to 59 stands here exactly once. One left out could not be reached by
    // stepping, and a repeated one would send stepThrough back to its first place. Decay and
    // Sustain, stored at 42 and 43, are shown here between Attack (5) and Release (6).
    static const std::vector<DestinationSection> sections {
        { nullptr, { 0 } },
        { "Bank", { 1, 2, 3, 4, 5, 42, 43, 6, 7, 8, 9, 10 } },
        { "Osc", { 41, 11, 12, 13, 14, 15, 16, 17, 18, 44, 45 } },
        { "Solar wind", { 19, 20, 21, 22 } },
        { "Sky", { 23, 24, 25, 26, 27, 28, 29, 30 } },
        { "Voice", { 46, 47, 48, 49 } },
        { "Moonbounce", { 54, 55 } },
        { "The LFOs", { 31, 32, 33, 34, 56, 35, 36, 57, 37, 38, 58, 39, 40, 59 } },
        { "Mod envelope", { 50, 51, 52, 53 } },
    };
    return sections;
}

std::vector<int> destinationOrder()
{
    std::vector<int> order;
    for (const auto& section : destinationSections())
        order.insert (order.end(), section.indices.begin(), section.indices.end());
    return order;
}

namespace
{
// Finds current in order and moves by places, not by index: in the destination menu one step up
// from 5 gives 42, and one step up from 43 gives 6. order must not be empty, or the upper limit
// below would be -1.
int stepThrough (const std::vector<int>& order, int current, int step)
{
    int position = 0;
    for (int i = 0; i < (int) order.size(); ++i)
    {
        if (order[(size_t) i] == current)
        {
            position = i;
            break;
        }
    }
    const auto target = juce::jlimit (0, (int) order.size() - 1, position + step);
    return order[(size_t) target];
}
} // namespace

int stepDestination (int current, int step)
{
    return stepThrough (destinationOrder(), current, step);
}

int stepWheelDestination (int current, int step)
{
    std::vector<int> order { 0, 1 };
    // Entry 0 is already in front, so it is skipped; the others move up by one. One step up from 6
    // (Attack) therefore gives 43 (Decay).
    for (auto index : destinationOrder())
        if (index != 0)
            order.push_back (index + 1);
    return stepThrough (order, current, step);
}

const char* destinationTarget (float rawChoice) noexcept
{
    // Converting a NaN or an infinity to int is undefined, so both count as no destination.
    if (! std::isfinite (rawChoice))
        return nullptr;
    const auto index = (int) juce::jlimit (0.0f, (float) (numDestinations - 1), rawChoice);
    return destinationTargets[(size_t) index];
}

const char* wheelDestinationTarget (float rawChoice) noexcept
{
    if (! std::isfinite (rawChoice))
        return nullptr;
    // Unlike destinationTarget, a value past the end gives null instead of the last entry: 60.9
    // still moves "lfo4Phase", 61 moves nothing.
    if (rawChoice < 2.0f || rawChoice >= (float) (numDestinations + 1))
        return nullptr;
    return destinationTargets[(size_t) ((int) rawChoice - 1)];
}
} // namespace sorvane::params
