#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Lanes.h"

namespace sorvane::engine
{
/** The reverb's delay tables, in milliseconds at size 1: the sixteen loop lines, the two nested all-passes of each
    line, the six input diffusers of each side and the twelve early taps of each side with their gains and signs;
    and the rates of the first 32 delay modulators, before the design's rate factor. */
namespace reverbTables
{
inline constexpr std::array<float, 16> lineMs { 17.31f, 19.87f, 22.63f, 26.11f, 29.77f, 34.21f,  39.07f,  44.83f,
                                         51.27f, 58.81f, 67.39f, 77.03f, 88.37f, 101.09f, 115.91f, 132.67f };
inline constexpr std::array<float, 16> nestedAMs { 4.77f,  5.31f,  6.13f,  6.79f,  7.41f,  8.09f,  8.83f,  9.47f,
                                            10.19f, 10.93f, 11.71f, 12.37f, 13.19f, 14.03f, 14.89f, 15.73f };
inline constexpr std::array<float, 16> nestedBMs { 17.29f, 18.11f, 19.03f, 19.87f, 20.71f, 21.59f, 22.43f, 23.31f,
                                            24.19f, 25.07f, 25.97f, 26.83f, 27.79f, 28.67f, 29.59f, 30.47f };
inline constexpr std::array<std::array<float, 6>, 2> diffuserMs { { { 4.77f, 8.31f, 13.91f, 21.17f, 29.83f, 39.47f },
                                                             { 5.19f, 9.13f, 15.31f, 23.29f, 32.11f, 42.73f } } };
inline constexpr std::array<float, 12> earlyLeftMs { 6.7f, 11.3f, 17.9f, 24.1f, 31.7f, 39.3f,
                                              47.9f, 56.1f, 65.3f, 74.7f, 85.1f, 96.3f };
inline constexpr std::array<float, 12> earlyRightMs { 8.3f, 13.7f, 19.1f, 26.9f, 34.3f, 41.7f,
                                               50.3f, 58.9f, 68.1f, 78.3f, 88.7f, 99.1f };
// Gain and sign of each early tap in one value.
inline constexpr std::array<float, 12> earlyGains { 0.9f,  -0.79f, -0.69f, 0.61f, -0.53f, 0.47f,
                                             0.41f, -0.36f, 0.31f,  0.27f, -0.24f, -0.21f };
inline constexpr std::array<float, 32> modulatorRatesAB { 0.11f,  0.17f,  0.23f,  0.29f,  0.37f,  0.43f,  0.53f,  0.61f,
                                                   0.13f,  0.19f,  0.31f,  0.41f,  0.47f,  0.59f,  0.67f,  0.71f,
                                                   0.073f, 0.091f, 0.107f, 0.127f, 0.149f, 0.163f, 0.181f, 0.199f,
                                                   0.079f, 0.097f, 0.113f, 0.131f, 0.151f, 0.167f, 0.187f, 0.211f };
} // namespace reverbTables

/** A delay ring of a power-of-two size with a write index. Writing stores at the write index and advances it;
    readCubic (1) is the sample just written. The buffer holds `guard` samples past the ring that repeat its first
    ones, so that any four neighbours can be loaded from one place without wrapping. */
struct DelayRing
{
    static constexpr int guard = 3;

    std::vector<float> buffer;
    int mask = 0;
    int write = 0;

    /** Sizes the ring to the smallest power of two above minimum (reallocating only when the size changes) and
        clears it. Not the audio thread. */
    void setSize (int minimum);
    void clear() noexcept;
    int size() const noexcept { return mask + 1; }

    void push (float x) noexcept
    {
        buffer[(size_t) write] = x;
        if (write < guard)
            buffer[(size_t) (write + mask + 1)] = x;
        write = (write + 1) & mask;
    }

    /** The sample delay samples back, by Catmull-Rom interpolation; the delay is clamped to 1 .. size - 3. */
    float readCubic (float delay) const noexcept
    {
        const auto d = std::clamp (delay, 1.0f, static_cast<float> (size() - 3));
        const auto p = static_cast<float> (write) - d;
        // floor (p) by truncation and a step down for negative fractions (the library floor is a call here); the
        // positions stay far inside int range.
        const auto i = static_cast<int> (p);
        const auto fi = static_cast<float> (i);
        const auto step = fi > p ? 1 : 0;
        return interpolateCubic (buffer.data(), i - step, mask, p - (fi - static_cast<float> (step)));
    }

    /** Catmull-Rom between b[i] and b[i + 1] at t (0..1), indices wrapped by mask. */
    static float interpolateCubic (const float* b, int i, int mask, float t) noexcept
    {
        return cubic (b[(i - 1) & mask], b[i & mask], b[(i + 1) & mask], b[(i + 2) & mask], t);
    }

