/*
 * Drives the engine's effects with extreme parameters, tempos and signals and checks that the
 * audio they leave behind stays finite. Each test prepares one effect and hands runBlocks a step
 * that makes its random choices and runs the effect over the block's two buffers; runBlocks fills
 * these before the step and checks them after it. The effect outlives the blocks, so damage done
 * to its state in one block can surface in a later one.
 */
#include "engine/CaptureRing.h"
#include "engine/Moonbounce.h"
#include "engine/NoiseCloud.h"
#include "engine/Retrograde.h"
#include "engine/RhythmGate.h"
#include "engine/Space.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace sorvane::engine
{
namespace
{
using torvik::testing::InputKind;
using torvik::testing::TestRandom;

/** A parameter value as a careless caller might pass it: mostly in a wide range around the meaningful one, sometimes
    zero, a huge or negative number, infinity or NaN. */
float wild (TestRandom& random, float lo, float hi)
{
    // One draw decides the case: each step of 0.05 up to 0.25 stands for one special value and the
    // rest goes to the range. A new draw for each comparison would make the later cases rarer.
    const auto pick = random.next();
    if (pick < 0.05)
        return std::numeric_limits<float>::quiet_NaN();
    if (pick < 0.1)
        return std::numeric_limits<float>::infinity();
    if (pick < 0.15)
        return -1.0e30f;
    if (pick < 0.2)
        return 1.0e30f;
    if (pick < 0.25)
        return 0.0f;
    const auto span = hi - lo;
    // The range grows by its own span on both sides: 0 to 1 becomes -1 to 2, and -1 to 1 becomes
    // -3 to 3.
    return random.range (lo - span, hi + span);
}

/** A wild value as a whole number: converting NaN, infinity or 1e30 to int is undefined, so those become the
    extremes of int (or 0 for NaN) as a careless caller's saturating conversion would. */
int wildInt (TestRandom& random, float lo, float hi)
{
    // The clamp works in double, which holds both int limits exactly. In float the upper limit
    // would round up to 2147483648, which no longer fits an int.
    const auto v = (double) wild (random, lo, hi);
    // NaN has to leave here: it compares false with both limits, so the clamp would hand it on to
    // the cast.
    if (std::isnan (v))
        return 0;
    return (int) std::clamp (v, (double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max());
}

double wildTempo (TestRandom& random)
{
    static constexpr double tempos[] { 0.0, -120.0, 1.0e-9, 1.0e12, std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(), 20.0, 999.0 };
    const auto pick = random.next();
    // The remainder by 8 keeps the index inside the table even if the scaled draw came out as 8.
    // The other half of the draws gives tempos from 30 to 300.
    return pick < 0.5 ? tempos[(int) (random.next() * 8) % 8] : 30.0 + 270.0 * random.next();
}

class EffectsRobustness : public ::testing::TestWithParam<std::tuple<double, InputKind>>
{
protected:
    double rate() const { return std::get<0> (GetParam()); }
    InputKind kind() const { return std::get<1> (GetParam()); }

    /** Runs blocks of random sizes (1..2048) for about two seconds, filling the input anew each block. */
    template <typename Step>
    void runBlocks (Step&& step)
    {
        // The fixed seed makes a failing run repeatable. The steps draw from this same generator,
        // so adding or dropping a draw in a step changes the block sizes that follow.
        TestRandom random (77);
        std::vector<float> left (2048), right (2048);
        const auto total = static_cast<int> (2.0 * rate());
        // The last block is not cut to fit, so at least total samples are processed.
        // CaptureKeepsTheSignal relies on that.
        for (int done = 0; done < total;)
        {
            const auto n = 1 + static_cast<int> (random.next() * 2047);
            torvik::testing::fillInput (kind(), random, left.data(), n);
            torvik::testing::fillInput (kind(), random, right.data(), n);
            // An ASSERT inside the step returns only from the step, and one in this loop only from
            // runBlocks; the test body then goes on after the call.
            step (random, left.data(), right.data(), n);
            ASSERT_TRUE (torvik::testing::allFinite (left.data(), n)) << "after " << done << " samples";
            ASSERT_TRUE (torvik::testing::allFinite (right.data(), n)) << "after " << done << " samples";
            done += n;
        }
    }
};

TEST_P (EffectsRobustness, Moonbounce)
{
    Moonbounce m;
    m.prepare (rate());
    runBlocks ([&] (TestRandom& r, float* l, float* rt, int n)
    {
        MoonbounceSettings s;
        s.on = r.next() < 0.8;
        s.pingPong = r.next() < 0.5;
        // The remainder keeps the sign, so time lies between -999 and 999: 1e30 saturates to
        // 2147483647 and gives 647, while -1e30 gives -648.
        s.time = wildInt (r, 0, 9) % 1000;
        s.feedback = wild (r, 0, 1);
        s.mix = wild (r, 0, 1);
        s.bpm = wildTempo (r);
        m.process (s, l, r.next() < 0.2 ? nullptr : rt, n);
        // The tail length comes from the same wild settings and has to be finite even when the
        // tempo is zero, infinite or NaN.
        ASSERT_TRUE (std::isfinite (tailLengthSeconds (s)));
    });
}

TEST_P (EffectsRobustness, Retrograde)
{
    RetrogradeBuffers retro;
    retro.prepare (rate(), 0.5f);
    runBlocks ([&] (TestRandom& r, float* l, float* rt, int n)
    {
        RetrogradeParams p;
        p.amount = wild (r, 0, 1);
        p.solo = r.next() < 0.3;
        p.barsIndex = wildInt (r, 0, 3) % 100;
        p.bpm = wildTempo (r);
        // Ordinary draws lie between -10 and 23 here, so negative and fractional values come up
        // often.
        p.beatsPerBar = wild (r, 1, 12);
        p.transportRunning = r.next() < 0.5;
        retro.process (p, l, rt, n);
    });
}

TEST_P (EffectsRobustness, RhythmGate)
{
    RhythmGate gate;
    gate.prepare (rate());
    std::vector<float> profile (64);
    runBlocks ([&] (TestRandom& r, float* l, float* rt, int n)
    {
        for (auto& v : profile)
            v = wild (r, 0, 1);
        // The length passed stays within the 64 values of profile, so only the contents are wild,
        // not how far the gate may read.
        gate.process (r.next() < 0.8, profile.data(), 1 + (int) (r.next() * 63), wild (r, 0, 1), l, rt, n);
    });
}

TEST_P (EffectsRobustness, NoiseCloud)
{
    NoiseCloud cloud;
    cloud.prepare (rate());
    runBlocks ([&] (TestRandom& r, float* l, float* rt, int n)
    {
        // About one block in five passes the left buffer for both outputs, so render must cope
        // with two pointers to the same memory.
        const auto rateOut = cloud.render (l, r.next() < 0.2 ? l : rt, n, wild (r, 0, 1), wild (r, 0, 1),
                                           wild (r, 0, 1), wild (r, 0, 1));
        ASSERT_TRUE (std::isfinite (rateOut));
        ASSERT_TRUE (std::isfinite (cloud.energy));
    });
}

TEST_P (EffectsRobustness, Space)
{
    Space space;
    // The blocks that follow can be far longer than the 512 given here.
    space.prepare (rate(), 512);
    runBlocks ([&] (TestRandom& r, float* l, float* rt, int n)
    {
        SpaceParams p;
        p.cloudSend = wild (r, 0, 1);
        p.cloudCharacter = wild (r, 0, 1);
        p.shimmer = wild (r, 0, 1);
        p.size = wild (r, 0, 1);
        p.decay = wild (r, 0, 1);
        p.tilt = wild (r, -1, 1);
        p.stereoWidth = wild (r, 0, 2);
        p.mix = wild (r, 0, 1);
        p.absorb = wild (r, 0, 1);
        p.modShape = wild (r, 0, 1);
        p.preDelayMs = wild (r, 0, 500);
        p.lowDecayScale = wild (r, 0, 1);
        p.highDecayScale = wild (r, 0, 1);
        p.decayScale = wild (r, 0, 2);
        p.diffusionTrim = wild (r, -1, 1);
        p.earlyTrim = wild (r, -1, 1);
        p.dampingTrim = wild (r, -1, 1);
        p.modRateScale = wild (r, 0, 4);
        p.modDepthScale = wild (r, 0, 2);
        // Parameters are set once for the whole block, so the slices of a split block share them.
        // A block of 40 samples is split into 16, 16 and 8.
        space.setParams (p);
        // Half the blocks in the 16-sample slices the render block uses without "embers".
        if (r.next() < 0.5)
            for (int start = 0; start < n; start += 16)
                space.process (l + start, rt + start, std::min (16, n - start));
        else
            space.process (l, r.next() < 0.1 ? nullptr : rt, n);
    });
}

TEST_P (EffectsRobustness, CaptureKeepsTheSignal)
{
    CaptureRing ring;
    ring.prepare (rate());
    runBlocks ([&] (TestRandom& r, float* l, float* rt, int n)
    {
        if (r.next() < 0.05)
            ring.requestFreeze();
        ring.capture (l, rt, n, 2);
    });
    ring.requestFreeze();
    // The order matters: first the request, then this empty block with null channels, then the
    // snapshot. The ring gets one more capture call after the request without gaining a sample.
    ring.capture (nullptr, nullptr, 0, 2);
    juce::AudioBuffer<float> copy;
    const auto taken = ring.takeSnapshot (copy);
    // At least this many samples went in, 88200 at 44.1 kHz, so the freezes requested along the
    // way must not have shortened what is kept.
    EXPECT_GE (taken.length, static_cast<int> (2.0 * rate()));
    EXPECT_TRUE (torvik::testing::allFinite (copy.getReadPointer (0), taken.length));
}

// Three rates and four input kinds make twelve runs of each test above.
INSTANTIATE_TEST_SUITE_P (RatesAndInputs, EffectsRobustness,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                            ::testing::Values (InputKind::zero, InputKind::huge, InputKind::negative,
                                                             InputKind::random)),
                          [] (const auto& info)
                          {
                              // GoogleTest takes only letters, digits and underscores in these
                              // names; the cast to int avoids the decimal point that 44100.0 would
                              // bring.
                              return std::to_string ((int) std::get<0> (info.param)) + "_"
                                     + torvik::testing::inputKindName (std::get<1> (info.param));
                          });
} // namespace
} // namespace sorvane::engine
