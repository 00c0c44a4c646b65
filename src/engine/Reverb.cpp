#include "engine/Reverb.h"

#include "engine/CpuPaths.h"
#include "engine/EngineFunctions.h"
#include "engine/Pi.h"
#include "engine/Sanitise.h"
#include "engine/SineFloat.h"
#include "engine/Tanh.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>

namespace sorvane::engine
{
namespace
{
constexpr double ln10 = 2.302585092994045684;

using namespace reverbTables;

constexpr int bankB = 16;
constexpr int bankC = 32;

int samplesFor (double ms, double rate) noexcept
{
    return static_cast<int> (ms * rate / 1000.0);
}

/** e^x for four doubles at once, within about a unit in the last place for |x| < 700: x = n ln 2 + r with ln 2 in
    two parts (Cody and Waite), e^r by its Taylor series to r^13 (|r| <= ln 2 / 2), scaled by 2^n through the
    exponent bits. Lanes outside that range, and NaN, go to the library. */
SORVANE_INLINE Double4 expLanes (Double4 x) noexcept
{
    using I = Int64x4;
    constexpr double shift = 0x1.8p52;
    const auto t = x * 1.4426950408889634 + shift;
    const auto n = t - shift;
    const auto r = (x - n * 6.93147180369123816490e-01) - n * 1.90821492927058770002e-10;
    auto p = r * (1.0 / 6227020800.0) + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    const auto scale = (Double4) ((__builtin_convertvector (n, I) + 1023) << 52);
    auto y = p * scale;
    const auto outside = ! (x > -700.0 && x < 700.0);
    for (int k = 0; k < 4; ++k)
        if (outside[k])
            y[k] = std::exp (x[k]);
    return y;
}

float onePoleCoef (double cutoff, double rate) noexcept
{
    return static_cast<float> (std::clamp (std::exp (-2.0 * pi * cutoff / rate), 0.0, 0.9999));
}
} // namespace

//======================================================================================================================
void DelayRing::setSize (int minimum)
{
    auto size = 1;
    while (size <= minimum)
        size <<= 1;
    buffer.resize ((size_t) (size + guard));
    mask = size - 1;
    clear();
}

void DelayRing::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    write = 0;
}

//======================================================================================================================
float designOnePole (double cutoff, double probe, double rate, bool highPass) noexcept
{
    const auto a = std::clamp (std::exp (-2.0 * pi * cutoff / rate), 0.0, 0.9999);
    const auto w = 2.0 * pi * probe / rate;
    const auto lowPass = (1.0 - a) / (1.0 - a * std::polar (1.0, -w));
    return static_cast<float> (std::abs (highPass ? 1.0 - lowPass : lowPass));
}

Reverb::Reverb()
{
    for (int k = 0; k < numModulators; ++k)
        modulators[(size_t) k].rate = k < bankC ? modulatorRatesAB[(size_t) k] : 0.09f + 0.031f * (k - bankC);
}

void Reverb::prepare (double rate)
{
    sampleRate = safeRate (rate);
    const auto R = sampleRate;

    for (size_t i = 0; i < numLines; ++i)
    {
        lines[i].setSize (samplesFor (lineMs[i] * 1.75 + 40.0, R) + 11);
        nestedA[i].ring.setSize (samplesFor (nestedAMs[i] * 2.0 + 10.0, R) + 11);
        nestedB[i].ring.setSize (samplesFor (nestedBMs[i] * 2.0 + 10.0, R) + 11);
    }
    for (size_t side = 0; side < 2; ++side)
        for (size_t j = 0; j < numDiffusers; ++j)
            diffusers[side][j].ring.setSize (samplesFor (diffuserMs[side][j] * 1.75 + 10.0, R) + 11);
    earlyLeft.setSize (samplesFor (96.3 * 1.75 + 20.0, R) + 11);
    earlyRight.setSize (samplesFor (99.1 * 1.75 + 20.0, R) + 11);
    preDelayLeft.setSize (samplesFor (520.0, R) + 11);
    preDelayRight.setSize (samplesFor (520.0, R) + 11);

    shiftLeft.window = static_cast<float> (std::max (1, samplesFor (62.0, R)));
    shiftRight.window = static_cast<float> (std::max (1, samplesFor (71.0, R)));
    shiftLeft.ring.setSize (samplesFor (62.0, R) + 259);
    shiftRight.ring.setSize (samplesFor (71.0, R) + 259);
    shiftCoef = onePoleCoef (5200.0, R);

    longestRing = 0;
    for (size_t i = 0; i < numLines; ++i)
        longestRing = std::max ({ longestRing, lines[i].size(), nestedA[i].ring.size(), nestedB[i].ring.size() });
    for (const auto& side : diffusers)
        for (const auto& d : side)
            longestRing = std::max (longestRing, d.ring.size());
    longestRing = std::max ({ longestRing, earlyLeft.size(), earlyRight.size(), preDelayLeft.size(),
                              preDelayRight.size() });
    longestShiftRing = std::max (shiftLeft.ring.size(), shiftRight.ring.size());

    for (int k = 0; k < numModulators; ++k)
    {
        const auto x = k * 0.618034;
        modulators[(size_t) k].phase = static_cast<float> (x - std::floor (x));
    }

    configure (design (ReverbSettings {}, R));
    reset();
}

float Reverb::nextUniform() noexcept
{
    rng = (rng * 25214903917ull + 11ull) & ((1ull << 48) - 1);
    return std::min (static_cast<float> (static_cast<double> (rng >> 16) * (1.0 / 4294967296.0)), 0.9999999f);
}

