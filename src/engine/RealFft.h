#pragma once

#include <vector>

namespace sorvane::engine
{
/** The magnitude spectrum of a real frame of a power-of-two length N: the frame is taken as N / 2 complex points
    (even samples real, odd ones imaginary), transformed by a radix-2 decimation-in-time FFT whose wider stages run
    eight butterflies side by side, and split into the real frame's bins (the textbook real-FFT split). Works in
    floats like the framework's transform, with twiddles worked out in double precision and rounded once; the
    magnitudes differ from the framework's only by rounding. */
struct RealFft
{
    int size = 0; ///< N, the real frame's length

    /** Sizes the tables and buffers for frames of 2^order samples (order 3..20). Not the audio thread. */
    void prepare (int order);

    /** Writes |X[k]| for k = 0 .. N / 2 - 1 of the frame's transform X into magnitudes. frame holds N samples.
        Does nothing before prepare. Audio thread; allocation-free. */
    void magnitudes (const float* frame, double* magnitudes) noexcept;

    std::vector<float> re, im;               ///< the N / 2 complex points being transformed
    std::vector<float> twiddleRe, twiddleIm; ///< each stage's twiddles, stage after stage (N / 2 - 1 in all)
    std::vector<float> splitRe, splitIm;     ///< e^(-2 pi i k / N) for k = 0 .. N / 2 - 1
    std::vector<int> reversed;               ///< the bit-reversed order of N / 2 points
};
} // namespace sorvane::engine
