/*
 * Runs the voices' drive, ladder, amplitude and body stages four voices at a time. For each
 * stretch the order is gather, run, scatter: gather transposes per-voice state into vectors, run
 * advances it sample by sample, and scatter writes it back. The active flags must stay the same
 * across the three calls, because each skips inactive groups and leaves their storage as it was.
 * One loop body serves both processor builds, so a change to it reaches both.
 */
#include "engine/FilterLanes.h"

#include "engine/Tanh.h"

#include <algorithm>

namespace sorvane::engine
{
namespace
{
const LadderFilter& ladderOf (const Voice& v, int channel) noexcept { return channel == 0 ? v.ladderLeft : v.ladderRight; }
LadderFilter& ladderOf (Voice& v, int channel) noexcept { return channel == 0 ? v.ladderLeft : v.ladderRight; }
const BodyResonator& bodyOf (const Voice& v, int channel) noexcept { return channel == 0 ? v.bodyLeft : v.bodyRight; }
BodyResonator& bodyOf (Voice& v, int channel) noexcept { return channel == 0 ? v.bodyLeft : v.bodyRight; }
} // namespace

void FilterLanes::gather (const std::array<Voice, voices>& from) noexcept
{
    for (int g = 0; g < groups; ++g)
    {
        if (! active[(size_t) g])
            continue;
        auto& lane = lanes[g];
        const auto channel = g / 6;
        for (int k = 0; k < 4; ++k)
        {
            // Group 7, for example, is channel 1 and holds voices 4 to 7, with voice 4 in lane 0.
            const auto& voice = from[(size_t) (4 * (g % 6) + k)];
            const auto& ladder = ladderOf (voice, channel);
            const auto& bodyResonator = bodyOf (voice, channel);
            for (int s = 0; s < 4; ++s)
            {
                lane.stages[s][k] = ladder.stages[s];
                const auto& section = bodyResonator.sections[s];
                // The coefficients are copied in along with the states, so a retuned body takes
                // effect at the next gather.
                lane.b0[s][k] = section.b0;
                lane.b2[s][k] = section.b2;
                lane.a1[s][k] = section.a1;
                lane.a2[s][k] = section.a2;
                lane.z1[s][k] = section.z1;
                lane.z2[s][k] = section.z2;
            }
            lane.last[k] = ladder.lastOut;
        }
    }
}

void FilterLanes::scatter (std::array<Voice, voices>& to) const noexcept
{
    for (int g = 0; g < groups; ++g)
    {
        if (! active[(size_t) g])
            continue;
        const auto& lane = lanes[g];
        const auto channel = g / 6;
        for (int k = 0; k < 4; ++k)
        {
            auto& voice = to[(size_t) (4 * (g % 6) + k)];
            auto& ladder = ladderOf (voice, channel);
            auto& bodyResonator = bodyOf (voice, channel);
            for (int s = 0; s < 4; ++s)
            {
                ladder.stages[s] = lane.stages[s][k];
                // Only z1 and z2 go back; run never changes the coefficients.
                bodyResonator.sections[s].z1 = lane.z1[s][k];
                bodyResonator.sections[s].z2 = lane.z2[s][k];
            }
            ladder.lastOut = lane.last[k];
        }
    }
}

namespace
{
/** The lanes' work for a stretch, built once for each processor kind by the functions below. */
SORVANE_INLINE void runLanes (FilterLanes& lanes, int count) noexcept
{
    constexpr auto groups = FilterLanes::groups;
    // The active groups are listed in ascending order, so a left group g is handled before its
    // right partner g + 6. The gain sharing below depends on that.
    int order[groups];
    int used = 0;
    for (int g = 0; g < groups; ++g)
        if (lanes.active[(size_t) g])
            order[used++] = g;

    // Groups 0-5 hold the left paths, 6-11 the right paths of the same voices, which share their cutoff: a right
    // group takes the gains its left group worked out for the sample.
    Float4 gains[groups / 2];

    // count must not exceed FilterLanes::stretch, since j indexes the per-sample arrays directly.
    for (int j = 0; j < count; ++j)
    {
        // The same expressions as Voice::channel, LadderFilter::processWith and BodyResonator::process.
        const auto d = lanes.drive[j];
        const auto driveIn = splat (5.0f * d + 1.0f);
        const auto driveOut = splat (1.6f * d + 1.0f);
        // The driven signal replaces the dry one fully from a drive of 1/3. A drive of 0.2 gives
        // an input gain of 2, a divisor of 1.32 and a mix of 0.6.
        const auto driveMix = splat (std::clamp (3.0f * d, 0.0f, 1.0f));
        const auto k = lanes.feedback[j];
        const auto inputScale = splat (1.0f + k * 0.5f);
        const auto feedbackScale = splat (k);
        const auto amount = lanes.body[j];
        const auto amountLanes = splat (amount);

        for (int n = 0; n < used; ++n)
        {
            const auto g = order[n];
            const auto channel = g / 6;
            const auto first = 4 * (g % 6);
            auto& lane = lanes.lanes[g];

            // The cast keeps the bits, so -1 becomes a mask of all ones and 0 a mask of none, as
            // select needs.
            const auto runs4 = (Int4) loadFloat4 ((const float*) &lanes.runs[channel][j][first]);
            auto x = loadFloat4 (&lanes.input[channel][j][first]);
            if (d > 0.0f)
                x += (tanhRounded (driveIn * x) / driveOut - x) * driveMix;

            // A right group works out its own gains only when its left partner is inactive;
            // otherwise the entry already holds this sample's gains for the same voices.
            if (channel == 0 || ! lanes.active[(size_t) (g - groups / 2)])
                gains[g % 6] = LadderFilter::gainFor (loadFloat4 (&lanes.cutoff[j][first]), lanes.sampleRate);
            const auto gain4 = gains[g % 6];
            const auto last = loadFloat4 (lane.last);
            // last is the previous sample's output, so the feedback loop has a delay of one sample
            // and needs no solving.
            auto u = inputScale * x - feedbackScale * tanhRounded (last);
            for (int s = 0; s < 4; ++s)
            {
                const auto state = loadFloat4 (lane.stages[s]);
                const auto v = (u - state) * gain4;
                const auto y = v + state;
                // Lanes that do not run still compute y, but keep their old state, so a path that
                // pauses within a stretch resumes where it stopped.
                storeFloat4 (lane.stages[s], select (runs4, y + v, state));
                u = y;
            }
            storeFloat4 (lane.last, select (runs4, u, last));

            auto out = u * loadFloat4 (&lanes.amplitude[j][first]);
            // With an amount of 0 the body sections are skipped and their states stand still until
            // it rises again.
            if (amount > 0.0f)
            {
                Float4 y[4];
                for (int s = 0; s < 4; ++s)
                {
                    const auto z1 = loadFloat4 (lane.z1[s]), z2 = loadFloat4 (lane.z2[s]);
                    y[s] = loadFloat4 (lane.b0[s]) * out + z1;
                    // Both updates use the z1 and z2 loaded above. Reading z2 back after its store
                    // would feed this sample's value in one sample early.
                    storeFloat4 (lane.z1[s], select (runs4, -loadFloat4 (lane.a1[s]) * y[s] + z2, z1));
                    storeFloat4 (lane.z2[s], select (runs4, loadFloat4 (lane.b2[s]) * out - loadFloat4 (lane.a2[s]) * y[s], z2));
                }
                out = out + amountLanes * (y[0] + y[1] + 0.8f * y[2] + 0.3f * y[3]);
            }
            // Idle lanes of an active group are written as 0, whereas the output of an inactive
            // group is not written at all.
            storeFloat4 (&lanes.output[channel][j][first], select (runs4, out, splat (0.0f)));
        }
    }
}

void runPlain (FilterLanes& lanes, int count) noexcept
{
    runLanes (lanes, count);
}

#if SORVANE_AVX2_PATHS
// The target attribute applies to this function, and the forced inlining of runLanes lets the loop
// be built with AVX2 here.
SORVANE_AVX2 void runAvx2 (FilterLanes& lanes, int count) noexcept
{
    runLanes (lanes, count);
}
#endif
} // namespace

void FilterLanes::run (int count) noexcept
{
#if SORVANE_AVX2_PATHS
    // The build is chosen once per stretch, so the check costs nothing inside the sample loop.
    if (useAvx2Paths())
    {
        runAvx2 (*this, count);
        return;
    }
#endif
    runPlain (*this, count);
}
} // namespace sorvane::engine
