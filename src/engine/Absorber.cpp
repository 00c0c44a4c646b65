/*
 * Listens for narrow resonances that the wet signal has and the dry one lacks, and turns them down
 * in place with a chain of bell filters. The process call writes both signals, summed to mono,
 * into rings. Every half frame the rings become smoothed power spectra, the spectra become a score
 * per band, and the highest score peaks become targets for the partials. Every 32 samples the
 * partials move toward those targets and their coefficients are worked out again; between these
 * updates the active bells filter whole runs of samples. The sizes, tables and bins come from
 * prepare, so process does nothing until it has run.
 */
#include "engine/Absorber.h"

#include "engine/Lanes.h"
#include "engine/Pi.h"
#include "engine/Sanitise.h"
#include "engine/SilentPaths.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace sorvane::engine
{
namespace
{
// Both widths are in octaves. The narrow one is twice the 1/48 octave step between bands, so
// neighbouring narrow bands overlap and a peak cannot fall between two of them.
constexpr double narrowWidth = 1.0 / 24.0;
constexpr double wideWidth = 1.0;
} // namespace

void Absorber::prepare (double rate)
{
    sampleRate = safeRate (rate);
    // The longer frame at high rates keeps the bins narrow: 48000 / 8192 gives 5.9 Hz and 96000 /
    // 16384 the same, where 8192 points at 96000 would give 11.7 Hz.
    fftOrder = sampleRate > 60000.0 ? 14 : 13;
    frameSize = 1 << fftOrder;
    mask = frameSize - 1;
    hop = frameSize / 2;
    binWidth = sampleRate / frameSize;
    // The share of the old power kept at each analysis, for a time constant of 0.4 s. At 48000 a
    // hop of 4096 samples lasts 0.085 s, so about 0.81 is kept and 0.19 comes from the new frame.
    smoothing = std::exp (-(hop / sampleRate) / 0.4);

    if (transform.size != frameSize)
        transform.prepare (fftOrder);
    if (! frameworkTransform)
        fft.reset();
    else if (fft == nullptr || fft->getSize() != frameSize)
        fft = std::make_unique<juce::dsp::FFT> (fftOrder);

    const auto n = (size_t) frameSize;
    window.resize (n);
    // A Hann window, which fades the frame to zero at its ends so that a loud tone leaks little
    // into far bins and is not mistaken for a wide surround.
    for (size_t i = 0; i < n; ++i)
        window[i] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / frameSize));
    wetRing.resize (n);
    dryRing.resize (n);
    work.resize (frameworkTransform ? 2 * n : n);
    magnitude.resize (n / 2);
    wetPower.resize (n / 2);
    dryPower.resize (n / 2);
    // The sums have one entry more than the powers: entry i is the total of the bins below i, so
    // the total of bins lo to hi - 1 is sum[hi] - sum[lo] at any width.
    wetSum.resize (n / 2 + 1);
    drySum.resize (n / 2 + 1);

    // Count the bands first so that an unchanged rate resizes to the same length.
    const auto top = std::min (0.45 * sampleRate, 12000.0);
    const auto step = std::pow (2.0, 1.0 / 48.0);
    size_t count = 0;
    // The limit of 0.45 of the rate matters below about 26.7 kHz and keeps the tangent in
    // updatePartials finite and positive. At 48000 the limit is 12000 Hz, which gives 325 bands.
    // The loop that fills the bands must step exactly as this one does.
    for (auto f = 110.0; f < top; f *= step)
        ++count;
    bands.resize (count);
    auto f = 110.0;
    for (auto& band : bands)
    {
        band = f;
        f *= step;
    }
    narrowBins.resize (count);
    wideBins.resize (count);
    for (size_t b = 0; b < count; ++b)
    {
        narrowBins[b] = bandBins (bands[b], narrowWidth);
        wideBins[b] = bandBins (bands[b], wideWidth);
    }
    scores.resize (count);
    peaks.resize (count);

    // One-pole steps for an update every 32 samples, with time constants of 80 ms to deepen a cut,
    // 400 ms to let it go and 60 ms to move its frequency. At 48000 the attack step is about
    // 0.0083. The 32 must match the tick count in process.
    attack = static_cast<float> (1.0 - std::exp (-32.0 / sampleRate / 0.08));
    release = static_cast<float> (1.0 - std::exp (-32.0 / sampleRate / 0.4));
    glide = static_cast<float> (1.0 - std::exp (-32.0 / sampleRate / 0.06));
    // Also drops the tangents the partials kept, which were worked out for the former rate.
    reset();
}

