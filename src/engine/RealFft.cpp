#include "engine/RealFft.h"

#include "engine/CpuPaths.h"
#include "engine/Lanes.h"
#include "engine/Pi.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
namespace
{
/** The complex transform of re + i im in place (M points, bit-reversed order in, natural order out). The first
    three stages go point by point; from the fourth on, eight butterflies of a group run side by side. Float8 is one
    register in the AVX2 build and two in the baseline one, with the same bits. */
SORVANE_INLINE void transform (float* re, float* im, const float* twiddleRe, const float* twiddleIm, int m) noexcept
{
    // Stages 1 and 2 as one radix-4 pass: their twiddles are 1 and -i, which need no multiplication.
    for (int i = 0; i + 3 < m; i += 4)
    {
        const auto r0 = re[i] + re[i + 1], i0 = im[i] + im[i + 1];
        const auto r1 = re[i] - re[i + 1], i1 = im[i] - im[i + 1];
        const auto r2 = re[i + 2] + re[i + 3], i2 = im[i + 2] + im[i + 3];
        const auto r3 = re[i + 2] - re[i + 3], i3 = im[i + 2] - im[i + 3];
        re[i] = r0 + r2;
        im[i] = i0 + i2;
        re[i + 2] = r0 - r2;
        im[i + 2] = i0 - i2;
        // (r3 + i i3) times -i is i3 - i r3.
        re[i + 1] = r1 + i3;
        im[i + 1] = i1 - r3;
        re[i + 3] = r1 - i3;
        im[i + 3] = i1 + r3;
    }

    for (int half = 4; half < m; half <<= 1)
    {
        const auto* wr = twiddleRe + (half - 1);
        const auto* wi = twiddleIm + (half - 1);
        if (half < 8)
        {
            for (int start = 0; start < m; start += 2 * half)
                for (int j = 0; j < half; ++j)
                {
                    const auto a = start + j, b = a + half;
                    const auto tr = re[b] * wr[j] - im[b] * wi[j];
                    const auto ti = re[b] * wi[j] + im[b] * wr[j];
                    re[b] = re[a] - tr;
                    im[b] = im[a] - ti;
                    re[a] = re[a] + tr;
                    im[a] = im[a] + ti;
                }
            continue;
        }
        for (int start = 0; start < m; start += 2 * half)
            for (int j = 0; j < half; j += 8)
            {
                const auto a = start + j, b = a + half;
                const auto cr = loadLanes<Float8> (wr + j), ci = loadLanes<Float8> (wi + j);
                const auto br = loadLanes<Float8> (re + b), bi = loadLanes<Float8> (im + b);
                const auto ar = loadLanes<Float8> (re + a), ai = loadLanes<Float8> (im + a);
                const auto tr = br * cr - bi * ci;
                const auto ti = br * ci + bi * cr;
                storeLanes (re + a, ar + tr);
                storeLanes (im + a, ai + ti);
                storeLanes (re + b, ar - tr);
                storeLanes (im + b, ai - ti);
            }
    }
}

#if SORVANE_AVX2_PATHS
SORVANE_AVX2 void transformAvx2 (float* re, float* im, const float* twiddleRe, const float* twiddleIm, int m) noexcept
{
    transform (re, im, twiddleRe, twiddleIm, m);
}
#endif

void transformPlain (float* re, float* im, const float* twiddleRe, const float* twiddleIm, int m) noexcept
{
    transform (re, im, twiddleRe, twiddleIm, m);
}
} // namespace

void RealFft::prepare (int order)
{
    order = std::clamp (order, 3, 20);
    size = 1 << order;
    const auto m = size / 2;
    re.assign ((size_t) m, 0.0f);
    im.assign ((size_t) m, 0.0f);

    reversed.resize ((size_t) m);
    for (int n = 0; n < m; ++n)
    {
        auto r = 0;
        for (int bit = 1, high = m >> 1; bit < m; bit <<= 1, high >>= 1)
            if ((n & bit) != 0)
                r |= high;
        reversed[(size_t) n] = r;
    }

    twiddleRe.resize ((size_t) m);
    twiddleIm.resize ((size_t) m);
    for (int half = 1; half < m; half <<= 1)
        for (int j = 0; j < half; ++j)
        {
            const auto angle = -pi * j / half;
            twiddleRe[(size_t) (half - 1 + j)] = static_cast<float> (std::cos (angle));
            twiddleIm[(size_t) (half - 1 + j)] = static_cast<float> (std::sin (angle));
        }

    splitRe.resize ((size_t) m);
    splitIm.resize ((size_t) m);
    for (int k = 0; k < m; ++k)
    {
        const auto angle = -2.0 * pi * k / size;
        splitRe[(size_t) k] = static_cast<float> (std::cos (angle));
        splitIm[(size_t) k] = static_cast<float> (std::sin (angle));
    }
}

void RealFft::magnitudes (const float* frame, double* out) noexcept
{
    const auto m = size / 2;
    if (m < 4)
        return;

    auto* zr = re.data();
    auto* zi = im.data();
    for (int n = 0; n < m; ++n)
    {
        const auto r = (size_t) reversed[(size_t) n];
        zr[r] = frame[2 * n];
        zi[r] = frame[2 * n + 1];
    }

#if SORVANE_AVX2_PATHS
    if (useAvx2Paths())
        transformAvx2 (zr, zi, twiddleRe.data(), twiddleIm.data(), m);
    else
#endif
        transformPlain (zr, zi, twiddleRe.data(), twiddleIm.data(), m);

    // The real frame's bins from the half-length transform Z: X[k] = E[k] + W^k O[k], with
    // E[k] = (Z[k] + conj Z[M - k]) / 2 and O[k] = (Z[k] - conj Z[M - k]) / 2i.
    const auto mask = m - 1;
    for (int k = 0; k < m; ++k)
    {
        const auto ar = zr[k], ai = zi[k];
        const auto br = zr[(m - k) & mask], bi = zi[(m - k) & mask];
        const auto evenRe = 0.5f * (ar + br), evenIm = 0.5f * (ai - bi);
        const auto oddRe = 0.5f * (ai + bi), oddIm = 0.5f * (br - ar);
        const auto c = splitRe[(size_t) k], s = splitIm[(size_t) k];
        const auto xr = static_cast<double> (evenRe + (c * oddRe - s * oddIm));
        const auto xi = static_cast<double> (evenIm + (c * oddIm + s * oddRe));
        out[k] = std::sqrt (xr * xr + xi * xi);
    }
}
} // namespace sorvane::engine
