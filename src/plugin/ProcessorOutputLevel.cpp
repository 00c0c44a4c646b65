// The end of the output chain: the output level with its slow glide after a patch change, and the kill fade that
// fades out, clears the tails and silences the old voices, then fades back in.

#include "plugin/SorvaneProcessor.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
namespace
{
/** Gain of a level in dB; at or below -100 dB silence. */
float decibelGain (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

/** from moved toward to by step (not negative), never beyond it. */
float moveToward (float from, float to, float step) noexcept
{
    return from < to ? std::min (from + step, to) : std::max (from - step, to);
}

constexpr float glideDecibelsPerSecond = 12.0f;
constexpr float jumpDecibelsPerSecond = 1200.0f;
constexpr double killOutSeconds = 0.008;
constexpr double killInSeconds = 0.03;
} // namespace

void SorvaneProcessor::setLevelTarget() noexcept
{
    const auto target = blockParameters.rawValue (renderParameterIndices().level);

    if (levelReset)
    {
        levelNow = target;
        levelReset = false;
        levelGlide.exchange (false);
    }

    // Nothing sounds, so the level may move at once instead of gliding.
    if (levelGlide.load() && outputPeak <= 0.0001f)
        levelGlide.exchange (false);

    const auto gliding = levelGlide.load() && target != levelNow;
    if (gliding && ! wasGliding)
        synth.newVoiceStamp = synth.ageCounter;
    wasGliding = gliding;

    levelStart = levelNow;
    levelStep = (float) ((gliding ? glideDecibelsPerSecond : jumpDecibelsPerSecond) / renderRate);

    // Notes started during a slow glide sound at the new level at once, while the notes before them glide: they are
    // offset by what the glide still lacks at the middle of the block.
    synth.newVoiceGainOn = gliding;
    const auto reached = moveToward (levelStart, target, levelStep * (float) (timing.numSamples / 2 + 1));
    synth.newVoiceGain = gliding ? decibelGain (target - reached) : 1.0f;
}

void SorvaneProcessor::applyOutputLevel (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto index = renderParameterIndices().level;
    const auto target = blockParameters.rawValue (index);
    const auto modulated = blockParameters.modulatedValue (index);
    const auto numSamples = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();

    if (target == levelNow)
    {
        buffer.applyGain (decibelGain (modulated));
        return;
    }

    const auto offset = modulated - target;
    for (int k = 0; k < numSamples; ++k)
    {
        const auto gain = decibelGain (offset + moveToward (levelStart, target, (float) (k + 1) * levelStep));
        for (int ch = 0; ch < channels; ++ch)
            buffer.getWritePointer (ch)[k] *= gain;
    }

    levelNow = moveToward (levelStart, target, (float) numSamples * levelStep);
    if (levelNow == target && levelGlide.exchange (false))
    {
        // A patch change that landed after this block read its parameters asked for a glide to a level the block has
        // not seen: clearing the glide that ended here must not erase that one. patchChanged comes after the patch's
        // level is set, so once its request has been taken here the new level can be read.
        if (blockParameters.sources[(size_t) index].load() != target)
            levelGlide.store (true);
    }
}

void SorvaneProcessor::runKillFade (juce::AudioBuffer<float>& buffer) noexcept
{
    if (killStage == 0 || buffer.getNumChannels() < 1)
        return;

    const auto stepOut = (float) (1.0 / (renderRate * killOutSeconds));
    const auto stepIn = (float) (1.0 / (renderRate * killInSeconds));
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : left;

    auto silent = false;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // After the fade-out the rest of the block is silent; the fade-in begins with the next block.
        if (silent)
        {
            left[i] = right[i] = 0.0f;
            continue;
        }

        if (killStage == 1)
        {
            killGain -= stepOut;
            if (killGain <= 0.0f)
            {
                killGain = 0.0f;
                resetAfterKill();
                killStage = 2;
                silent = true;
            }
        }
        else
        {
            killGain += stepIn;
            if (killGain >= 1.0f)
            {
                killGain = 1.0f;
                killStage = 0;
            }
        }

        left[i] *= killGain;
        if (right != left)
            right[i] *= killGain;
        if (killStage == 0)
            break;
    }
}

void SorvaneProcessor::resetAfterKill() noexcept
{
    space.reset();
    moonbounce.clear();

    // Voices started during the fade-out carry a larger age and survive.
    if (killSilencesOlder)
    {
        for (size_t k = 0; k < synth.voices.size(); ++k)
        {
            if (synth.voiceAges[k] > killStamp)
                continue;
            synth.voices[k].stage = engine::idle;
            synth.voices[k].level = 0.0f;
            synth.voiceNotes[k] = -1;
        }
    }

    if (killReleasesAirlock && synth.droneGate > 0.0f)
    {
        synth.droneOn = false;
        synth.droneGate = 0.0f;
        for (auto& v : synth.voices)
            v.takeGateClosing = false;

        // The message thread switches "airlock" off; until then the switch counts as off.
        airlockReleased.exchange (true);
        requestHandOver();
    }

    lowCutA.reset();
    lowCutB.reset();
    temperatureFilters.reset();
    killSilencesOlder = false;
}
} // namespace sorvane
