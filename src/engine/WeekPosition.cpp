/*
 * Turns a place in a looping week into control values drawn from the events around it.
 * advanceWeekPosition moves the place once per block and reports a jump, the two measure functions
 * weigh nearby events by a cosine window, and updateDisplay and smoothSkyFeatures ease the
 * results. Phases run 0..1 and wrap, so distances are taken round the circle. The first jump lasts
 * until updateDisplay has set displayPrimed.
 */
#include "engine/WeekPosition.h"

#include "engine/EngineFunctions.h"
#include "engine/Pi.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
namespace
{
double fraction (double x) noexcept
{
    // Negative input wraps upward: -0.25 gives 0.75. A tiny negative x can round to exactly 1.0,
    // which the test below turns into 0.
    const auto f = x - std::floor (x);
    return std::isfinite (f) && f < 1.0 ? f : 0.0;
}

float clampTime (double t, double lo, double hi) noexcept
{
    return (float) std::clamp (t, lo, hi);
}
} // namespace

double circularDistance (double a, double b) noexcept
{
    // Expects both phases in 0..1: 0.95 and 0.05 differ by 0.9 and so lie 0.1 apart.
    const auto d = std::abs (a - b);
    return std::min (d, 1.0 - d);
}

double windowWeight (double distance) noexcept
{
    // Written as a negated comparison so that a NaN distance also weighs 0.
    if (! (distance < skyWindow))
        return 0.0;
    return 0.5 + 0.5 * std::cos (pi * distance / skyWindow);
}

void SkyFeatures::reset (double rate) noexcept
{
    *this = {};
    // Set after the wipe, which would otherwise clear it.
    sampleRate = rate;
}

SkyDisplay measureDisplay (const ostvel::Week* week, double x) noexcept
{
    SkyDisplay d;
    if (week == nullptr)
        return d;

    double sumQ = 0.0, maxQ = 0.0, sumSpeed = 0.0, sumSize = 0.0, pull = 0.0, corona = 0.0;
    for (size_t i = 0; i < week->events.size(); ++i)
    {
        const auto& e = week->events[i];
        const auto w = windowWeight (circularDistance (x, e.phase));
        if (w <= 0.0)
            continue;

        // Nearness 1 counts with the full window weight and nearness 0 still with a quarter of it,
        // so an event in the window always has a say.
        const auto q = w * (0.75 * e.nearness + 0.25);
        pull = std::max (pull, w * e.nearness);
        if (e.hazardous)
            corona = std::max (corona, w);
        // An equal q keeps the earlier event.
        if (d.passingIndex < 0 || q > maxQ)
        {
            maxQ = q;
            d.passingIndex = (int) i;
        }
        sumQ += q;
        sumSpeed += q * e.speed;
        sumSize += q * e.size;
    }

    d.pull = (float) pull;
    d.corona = (float) corona;
    if (sumQ > 0.0)
    {
        // The average alone would hold full value until a lone event left the window. Scaling by
        // the strongest q lets it fade: speed 0.8 at q 0.5 shows 0.4.
        d.speed = (float) (sumSpeed / sumQ * maxQ);
        d.mass = (float) (sumSize / sumQ * maxQ);
    }
    return d;
}

