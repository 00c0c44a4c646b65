#pragma once

#include "engine/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>
#include <memory>
#include <vector>

namespace sorvane::engine
{
/** One tracking bell filter of the absorber (Q 12, up to 18 dB of cut). */
struct Partial
{
    double frequency = 1000.0, targetFrequency = 1000.0; ///< Hz
    float depth = 0.0f, targetDepth = 0.0f;              ///< dB of cut
    bool active = false, claimed = false;
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f, m1 = 0.0f;
    /** The depth and frequency the gain factor and the prewarped frequency were last worked out for (NaN: none). */
    float keptDepth = std::numeric_limits<float>::quiet_NaN();
    double keptFrequency = std::numeric_limits<double>::quiet_NaN();
    double keptGain = 1.0, keptWarp = 0.0;
    /** The filter states of the two sides. */
    float ic1Left = 0.0f, ic1Right = 0.0f, ic2Left = 0.0f, ic2Right = 0.0f;
};

/** The last stage of the Space's wet path: finds the narrow resonant peaks that stand out in the wet spectrum more
    than in the dry one and cuts them with up to twelve tracking bell filters. */
struct Absorber
{
    static constexpr int maxPartials = 12;

    double sampleRate = 48000.0, binWidth = 0.0, smoothing = 0.0;
    int fftOrder = 0, frameSize = 0, mask = 0, hop = 0;
    RealFft transform;
    /** The framework's transform in place of our own, for comparing the two (tests); set before prepare. */
    bool frameworkTransform = false;
    std::unique_ptr<juce::dsp::FFT> fft; ///< made by prepare only with frameworkTransform
    std::vector<float> window;
    std::vector<float> wetRing, dryRing;
    int writeIndex = 0;
    int wetQuiet = 0, dryQuiet = 0; ///< zeros written to each ring since its last other value (capped at its size)
    std::vector<float> work; ///< the windowed frame: N floats, 2N for the framework's transform
    std::vector<double> magnitude; ///< N / 2 bins
    std::vector<double> wetPower, dryPower, wetSum, drySum;
    std::vector<double> bands; ///< band centres in Hz
    /** Each band's bins, bandBins of its centre over a 24th of an octave (narrow) and an octave (wide). */
    std::vector<std::pair<int, int>> narrowBins, wideBins;
    std::vector<float> scores;
    std::vector<int> peaks;
    int peakCount = 0;
    std::array<Partial, maxPartials> partials {};
    std::array<int, maxPartials> activeList {};
    int activeCount = 0;
    int hopCounter = 0, tickCounter = 0;
    float mix = 0.0f;
    bool hold = false;
    float attack = 0.0f, release = 0.0f, glide = 0.0f;

    /** Chooses the frame size for the rate (8192 points, 16384 above 60 kHz), sets up the transform and every buffer, the
        band centres and the coefficients, and resets. A prepare at an unchanged rate reallocates nothing. Not the
        audio thread. */
    void prepare (double rate);

    /** Rings, spectra and scores zeroed, every partial back to its defaults, counters and the active list
        cleared. Audio thread. */
    void reset() noexcept;

    /** Filters the wet pair in place, analysing it against the dry pair; mix 0..1 sets how eagerly and deeply it
        cuts. Runs when hold is set or mix > 0. Audio thread. */
    void process (const float* dryLeft, const float* dryRight, float* wetLeft, float* wetRight, int n, float mix,
                  bool hold) noexcept;

    /** Builds both spectra and scores every band. Audio thread. */
    void analyse() noexcept;

    /** The FFT bins lo..hi of a band of width octaves around centre Hz. */
    std::pair<int, int> bandBins (double centre, double width) const noexcept;

    /** Picks up to twelve peaks and assigns them to partials. Audio thread. */
    void findPeaks() noexcept;

    /** Moves every partial toward its target and rebuilds the active list. Audio thread. */
    void updatePartials() noexcept;

    /** Runs length samples of both sides through the active bells, whose coefficients hold over them. Audio
        thread. */
    void ringBells (float* left, float* right, int length) noexcept;

private:
    void spectrum (const std::vector<float>& ring, int quiet, std::vector<double>& power,
                   std::vector<double>& sum) noexcept;
    double prominence (const std::vector<double>& sum, size_t band) const noexcept;
};
} // namespace sorvane::engine