// Leaves the buffers at their size, so it can run in the middle of processing. The scores and
// peaks of the last analysis are gone too, and cuts in progress end at once rather than fade.
void Absorber::reset() noexcept
{
    std::fill (wetRing.begin(), wetRing.end(), 0.0f);
    std::fill (dryRing.begin(), dryRing.end(), 0.0f);
    std::fill (wetPower.begin(), wetPower.end(), 0.0);
    std::fill (dryPower.begin(), dryPower.end(), 0.0);
    std::fill (wetSum.begin(), wetSum.end(), 0.0);
    std::fill (drySum.begin(), drySum.end(), 0.0);
    std::fill (scores.begin(), scores.end(), 0.0f);
    for (auto& p : partials)
        p = Partial {};
    writeIndex = 0;
    // The rings now hold nothing but zeros, so both count as quiet for a whole frame.
    wetQuiet = dryQuiet = frameSize;
    hopCounter = 0;
    tickCounter = 0;
    activeCount = 0;
    peakCount = 0;
}

void Absorber::process (const float* dryLeft, const float* dryRight, float* wetLeft, float* wetRight, int n,
                        float mixIn, bool holdIn) noexcept
{
    mix = clampFinite (mixIn, 0.0f, 1.0f, 0.0f);
    hold = holdIn;
    if (frameSize == 0 || n <= 0)
        return;

    // With the stage off, the first call that finds an active partial clears everything, so that
    // no old filter state or cut comes back when it is turned on again. Later calls only make this
    // test.
    if (! hold && mix <= 0.0f)
    {
        if (std::any_of (partials.begin(), partials.end(), [] (const Partial& p) { return p.active; }))
            reset();
        return;
    }

    for (int start = 0; start < n;)
    {
        // The bookkeeping of a run of samples first: the rings take the unfiltered input, and the bells' coefficients
        // and active list hold until the next update, which starts the next run.
        auto end = start;
        // The run stops one sample short of the next update, since that update must come before
        // the sample it falls on is filtered. From a counter of 0 the run has 31 samples; the next
        // starts with the update and has 32. The body has to run before the test: a call that
        // starts with the counter at 31 would otherwise never advance.
        do
        {
            const auto wet = 0.5f * (wetLeft[end] + wetRight[end]);
            const auto dry = 0.5f * (dryLeft[end] + dryRight[end]);
            wetRing[(size_t) writeIndex] = wet;
            dryRing[(size_t) writeIndex] = dry;
            writeIndex = (writeIndex + 1) & mask;
            wetQuiet = wet == 0.0f ? std::min (wetQuiet + 1, frameSize) : 0;
            dryQuiet = dry == 0.0f ? std::min (dryQuiet + 1, frameSize) : 0;

            // Both counters start together and the hop is a multiple of 32, so an analysis falls
            // on the same sample as an update. It goes first, and the update below already moves
            // toward the new targets.
            if (++hopCounter >= hop)
            {
                hopCounter = 0;
                analyse();
                findPeaks();
            }
            if (++tickCounter >= 32)
            {
                tickCounter = 0;
                updatePartials();
            }
            ++end;
        } while (end < n && tickCounter + 1 < 32);

        if (activeCount > 0)
            ringBells (wetLeft + start, wetRight + start, end - start);
        start = end;
    }
}