SkyFeatures measureFeatures (const ostvel::Week* week, double x) noexcept
{
    SkyFeatures f;
    if (week == nullptr)
        return f;

    double nearPeak = 0.0, hazardPeak = 0.0, sumW = 0.0, sumV = 0.0, vNear = 0.0, vSpeed = 0.0, vSize = 0.0,
           balanceSum = 0.0;
    for (const auto& e : week->events)
    {
        const auto w = windowWeight (circularDistance (x, e.phase));
        if (w <= 0.0)
            continue;

        const double n = e.nearness, s = e.size;
        nearPeak = std::max (nearPeak, w * n);
        if (e.hazardous)
            hazardPeak = std::max (hazardPeak, w);

        const auto v = w * (0.75 * n + 0.25);
        sumW += w;
        sumV += v;
        vNear += v * n;
        vSpeed += v * e.speed;
        vSize += v * s;

        // Ahead of the position counts +1, behind -1.
        auto ahead = e.phase - x;
        // Takes the shorter way round, into -0.5..0.5: an event at 0.05 seen from 0.95 goes from
        // -0.9 to 0.1, which is ahead.
        ahead -= std::floor (ahead + 0.5);
        balanceSum += ahead >= 0.0 ? w : -w;
    }

    f.nearness = (float) nearPeak;
    f.hazard = (float) hazardPeak;
    // Six events' worth of full weight reaches 1.
    f.density = (float) std::min (1.0, sumW / 6.0);
    if (sumV > 1.0e-9)
    {
        const auto n = vNear / sumV;
        const auto z = vSize / sumV;
        // Pace and bulk are relative to nearness: 0.5 means the two weighted means agree, and a
        // mean speed of 0.9 against a nearness of 0.5 gives 0.7.
        f.pace = (float) std::clamp (0.5 + 0.5 * (vSpeed / sumV - n), 0.0, 1.0);
        f.bulk = (float) std::clamp (0.5 + 0.5 * (z - n), 0.0, 1.0);
        // The variance as the mean square distance from the mean: the same value as the mean square less the
        // squared mean, without the rounding that leaves a lone approach a spread of its own.
        double spreadSum = 0.0;
        // A second pass, since the mean size z must be known first. Its weights must match those
        // summed in sumV. A standard deviation of a third already gives a spread of 1.
        for (const auto& e : week->events)
            if (const auto w = windowWeight (circularDistance (x, e.phase)); w > 0.0)
                spreadSum += w * (0.75 * e.nearness + 0.25) * ((double) e.size - z) * ((double) e.size - z);
        f.spread = (float) std::min (1.0, 3.0 * std::sqrt (std::max (0.0, spreadSum / sumV)));
    }
    if (sumW > 1.0e-9)
        f.balance = (float) std::clamp (0.5 + 0.5 * balanceSum / sumW, 0.0, 1.0);
    return f;
}

int orbitProfileSteps (double orbitBars) noexcept
{
    // Sixteen steps a bar: 4 bars give 64. The limits amount to 1 and 256 bars, and a non-finite
    // length counts as one bar.
    const auto steps = std::isfinite (orbitBars) ? std::llround (orbitBars * 16.0) : 16;
    return (int) std::clamp<long long> (steps, 16, 4096);
}

void buildOrbitProfile (std::vector<float>& profile, const ostvel::Week* week, double orbitBars)
{
    const auto steps = orbitProfileSteps (orbitBars);
    profile.assign ((size_t) steps, 0.0f);
    if (week == nullptr)
        return;

    for (const auto& e : week->events)
    {
        const auto raw = std::isfinite (e.phase) ? std::llround ((double) steps * e.phase) : 0;
        // Rounding can land one past the end: phase 0.999 of 64 steps gives 64, which wraps to
        // step 0. Adding steps brings a negative remainder back into range.
        const auto k = (size_t) (((raw % steps) + steps) % steps);
        // Events on the same step do not add up; the larger one wins. Size 0 still leaves a mark
        // of 0.22, size 1 gives 0.84.
        profile[k] = std::max (profile[k], 0.22f + 0.62f * e.size);
    }
}

void WeekPosition::reset() noexcept
{
    *this = {};
}

