/*
 * Measures sample buffers for tests: pitch, level, peaks, onset and intervals. estimatePitch does
 * the most work: it compares the signal with delayed copies of itself, normalises the differences,
 * takes the first clear dip and refines it between samples. The other functions are single passes
 * or formulas.
 */
#include "support/AudioAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvik::testing
{
double estimatePitch (const float* x, int n, double rate, double minHz, double maxHz)
{
    // Lags are periods in samples: at 48000 Hz, a maxHz of 5000 gives 9.
    const auto lo = std::max (2, (int) (rate / maxHz));
    const auto hi = std::min (n / 2, (int) (rate / minHz) + 1);
    if (hi <= lo + 2)
        return 0.0;

    // The lags reach hi + 1, so the window ends that far before the last sample.
    const auto window = n - hi - 1;
    std::vector<double> d ((size_t) hi + 2, 0.0);
    for (int tau = 1; tau <= hi + 1; ++tau)
    {
        double sum = 0.0;
        for (int i = 0; i < window; ++i)
        {
            const auto diff = (double) x[i] - (double) x[i + tau];
            sum += diff * diff;
        }
        d[(size_t) tau] = sum;
    }

    // Cumulative-mean normalised difference.
    std::vector<double> r (d.size(), 1.0);
    double running = 0.0;
    for (int tau = 1; tau < (int) d.size(); ++tau)
    {
        running += d[(size_t) tau];
        // Silence leaves the running sum at 0; the value 1 then keeps it from passing as periodic.
        r[(size_t) tau] = running > 0.0 ? d[(size_t) tau] * tau / running : 1.0;
    }

    int best = -1;
    for (int tau = lo; tau <= hi; ++tau)
    {
        // The first dip wins, not the deepest, because multiples of the period dip as well and
        // would give too low a pitch.
        if (r[(size_t) tau] < 0.15)
        {
            while (tau + 1 <= hi && r[(size_t) tau + 1] < r[(size_t) tau])
                ++tau;
            best = tau;
            break;
        }
    }
    if (best < 0)
        return 0.0;

    const auto a = r[(size_t) best - 1], b = r[(size_t) best], c = r[(size_t) best + 1];
    const auto denominator = a - 2.0 * b + c;
    // A nearly flat parabola has no usable vertex, so the whole lag stands.
    const auto shift = std::abs (denominator) > 1.0e-12 ? 0.5 * (a - c) / denominator : 0.0;
    return rate / ((double) best + std::clamp (shift, -1.0, 1.0));
}

double rms (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * (double) x[i];
    return n > 0 ? std::sqrt (sum / n) : 0.0;
}

double peakOrInfinity (const float* x, int n)
{
    double peak = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // Checked explicitly, because std::max would keep the old peak when compared with NaN.
        if (! std::isfinite (x[i]))
            return std::numeric_limits<double>::infinity();
        peak = std::max (peak, (double) std::abs (x[i]));
    }
    return peak;
}

int firstAbove (const float* x, int n, float threshold)
{
    for (int i = 0; i < n; ++i)
        if (std::abs (x[i]) > threshold)
            return i;
    return -1;
}

double semitonesBetween (double a, double b)
{
    return 12.0 * std::log2 (b / a);
}
std::vector<float> leftOf (const juce::AudioBuffer<float>& buffer)
{
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

float peakOf (const std::vector<float>& x, int first, int count)
{
    float peak = 0.0f;
    // A negative first shortens the range: first -2 with count 5 reads samples 0 to 2.
    for (int i = std::max (first, 0); i < std::min (first + count, (int) x.size()); ++i)
        peak = std::max (peak, std::abs (x[(size_t) i]));
    return peak;
}
} // namespace torvik::testing
