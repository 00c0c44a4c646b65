/*
 * Runs the whole space effect, from parameters to mixed stereo output, and checks levels, limits,
 * gliding and buffer reuse. The order of calls matters: parameters set before prepare() apply at
 * once, while those set afterwards are reached over a ramp. Audio is processed in place, so a case
 * that needs the dry signal later keeps a copy. Several cases also read the reverb, cloud and
 * absorber inside the space to see whether their memory stays where it was.
 */
#include "engine/Space.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane::engine
{
namespace
{
SpaceParams wet (float mix, float decay = 0.4f, float size = 0.5f)
{
    SpaceParams p;
    p.mix = mix;
    p.decay = decay;
    p.size = size;
    // A little cloud and shimmer, so that these parts take part in the renders too.
    p.cloudSend = 0.2f;
    p.shimmer = 0.2f;
    return p;
}

/** Prepares a Space, lands its ramps on the params and renders the stereo signal in slices. */
void render (Space& space, const SpaceParams& params, std::vector<float>& left, std::vector<float>& right,
             int slice = 16, double rate = 48000.0)
{
    // Set before prepare, so the ramps start on their targets and the first sample already has the
    // wanted mix.
    space.setParams (params);
    space.prepare (rate, 512);
    const auto n = (int) left.size();
    for (int start = 0; start < n; start += slice)
        space.process (left.data() + start, right.data() + start, std::min (slice, n - start));
}

TEST (Space, MixZeroGivesTheDrySignalExactly)
{
    for (const auto channels : { 1, 2, 3 })
    {
        SCOPED_TRACE (channels);
        Space space;
        space.setParams (wet (0.0f));
        space.prepare (48000.0, 512);
        juce::AudioBuffer<float> buffer (channels, 4800);
        const auto tone = torvik::testing::makeSine (440.0, 48000.0, 4800, 0.5f);
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, tone.data(), 4800);
        // Mono, stereo and wider buffers all go through this one call. The first two channels
        // carry the result, and a third is silenced although it held the tone.
        space.process (buffer);
        for (int i = 0; i < 4800; ++i)
            ASSERT_EQ (buffer.getSample (0, i), tone[(size_t) i]) << i;
        if (channels > 1)
            EXPECT_EQ (buffer.getSample (1, 100), tone[100]);
        if (channels > 2)
            EXPECT_EQ (buffer.getMagnitude (2, 0, 4800), 0.0f);
    }
}

TEST (Space, ImpulseLeavesATailThatGrowsWithDecay)
{
    struct Case
    {
        float decay;
        double lateDb; // level one second after the impulse, relative to the first half second
        bool above;
    };
    const Case cases[] { { 0.0f, -60.0, false }, { 0.5f, -30.0, true }, { 1.0f, -20.0, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decay);
        Space space;
        auto left = torvik::testing::makeImpulse (48000 * 2, 10);
        auto right = left;
        // Fully wet, so the early window measures the effect's own output and not the impulse
        // itself.
        render (space, wet (1.0f, c.decay), left, right);
        const auto early = torvik::testing::rms (left, 0, 24000);
        // Covers 1.5 to 2 seconds of the render, against the first half second for the early
        // level.
        const auto late = torvik::testing::rms (left, 72000, 24000);
        // Guards the division below, and fails if the space gave no output at all.
        ASSERT_GT (early, 0.0);
        if (c.above)
            EXPECT_GT (torvik::testing::toDecibels (late / early), c.lateDb);
        else
            EXPECT_LT (torvik::testing::toDecibels (late / early), c.lateDb);
    }
}

TEST (Space, WetPartStaysBelowOneAfterTheSoftClip)
{
    Space space;
    torvik::testing::TestRandom random (4);
    std::vector<float> left (48000), right (48000);
    torvik::testing::fillInput (torvik::testing::InputKind::huge, random, left.data(), 48000);
    torvik::testing::fillInput (torvik::testing::InputKind::huge, random, right.data(), 48000);
    // The render overwrites its input, so the dry signal is kept for taking its share out again.
    const auto dryL = left;
    render (space, wet (1.0f, 1.0f, 1.0f), left, right, 512);
    // At full mix the dry gain is the cosine of a quarter turn, which in floating point is about
    // 6e-17 and not zero. An input of 1e18 would still leave about 61, so this share is subtracted
    // before testing against one.
    const auto dryGain = static_cast<float> (std::cos (3.141592653589793 / 2.0));
    for (int i = 0; i < 48000; ++i)
        ASSERT_LE (std::abs (left[(size_t) i] - dryGain * dryL[(size_t) i]), 1.0f + 1.0e-3f * std::abs (dryL[(size_t) i] * dryGain)) << i;
}

TEST (Space, TiltShelvesTurnTheWetAroundSevenHundredHertz)
{
    ShelfPair shelf;
    shelf.setTilt (0.0f);
    EXPECT_EQ (shelf.lowGain, 1.0f);
    EXPECT_EQ (shelf.highGain, 1.0f);
    shelf.setTilt (1.0f);
    // One unit of tilt is 9 dB, taken from one shelf and given to the other.
    EXPECT_NEAR (torvik::testing::toDecibels (shelf.lowGain), -9.0, 1.0e-4);
    EXPECT_NEAR (torvik::testing::toDecibels (shelf.highGain), 9.0, 1.0e-4);
    // Limited to -1, so the low shelf rises by 9 dB and not by 45.
    shelf.setTilt (-5.0f);
    EXPECT_NEAR (torvik::testing::toDecibels (shelf.lowGain), 9.0, 1.0e-4);
}

TEST (Space, RampsGlideOverFiftyMilliseconds)
{
    Space space;
    space.setParams (wet (0.0f));
    space.prepare (48000.0, 512);
    // Coming after prepare, this starts a glide from 0 to 1 instead of a jump.
    space.setParams (wet (1.0f));
    std::vector<float> l (1200, 0.0f), r (1200, 0.0f);
    space.process (l.data(), r.data(), 1200); // 25 ms
    // After 1200 of the ramp's 2400 samples a linear glide stands halfway.
    EXPECT_NEAR (space.ramps[Space::rampMix].getCurrentValue(), 0.5f, 1.0e-3f);
    space.process (l.data(), r.data(), 1200);
    // Must be exactly 1: the ramp has to land on its target, not merely come near it.
    EXPECT_EQ (space.ramps[Space::rampMix].getCurrentValue(), 1.0f);
}

TEST (Space, OutOfRangeInputsAreLimited)
{
    SpaceParams p;
    p.mix = 7.0f;
    // NaN has no nearest limit, so it falls back to the field's default, while numbers out of
    // range go to the closest end.
    p.size = std::numeric_limits<float>::quiet_NaN();
    p.preDelayMs = 1.0e9f;
    p.modRateScale = -3.0f;
    const auto l = Space::limited (p);
    EXPECT_EQ (l.mix, 1.0f);
    EXPECT_EQ (l.size, SpaceParams {}.size);
    EXPECT_EQ (l.preDelayMs, 500.0f);
    EXPECT_EQ (l.modRateScale, 0.0f);
}

TEST (Space, ScratchGrowsOnlyForABlockLargerThanPrepared)
{
    Space space;
    space.prepare (48000.0, 512);
    // Even a block size of 512 reserves 8192 samples, so moderately larger blocks fit without new
    // memory.
    EXPECT_EQ (space.scratch[0].size(), 8192u);
    const auto* data = space.scratch[5].data();
    space.prepare (48000.0, 256);
    EXPECT_EQ (space.scratch[5].data(), data);

    std::vector<float> l (10000, 0.1f), r (10000, 0.1f);
    space.setParams (wet (0.5f));
    // Longer than the 8192 reserved, so the scratch has to grow inside process and the whole block
    // must still come out finite.
    space.process (l.data(), r.data(), 10000);
    EXPECT_GE (space.scratch[0].size(), 10000u);
    EXPECT_TRUE (torvik::testing::allFinite (l.data(), 10000));
}

TEST (Space, PrepareAtAnUnchangedRateReallocatesNothing)
{
    Space space;
    space.prepare (96000.0, 1024);
    // One address is noted from each part that owns large buffers; an equal address after the
    // second prepare shows that the memory was kept.
    const auto* history = space.cloud.historyLeft.data();
    const auto* line = space.reverb.lines[3].buffer.data();
    const auto* twiddles = space.absorber.transform.twiddleRe.data();
    const auto* points = space.absorber.transform.re.data();
    const auto* work = space.absorber.work.data();
    space.prepare (96000.0, 1024);
    EXPECT_EQ (space.cloud.historyLeft.data(), history);
    EXPECT_EQ (space.reverb.lines[3].buffer.data(), line);
    EXPECT_EQ (space.absorber.transform.twiddleRe.data(), twiddles);
    EXPECT_EQ (space.absorber.transform.re.data(), points);
    EXPECT_EQ (space.absorber.work.data(), work);
}
} // namespace
} // namespace sorvane::engine
