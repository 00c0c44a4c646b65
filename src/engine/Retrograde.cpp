/*
 * Records the block into one stereo buffer while the other, holding the last finished segment, is
 * read from its end to its start and mixed into the output. Both directions run off one counter,
 * recordIndex: it is the write position, and playLength - recordIndex - 1 is the read position.
 * When the counter reaches segmentLength the buffers swap roles and the newly worked out length
 * takes effect. prepare must run before process, which returns at once while the buffers are
 * empty.
 */
#include "engine/Retrograde.h"

#include "engine/Sanitise.h"
#include "engine/SilentPaths.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
int retrogradeSegmentLength (const RetrogradeParams& params, double sampleRate, int capacity) noexcept
{
    static constexpr double bars[] { 0.5, 1.0, 2.0, 4.0 };
    const auto barCount = bars[std::clamp (params.barsIndex, 0, 3)];
    const auto bpm = finiteOr (params.bpm, 120.0);
    const auto beats = clampFinite (params.beatsPerBar, 0.0, 1.0e6, 4.0);

    // Computed in double and limited before the conversion: a tempo near 0 would otherwise overflow the int.
    const auto length = bpm > 0.0 ? beats * sampleRate * barCount * 60.0 / bpm : 1.0e18;
    // The negated test also sends a NaN length here. For scale, 4 beats at 120 bpm, 48 kHz and one
    // bar give 4 * 48000 * 60 / 120 = 96000 samples.
    if (! (length >= 1024.0))
        return std::min (1024, std::max (capacity, 1));
    return static_cast<int> (std::min (length, static_cast<double> (std::max (capacity, 1))));
}

void RetrogradeBuffers::prepare (double rate, float initialAmount)
{
    sampleRate = safeRate (rate);
    const auto size = static_cast<size_t> (8.0 * sampleRate) + 1;
    for (auto& buffer : buffers)
        for (auto& channel : buffer)
            channel.resize (size);
    clear();
    activeBuffer = 0;
    retroWasRunning = false;
    amount.reset (static_cast<int> (0.05 * sampleRate));
    amount.setCurrentAndTargetValue (clampFinite (initialAmount, 0.0f, 1.0f, 0.0f));
}

void RetrogradeBuffers::clear() noexcept
{
    for (auto& buffer : buffers)
        for (auto& channel : buffer)
            std::fill (channel.begin(), channel.end(), 0.0f);
    // A segmentLength of 0 makes process take the current length at once, and a playLength of 0
    // keeps the read position negative, so nothing plays until a first segment is complete.
    recordIndex = 0;
    segmentLength = 0;
    playLength = 0;
}

void RetrogradeBuffers::process (const RetrogradeParams& params, float* left, float* right, int numSamples) noexcept
{
    const auto c = capacity();
    if (left == nullptr || numSamples <= 0 || c < 1)
        return;

    const auto target = clampFinite (params.amount, 0.0f, 1.0f, 0.0f);
    if (! juce::approximatelyEqual (target, amount.getTargetValue()))
        amount.setTargetValue (target);

    const auto length = retrogradeSegmentLength (params, sampleRate, c);

    // Only the start of the transport clears; after a stop, recording and playback carry on with
    // the old segments.
    if (params.transportRunning && ! retroWasRunning)
        clear();
    retroWasRunning = params.transportRunning;
    if (segmentLength < 1)
        segmentLength = length;

    // 15 ms is 720 samples at 48 kHz; a 1024-sample segment limits the fade to 256, so its two
    // fades cannot overlap.
    const auto fade = std::min (static_cast<int> (0.015 * sampleRate), segmentLength / 4);
    float* channels[2] { left, right };

    // Off and settled (the amount stays at its target, at most 0.0001): nothing is added to the output, so only the
    // recording runs on, in runs between segment ends.
    if (useSilentPaths() && ! amount.isSmoothing() && amount.getTargetValue() <= 0.0001f && length >= 1
        && segmentLength >= 1)
    {
        for (int j = 0; j < numSamples;)
        {
            if (recordIndex >= segmentLength)
            {
                playLength = segmentLength;
                activeBuffer = 1 - activeBuffer;
                recordIndex = 0;
                segmentLength = length;
            }
            // The swap above leaves recordIndex below segmentLength, so a run is at least one
            // sample and stays inside the segment.
            const auto run = std::min (numSamples - j, segmentLength - recordIndex);
            for (size_t k = 0; k < 2; ++k)
            {
                if (channels[k] == nullptr)
                    continue;
                auto* recording = buffers[(size_t) activeBuffer][k].data() + recordIndex;
                std::copy (channels[k] + j, channels[k] + j + run, recording);
                if (params.solo)
                    std::fill (channels[k] + j, channels[k] + j + run, 0.0f);
            }
            recordIndex += run;
            j += run;
        }
        return;
    }

    for (int j = 0; j < numSamples; ++j)
    {
        if (recordIndex >= segmentLength)
        {
            playLength = segmentLength;
            activeBuffer = 1 - activeBuffer;
            recordIndex = 0;
            segmentLength = length;
        }

        // Drawn once per sample, outside the channel loop, so both channels share one ramp.
        const auto a = amount.getNextValue();
        auto g = 1.0f;
        // With playLength 96000 and fade 720, the gain is 0 at index 0, 0.5 at 360 and 0 again at
        // 95999.
        if (fade >= 1)
            g = std::clamp (static_cast<float> (std::min (playLength - recordIndex - 1, recordIndex)) / fade, 0.0f,
                            1.0f);

        const auto r = playLength - recordIndex - 1;
        auto& recording = buffers[(size_t) activeBuffer];
        auto& playing = buffers[(size_t) (1 - activeBuffer)];

        for (size_t k = 0; k < 2; ++k)
        {
            auto* channel = channels[k];
            if (channel == nullptr)
                continue;
            const auto input = channel[j];
            recording[k][(size_t) recordIndex] = input;
            // r turns negative when the new segment outlasts the finished one; the rest of it then
            // gets no reversed sound.
            const auto wet = (a > 0.0001f && r >= 0 && r < playLength) ? g * a * playing[k][(size_t) r] : 0.0f;
            if (params.solo)
                channel[j] = wet;
            else if (wet != 0.0f)
                channel[j] = input + wet;
        }

        ++recordIndex;
    }
}
} // namespace sorvane::engine