    static float cubic (float ym1, float y0, float y1, float y2, float t) noexcept
    {
        return catmullRom (ym1, y0, y1, y2, t);
    }
};

/** Four Catmull-Rom reads side by side: row q holds read q's four neighbours (ym1, y0, y1, y2), t the fractions.
    Turned on their side, the rows give the lanes DelayRing::cubic works on, with the same operations in the same
    order per lane. */
inline Float4 cubicAcross (const std::array<Float4, 4>& row, Float4 t) noexcept
{
    const auto lo01 = __builtin_shufflevector (row[0], row[1], 0, 4, 1, 5);
    const auto lo23 = __builtin_shufflevector (row[2], row[3], 0, 4, 1, 5);
    const auto hi01 = __builtin_shufflevector (row[0], row[1], 2, 6, 3, 7);
    const auto hi23 = __builtin_shufflevector (row[2], row[3], 2, 6, 3, 7);
    const auto ym1 = __builtin_shufflevector (lo01, lo23, 0, 1, 4, 5);
    const auto y0 = __builtin_shufflevector (lo01, lo23, 2, 3, 6, 7);
    const auto y1 = __builtin_shufflevector (hi01, hi23, 0, 1, 4, 5);
    const auto y2 = __builtin_shufflevector (hi01, hi23, 2, 3, 6, 7);
    return catmullRom (ym1, y0, y1, y2, t);
}

/** N delay-ring reads at once, each exactly as DelayRing::readCubic would give it; the position and interpolation
    arithmetic runs across the reads so that the compiler can vectorise it. */
template <size_t N>
inline void readCubicBatch (const std::array<const DelayRing*, N>& rings, const std::array<float, N>& delays,
                            std::array<float, N>& out) noexcept
{
    std::array<float, N> p, t, ym1, y0, y1, y2;
    std::array<int, N> index;
    for (size_t k = 0; k < N; ++k)
    {
        const auto& r = *rings[k];
        p[k] = static_cast<float> (r.write) - std::clamp (delays[k], 1.0f, static_cast<float> (r.size() - 3));
    }
    for (size_t k = 0; k < N; ++k)
    {
        // floor (p) by truncation and a step down for negative fractions; the positions stay far inside int range.
        const auto i = static_cast<int> (p[k]);
        const auto fi = static_cast<float> (i);
        const auto step = fi > p[k] ? 1 : 0;
        index[k] = i - step;
        t[k] = p[k] - (fi - static_cast<float> (step));
    }
    if constexpr (N % 4 == 0)
    {
        // Each read's four neighbours are one load from the guarded buffer; four reads' loads turned on their side
        // give the same ym1, y0, y1 and y2 lanes that the single reads use.
        for (size_t k = 0; k < N; k += 4)
        {
            std::array<Float4, 4> row;
            for (size_t q = 0; q < 4; ++q)
            {
                const auto& r = *rings[k + q];
                row[q] = loadFloat4 (r.buffer.data() + ((index[k + q] - 1) & r.mask));
            }
            storeFloat4 (out.data() + k, cubicAcross (row, loadFloat4 (t.data() + k)));
        }
        return;
    }
    for (size_t k = 0; k < N; ++k)
    {
        const auto* b = rings[k]->buffer.data();
        const auto m = rings[k]->mask;
        const auto i = index[k];
        ym1[k] = b[(i - 1) & m];
        y0[k] = b[i & m];
        y1[k] = b[(i + 1) & m];
        y2[k] = b[(i + 2) & m];
    }
    for (size_t k = 0; k < N; ++k)
        out[k] = DelayRing::cubic (ym1[k], y0[k], y1[k], y2[k], t[k]);
}

/** The Space inputs the reverb's design is made from. */
struct ReverbSettings
{
    float size = 0.5f, decay = 0.5f, shimmer = 0.0f, modShape = 0.0f, preDelayMs = 39.5f;
    float lowDecayScale = 0.7f, highDecayScale = 0.6f, decayScale = 1.0f;
    float diffusionTrim = 0.0f, earlyTrim = 0.0f, dampingTrim = 0.0f, modRateScale = 1.0f, modDepthScale = 1.0f;
};

/** The values the reverb is configured with, derived from ReverbSettings at a rate. */
struct ReverbDesign
{
    float sizeFactor = 1.0f, sizeRoot = 1.0f;
    float diffuserGain = 0.7f, nestedGain = 0.7f;
    float modDepth = 0.0f; ///< samples
    float modShape = 0.0f, modRateFactor = 1.0f;
    float midDecay = 1.0f, lowDecay = 1.0f, highDecay = 1.0f; ///< seconds to fall by 60 dB
    float lowCut = 30.0f;                                      ///< Hz
    float preDelay = 0.0f;                                     ///< samples
    float earlyLevel = 0.5f, shimmerFeedback = 0.0f;
};

/** The magnitude at probe Hz of the one-pole low-pass with the cutoff, (1 - a) / (1 - a e^-jw), or of one minus it
    for the high-pass. */
float designOnePole (double cutoff, double probe, double rate, bool highPass) noexcept;

/** The Space's reverb: a stereo pre-delay, twelve early reflections per side, six modulated allpass diffusers per
    side and a sixteen-line feedback delay network (two nested allpasses and a three-band decay per line, mixed by a
    Hadamard matrix), with an octave-up shifter feeding back into the network for the shimmer. */
struct Reverb
{
    static constexpr int numLines = 16;
    static constexpr int numDiffusers = 6;
    static constexpr int numModulators = 38;

