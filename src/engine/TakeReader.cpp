#include "engine/TakeReader.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
namespace
{
/** The take's trim window, kept inside its audio. */
struct Window
{
    int start = 0;
    int end = 0;
};

Window trimWindow (const ostvel::VoiceSample& take) noexcept
{
    const int n = take.audio.getNumSamples();
    const int start = juce::jlimit (0, std::max (n - 1, 0), take.trimStart);
    const int end = juce::jlimit (start + 1, std::max (n, start + 1), take.trimEnd());
    return { start, end };
}

/** Brings x into [lo, hi) by whole steps of `span`, as repeated adding or subtracting would, in bounded time. */
double wrapBySteps (double x, double lo, double hi, double span) noexcept
{
    if (! std::isfinite (x))
        return lo;

    if (span <= 0.0)
        return x;

    if (x >= hi)
        x -= span * (std::floor ((x - hi) / span) + 1.0);

    if (x < lo)
        x += span * std::ceil ((lo - x) / span);

    // Rounding may leave x a hair outside; a final step settles it.
    if (x >= hi)
        x -= span;

    if (x < lo)
        x += span;

    return x;
}

/** Linear interpolation of one channel at p, clamped to the window. */
inline float readAt (const float* data, double p, const Window& w) noexcept
{
    const int i = (int) p;
    const int a = juce::jlimit (w.start, w.end - 1, i);
    const int b = juce::jlimit (w.start, w.end - 1, i + 1);
    return data[a] + (data[b] - data[a]) * (float) (p - (double) i);
}

/** The grain window at age over length, the formula itself. */
inline float hannAt (float age, float length) noexcept
{
    return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * age / length);
}

/** The window of a grain at its age: the shared value when there is one for this age, else the formula. */
inline float grainWindow (GrainWindows* windows, float age, float length) noexcept
{
    return windows != nullptr ? windows->at (age, length) : hannAt (age, length);
}

/** Adds every active grain's windowed sample to the sums and moves the grains on by d. A grain whose read position
    is inside the window (the usual case) needs neither the wrap nor the clamps: its sample pair is i and i + 1. */
template <bool stereo>
inline void addGrains (std::array<Grain, 8>& grains, GrainWindows* windows, const float* left, const float* right,
                       const Window& window, double steady, double d, float& leftSum, float& rightSum) noexcept
{
    const double lo = (double) window.start;
    const double hi = (double) window.end - 1.0;

    for (auto& g : grains)
    {
        if (! g.active || ! (g.length > 0.0f))
            continue;

        const float w = grainWindow (windows, g.age, g.length);

        float l, r;
        const double p0 = g.position;

        if (p0 >= lo && p0 < hi)
        {
            const int i = (int) p0;
            const auto fraction = (float) (p0 - (double) i);
            l = left[i] + (left[i + 1] - left[i]) * fraction;
            r = stereo ? right[i] + (right[i + 1] - right[i]) * fraction : l;
        }
        else
        {
            double p = p0;

            if (p >= hi)
                p -= steady;

            if (p < lo)
                p += steady;

            // Keeps the integer conversion defined whatever the read position became.
            p = std::isfinite (p) ? juce::jlimit (lo, hi, p) : lo;

            l = readAt (left, p, window);
            r = stereo ? readAt (right, p, window) : l;
        }

        g.position += d;
        g.age += 1.0f;

        if (g.age >= g.length)
            g.active = false;

        leftSum += w * l;
        rightSum += w * r;
    }
}
} // namespace

void GrainWindows::prepare (int longest)
{
    entries.assign ((size_t) std::max (longest, 0), Entry {});
}

float GrainWindows::at (float age, float length) noexcept
{
    // Grains age in whole samples from 0; any other age is worked out as it comes.
    const auto index = (int) age;
    if (! (age >= 0.0f && (float) index == age && index < (int) entries.size()))
        return hannAt (age, length);

    auto& entry = entries[(size_t) index];
    if (entry.length != length)
        entry = { length, hannAt (age, length) };
    return entry.value;
}

void TakeReader::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    grainLength = (float) (grainMs * 0.001 * sampleRate);
    reset();
}

void TakeReader::reset() noexcept
{
    for (auto& g : grains)
        g = Grain {};

    countdown = 1.0f;
    sinceSpawn = 0.0f;
    started = false;
    position = 0.0;
    lastGrain = -1;
}