void Reverb::reset() noexcept
{
    rng = 20862;
    for (auto& l : lines)
        l.clear();
    for (size_t i = 0; i < numLines; ++i)
    {
        nestedA[i].ring.clear();
        nestedB[i].ring.clear();
    }
    for (auto& side : diffusers)
        for (auto& d : side)
            d.ring.clear();
    earlyLeft.clear();
    earlyRight.clear();
    preDelayLeft.clear();
    preDelayRight.clear();
    shiftLeft.ring.clear();
    shiftRight.ring.clear();

    lowState.fill (0.0f);
    highState.fill (0.0f);
    cutState.fill (0.0f);
    shiftStateLeft = shiftStateRight = 0.0f;
    dcInLeft = dcOutLeft = dcInRight = dcOutRight = 0.0f;

    for (auto& m : modulators)
    {
        rng = (rng * 25214903917ull + 11ull) & ((1ull << 48) - 1);
        m.previous = 0.0f;
        m.next = (((rng >> 16) >> 30) & 1u) != 0 ? 1.0f : -1.0f;
    }

    shiftLeft.phase = shiftRight.phase = 0.0f;
    tick = 0;
    quietRun = quietShiftRun = std::numeric_limits<std::int64_t>::max() / 2;
    feedbackLeft = feedbackRight = 0.0f;
}

ReverbDesign Reverb::design (const ReverbSettings& s, double rate) noexcept
{
    const auto R = safeRate (rate);
    const auto z = static_cast<double> (s.size);
    const auto d = static_cast<double> (s.decay);

    ReverbDesign out;
    const auto c = 1.5 * z + 0.25;
    out.sizeFactor = static_cast<float> (c);
    out.sizeRoot = static_cast<float> (std::sqrt (std::max (c, 0.0)));
    out.diffuserGain = static_cast<float> (std::min (0.12 * z + 0.62 + 0.12 * s.diffusionTrim, 0.85));
    out.nestedGain = static_cast<float> (std::min (0.14 * z + 0.62 + 0.1 * s.diffusionTrim, 0.86));
    out.modDepth = static_cast<float> ((0.0042 * z + 0.001) * R * s.modDepthScale * (0.55 * s.modShape + 0.75));
    out.modShape = std::clamp (s.modShape, 0.0f, 1.0f);
    out.modRateFactor = s.modRateScale;

    const auto T = std::clamp ((30.0 * std::pow (std::max (d, 0.0), 2.3) + 0.4) * s.decayScale, 0.05, 60.0);
    out.midDecay = static_cast<float> (T);
    out.highDecay = static_cast<float> (
        std::clamp (std::clamp ((1.0 - 0.82 * d) * (0.8 * s.dampingTrim + 1.0), 0.1, 1.8) * T * s.highDecayScale, 0.05,
                    60.0));
    out.lowDecay = static_cast<float> (std::clamp (T * s.lowDecayScale, 0.05, 60.0));
    out.lowCut = static_cast<float> (40.0 * d + 30.0);
    out.preDelay = static_cast<float> (s.preDelayMs * R / 1000.0);
    out.earlyLevel = static_cast<float> ((0.42 * z + 0.38) * (s.earlyTrim + 1.0));
    out.shimmerFeedback = static_cast<float> (std::clamp (0.46 * s.shimmer, 0.0, 0.46));
    return out;
}

void Reverb::configure (const ReverbDesign& design, bool deferLoad) noexcept
{
    // The Space hands over a design every few samples; an unchanged one would load the same values again.
    if (configuredRate == sampleRate && std::memcmp (&design, &configured, sizeof (ReverbDesign)) == 0)
        return;
    configuredRate = sampleRate;

    // What the silent render reads (the modulators' clock and the shimmer switch) is set now; the gains only once
    // something is rendered.
    configured = design;
    modStep = static_cast<float> (design.modRateFactor / sampleRate);
    loadPending = true;
    if (! deferLoad)
        loadDesign();
}

void Reverb::loadDesign() noexcept
{
    loadPending = false;
    const auto& design = configured;
    const auto R = sampleRate;
    // A moving decay reloads the design every few samples; the parts that depend only on the rate or the size (the
    // fixed bands, the loop times, the allpass delays) are kept from the last load that worked them out.
    const auto rateChanged = keptRate != R;
    if (rateChanged)
    {
        keptRate = R;
        keptLow = std::max (designOnePole (400.0, 250.0, R, false), 0.05f);
        keptHigh = std::max (designOnePole (2800.0, 6000.0, R, true), 0.05f);
        lowCoef = onePoleCoef (400.0, R);
        highCoef = onePoleCoef (2800.0, R);
    }
    const auto bLow = keptLow;
    const auto bHigh = keptHigh;
    const auto bCut = std::max (designOnePole (design.lowCut, 250.0, R, true), 0.05f);
    const auto c = static_cast<double> (design.sizeFactor);
    const auto r = static_cast<double> (design.sizeRoot);
    if (rateChanged || ! keptSize || keptSizeFactor != design.sizeFactor || keptSizeRoot != design.sizeRoot)
    {
        keptSize = true;
        keptSizeFactor = design.sizeFactor;
        keptSizeRoot = design.sizeRoot;
        for (size_t i = 0; i < numLines; ++i)
        {
            keptLoop[i] = (c * lineMs[i] + r * (nestedAMs[i] + nestedBMs[i])) / 1000.0;
            keptLongest[i] = std::exp (-3.0 * keptLoop[i] / 60.0 * ln10);
            nestedA[i].base = static_cast<float> (nestedAMs[i] * R * r / 1000.0);
            nestedB[i].base = static_cast<float> (nestedBMs[i] * R * r / 1000.0);
        }
        for (size_t side = 0; side < 2; ++side)
            for (size_t j = 0; j < numDiffusers; ++j)
                diffusers[side][j].base = static_cast<float> (diffuserMs[side][j] * R * c / 1000.0);
    }

    // 10^x as e^(x ln 10), worked four lines at a time: the library's pow took most of a load. Both are within
    // about a unit of the double result, so the gains rounded to float come out the same (ReverbLanesTest sweeps
    // millions of them against the pow form).
    const auto midScale = ln10 / std::max (static_cast<double> (design.midDecay), 0.02);
    const auto lowScale = ln10 / std::max (static_cast<double> (design.lowDecay), 0.02);
    const auto highScale = ln10 / std::max (static_cast<double> (design.highDecay), 0.02);
    std::array<double, numLines> mids, lows, highs;
    for (size_t i = 0; i < numLines; i += 4)
    {
        Double4 g;
        for (size_t k = 0; k < 4; ++k)
            g[k] = -3.0 * keptLoop[i + k];
        const auto mid = expLanes (g * midScale), low = expLanes (g * lowScale), high = expLanes (g * highScale);
        for (size_t k = 0; k < 4; ++k)
        {
            mids[i + k] = mid[k];
            lows[i + k] = low[k];
            highs[i + k] = high[k];
        }
    }
    for (size_t i = 0; i < numLines; ++i)
    {
        const auto mid = mids[i];
        const auto cap = keptLongest[i] / std::max (mid, 1.0e-6);
        const auto low = lows[i];
        const auto high = highs[i];
        midGain[i] = static_cast<float> (mid);
        lowFactor[i] = static_cast<float> (std::clamp ((low / (bCut * mid) - 1.0) / bLow + 1.0, 0.02, cap));
        highFactor[i] = static_cast<float> (std::clamp ((high / mid - 1.0) / bHigh + 1.0, 0.02, cap));

        nestedA[i].gain = design.nestedGain;
        nestedB[i].gain = design.nestedGain;
    }

    cutCoef = onePoleCoef (design.lowCut, R);

    for (auto& side : diffusers)
        for (auto& d : side)
            d.gain = design.diffuserGain;
}

