/*
 * Mixes a tempo-synced echo into a stereo or mono block. Each sample is read from two circular
 * lines at a gliding fractional distance behind the write position, band-limited, scaled by the
 * feedback and written back together with the input. The block's settings only set targets; delay
 * and wet level glide towards them sample by sample and carry over to the next block. The lines
 * must be sized by prepare first, otherwise process leaves the audio as it is.
 */
#include "engine/Moonbounce.h"

#include "engine/Pi.h"
#include "engine/Sanitise.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
namespace
{
int clampedTime (int time) noexcept
{
    return std::clamp (time, 0, static_cast<int> (moonbounceLengths.size()) - 1);
}

double usableBpm (double bpm) noexcept
{
    // A host may report nonsense; the echo then keeps the default tempo rather than an endless or empty delay.
    return std::max (finiteOr (bpm, 120.0), 20.0);
}
} // namespace

double moonbounceDelaySeconds (const MoonbounceSettings& settings) noexcept
{
    // A whole note is four beats: 3/16 at 120 bpm gives 0.1875 * 4 * 60 / 120 = 0.375 s.
    return moonbounceLengths[(size_t) clampedTime (settings.time)] * 4.0 * 60.0 / usableBpm (settings.bpm);
}

double tailLengthSeconds (const MoonbounceSettings& settings) noexcept
{
    if (! settings.on || ! (settings.mix > 0.0f))
        return 16.0;

    const auto d = moonbounceDelaySeconds (settings);
    const auto f = clampFinite (static_cast<double> (settings.feedback), 0.01, 0.95, 0.01);
    // Each pass scales the echo by f, so 60 dB takes ln(1000) / -ln(f) passes of d seconds. With f
    // 0.35 and d 0.375 s that is about 2.5 s, 18.5 s in all. The lower bound of 0.01 on f keeps
    // the logarithm finite, and d stops at 4 s because the lines hold no more.
    return 16.0 + std::min (30.0, std::log (1000.0) * std::min (d, 4.0) / -std::log (f));
}

void Moonbounce::prepare (double rate)
{
    sampleRate = safeRate (rate);
    const auto length = static_cast<size_t> (std::ceil (4.0 * sampleRate)) + 4;
    lineLeft.resize (length);
    lineRight.resize (length);
    upperCoef = static_cast<float> (std::exp (-twoPi * 5200.0 / sampleRate));
    lowerCoef = static_cast<float> (std::exp (-twoPi * 140.0 / sampleRate));
    clear();
}

void Moonbounce::clear() noexcept
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    writeIndex = 0;
    // A negative delay makes the next processed block start right on its target instead of gliding
    // there.
    delaySmoothed = -1.0;
    wet = 0.0f;
    upperLeft = upperRight = lowerLeft = lowerRight = 0.0f;
}

void Moonbounce::process (const MoonbounceSettings& settings, float* left, float* right, int numSamples) noexcept
{
    const auto n = static_cast<int> (std::min (lineLeft.size(), lineRight.size()));
    if (left == nullptr || numSamples <= 0 || n < 8)
        return;

    const auto targetWet = settings.on ? clampFinite (settings.mix, 0.0f, 1.0f, 0.0f) : 0.0f;
    // An echo switched off keeps running until its wet level has faded out. The lines are then
    // cleared once, and later idle blocks find wet at exactly 0 and skip the fill.
    if (targetWet <= 0.0f && wet <= 0.00001f)
    {
        if (wet != 0.0f)
            clear();
        return;
    }

    auto target = moonbounceDelaySeconds (settings) * sampleRate;
    target = target < 16.0 ? 16.0 : std::min (target, static_cast<double> (n - 4));
    if (delaySmoothed < 0.0)
        delaySmoothed = target;

    const auto glide = 1.0 - std::exp (-1.0 / (0.08 * sampleRate));
    const auto wetCoef = static_cast<float> (1.0 - std::exp (-1.0 / (0.02 * sampleRate)));
    const auto f = clampFinite (settings.feedback, 0.0f, 0.95f, 0.0f);

    auto delay = delaySmoothed;
    auto w = wet;
    auto write = writeIndex;
    auto uL = upperLeft, uR = upperRight, lL = lowerLeft, lR = lowerRight;
    auto* lineL = lineLeft.data();
    auto* lineR = lineRight.data();

    for (int j = 0; j < numSamples; ++j)
    {
        const auto iL = left[j];
        const auto iR = right != nullptr ? right[j] : iL;

        delay += glide * (target - delay);
        w += wetCoef * (targetWet - w);

        auto p = static_cast<double> (write) - delay;
        if (p < 0.0)
            p += n;
        auto i = static_cast<int> (p);
        if (i >= n) // p rounds up to n only when the delay is a hair above 0
            i = 0;
        const auto t = static_cast<float> (p - i);
        const auto i2 = i + 1 >= n ? 0 : i + 1;
        // Linear interpolation between neighbouring samples, so a gliding delay moves smoothly
        // instead of in whole-sample jumps.
        const auto rL = lineL[i] + t * (lineL[i2] - lineL[i]);
        const auto rR = lineR[i] + t * (lineR[i2] - lineR[i]);

        uL = rL + (uL - rL) * upperCoef;
        lL = uL + (lL - uL) * lowerCoef;
        uR = rR + (uR - rR) * upperCoef;
        lR = uR + (lR - uR) * lowerCoef;
        // The difference of the two low-passes is the band that is fed back. The output below uses
        // the unfiltered read, so the first echo keeps its full spectrum and each repeat gets
        // narrower.
        const auto fL = f * (uL - lL);
        const auto fR = f * (uR - lR);

        if (settings.pingPong)
        {
            // The input enters the left line only, as a mono sum, and each line feeds the other:
            // the first echo sounds left, the second right, the third left again.
            lineL[write] = fR + 0.5f * (iL + iR);
            lineR[write] = fL;
        }
        else
        {
            lineL[write] = iL + fL;
            lineR[write] = iR + fR;
        }

        if (++write >= n)
            write = 0;

        left[j] = iL + rL * w;
        if (right != nullptr)
            right[j] = iR + rR * w;
    }

    delaySmoothed = delay;
    wet = w;
    writeIndex = write;
    upperLeft = uL;
    upperRight = uR;
    lowerLeft = lL;
    lowerRight = lR;
}
} // namespace sorvane::engine
