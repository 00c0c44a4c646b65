#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

TEST (OutputChain, TheSpaceLeavesATailAfterTheNote)
{
    struct Case
    {
        float space;
        bool tail;
    };
    for (const auto c : { Case { 0.0f, false }, Case { 1.0f, true } })
    {
        SCOPED_TRACE (c.space);
        SorvaneProcessor p;
        preparePlainSine (p, 48000.0);
        setParameter (p, "space", c.space);
        const auto out = renderNote (p, 60, 0, 9600, 48000 * 3);
        std::vector<float> left (out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
        const auto late = torvik::testing::rms (left, 48000 * 2, 24000);
        if (c.tail)
            EXPECT_GT (late, 1.0e-4);
        else
            EXPECT_LT (late, 1.0e-6);
        EXPECT_TRUE (torvik::testing::allFinite (left.data(), (int) left.size()));
    }
}

TEST (OutputChain, FreezeCapturesTheLastBlocksOfOutput)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    const auto out = renderNote (p, 60, 0, -1, 48000);
    p.capture.requestFreeze();
    render (p, {}, 512);
    juce::AudioBuffer<float> snapshot;
    const auto taken = p.capture.takeSnapshot (snapshot);
    EXPECT_EQ (taken.length, 48000 + 512);
    EXPECT_EQ (taken.channels, 2);
    // The capture taps the chain after the low cut, before the temperature filters: close to the output.
    std::vector<float> captured (snapshot.getReadPointer (0), snapshot.getReadPointer (0) + 48000);
    std::vector<float> heard (out.getReadPointer (0), out.getReadPointer (0) + 48000);
    const auto level = torvik::testing::rms (heard, 0, 48000);
    ASSERT_GT (level, 0.01);
    EXPECT_NEAR (torvik::testing::rms (captured, 0, 48000), level, 0.01 * level);
}

TEST (OutputChain, FreezeOfAPhraseBecomesATakeOfItsLength)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    EXPECT_FALSE (p.freezeTake()); // nothing requested yet

    renderNote (p, 57, 0, 30000, 48000);
    p.capture.requestFreeze();
    render (p, {}, 512);
    ASSERT_TRUE (p.freezeTake());

    const auto take = p.currentTake();
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->audio.getNumSamples(), 48000 + 512);
    EXPECT_TRUE (take->name.startsWith ("Freeze "));
    EXPECT_FALSE (p.freezeTake()); // a snapshot is taken once

    // A FREEZE of silence makes no take and keeps the one there is.
    SorvaneProcessor quiet;
    preparePlainSine (quiet, 48000.0);
    render (quiet, {}, 4096);
    quiet.capture.requestFreeze();
    render (quiet, {}, 512);
    EXPECT_FALSE (quiet.freezeTake());
    EXPECT_EQ (quiet.currentTake(), nullptr);
}

TEST (OutputChain, TailLengthFollowsTheMoonbounce)
{
    SorvaneProcessor p;
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 16.0);
    setParameter (p, "moonOn", 1.0f);
    setParameter (p, "moonTime", 9.0f);
    setParameter (p, "moonFeedback", 0.5f);
    setParameter (p, "moonMix", 0.3f);
    EXPECT_NEAR (p.getTailLengthSeconds(), 35.93, 0.01);
}

TEST (OutputChain, MoonbounceEchoesTheNote)
{
    auto renderWith = [] (bool on)
    {
        SorvaneProcessor p;
        preparePlainSine (p, 48000.0);
        setParameter (p, "moonOn", on ? 1.0f : 0.0f);
        setParameter (p, "moonTime", 5.0f); // 1/4 at the default 120 bpm: 0.5 s
        setParameter (p, "moonFeedback", 0.0f);
        setParameter (p, "moonMix", 1.0f);
        const auto out = renderNote (p, 60, 0, 4800, 48000);
        return std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + 48000);
    };
    const auto dry = renderWith (false);
    const auto echoed = renderWith (true);
    // The note peaks around 0.1 s; its echo half a second later, where the dry note has nearly faded.
    const auto peak = torvik::testing::rms (dry, 4800, 2400);
    EXPECT_LT (torvik::testing::rms (dry, 28800, 2400), 0.2 * peak);
    EXPECT_NEAR (torvik::testing::rms (echoed, 28800, 2400), peak, 0.25 * peak);
    EXPECT_EQ (torvik::testing::rms (echoed, 4800, 2400), peak); // the first half second is the dry note alone
}

} // namespace
} // namespace sorvane