namespace
{
/** The active bells of a run as a wavefront: lanes 2b and 2b + 1 of the vectors hold bell b's left and right sides
    (half a vector's width of bells to a vector), and at step t bell b filters sample t - b, the output bell b - 1
    gave it at the step before. Every bell sees the samples in order with the operations of the one-bell filter, so
    the output is the bell chain's, sample for sample; the bells' dependency chains run side by side instead of one
    after another. V is Float8 in the AVX2 build and Float4 in the baseline one (whose registers hold four lanes). */
template <typename V, size_t vectors>
SORVANE_INLINE void wavefront (std::array<Partial, Absorber::maxPartials>& partials, const int* active, int bells,
                               float* left, float* right, int length) noexcept
{
    using Ints = IntsOf<V>;
    constexpr auto width = (int) (sizeof (V) / sizeof (float));
    constexpr auto perVector = width / 2;
    V a1[vectors], a2[vectors], a3[vectors], m1[vectors], ic1[vectors], ic2[vectors], x[vectors], bell[vectors];
    for (size_t q = 0; q < vectors; ++q)
        for (int lane = 0; lane < width; ++lane)
        {
            const auto b = perVector * (int) q + lane / 2;
            // With four lanes, vector 1 holds bell 2 in lanes 0 and 1 and bell 3 in lanes 2 and 3.
            bell[q][lane] = (float) b;
            // Lanes past the last bell get zero coefficients and states, so a part-filled vector
            // needs no code of its own.
            const auto* p = b < bells ? &partials[(size_t) active[b]] : nullptr;
            a1[q][lane] = p != nullptr ? p->a1 : 0.0f;
            a2[q][lane] = p != nullptr ? p->a2 : 0.0f;
            a3[q][lane] = p != nullptr ? p->a3 : 0.0f;
            m1[q][lane] = p != nullptr ? p->m1 : 0.0f;
            ic1[q][lane] = p == nullptr ? 0.0f : (lane % 2 == 0 ? p->ic1Left : p->ic1Right);
            ic2[q][lane] = p == nullptr ? 0.0f : (lane % 2 == 0 ? p->ic2Left : p->ic2Right);
            x[q][lane] = 0.0f;
        }

    // The lanes one bell on: the previous vector's last bell, then this vector's bells but its last.
    const auto shifted = [] (V before, V now)
    {
        if constexpr (width == 8)
            return __builtin_shufflevector (before, now, 6, 7, 8, 9, 10, 11, 12, 13);
        else
            return __builtin_shufflevector (before, now, 2, 3, 4, 5);
    };

    const auto lastVector = (size_t) ((bells - 1) / perVector);
    const auto lastLane = 2 * ((bells - 1) % perVector);
    const auto count = splatLanes<V> ((float) bells);
    // The last bell is bells - 1 steps behind the first, so the loop runs on by that many steps to
    // let it finish: 32 samples through 12 bells take 43 steps.
    for (int t = 0; t < length + bells - 1; ++t)
    {
        V in {};
        if (t < length)
        {
            // The first bell's input goes in the top two lanes because shifted takes the last bell
            // of the vector before.
            in[width - 2] = left[t];
            in[width - 1] = right[t];
        }
        // Bell b works at this step when it has a sample: b <= t, b > t - length, b < bells.
        const auto now = splatLanes<V> ((float) t), first = splatLanes<V> ((float) (t - length));
        V y[vectors];
        for (size_t q = 0; q < vectors; ++q)
        {
            const auto input = shifted (q == 0 ? in : x[q - 1], x[q]);
            // The state-variable filter with trapezoidal integration: band and low are its two
            // outputs, and each state becomes twice the output less its old value. The bell is the
            // input plus a share of the band output.
            const auto band = a1[q] * ic1[q] + a2[q] * (input - ic2[q]);
            const auto low = ic2[q] + a2[q] * ic1[q] + a3[q] * (input - ic2[q]);
            const auto works = (Ints) (bell[q] <= now) & (Ints) (bell[q] > first) & (Ints) (bell[q] < count);
            // A comparison fills a lane with ones or zeros, so this takes the new state where the
            // bell works and keeps the old one elsewhere. Without it a bell would take in values
            // that belong to no sample before its first and after its last, and its state would
            // not carry on correctly into the next run.
            ic1[q] = (V) ((works & (Ints) (2.0f * band - ic1[q])) | (~works & (Ints) ic1[q]));
            ic2[q] = (V) ((works & (Ints) (2.0f * low - ic2[q])) | (~works & (Ints) ic2[q]));
            y[q] = input + m1[q] * band;
        }
        // The outputs move to x only after all vectors are done: written inside the loop above,
        // they would hand the next vector this step's output in place of the last step's.
        for (size_t q = 0; q < vectors; ++q)
            x[q] = y[q];
        // The sample that leaves the last bell at this step. It is never later than sample t,
        // which was read above, so writing in place destroys no input still to come.
        const auto out = t - (bells - 1);
        if (out >= 0)
        {
            left[out] = y[lastVector][lastLane];
            right[out] = y[lastVector][lastLane + 1];
        }
    }

    for (int b = 0; b < bells; ++b)
    {
        auto& p = partials[(size_t) active[b]];
        const auto q = (size_t) (b / perVector);
        const auto lane = 2 * (b % perVector);
        p.ic1Left = ic1[q][lane];
        p.ic1Right = ic1[q][lane + 1];
        p.ic2Left = ic2[q][lane];
        p.ic2Right = ic2[q][lane + 1];
    }
}

/** The wavefront with as many vectors as the bells need. */
template <typename V>
SORVANE_INLINE void wavefrontSized (std::array<Partial, Absorber::maxPartials>& partials, const int* active, int bells,
                                    float* left, float* right, int length) noexcept
{
    static_assert (Absorber::maxPartials <= 12);
    constexpr auto perVector = (int) (sizeof (V) / sizeof (float)) / 2;
    // Rounds up: 5 bells take 3 vectors of four lanes or 2 of eight. Twelve bells in four lanes
    // need 6, the largest case here, which is why the assertion above guards the number of
    // partials.
    switch ((bells + perVector - 1) / perVector)
    {
        case 1: wavefront<V, 1> (partials, active, bells, left, right, length); return;
        case 2: wavefront<V, 2> (partials, active, bells, left, right, length); return;
        case 3: wavefront<V, 3> (partials, active, bells, left, right, length); return;
        case 4: wavefront<V, 4> (partials, active, bells, left, right, length); return;
        case 5: wavefront<V, 5> (partials, active, bells, left, right, length); return;
        default: wavefront<V, 6> (partials, active, bells, left, right, length); return;
    }
}

void wavefrontPlain (std::array<Partial, Absorber::maxPartials>& partials, const int* active, int bells, float* left,
                     float* right, int length) noexcept
{
    wavefrontSized<Float4> (partials, active, bells, left, right, length);
}

#if SORVANE_AVX2_PATHS
SORVANE_AVX2 void wavefrontAvx2 (std::array<Partial, Absorber::maxPartials>& partials, const int* active, int bells,
                                 float* left, float* right, int length) noexcept
{
    wavefrontSized<Float8> (partials, active, bells, left, right, length);
}
#endif
} // namespace