float TakeReader::next (const ostvel::VoiceSample* take) noexcept
{
    if (take == nullptr || take->steadyLength <= 64 || take->audio.getNumSamples() <= 0
        || take->audio.getNumChannels() <= 0)
    {
        rightOut = 0.0f;
        return 0.0f;
    }

    const double steady = (double) take->steadyLength;
    const double steadyStart = (double) take->steadyStart;
    double d = take->sampleRate / sampleRate * (double) ratio;

    if (! std::isfinite (d))
        d = 0.0;

    const auto window = trimWindow (*take);

    if (seekRequest)
    {
        seekRequest = false;
        position = steady * seekPosition;
    }

    const float s0 = sinceSpawn;
    sinceSpawn += 1.0f;
    countdown -= 1.0f;

    if (countdown <= 0.0f)
    {
        countdown += 0.25f * grainLength;
        const double advance = started ? (double) s0 + 1.0 : 0.25 * (double) grainLength;
        started = true;
        sinceSpawn = 0.0f;

        position += advance * (syncSpeed > 0.0 ? syncSpeed : d);

        if (! std::isfinite (position))
            position = 0.0;

        if (loop)
        {
            position = wrapBySteps (position, 0.0, steady, steady);
        }
        else if (position >= steady)
        {
            finished = true;
            position = steady;
        }
        else if (position < 0.0)
        {
            finished = true;
            position = 0.0;
        }

        playhead = juce::jlimit (0.0, 1.0, position / steady);

        if (! finished)
        {
            double start = position + steadyStart;

            if (syncSpeed > 0.0 && lastGrain >= 0 && grains[(size_t) lastGrain].active)
                start = findSplice (*take, start, grains[(size_t) lastGrain].position, d);

            for (int k = 0; k < (int) grains.size(); ++k)
            {
                auto& g = grains[(size_t) k];

                if (! g.active)
                {
                    g.position = start;
                    g.age = 0.0f;
                    g.length = grainLength;
                    g.active = true;
                    lastGrain = k;
                    break;
                }
            }
        }
    }

    const float* left = take->audio.getReadPointer (0);
    const float* right = take->audio.getNumChannels() > 1 ? take->audio.getReadPointer (1) : left;
    float leftSum = 0.0f;
    float rightSum = 0.0f;

    if (right == left)
        addGrains<false> (grains, windows, left, left, window, steady, d, leftSum, rightSum);
    else
        addGrains<true> (grains, windows, left, right, window, steady, d, leftSum, rightSum);

    rightOut = take->gain * 0.5f * rightSum;
    return take->gain * 0.5f * leftSum;
}

double TakeReader::findSplice (const ostvel::VoiceSample& take, double plannedStart, double previousPosition,
                               double speed) const noexcept
{
    if (take.audio.getNumSamples() <= 0 || take.audio.getNumChannels() <= 0)
        return plannedStart;

    const auto window = trimWindow (take);
    const double steady = (double) take.steadyLength;
    const float* data = take.audio.getReadPointer (0);
    const int reach = (int) (take.sampleRate * 0.01);
    const int length = juce::jlimit (32, 256, (int) (0.5f * grainLength));

    const auto sampleAt = [&] (double x) noexcept
    {
        // Into trimStart .. trimEnd - 1 inclusive: only positions beyond the last sample step back.
        x = wrapBySteps (x, (double) window.start, std::nextafter ((double) window.end - 1.0, 1.0e300), steady);
        return data[juce::jlimit (window.start, window.end - 1, (int) juce::jlimit (-1.0e9, 1.0e9, x))];
    };

    const auto score = [&] (int k) noexcept
    {
        double cross = 0.0;
        double energy = 1.0e-9;

        for (int i = 0; i < length; i += 2)
        {
            const double candidate = sampleAt (plannedStart + k + i * speed);
            const double continuation = sampleAt (previousPosition + i * speed);
            cross += candidate * continuation;
            energy += candidate * candidate;
        }

        return cross / std::sqrt (energy);
    };

    int best = 0;
    double bestScore = -1.0e30;

    for (int k = -reach; k <= reach; k += 4)
    {
        const double s = score (k);

        if (s > bestScore)
        {
            bestScore = s;
            best = k;
        }
    }

    const int coarse = best;

    for (int k = coarse - 3; k <= coarse + 3; ++k)
    {
        const double s = score (k);

        if (s > bestScore)
        {
            bestScore = s;
            best = k;
        }
    }

    return plannedStart + best;
}
} // namespace sorvane::engine