void Reverb::modulate() noexcept
{
    const auto shape = configured.modShape;
    for (auto& m : modulators)
    {
        m.phase += m.rate * modStep * 32.0f;
        if (m.phase >= 1.0f)
        {
            // A remainder, not a subtraction: a fast rate may carry the phase past several cycles at once.
            m.phase -= std::floor (m.phase);
            m.previous = m.next;
            const auto magnitude = 0.55f + 0.45f * nextUniform();
            m.next = m.next > 0.0f ? -magnitude : magnitude;
        }

        const auto sine = fastSin (m.phase);
        const auto value = shape > 0.999f
                               ? sine
                               : shape * sine + (1.0f - shape) * 1.3f * (m.previous + (m.next - m.previous) * m.phase);
        const auto k = (size_t) (&m - modulators.data());
        modIncrement[k] = (value - modCurrent[k]) / 32.0f;
    }
}

void Reverb::advanceModulators() noexcept
{
    // New modulator targets every 32 samples; the values glide towards them sample by sample.
    if (tick <= 0)
    {
        tick = 32;
        modulate();
    }
    --tick;
    for (size_t k = 0; k < numModulators; ++k)
        modCurrent[k] += modIncrement[k];
}

bool Reverb::processSilence (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                             int n) noexcept
{
    const auto shimmerOn = configured.shimmerFeedback > 1.0e-4f;
    if (quietRun < longestRing || (shimmerOn && quietShiftRun < longestShiftRing))
        return false;

    const auto zero = [] (const auto& values)
    { return std::all_of (values.begin(), values.end(), [] (float x) { return x == 0.0f; }); };
    if (! zero (lowState) || ! zero (highState) || ! zero (cutState)
        || ! zero (std::array<float, 8> { dcInLeft, dcOutLeft, dcInRight, dcOutRight, shiftStateLeft,
                                          shiftStateRight, feedbackLeft, feedbackRight }))
        return false;
    for (int s = 0; s < n; ++s)
        if (inLeft[s] != 0.0f || inRight[s] != 0.0f)
            return false;

    // Every ring holds zeros and every state is zero, so the full render would give zeros and write zeros: only the
    // clocks move on, exactly as they would have. The modulators glide in runs between their new targets (each
    // value takes the same steps in the same order as sample by sample).
    for (int s = 0; s < n;)
    {
        if (tick <= 0)
        {
            tick = 32;
            modulate();
        }
        const auto run = std::min (tick, n - s);
        auto current = modCurrent;
        for (int j = 0; j < run; ++j)
            for (size_t k = 0; k < numModulators; ++k)
                current[k] += modIncrement[k];
        modCurrent = current;
        tick -= run;
        s += run;
    }

    if (shimmerOn)
        for (int s = 0; s < n; ++s)
            for (auto* shifter : { &shiftLeft, &shiftRight })
                shifter->step();

    std::fill (outLeft, outLeft + n, 0.0f);
    std::fill (outRight, outRight + n, 0.0f);

    const auto advance = [n] (DelayRing& ring) { ring.write = (ring.write + n) & ring.mask; };
    for (size_t k = 0; k < numLines; ++k)
    {
        advance (lines[k]);
        advance (nestedA[k].ring);
        advance (nestedB[k].ring);
    }
    for (auto& side : diffusers)
        for (auto& d : side)
            advance (d.ring);
    for (auto* ring : { &earlyLeft, &earlyRight, &preDelayLeft, &preDelayRight })
        advance (*ring);
    quietRun += n;
    if (shimmerOn)
    {
        advance (shiftLeft.ring);
        advance (shiftRight.ring);
        quietShiftRun += n;
    }
    return true;
}