// Needs at least one active bell, which process checks. Both paths leave the filter states in the
// partials, so a run carries on where the one before it ended.
void Absorber::ringBells (float* left, float* right, int length) noexcept
{
#if SORVANE_AVX2_PATHS
    if (useAvx2Paths())
    {
        wavefrontAvx2 (partials, activeList.data(), activeCount, left, right, length);
        return;
    }
#endif
    wavefrontPlain (partials, activeList.data(), activeCount, left, right, length);
}

void Absorber::spectrum (const std::vector<float>& ring, int quiet, std::vector<double>& power,
                         std::vector<double>& sum) noexcept
{
    const auto n = frameSize;
    if (quiet >= n && useSilentPaths())
    {
        // A ring of zeros has a spectrum of +0.0 magnitudes: the powers only decay.
        sum[0] = 0.0;
        for (int i = 0; i < n / 2; ++i)
        {
            const auto zero = 0.0;
            // The full path's expression with a magnitude of zero, so that both paths give the
            // same powers.
            power[(size_t) i] = power[(size_t) i] * smoothing + zero * zero * (1.0 - smoothing);
            sum[(size_t) i + 1] = sum[(size_t) i] + power[(size_t) i];
        }
        return;
    }

    // The write index has already moved past the newest sample and so points at the oldest: the
    // frame is read in order of time.
    for (int i = 0; i < n; ++i)
        work[(size_t) i] = ring[(size_t) ((writeIndex + i) & mask)] * window[(size_t) i];
    if (fft != nullptr)
    {
        // Only the magnitudes below n / 2 are read: the transform leaves out the mirrored half's.
        std::fill (work.begin() + n, work.end(), 0.0f);
        fft->performFrequencyOnlyForwardTransform (work.data(), true);
        for (int i = 0; i < n / 2; ++i)
            magnitude[(size_t) i] = static_cast<double> (work[(size_t) i]);
    }
    else
    {
        transform.magnitudes (work.data(), magnitude.data());
    }

    sum[0] = 0.0;
    for (int i = 0; i < n / 2; ++i)
    {
        const auto m = magnitude[(size_t) i];
        power[(size_t) i] = power[(size_t) i] * smoothing + m * m * (1.0 - smoothing);
        sum[(size_t) i + 1] = sum[(size_t) i] + power[(size_t) i];
    }
}

