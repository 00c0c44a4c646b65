/*
 * Turns one temperature into a low-pass, a high-pass and a trim gain, then runs up to two channels
 * through the filters in series. designTemperature keeps no state, so its result can be made
 * anywhere and handed to process later. prepare has to come before process, because it gives the
 * filters their types and rate. Filter states carry over from block to block until reset.
 */
#include "engine/Temperature.h"

#include "engine/Sanitise.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
namespace
{
// At 22050 Hz the limit is 9922.5, so 20 kHz is cut to that; at 48000 Hz it is 21600 and 20 kHz
// passes.
float belowNyquist (float cutoff, double rate) noexcept
{
    // 20 kHz is at or above half the rate below 40 kHz: the filter's tan() would blow up there.
    return std::min (cutoff, static_cast<float> (0.45 * rate));
}
} // namespace

TemperatureDesign designTemperature (float temperature, float resonance, double sampleRate) noexcept
{
    const auto rate = safeRate (sampleRate);
    const auto t = clampFinite (temperature, -1.0f, 1.0f, 0.0f);
    const auto res = clampFinite (resonance, 0.0f, 1.0f, 0.0f);
    // At least one of cool and hot is 0. Temperature -0.5 gives cool 0.66 and hot 0, so the
    // low-pass falls to about 2.4 kHz and the high-pass stays at 16 Hz.
    const auto cool = std::pow (std::clamp (-t, 0.0f, 1.0f), 0.6f);
    const auto hot = std::pow (std::clamp (t, 0.0f, 1.0f), 0.6f);

    TemperatureDesign d;
    d.coolCutoff = belowNyquist (20000.0f * std::pow (0.04f, cool), rate);
    d.coolResonance = 0.70710677f + res * 3.2928932f * cool;
    d.hotCutoff = belowNyquist (16.0f * std::pow (18.75f, hot), rate);
    d.hotResonance = 0.70710677f + res * 3.2928932f * hot;
    // Q 4 gives 1 / sqrt (5.66), about 0.42; the resting Q gives 1.
    d.trim = 1.0f / std::sqrt (std::max (1.0f, std::max (d.coolResonance, d.hotResonance) / 0.70710677f));
    return d;
}

void TemperatureFilters::prepare (double rate)
{
    sampleRate = safeRate (rate);
    coolFilter.setType (StateVariableFilter::Type::lowpass);
    hotFilter.setType (StateVariableFilter::Type::highpass);
    coolFilter.prepare (sampleRate);
    hotFilter.prepare (sampleRate);
    const auto rest = designTemperature (0.0f, 0.0f, sampleRate);
    coolFilter.setCutoffFrequency (rest.coolCutoff);
    coolFilter.setResonance (rest.coolResonance);
    hotFilter.setCutoffFrequency (rest.hotCutoff);
    hotFilter.setResonance (rest.hotResonance);
    reset();
}

void TemperatureFilters::reset() noexcept
{
    coolFilter.reset();
    hotFilter.reset();
}

void TemperatureFilters::process (const TemperatureDesign& design, juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channels = std::min (buffer.getNumChannels(), 2);
    const auto n = buffer.getNumSamples();
    if (channels < 1 || n < 1)
        return;

    coolFilter.setCutoffFrequency (design.coolCutoff);
    coolFilter.setResonance (design.coolResonance);
    hotFilter.setCutoffFrequency (design.hotCutoff);
    hotFilter.setResonance (design.hotResonance);

    auto silent = true;
    for (int ch = 0; ch < channels && silent; ++ch)
        silent = allPositiveZero (buffer.getReadPointer (ch), n);
    // settle() comes before the rest test; a filter still ringing fails it, and its tail is
    // rendered below.
    if (silent)
    {
        coolFilter.settle();
        hotFilter.settle();
        // At rest with silent input both filters give +0.0f and stay at rest (the trim, positive, too).
        if (useSilentPaths() && coolFilter.isAtRest() && hotFilter.isAtRest() && design.trim >= 0.0f)
            return;
    }

    if (design.trim < 0.999f)
        buffer.applyGain (design.trim);

    // Two channels go side by side through both filters (the same operations per channel).
    if (channels == 2)
    {
        StateVariableFilter::processPair (coolFilter, hotFilter, buffer.getWritePointer (0), buffer.getWritePointer (1),
                                          n);
        return;
    }
    // Two channels have returned above, so this handles mono.
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            data[i] = hotFilter.processSample (ch, coolFilter.processSample (ch, data[i]));
    }
}
} // namespace sorvane::engine