namespace
{
/** Four rows of four neighbours turned on their side: ym1, y0, y1 and y2 of the four reads. */
SORVANE_INLINE std::array<Float4, 4> turn (const Float4* row) noexcept
{
    const auto lo01 = __builtin_shufflevector (row[0], row[1], 0, 4, 1, 5);
    const auto lo23 = __builtin_shufflevector (row[2], row[3], 0, 4, 1, 5);
    const auto hi01 = __builtin_shufflevector (row[0], row[1], 2, 6, 3, 7);
    const auto hi23 = __builtin_shufflevector (row[2], row[3], 2, 6, 3, 7);
    return { __builtin_shufflevector (lo01, lo23, 0, 1, 4, 5), __builtin_shufflevector (lo01, lo23, 2, 3, 6, 7),
             __builtin_shufflevector (hi01, hi23, 0, 1, 4, 5), __builtin_shufflevector (hi01, hi23, 2, 3, 6, 7) };
}

/** For W reads: the clamped delay taken from the write position, floored by truncation and a step down for negative
    fractions, exactly as DelayRing::readCubic does it per read; gives each read's first neighbour's offset in its
    buffer and its fraction. */
template <typename V>
SORVANE_INLINE void locateLanes (V delay, V top, IntsOf<V> write, IntsOf<V> mask, std::int32_t* offset,
                                 float* fraction) noexcept
{
    using I = IntsOf<V>;
    const auto one = splatLanes<V> (1.0f);
    // std::clamp (delay, 1, top): the low bound first, then the high one.
    auto d = (V) (((I) (top < delay) & (I) top) | (~(I) (top < delay) & (I) delay));
    d = (V) (((I) (delay < one) & (I) one) | (~(I) (delay < one) & (I) d));
    const auto p = __builtin_convertvector (write, V) - d;
    const auto i = __builtin_convertvector (p, I);
    const auto fi = __builtin_convertvector (i, V);
    const auto up = (I) (fi > p); // -1 where the truncation went up
    storeLanes (offset, (i + up - 1) & mask);
    storeLanes (fraction, p - (fi - (V) (up & (I) one)));
}

/** Reads W taps located by locateLanes: each read's four neighbours are one load from its guarded buffer. */
template <typename V>
SORVANE_INLINE V readLanes (float* const* data, const std::int32_t* offset, const float* fraction) noexcept
{
    constexpr auto width = sizeof (V) / sizeof (float);
    Float4 row[width];
    for (size_t q = 0; q < width; ++q)
        row[q] = loadFloat4 (data[q] + offset[q]);
    const auto t = loadLanes<V> (fraction);
    if constexpr (width == 4)
    {
        const auto y = turn (row);
        return catmullRom (y[0], y[1], y[2], y[3], t);
    }
    else
    {
        const auto a = turn (row);
        const auto b = turn (row + 4);
        const auto join = [] (Float4 x, Float4 y) { return __builtin_shufflevector (x, y, 0, 1, 2, 3, 4, 5, 6, 7); };
        return catmullRom (join (a[0], b[0]), join (a[1], b[1]), join (a[2], b[2]), join (a[3], b[3]), t);
    }
}

/** N rings worked side by side through a block: their write positions, masks and buffers apart from the rings, put
    back when the block ends. Every ring is written once a sample, so all positions move on together. */
template <size_t N>
struct RingLanes
{
    alignas (32) std::array<std::int32_t, N> write, mask, offset;
    alignas (32) std::array<float, N> top, fraction;
    std::array<float*, N> data;
    std::array<DelayRing*, N> rings;

    void attach (size_t k, DelayRing& ring) noexcept
    {
        rings[k] = &ring;
        write[k] = ring.write;
        mask[k] = ring.mask;
        top[k] = static_cast<float> (ring.size() - 3);
        data[k] = ring.buffer.data();
    }

    void detach() noexcept
    {
        for (size_t k = 0; k < N; ++k)
            rings[k]->write = write[k];
    }

    /** Every ring read delays[k] samples back, into out[k]. */
    template <typename V>
    SORVANE_INLINE void read (const float* delays, float* out) noexcept
    {
        constexpr auto width = sizeof (V) / sizeof (float);
        size_t k = 0;
        for (; k + width <= N; k += width)
            locateLanes (loadLanes<V> (delays + k), loadLanes<V> (top.data() + k),
                         loadLanes<IntsOf<V>> (write.data() + k), loadLanes<IntsOf<V>> (mask.data() + k),
                         offset.data() + k, fraction.data() + k);
        for (; k < N; k += 4)
            locateLanes (loadFloat4 (delays + k), loadFloat4 (top.data() + k), loadLanes<Int4> (write.data() + k),
                         loadLanes<Int4> (mask.data() + k), offset.data() + k, fraction.data() + k);
        k = 0;
        for (; k + width <= N; k += width)
            storeLanes (out + k, readLanes<V> (data.data() + k, offset.data() + k, fraction.data() + k));
        for (; k < N; k += 4)
            storeFloat4 (out + k, readLanes<Float4> (data.data() + k, offset.data() + k, fraction.data() + k));
    }