// Rounds the band's edges to the nearest bins; hi is one past the last bin. At 48000 a narrow band
// at 1000 Hz runs from 985.7 to 1014.5 Hz and gives { 168, 174 }, six bins; the wide one gives {
// 121, 242 }. The clamps leave out bin 0, stay inside the spectrum and keep at least one bin, so
// that no mean divides by zero.
std::pair<int, int> Absorber::bandBins (double centre, double width) const noexcept
{
    const auto c = std::pow (2.0, width / 2.0);
    const auto half = frameSize / 2;
    const auto lo = std::clamp (static_cast<int> (std::floor (centre / c / binWidth + 0.5)), 1, half - 1);
    const auto hi = std::clamp (static_cast<int> (std::floor (c * centre / binWidth + 0.5)) + 1, lo + 1, half);
    return { lo, hi };
}

// How far the mean power of the narrow band stands above the mean of the rest of its octave, in
// dB: ten times the power gives 10 dB, a dip gives a negative value. The narrow bins are taken out
// of the surround so that a strong peak does not raise what it is measured against.
double Absorber::prominence (const std::vector<double>& sum, size_t band) const noexcept
{
    const auto [nLo, nHi] = narrowBins[band];
    const auto [wLo, wHi] = wideBins[band];
    const auto narrowSum = sum[(size_t) nHi] - sum[(size_t) nLo];
    const auto narrowCount = nHi - nLo;
    const auto m = (wHi - wLo) - narrowCount;
    const auto surround = (sum[(size_t) wHi] - sum[(size_t) wLo]) - narrowSum;
    // With no bins or next to no power around the band there is nothing to compare with, and the
    // answer is 0 dB. The small term in the logarithm keeps it finite when the narrow band is
    // empty.
    if (m >= 1 && surround > 1.0e-30)
        return 10.0 * std::log10 ((narrowSum / narrowCount) / (surround / m) + 1.0e-30);
    return 0.0;
}

void Absorber::analyse() noexcept
{
    spectrum (wetRing, wetQuiet, wetPower, wetSum);
    spectrum (dryRing, dryQuiet, dryPower, drySum);

    // The bands' bins depend only on the rate: prepare worked them out.
    auto mean = [] (const std::vector<double>& sum, std::pair<int, int> bins)
    {
        const auto [lo, hi] = bins;
        return (sum[(size_t) hi] - sum[(size_t) lo]) / (hi - lo);
    };

    auto loudest = 0.0;
    for (size_t b = 0; b < bands.size(); ++b)
        loudest = std::max (loudest, mean (wetSum, narrowBins[b]));

    // More mix lowers the threshold and raises the largest cut: 4 dB and 9 dB at mix 0 (reached
    // with hold), 1.5 dB and 18 dB at mix 1.
    const auto offset = 4.0 - 2.5 * mix;
    const auto ceiling = 9.0 + 9.0 * mix;
    for (size_t b = 0; b < bands.size(); ++b)
    {
        // Bands more than 50 dB below the loudest one score nothing, nor does any band when the
        // wet signal is as good as silent.
        if (! (loudest >= 1.0e-14) || mean (wetSum, narrowBins[b]) < loudest * 1.0e-5)
        {
            scores[b] = 0.0f;
            continue;
        }
        const auto o = prominence (wetSum, b);
        // A peak the dry signal has as well is taken off the score, but a dry dip counts as 0 and
        // adds nothing to it. At mix 0.5, 12 dB in the wet and 5 dB in the dry give 12 - 5 - 2.75
        // = 4.25 dB of cut.
        const auto p = mean (drySum, wideBins[b]) > 1.0e-14 ? std::max (0.0, prominence (drySum, b)) : 0.0;
        const auto score = o - p - offset;
        scores[b] = static_cast<float> (std::isfinite (score) ? std::clamp (score, 0.0, ceiling) : 0.0);
    }
}