    struct Allpass
    {
        DelayRing ring;
        float base = 1.0f; ///< samples
        float gain = 0.0f;
    };

    struct Modulator
    {
        float rate = 0.1f; ///< Hz
        float phase = 0.0f, previous = 0.0f, next = 1.0f;
    };

    struct Shifter
    {
        DelayRing ring;
        float window = 1.0f; ///< samples
        float phase = 0.0f;

        /** Moves the read phase on by one sample: down by 1 / window, wrapped into 0..1. */
        void step() noexcept
        {
            phase -= 1.0f / window;
            if (phase < 0.0f)
                phase -= std::floor (phase);
        }
    };

    double sampleRate = 48000.0;
    std::array<DelayRing, numLines> lines;
    std::array<Allpass, numLines> nestedA, nestedB;
    std::array<float, numLines> lowState {}, highState {}, cutState {};
    std::array<float, numLines> midGain {}, lowFactor {}, highFactor {};
    float lowCoef = 0.0f, highCoef = 0.0f, cutCoef = 0.0f;
    std::array<std::array<Allpass, numDiffusers>, 2> diffusers;
    DelayRing earlyLeft, earlyRight;
    std::array<Modulator, numModulators> modulators;
    /** Each modulator's present value and its per-sample step, apart from the rest so the per-sample update is one
        contiguous run. */
    std::array<float, numModulators> modCurrent {}, modIncrement {};
    int tick = 0;
    std::uint64_t rng = 20862;
    DelayRing preDelayLeft, preDelayRight;
    Shifter shiftLeft, shiftRight;
    float shiftCoef = 0.0f, shiftStateLeft = 0.0f, shiftStateRight = 0.0f;
    float dcInLeft = 0.0f, dcOutLeft = 0.0f, dcInRight = 0.0f, dcOutRight = 0.0f;
    ReverbDesign configured;
    /** Samples in a row in which the input and everything written to the rings (apart from the shifters') was zero,
        and the same count for what was written to the shifters; reset() counts as a long silence. */
    std::int64_t quietRun = 0, quietShiftRun = 0;
    int longestRing = 1, longestShiftRing = 1;
    double configuredRate = 0.0; ///< the rate the configured design was loaded at; 0 before the first
    float modStep = 0.0f;
    bool loadPending = false; ///< configured holds a design whose gains and delays are not worked out yet
    float feedbackLeft = 0.0f, feedbackRight = 0.0f;
    /** Design parts kept between loads: the fixed bands' magnitudes and coefficients for keptRate, and each line's
        loop time (s), its gain for a 60 s decay and the allpass delays for keptSizeFactor and keptSizeRoot at
        keptRate (valid once keptSize is set). */
    double keptRate = 0.0;
    float keptLow = 1.0f, keptHigh = 1.0f;
    bool keptSize = false;
    float keptSizeFactor = 0.0f, keptSizeRoot = 0.0f;
    std::array<double, numLines> keptLoop {}, keptLongest {};

    Reverb();

    /** Sets the rate, sizes every ring, sets the shifter's low-pass and the modulator phases, and resets. Allocates
        only when a ring changes size. Not the audio thread. */
    void prepare (double rate);

    /** Every ring and filter state cleared, the generator at its seed, new modulator targets. Audio thread. */
    void reset() noexcept;

    /** The design for the settings at the rate. Any thread. */
    static ReverbDesign design (const ReverbSettings& settings, double rate) noexcept;

    /** Loads a design: the per-line decay gains and the delays of the allpasses. With deferLoad those are worked
        out only when the next block is rendered other than silently (a silent render does not read them), so a
        design that moves while the reverb is silent costs nothing. Audio thread. */
    void configure (const ReverbDesign& design, bool deferLoad = false) noexcept;

    /** Works out the gains and delays of the configured design. Audio thread. */
    void loadDesign() noexcept;

    /** Advances the 38 slow modulators by 32 samples. Audio thread. */
    void modulate() noexcept;
    /** One sample of the modulators' clock: a new target every 32 samples, then one glide step. */
    void advanceModulators() noexcept;

    /** Renders n samples; the outputs may be the inputs. Audio thread. */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;

private:
    float nextUniform() noexcept;

    /** When every ring and state of the network is zero and so is the input, moves the clocks on over n samples and
        writes silence; returns false (and does nothing) otherwise. */
    bool processSilence (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;
};
} // namespace sorvane::engine
