/*
 * Maths for modulation: LFO waves, one-pole smoothing, feature curves, a held-note lookup and a
 * table sine. Results depend on the arguments alone; the smoothers keep their state in the
 * caller's value. percentile reads percentileLevels and a curve entry by entry, so both must stay
 * aligned and ascending.
 */
#include "engine/EngineFunctions.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
const std::array<float, 8> percentileLevels { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 0.99f, 1.0f };

const std::array<FeatureCurve, 5> featureCurves { {
    { 0.0f, 0.008f, 0.05f, 0.137f, 0.271f, 0.452f, 0.87f, 0.976f },     // nearness
    { 0.274f, 0.523f, 0.604f, 0.688f, 0.759f, 0.816f, 0.917f, 0.985f }, // pace
    { 0.0f, 0.036f, 0.134f, 0.25f, 0.401f, 0.574f, 0.942f, 1.0f },      // density
    { 0.0f, 0.005f, 0.107f, 0.334f, 0.541f, 0.705f, 0.941f, 1.0f },     // spread
    { 0.001f, 0.083f, 0.292f, 0.498f, 0.696f, 0.913f, 0.996f, 1.0f },   // balance
} };

float lfoShape (int shape, double phase, std::int64_t cycle, int lfoIndex) noexcept
{
    const auto whole = std::floor (phase);
    const auto x = phase - whole;

    switch (shape)
    {
        case 1:
            // Starts at 0 like the sine: x = 0.25 gives 1, 0.5 gives 0 and 0.75 gives -1.
            if (x < 0.25)
                return (float) (4.0 * x);
            if (x < 0.75)
                return (float) (2.0 - 4.0 * x);
            return (float) (4.0 * x - 4.0);

        case 2:
        {
            // The half-cycle shift starts the saw at 0; it climbs towards 1 and drops to -1 at x =
            // 0.5.
            const auto y = x + 0.5;
            return (float) (2.0 * (y - std::floor (y)) - 1.0);
        }

        case 3:
            return x < 0.5 ? 1.0f : -1.0f;

        case 4:
        {
            // SplitMix64 of the cycle number and the LFO: the same steps for the same cycles on every run.
            constexpr std::uint64_t golden = 0x9E3779B97F4A7C15u, mixA = 0xBF58476D1CE4E5B9u,
                                    mixB = 0x94D049BB133111EBu;
            // Whole cycles in phase count too: cycle 5 with phase 1.2 gives the same step as cycle
            // 6 with phase 0.2.
            const auto cycleWord = static_cast<std::uint64_t> (cycle + static_cast<std::int64_t> (whole));
            // Without the + 1, LFO 0 at cycle 0 would hash zero, which the mixing leaves at zero.
            const auto lfoWord = static_cast<std::uint64_t> (lfoIndex + 1);
            auto z = cycleWord * golden + lfoWord * mixA;
            z ^= z >> 30;
            z *= mixA;
            z ^= z >> 27;
            z *= mixB;
            z ^= z >> 31;
            return (float) (2.0 * ((double) (z >> 11) * 0x1.0p-53) - 1.0);
        }

        default:
            return (float) std::sin (2.0 * 3.14159265358979323846 * phase);
    }
}

float smoothToward (float dt, float& value, float target, float riseTime, float fallTime) noexcept
{
    const auto time = target > value ? riseTime : fallTime;
    // k is the share of the distance that remains: with dt equal to time it is about 0.368, so a
    // value of 0 moves to 0.632 of its target.
    const auto k = std::exp (-dt / time);
    value += (1.0f - k) * (target - value);
    return k;
}

float smoothScaled (float dt, float scale, float& value, float target, float factor, float minimum,
                    float maximum) noexcept
{
    // std::clamp needs minimum <= maximum, and a positive minimum keeps the division below away
    // from zero.
    const auto time = std::clamp (factor * scale, minimum, maximum);
    const auto k = std::exp (-dt / time);
    value += (1.0f - k) * (target - value);
    return k;
}

float percentile (float x, const FeatureCurve& curve) noexcept
{
    // The negated test sends NaN to 0 as well.
    if (! (x > curve[0]))
        return 0.0f;

    for (size_t k = 1; k < curve.size(); ++k)
    {
        if (x <= curve[k])
        {
            // The floor avoids a division by zero where two breakpoints coincide. On the balance
            // curve, 0.395 lies halfway between 0.292 and 0.498 and gives 0.375.
            const auto span = std::max (curve[k] - curve[k - 1], 1.0e-6f);
            return percentileLevels[k - 1] + (percentileLevels[k] - percentileLevels[k - 1]) * (x - curve[k - 1]) / span;
        }
    }

    return 1.0f;
}

std::uint64_t heldNoteWord (const std::array<std::uint64_t, 2>& notes, int half) noexcept
{
    return notes[(size_t) std::clamp (half, 0, 1)];
}

float fastSin (float phase) noexcept
{
    // The first caller builds the table under the language's guard for local statics; later calls
    // only read it.
    static const auto table = []
    {
        std::array<float, 4097> t {};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = (float) std::sin (2.0 * 3.14159265358979323846 * (double) i / 4096.0);
        return t;
    }();

    // A NaN phase would make the index undefined; it reads the first entry instead.
    const auto p = phase * 4096.0f >= 0.0f ? std::min (phase * 4096.0f, 4094.999f) : 0.0f;
    const auto i = (int) p;
    const auto f = p - (float) i;
    return table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * f;
}
} // namespace sorvane::engine