void Absorber::findPeaks() noexcept
{
    const auto count = static_cast<int> (bands.size());
    peakCount = 0;
    for (int i = 1; i < count - 1; ++i)
    {
        const auto s = scores[(size_t) i];
        // The right side must be strictly lower, so a flat top gives one peak, at its last band:
        // scores of 3, 5, 5, 2 give the second 5. The two end bands lack a neighbour and cannot be
        // peaks.
        if (s > 0.25f && s >= scores[(size_t) i - 1] && s > scores[(size_t) i + 1])
            peaks[(size_t) peakCount++] = i;
    }

    // Highest score first; equal scores keep the lower band first.
    std::sort (peaks.begin(), peaks.begin() + peakCount,
               [this] (int a, int b)
               { return scores[(size_t) a] != scores[(size_t) b] ? scores[(size_t) a] > scores[(size_t) b] : a < b; });

    std::array<int, maxPartials> taken {};
    auto takenCount = 0;
    for (int k = 0; k < peakCount && takenCount < maxPartials; ++k)
    {
        const auto f = bands[(size_t) peaks[(size_t) k]];
        // Weaker peaks within a twelfth of an octave of a stronger one are dropped, so that two
        // bells do not cut the same resonance. Peaks 3 bands apart (1/16 octave) leave one, 6
        // bands apart (1/8) both.
        const auto close = std::any_of (taken.begin(), taken.begin() + takenCount, [&] (int t)
                                        { return std::abs (std::log2 (f / bands[(size_t) t])) < 1.0 / 12.0; });
        if (! close)
            taken[(size_t) takenCount++] = peaks[(size_t) k];
    }

    for (auto& p : partials)
        p.claimed = false;

    for (int k = 0; k < takenCount; ++k)
    {
        const auto band = taken[(size_t) k];
        const auto f = bands[(size_t) band];
        const auto s = scores[(size_t) band];

        Partial* nearest = nullptr;
        // A partial follows a peak that moved less than 1/16 octave, about 44 Hz up from 1000 Hz.
        // A move to 1030 Hz glides the same bell; one to 1060 Hz takes a new bell while the old
        // one fades.
        auto nearestDistance = 1.0 / 16.0;
        for (auto& p : partials)
        {
            if (! p.active || p.claimed)
                continue;
            const auto distance = std::abs (std::log2 (f / p.frequency));
            if (distance < nearestDistance)
            {
                nearest = &p;
                nearestDistance = distance;
            }
        }

        if (nearest != nullptr)
        {
            nearest->targetFrequency = f;
            nearest->targetDepth = s;
            nearest->claimed = true;
            continue;
        }

        // Takes a slot that is free in both senses: one claimed in this pass may not be active
        // until the next update. With no slot free the peak goes without a bell in this pass.
        for (auto& p : partials)
            if (! p.claimed && ! p.active)
            {
                p.frequency = p.targetFrequency = f;
                p.targetDepth = s;
                p.claimed = true;
                break;
            }
    }

    // Partials whose peak is gone are not stopped here: they stay active and fade out at the
    // release rate.
    for (auto& p : partials)
        if (! p.claimed)
            p.targetDepth = 0.0f;
}

void Absorber::updatePartials() noexcept
{
    activeCount = 0;
    for (int i = 0; i < maxPartials; ++i)
    {
        auto& p = partials[(size_t) i];
        p.depth += (p.targetDepth - p.depth) * (p.depth < p.targetDepth ? attack : release);
        // A fading cut keeps its slot until it is too shallow to matter: from 18 dB that takes
        // about 3 s. Ending it sooner would make the level jump.
        if (p.targetDepth <= 0.0f && p.depth < 0.01f)
        {
            p.depth = 0.0f;
            p.active = false;
            continue;
        }
        // A new partial starts at its peak's frequency with empty states and almost no depth, so
        // it comes in without a step and does not sweep up from a former place.
        if (! p.active)
        {
            p.active = true;
            p.ic1Left = p.ic1Right = p.ic2Left = p.ic2Right = 0.0f;
            p.frequency = p.targetFrequency;
        }
        p.frequency += (p.targetFrequency - p.frequency) * glide;

        // Once a partial has settled its depth and frequency hold: the power and the tangent are kept.
        if (! (p.depth == p.keptDepth))
        {
            // Written as a negated equality, the test is also true for the initial NaN, so a fresh
            // partial works its values out.
            p.keptDepth = p.depth;
            p.keptGain = std::pow (10.0, -p.depth / 40.0);
        }
        if (! (p.frequency == p.keptFrequency))
        {
            p.keptFrequency = p.frequency;
            p.keptWarp = std::tan (pi * p.frequency / sampleRate);
        }
        const auto A = p.keptGain;
        const auto g = p.keptWarp;
        // The bell's gain at its centre is A squared, and dividing by 12 A sets its width. For 18
        // dB of cut A is 0.355, the centre gain 0.126, k 0.235 and m1 -0.205.
        const auto k = 1.0 / (12.0 * A);
        p.m1 = static_cast<float> ((A * A - 1.0) * k);
        const auto a1 = 1.0 / (1.0 + g * (g + k));
        p.a1 = static_cast<float> (a1);
        p.a2 = static_cast<float> (g * a1);
        p.a3 = static_cast<float> (g * g * a1);
        activeList[(size_t) activeCount++] = i;
    }
}
} // namespace sorvane::engine