bool advanceWeekPosition (WeekPosition& position, double& orbitPhase, const WeekTiming& timing) noexcept
{
    const auto beats = std::max (1.0, timing.orbitBars * timing.beatsPerBar);
    const auto seconds = timing.numSamples / timing.sampleRate;
    auto jump = ! position.displayPrimed;

    if (timing.transportRunning)
    {
        // While the transport runs, the phase comes straight from the host's position, so no error
        // builds up; when stopped, it runs on from where it was at the same tempo.
        orbitPhase = fraction (timing.ppq / beats);
        jump = jump || ! position.wasRunning;
        const auto p = fraction (timing.weekOffset + orbitPhase);
        // More than four blocks' worth of movement: the host located.
        const auto blockMove = seconds * timing.bpm / 60.0 / beats;
        // Must come before weekPosition is overwritten below. With a 16-beat orbit at 120 bpm, 512
        // samples at 48 kHz move 0.0013, so a change above about 0.0053 is a jump. A sudden change
        // of weekOffset counts too.
        if (circularDistance (position.weekPosition, p) > blockMove * 4.0 + 0.000001)
            jump = true;
    }
    else
    {
        orbitPhase = fraction (orbitPhase + seconds * timing.bpm / 60.0 / beats);
    }

    position.weekPosition = fraction (timing.weekOffset + orbitPhase);
    position.wasRunning = timing.transportRunning;
    return jump;
}

void updateDisplay (WeekPosition& position, const SkyDisplay& raw, bool jump, const WeekTiming& timing) noexcept
{
    // An index cannot be eased, so it is copied on every call.
    position.passingIndex = raw.passingIndex;

    if (jump)
    {
        position.shownPull = raw.pull;
        position.shownSpeed = raw.speed;
        position.shownMass = raw.mass;
        position.shownCorona = raw.corona;
        position.displayPrimed = true;
        return;
    }

    const auto beats = std::max (1.0, timing.orbitBars * timing.beatsPerBar);
    const auto u = beats * 60.0 / timing.bpm / 32.0; // a 32nd of the loop, in seconds
    const auto dt = (float) (timing.numSamples / timing.sampleRate);

    // The times follow the loop length within limits. For 16 beats at 120 bpm u is 0.25 s, which
    // gives pull 0.03 s and mass 0.05 s.
    const auto pull = clampTime (0.12 * u, 0.02, 0.4);
    const auto speed = clampTime (0.15 * u, 0.02, 0.5);
    const auto mass = clampTime (0.2 * u, 0.03, 0.6);
    smoothToward (dt, position.shownPull, raw.pull, pull, pull);
    smoothToward (dt, position.shownSpeed, raw.speed, speed, speed);
    smoothToward (dt, position.shownMass, raw.mass, mass, mass);
    smoothToward (dt, position.shownCorona, raw.corona, 0.03f, clampTime (1.5 * u, 0.25, 3.0));
}

void smoothSkyFeatures (SkyFeatures& f, const SkyFeatures& raw, const WeekTiming& timing) noexcept
{
    if (! f.primed)
    {
        // The first call takes raw whole, but measureFeatures does not fill in sampleRate, so the
        // rate given to reset is carried across the copy. primed is set afterwards because the
        // copy overwrites it as well.
        const auto rate = f.sampleRate;
        f = raw;
        f.sampleRate = rate;
        f.primed = true;
        return;
    }

    const auto dt = (float) (timing.numSamples / f.sampleRate);
    const auto scale = (float) (timing.orbitBars * timing.beatsPerBar * 60.0 / timing.bpm / 32.0);
    smoothScaled (dt, scale, f.nearness, raw.nearness, 0.12f, 0.02f, 0.4f);
    smoothScaled (dt, scale, f.hazard, raw.hazard, 0.12f, 0.02f, 0.4f);
    smoothScaled (dt, scale, f.density, raw.density, 0.25f, 0.04f, 0.8f);
    smoothScaled (dt, scale, f.pace, raw.pace, 0.3f, 0.05f, 1.0f);
    smoothScaled (dt, scale, f.bulk, raw.bulk, 0.3f, 0.05f, 1.0f);
    smoothScaled (dt, scale, f.spread, raw.spread, 0.3f, 0.05f, 1.0f);
    smoothScaled (dt, scale, f.balance, raw.balance, 0.2f, 0.03f, 0.6f);
}
} // namespace sorvane::engine
