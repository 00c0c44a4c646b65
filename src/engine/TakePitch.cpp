/*
 * Finds the root note of a take by measuring pitch in several stretches and accepting the result
 * only when they agree. estimateRoot cuts the samples into equal segments, runs segmentPitch on
 * each and takes the median of the confident notes. Both return a default PitchEstimate on
 * failure, whose note of -1 is what estimateRoot tests for.
 */
#include "engine/TakePitch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace sorvane::take
{
PitchEstimate segmentPitch (const float* samples, int count, double rate, float threshold)
{
    if (samples == nullptr || count <= 0 || ! (rate >= 8000.0) || ! std::isfinite (rate))
        return {};

    // Lags between note 88 (about 1318.5 Hz) and note 24 (about 32.7 Hz).
    const int lo = (int) (rate / (440.0 * std::pow (2.0, 19.0 / 12.0)));
    // At 48000 Hz lo is 36 and hi is 1467, so at most 5868 samples are used and fewer than 2934
    // fail.
    const int hi = (int) (rate / (440.0 * std::pow (2.0, -3.75)));
    const int used = std::min (4 * hi, count);

    if (lo >= hi || used < 2 * hi)
        return {};

    std::vector<double> x ((size_t) used);
    double mean = 0.0;

    for (int i = 0; i < used; ++i)
    {
        x[(size_t) i] = samples[i];
        mean += samples[i];
    }

    mean /= (double) used;
    double energy = 0.0;

    for (auto& v : x)
    {
        v -= mean;
        energy += v * v;
    }

    // The negated test makes NaN samples fail here along with near-silence.
    if (! (energy >= 1.0e-9))
        return {};

    // Cumulative-mean-normalised difference (de Cheveigné and Kawahara's YIN), from the shortest lag on.
    std::vector<double> r ((size_t) (hi - lo + 1), 1.0);
    double running = 0.0;

    for (int tau = lo; tau <= hi; ++tau)
    {
        double d = 0.0;

        for (int m = 0; m + tau < used; ++m)
        {
            const double diff = x[(size_t) m] - x[(size_t) (m + tau)];
            d += diff * diff;
        }

        running += d;
        // Divides d by the mean difference so far: differences of 4 then 2 give 1, then 2 * 2 / 6
        // = 0.67.
        r[(size_t) (tau - lo)] = running > 0.0 ? d * (double) (tau - lo + 1) / running : 1.0;
    }

    int found = -1;

    // Takes the first lag under the threshold, not the lowest of all, because multiples of the
    // period match about as well and would give too low a note.
    for (int tau = lo; tau <= hi; ++tau)
        if (r[(size_t) (tau - lo)] < threshold)
        {
            found = tau;
            break;
        }

    if (found < 0)
        return {};

    while (found < hi && r[(size_t) (found + 1 - lo)] < r[(size_t) (found - lo)])
        ++found;

    const int note = (int) std::lround (12.0 * std::log2 (rate / found / 440.0) + 69.0);

    if (note < 24 || note > 88)
        return {};

    PitchEstimate result;
    result.note = note;
    result.confidence = (float) std::clamp (1.0 - r[(size_t) (found - lo)], 0.0, 1.0);
    result.frequency = (float) (rate / found);
    return result;
}

PitchEstimate estimateRoot (const float* samples, int count, double rate)
{
    if (samples == nullptr || count <= 0 || ! (rate >= 8000.0) || ! std::isfinite (rate))
        return {};

    const int segment = std::max ((int) (0.4 * rate), 1);
    const int segments = std::min (count / segment, 5);

    if (segments < 3)
        return {};

    const int each = count / segments;
    std::vector<int> notes;
    double confidence = 0.0;

    for (int i = 0; i < segments; ++i)
    {
        const auto pitch = segmentPitch (samples + (size_t) i * (size_t) each, each, rate, 0.15f);

        if (pitch.note >= 0 && pitch.confidence >= 0.8f)
        {
            notes.push_back (pitch.note);
            confidence += pitch.confidence;
        }
    }

    // One segment may drop out: five segments need four notes, three need two.
    if ((int) notes.size() < segments - 1 || notes.empty())
        return {};

    std::sort (notes.begin(), notes.end());
    // An even count takes the upper middle, so 60, 60, 61, 61 gives 61.
    const int median = notes[notes.size() / 2];

    for (auto n : notes)
        if (std::abs (n - median) > 1)
            return {};

    PitchEstimate result;
    result.note = median;
    result.confidence = (float) (confidence / (double) notes.size());
    result.frequency = (float) (440.0 * std::pow (2.0, (median - 69) / 12.0));
    return result;
}
} // namespace sorvane::take
