#include "engine/CpuPaths.h"
#include "engine/RealFft.h"
#include "support/Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace sorvane::engine
{
namespace
{
/** The magnitudes |X[k]|, k < n / 2, of a real frame, by a double-precision radix-2 transform. */
std::vector<double> exactMagnitudes (const std::vector<float>& frame)
{
    const auto n = frame.size();
    std::vector<std::complex<double>> x (n);
    for (size_t i = 0, j = 0; i < n; ++i)
    {
        x[j] = frame[i];
        for (auto bit = n >> 1; (j ^= bit) < bit; bit >>= 1) {}
    }
    for (size_t len = 2; len <= n; len <<= 1)
        for (size_t start = 0; start < n; start += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto w = std::polar (1.0, -2.0 * 3.141592653589793 * (double) k / (double) len);
                const auto a = x[start + k], b = w * x[start + k + len / 2];
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
            }
    std::vector<double> out (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        out[k] = std::abs (x[k]);
    return out;
}

/** Frames of the kinds the absorber transforms: Hann-windowed noise, sines at and between bins, a lone impulse,
    sparse values, one loud sine over faint noise. */
std::vector<std::vector<float>> testFrames (int n)
{
    torvik::testing::TestRandom random ((std::uint64_t) n);
    std::vector<std::vector<float>> frames (6, std::vector<float> ((size_t) n, 0.0f));
    for (int i = 0; i < n; ++i)
    {
        const auto hann = 0.5 - 0.5 * std::cos (6.283185307179586 * i / n);
        frames[0][(size_t) i] = static_cast<float> (hann * random.range (-1.0, 1.0));
        frames[1][(size_t) i] = static_cast<float> (hann * std::sin (6.283185307179586 * 37.0 * i / n));
        frames[2][(size_t) i] = static_cast<float> (hann * std::sin (6.283185307179586 * (n / 5 + 0.37) * i / n));
        frames[4][(size_t) i] = i % 7 == 0 ? random.range (-2.0, 2.0) : 0.0f;
        frames[5][(size_t) i] = static_cast<float> (hann * (std::sin (6.283185307179586 * 101.3 * i / n)
                                                            + 1.0e-4 * random.range (-1.0, 1.0)));
    }
    frames[3][(size_t) (n / 3)] = 1.0f;
    return frames;
}
} // namespace

TEST (RealFft, MagnitudesAreAsCloseToTheExactTransformAsTheFrameworksAre)
{
    // Both transforms work in floats; ours must come as close to the exact magnitudes as the framework's does (its
    // largest error, with a little room), on the absorber's two frame sizes and on small ones. A wrong twiddle, a
    // wrong order or a wrong split misses by many orders of magnitude.
    for (const auto avx2 : { true, false })
    {
        allowAvx2Paths (avx2);
        for (const auto order : { 3, 4, 5, 6, 10, 13, 14 })
        {
            const auto n = 1 << order;
            RealFft fft;
            fft.prepare (order);
            ASSERT_EQ (fft.size, n);
            juce::dsp::FFT framework (order);
            const auto frames = testFrames (n);
            for (size_t f = 0; f < frames.size(); ++f)
            {
                SCOPED_TRACE ("order " + std::to_string (order) + " frame " + std::to_string (f) + " avx2 "
                              + std::to_string (avx2));
                const auto exact = exactMagnitudes (frames[f]);
                std::vector<double> ours ((size_t) n / 2, -1.0);
                fft.magnitudes (frames[f].data(), ours.data());
                std::vector<float> theirs ((size_t) (2 * n), 0.0f);
                std::copy (frames[f].begin(), frames[f].end(), theirs.begin());
                framework.performFrequencyOnlyForwardTransform (theirs.data(), true);

                auto ourError = 0.0, theirError = 0.0, peak = 0.0;
                for (int k = 0; k < n / 2; ++k)
                {
                    ourError = std::max (ourError, std::abs (ours[(size_t) k] - exact[(size_t) k]));
                    theirError = std::max (theirError, std::abs ((double) theirs[(size_t) k] - exact[(size_t) k]));
                    peak = std::max (peak, exact[(size_t) k]);
                }
                EXPECT_LE (ourError, 2.0 * theirError + 1.0e-7 * peak);
                EXPECT_LE (ourError, 4.0e-6 * peak);
            }
        }
    }
    allowAvx2Paths (true);
}

TEST (RealFft, TheAvx2AndBaselineBuildsGiveTheSameBits)
{
    if (! useAvx2Paths())
        GTEST_SKIP() << "no AVX2 here";
    RealFft fft;
    fft.prepare (13);
    for (const auto& frame : testFrames (8192))
    {
        std::vector<double> wide (4096), plain (4096);
        fft.magnitudes (frame.data(), wide.data());
        allowAvx2Paths (false);
        fft.magnitudes (frame.data(), plain.data());
        allowAvx2Paths (true);
        for (size_t k = 0; k < wide.size(); ++k)
            ASSERT_EQ (wide[k], plain[k]) << "bin " << k;
    }
}
} // namespace sorvane::engine