    /** Writes values[k] to ring k, as DelayRing::push does. */
    template <typename V>
    SORVANE_INLINE void push (const float* values) noexcept
    {
#pragma GCC unroll 64
        for (size_t k = 0; k < N; ++k)
        {
            const auto x = values[k];
            auto* d = data[k];
            const auto w = write[k];
            d[w] = x;
            if (w < DelayRing::guard)
                d[w + mask[k] + 1] = x;
        }
        using I = IntsOf<V>;
        constexpr auto width = sizeof (V) / sizeof (float);
        size_t k = 0;
        for (; k + width <= N; k += width)
            storeLanes (write.data() + k, (loadLanes<I> (write.data() + k) + 1) & loadLanes<I> (mask.data() + k));
        for (; k < N; k += 4)
            storeLanes (write.data() + k, (loadLanes<Int4> (write.data() + k) + 1) & loadLanes<Int4> (mask.data() + k));
    }
};

/** Four reads of up to four rings side by side, each as DelayRing::readCubic gives it. */
SORVANE_INLINE Float4 readFour (const std::array<DelayRing*, 4>& rings, Float4 delays) noexcept
{
    Int4 write, mask;
    Float4 top;
    float* data[4];
    for (size_t q = 0; q < 4; ++q)
    {
        write[q] = rings[q]->write;
        mask[q] = rings[q]->mask;
        top[q] = static_cast<float> (rings[q]->size() - 3);
        data[q] = rings[q]->buffer.data();
    }
    alignas (16) std::int32_t offset[4];
    alignas (16) float fraction[4];
    locateLanes (delays, top, write, mask, offset, fraction);
    return readLanes<Float4> (data, offset, fraction);
}

/** The taps of one ring: readCubic for each delay, worked side by side. */
template <typename V, size_t N>
SORVANE_INLINE void readTaps (const DelayRing& ring, const std::array<float, N>& delays, std::array<float, N>& out) noexcept
{
    static_assert (N % 4 == 0);
    constexpr auto width = sizeof (V) / sizeof (float);
    alignas (32) std::array<std::int32_t, N> offset;
    alignas (32) std::array<float, N> fraction;
    std::array<float*, N> data;
    data.fill (const_cast<float*> (ring.buffer.data()));
    const auto top = static_cast<float> (ring.size() - 3);
    size_t k = 0;
    for (; k + width <= N; k += width)
        locateLanes (loadLanes<V> (delays.data() + k), splatLanes<V> (top), IntsOf<V> {} + ring.write,
                     IntsOf<V> {} + ring.mask, offset.data() + k, fraction.data() + k);
    for (; k < N; k += 4)
        locateLanes (loadFloat4 (delays.data() + k), splat (top), Int4 {} + ring.write, Int4 {} + ring.mask,
                     offset.data() + k, fraction.data() + k);
    k = 0;
    for (; k + width <= N; k += width)
        storeLanes (out.data() + k, readLanes<V> (data.data() + k, offset.data() + k, fraction.data() + k));
    for (; k < N; k += 4)
        storeFloat4 (out.data() + k, readLanes<Float4> (data.data() + k, offset.data() + k, fraction.data() + k));
}

/** Sum and difference of each pair span lanes apart inside a vector (span 1, 2 or 4 lanes), as the scalar
    butterfly h[j] = x + y, h[j + span] = x - y. */
template <int span>
SORVANE_INLINE Float4 butterfly (Float4 v) noexcept
{
    if constexpr (span == 1)
    {
        const auto x = __builtin_shufflevector (v, v, 0, 0, 2, 2);
        const auto y = __builtin_shufflevector (v, v, 1, 1, 3, 3);
        return __builtin_shufflevector (x + y, x - y, 0, 5, 2, 7);
    }
    else
    {
        const auto x = __builtin_shufflevector (v, v, 0, 1, 0, 1);
        const auto y = __builtin_shufflevector (v, v, 2, 3, 2, 3);
        return __builtin_shufflevector (x + y, x - y, 0, 1, 6, 7);
    }
}

template <int span>
SORVANE_INLINE Float8 butterfly (Float8 v) noexcept
{
    if constexpr (span == 1)
    {
        const auto x = __builtin_shufflevector (v, v, 0, 0, 2, 2, 4, 4, 6, 6);
        const auto y = __builtin_shufflevector (v, v, 1, 1, 3, 3, 5, 5, 7, 7);
        return __builtin_shufflevector (x + y, x - y, 0, 9, 2, 11, 4, 13, 6, 15);
    }
    else if constexpr (span == 2)
    {
        const auto x = __builtin_shufflevector (v, v, 0, 1, 0, 1, 4, 5, 4, 5);
        const auto y = __builtin_shufflevector (v, v, 2, 3, 2, 3, 6, 7, 6, 7);
        return __builtin_shufflevector (x + y, x - y, 0, 1, 10, 11, 4, 5, 14, 15);
    }
    else
    {
        const auto x = __builtin_shufflevector (v, v, 0, 1, 2, 3, 0, 1, 2, 3);
        const auto y = __builtin_shufflevector (v, v, 4, 5, 6, 7, 4, 5, 6, 7);
        return __builtin_shufflevector (x + y, x - y, 0, 1, 2, 3, 12, 13, 14, 15);
    }
}

/** The lanes' write positions of `width` consecutive samples of a ring, from `first`, its write position just after
    the first of them was pushed. */
template <typename V>
SORVANE_INLINE IntsOf<V> writesAcross (const DelayRing& ring, int first) noexcept
{
    IntsOf<V> write;
    for (size_t j = 0; j < sizeof (V) / sizeof (float); ++j)
        write[j] = (first + (int) j) & ring.mask;
    return write;
}

/** True when a read delay samples back (clamped as readCubic clamps it) can be made for `width` consecutive samples
    after all of them were pushed: it reaches back at least 3 and at most size - width - 5 samples, so that it
    touches no sample pushed after its own. */
SORVANE_INLINE bool readsAcross (const DelayRing& ring, float delay, size_t width) noexcept
{
    const auto top = static_cast<float> (ring.size() - 3);
    const auto d = std::clamp (delay, 1.0f, top);
    return d >= 3.0f && d <= top - static_cast<float> (width) - 2.0f;
}

/** One read of a ring delay samples back for `width` consecutive samples already pushed (write from writesAcross),
    each lane exactly as DelayRing::readCubic gives it at its sample. Valid where readsAcross says so. */
template <typename V>
SORVANE_INLINE V readAcross (const DelayRing& ring, IntsOf<V> write, float delay) noexcept
{
    constexpr auto width = sizeof (V) / sizeof (float);
    alignas (32) std::array<std::int32_t, width> offset;
    alignas (32) std::array<float, width> fraction;
    locateLanes (splatLanes<V> (delay), splatLanes<V> (static_cast<float> (ring.size() - 3)), write,
                 IntsOf<V> {} + ring.mask, offset.data(), fraction.data());
    const auto* b = ring.buffer.data();
    // Consecutive samples mostly read consecutive neighbours: four loads then give the four neighbour lanes.
    auto consecutive = offset[0] + (int) width - 1 <= ring.mask;
    for (size_t j = 1; j < width; ++j)
        consecutive = consecutive && offset[j] == offset[0] + (int) j;
    if (consecutive)
    {
        const auto* at = b + offset[0];
        return catmullRom (loadLanes<V> (at), loadLanes<V> (at + 1), loadLanes<V> (at + 2), loadLanes<V> (at + 3),
                           loadLanes<V> (fraction.data()));
    }
    std::array<float*, width> data;
    data.fill (const_cast<float*> (b));
    return readLanes<V> (data.data(), offset.data(), fraction.data());
}

/** The early reflections of one side over `width` consecutive samples already pushed: for each sample, the taps'
    reads weighted and summed in tap order, exactly as the per-sample form sums them, with the samples in the lanes.
    Valid where readsAcross holds for every tap. */
template <typename V, size_t N>
SORVANE_INLINE V earlyAcross (const DelayRing& ring, int first, const std::array<float, N>& delays) noexcept
{
    const auto write = writesAcross<V> (ring, first);
    V sum {};
    for (size_t i = 0; i < N; ++i)
        sum += earlyGains[i] * readAcross<V> (ring, write, delays[i]);
    return sum;
}

/** The sixteen-point Hadamard transform (unscaled), span by span as the scalar loops do it. */
template <typename V>
SORVANE_INLINE void hadamard (std::array<V, 16 / (sizeof (V) / sizeof (float))>& h) noexcept
{
    constexpr auto width = sizeof (V) / sizeof (float);
    for (auto& v : h)
        v = butterfly<1> (v);
    for (auto& v : h)
        v = butterfly<2> (v);
    if constexpr (width == 8)
    {
        for (auto& v : h)
            v = butterfly<4> (v);
    }
    // The wider spans pair whole vectors.
    for (size_t span = 1; span < h.size(); span <<= 1)
        for (size_t i = 0; i < h.size(); i += span << 1)
            for (size_t j = i; j < i + span; ++j)
            {
                const auto x = h[j];
                const auto y = h[j + span];
                h[j] = x + y;
                h[j + span] = x - y;
            }
}

/** The full network over n samples: the same operations per line and per read as the plain scalar network, worked
    in vectors of V. */
template <typename V>
SORVANE_INLINE void renderNetwork (Reverb& r, const float* inLeft, const float* inRight, float* outLeft,
                                   float* outRight, int n) noexcept
{
    constexpr auto width = sizeof (V) / sizeof (float);
    constexpr auto numLines = (size_t) Reverb::numLines;
    constexpr auto numDiffusers = (size_t) Reverb::numDiffusers;
    constexpr auto chunks = numLines / width;
    using I = IntsOf<V>;

    const auto R = static_cast<float> (r.sampleRate);
    const auto c = r.configured.sizeFactor;
    const auto depth = r.configured.modDepth;
    const auto earlyLevel = r.configured.earlyLevel;
    const auto shimmerFeedback = r.configured.shimmerFeedback;
    const auto preDelay = r.configured.preDelay;

    alignas (32) std::array<float, numLines> lineDelay {};
    for (size_t k = 0; k < numLines; ++k)
        lineDelay[k] = lineMs[k] * R * c / 1000.0f;
    alignas (32) std::array<float, 12> tapLeft {}, tapRight {};
    for (size_t i = 0; i < 12; ++i)
    {
        tapLeft[i] = earlyLeftMs[i] * c * R / 1000.0f;
        tapRight[i] = earlyRightMs[i] * c * R / 1000.0f;
    }

    // The reads of a ring come before this sample's write to it, so every read of a stage can be made at once, and
    // its writes made together after it.
    RingLanes<2 * numDiffusers> diffuserLanes;
    std::array<float, 2 * numDiffusers> diffuserBase, diffuserGain;
    for (size_t side = 0; side < 2; ++side)
        for (size_t j = 0; j < numDiffusers; ++j)
        {
            auto& d = r.diffusers[side][j];
            diffuserLanes.attach (side * numDiffusers + j, d.ring);
            diffuserBase[side * numDiffusers + j] = d.base;
            diffuserGain[side * numDiffusers + j] = d.gain;
        }
    RingLanes<3 * numLines> lineLanes;
    alignas (32) std::array<float, numLines> baseA, baseB, gainA, gainB;
    for (size_t k = 0; k < numLines; ++k)
    {
        lineLanes.attach (k, r.lines[k]);
        lineLanes.attach (numLines + k, r.nestedA[k].ring);
        lineLanes.attach (2 * numLines + k, r.nestedB[k].ring);
        baseA[k] = r.nestedA[k].base;
        baseB[k] = r.nestedB[k].base;
        gainA[k] = r.nestedA[k].gain;
        gainB[k] = r.nestedB[k].gain;
    }

    std::array<V, chunks> low, high, cut;
    for (size_t q = 0; q < chunks; ++q)
    {
        low[q] = loadLanes<V> (r.lowState.data() + q * width);
        high[q] = loadLanes<V> (r.highState.data() + q * width);
        cut[q] = loadLanes<V> (r.cutState.data() + q * width);
    }
    const auto lowCoef = r.lowCoef, highCoef = r.highCoef, cutCoef = r.cutCoef;
    const auto lowRest = 1.0f - lowCoef, highRest = 1.0f - highCoef, cutRest = 1.0f - cutCoef;
    const auto diffuserDepth = depth * 0.3f;
    V input {};

    const std::array<DelayRing*, 4> preDelayRings { &r.preDelayLeft, &r.preDelayRight, &r.preDelayLeft,
                                                    &r.preDelayRight };
    const std::array<DelayRing*, 4> shiftRings { &r.shiftLeft.ring, &r.shiftLeft.ring, &r.shiftRight.ring,
                                                 &r.shiftRight.ring };

    alignas (32) std::array<float, 12> earlyReadLeft, earlyReadRight;
    alignas (32) std::array<float, 2 * numDiffusers> diffuserDelay, diffuserRead, diffuserPush;
    alignas (32) std::array<float, 3 * numLines> lineDelays, lineReads, linePush;
    alignas (32) std::array<float, numLines> out;

    // The pre-delay and the early reflections take nothing from the network, so they are worked out a stretch
    // ahead of it; where every tap reaches further back than a group of samples, the group's inputs are pushed
    // first and its taps read with the samples side by side.
    const auto tapsAcross = [] (const DelayRing& ring, const std::array<float, 12>& taps)
    { return std::all_of (taps.begin(), taps.end(), [&ring] (float d) { return readsAcross (ring, d, width); }); };
    const auto across = tapsAcross (r.earlyLeft, tapLeft) && tapsAcross (r.earlyRight, tapRight);
    const auto preAcross = readsAcross (r.preDelayLeft, preDelay, width) && readsAcross (r.preDelayRight, preDelay, width);
    constexpr int stretch = 64;
    alignas (32) std::array<float, stretch> preLeft, preRight, earlySumLeft, earlySumRight;

    for (int s = 0; s < n; ++s)
    {
        const auto slot = (size_t) (s % stretch);
        if (slot == 0)
        {
            const auto length = std::min (stretch, n - s);
            for (int g = 0; g < length;)
            {
                const auto first = s + g;
                if (across && g + (int) width <= length)
                {
                    if (preAcross)
                    {
                        const auto firstLeft = (r.preDelayLeft.write + 1) & r.preDelayLeft.mask;
                        const auto firstRight = (r.preDelayRight.write + 1) & r.preDelayRight.mask;
                        for (size_t q = 0; q < width; ++q)
                        {
                            r.preDelayLeft.push (inLeft[first + (int) q]);
                            r.preDelayRight.push (inRight[first + (int) q]);
                        }
                        storeLanes (preLeft.data() + g,
                                    readAcross<V> (r.preDelayLeft, writesAcross<V> (r.preDelayLeft, firstLeft), preDelay));
                        storeLanes (preRight.data() + g, readAcross<V> (r.preDelayRight,
                                                                        writesAcross<V> (r.preDelayRight, firstRight),
                                                                        preDelay));
                    }
                    else
                    {
                        for (size_t q = 0; q < width; ++q)
                        {
                            r.preDelayLeft.push (inLeft[first + (int) q]);
                            r.preDelayRight.push (inRight[first + (int) q]);
                            const auto pre = readFour (preDelayRings, splat (preDelay));
                            preLeft[(size_t) g + q] = pre[0];
                            preRight[(size_t) g + q] = pre[1];
                        }
                    }
                    const auto firstLeft = (r.earlyLeft.write + 1) & r.earlyLeft.mask;
                    const auto firstRight = (r.earlyRight.write + 1) & r.earlyRight.mask;
                    for (size_t q = 0; q < width; ++q, ++g)
                    {
                        r.earlyLeft.push (preLeft[(size_t) g]);
                        r.earlyRight.push (preRight[(size_t) g]);
                    }
                    storeLanes (earlySumLeft.data() + g - width, earlyAcross<V> (r.earlyLeft, firstLeft, tapLeft));
                    storeLanes (earlySumRight.data() + g - width, earlyAcross<V> (r.earlyRight, firstRight, tapRight));
                    continue;
                }
                r.preDelayLeft.push (inLeft[first]);
                r.preDelayRight.push (inRight[first]);
                const auto pre = readFour (preDelayRings, splat (preDelay));
                preLeft[(size_t) g] = pre[0];
                preRight[(size_t) g] = pre[1];
                r.earlyLeft.push (pre[0]);
                r.earlyRight.push (pre[1]);
                readTaps<V> (r.earlyLeft, tapLeft, earlyReadLeft);
                readTaps<V> (r.earlyRight, tapRight, earlyReadRight);
                auto sumLeft = 0.0f, sumRight = 0.0f;
                for (size_t i = 0; i < 12; ++i)
                {
                    sumLeft += earlyGains[i] * earlyReadLeft[i];
                    sumRight += earlyGains[i] * earlyReadRight[i];
                }
                earlySumLeft[(size_t) g] = sumLeft;
                earlySumRight[(size_t) g] = sumRight;
                ++g;
            }
        }

        r.advanceModulators();
        const auto* mod = r.modCurrent.data();

        const auto pL = preLeft[slot];
        const auto pR = preRight[slot];
        const auto eL = earlySumLeft[slot];
        const auto eR = earlySumRight[slot];

        auto a = pL + earlyLevel * eL + r.feedbackLeft;
        auto b = pR + earlyLevel * eR + r.feedbackRight;

        for (size_t j = 0; j < numDiffusers; ++j)
        {
            const auto m = diffuserDepth * mod[(size_t) bankC + j];
            diffuserDelay[j] = diffuserBase[j] + m;
            diffuserDelay[numDiffusers + j] = diffuserBase[numDiffusers + j] - m;
        }
        diffuserLanes.template read<V> (diffuserDelay.data(), diffuserRead.data());
        auto diffusersLoud = false;
        for (size_t j = 0; j < numDiffusers; ++j)
        {
            const auto gl = diffuserGain[j];
            const auto vl = diffuserRead[j];
            a -= gl * vl;
            diffusersLoud = diffusersLoud || a != 0.0f;
            diffuserPush[j] = a;
            a = gl * a + vl;

            const auto gr = diffuserGain[numDiffusers + j];
            const auto vr = diffuserRead[numDiffusers + j];
            b -= gr * vr;
            diffusersLoud = diffusersLoud || b != 0.0f;
            diffuserPush[numDiffusers + j] = b;
            b = gr * b + vr;
        }
        diffuserLanes.template push<V> (diffuserPush.data());

        for (size_t q = 0; q < chunks; ++q)
        {
            const auto k = q * width;
            const auto m = (0.7f * loadLanes<V> (mod + k) + 0.3f * loadLanes<V> (mod + bankB + k)) * depth;
            storeLanes (lineDelays.data() + k, loadLanes<V> (lineDelay.data() + k) + m);
            storeLanes (lineDelays.data() + numLines + k, loadLanes<V> (baseA.data() + k) + 0.25f * m);
            storeLanes (lineDelays.data() + 2 * numLines + k, loadLanes<V> (baseB.data() + k) - 0.2f * m);
        }
        lineLanes.template read<V> (lineDelays.data(), lineReads.data());

        std::array<V, chunks> h;
        I loud {};
        for (size_t q = 0; q < chunks; ++q)
        {
            const auto k = q * width;
            const auto gA = loadLanes<V> (gainA.data() + k);
            const auto gB = loadLanes<V> (gainB.data() + k);
            auto y = loadLanes<V> (lineReads.data() + k);

            const auto va = loadLanes<V> (lineReads.data() + numLines + k);
            y = y - gA * va;
            storeLanes (linePush.data() + numLines + k, y);
            loud |= (I) (y != 0.0f);
            y = gA * y + va;

            const auto vb = loadLanes<V> (lineReads.data() + 2 * numLines + k);
            y = y - gB * vb;
            storeLanes (linePush.data() + 2 * numLines + k, y);
            loud |= (I) (y != 0.0f);
            y = gB * y + vb;

            y = y * loadLanes<V> (r.midGain.data() + k);
            low[q] = lowCoef * low[q] + lowRest * y;
            y = low[q] * loadLanes<V> (r.lowFactor.data() + k) + (y - low[q]);
            high[q] = highCoef * high[q] + highRest * y;
            y = (y - high[q]) * loadLanes<V> (r.highFactor.data() + k) + high[q];
            cut[q] = cutCoef * cut[q] + cutRest * y;
            h[q] = y - cut[q];
            storeLanes (out.data() + k, h[q]);
        }

        const auto left = (out[0] - out[2] + out[4] - out[6] + out[8] - out[10] + out[12] - out[14]) * 0.35355338f;
        const auto right = (-out[1] + out[3] - out[5] + out[7] - out[9] + out[11] - out[13] + out[15]) * 0.35355338f;

        hadamard<V> (h);
        {
            // Line k takes a quarter of the left (even k) or right (odd k) diffuser output, signs + + - - repeating.
            const auto aPlus = a * 0.25f, bPlus = b * 0.25f, aMinus = a * -0.25f, bMinus = b * -0.25f;
            for (size_t k = 0; k < width; k += 4)
            {
                input[k] = aPlus;
                input[k + 1] = bPlus;
                input[k + 2] = aMinus;
                input[k + 3] = bMinus;
            }
        }
        for (size_t q = 0; q < chunks; ++q)
        {
            const auto y = 0.25f * h[q] + input;
            storeLanes (linePush.data() + q * width, y);
            loud |= (I) (y != 0.0f);
        }
        lineLanes.template push<V> (linePush.data());

        auto anyLoud = false;
        for (size_t k = 0; k < width; ++k)
            anyLoud = anyLoud || loud[k] != 0;
        anyLoud = anyLoud || inLeft[s] != 0.0f || inRight[s] != 0.0f || pL != 0.0f || pR != 0.0f || diffusersLoud;
        r.quietRun = anyLoud ? 0 : r.quietRun + 1;

        const auto yL = left - r.dcInLeft + 0.9975f * r.dcOutLeft;
        const auto yR = right - r.dcInRight + 0.9975f * r.dcOutRight;
        r.dcInLeft = left;
        r.dcInRight = right;
        r.dcOutLeft = yL;
        r.dcOutRight = yR;

        if (shimmerFeedback > 1.0e-4f)
        {
            // Each side's shifter reads its ring at two phases half a window apart; the four reads are made at once.
            auto advance = [] (Reverb::Shifter& shifter, float y)
            {
                shifter.ring.push (y);
                shifter.step();
                return shifter.phase >= 0.5f ? shifter.phase - 0.5f : shifter.phase + 0.5f;
            };
            auto& sl = r.shiftLeft;
            auto& sr = r.shiftRight;
            const auto otherL = advance (sl, yL);
            const auto otherR = advance (sr, yR);
            const auto read = readFour (shiftRings, Float4 { sl.phase * sl.window + 8.0f, otherL * sl.window + 8.0f,
                                                             sr.phase * sr.window + 8.0f, otherR * sr.window + 8.0f });
            const auto vL = read[0] * sinFloat (static_cast<float> (pi) * sl.phase)
                            + read[1] * sinFloat (static_cast<float> (pi) * otherL);
            const auto vR = read[2] * sinFloat (static_cast<float> (pi) * sr.phase)
                            + read[3] * sinFloat (static_cast<float> (pi) * otherR);
            r.shiftStateLeft = r.shiftCoef * r.shiftStateLeft + (1.0f - r.shiftCoef) * vL;
            r.shiftStateRight = r.shiftCoef * r.shiftStateRight + (1.0f - r.shiftCoef) * vR;
            r.quietShiftRun = yL != 0.0f || yR != 0.0f ? 0 : r.quietShiftRun + 1;
            // The once-rounded tanh: within one unit of the exact value, where the library's is within two.
            r.feedbackLeft = tanhRounded (shimmerFeedback * r.shiftStateLeft);
            r.feedbackRight = tanhRounded (shimmerFeedback * r.shiftStateRight);
        }
        else
        {
            r.feedbackLeft = r.feedbackRight = 0.0f;
        }

        outLeft[s] = yL;
        outRight[s] = yR;
    }

    diffuserLanes.detach();
    lineLanes.detach();
    for (size_t q = 0; q < chunks; ++q)
    {
        storeLanes (r.lowState.data() + q * width, low[q]);
        storeLanes (r.highState.data() + q * width, high[q]);
        storeLanes (r.cutState.data() + q * width, cut[q]);
    }
}

#if SORVANE_AVX2_PATHS
SORVANE_AVX2 void renderNetworkAvx2 (Reverb& r, const float* inLeft, const float* inRight, float* outLeft,
                                     float* outRight, int n) noexcept
{
    renderNetwork<Float8> (r, inLeft, inRight, outLeft, outRight, n);
}
#endif

void renderNetworkPlain (Reverb& r, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                         int n) noexcept
{
    renderNetwork<Float4> (r, inLeft, inRight, outLeft, outRight, n);
}
} // namespace

void Reverb::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    if (lines[0].buffer.empty() || n <= 0)
        return;

    if (processSilence (inLeft, inRight, outLeft, outRight, n))
        return;
    if (loadPending)
        loadDesign();

#if SORVANE_AVX2_PATHS
    if (useAvx2Paths())
    {
        renderNetworkAvx2 (*this, inLeft, inRight, outLeft, outRight, n);
        return;
    }
#endif
    renderNetworkPlain (*this, inLeft, inRight, outLeft, outRight, n);
}
} // namespace sorvane::engine
