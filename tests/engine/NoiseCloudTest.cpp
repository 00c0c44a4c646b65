/*
 * Tests the cloud through the render() that takes a JUCE buffer, adds the crackle to it in place
 * and returns the grain rate. Since a prepared or reset cloud starts from a fixed generator state,
 * two clouds given the same input can be compared directly. The tests find the crackle by
 * subtracting the dry tone from the buffer.
 */
#include "engine/NoiseCloud.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace sorvane::engine
{
namespace
{
TEST (NoiseCloud, GrainRateFollowsDensity)
{
    struct Case
    {
        float density, expected;
    };
    // The rate is 0.5 + 59.5 * density^2, so 0.5 gives 15.375 grains a second; densities outside 0
    // to 1 count as the nearest end.
    for (const auto c : { Case { 0.0f, 0.5f }, Case { 1.0f, 60.0f }, Case { 0.5f, 0.5f + 59.5f * 0.25f },
                          Case { -3.0f, 0.5f }, Case { 7.0f, 60.0f } })
    {
        SCOPED_TRACE (c.density);
        NoiseCloud cloud;
        cloud.prepare (48000.0);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        // The rate must be returned even with the level at 0, where nothing is rendered.
        EXPECT_FLOAT_EQ (cloud.render (buffer, 256, 0.0f, 0.5f, 0.5f, c.density), c.expected);
        EXPECT_FLOAT_EQ (cloud.render (buffer, 256, 1.0f, 0.5f, 0.5f, c.density), c.expected);
    }
}

TEST (NoiseCloud, LevelOffLeavesTheOutputUntouchedAndResets)
{
    NoiseCloud cloud;
    cloud.prepare (48000.0);
    auto tone = torvik::testing::makeSine (220.0, 48000.0, 4800, 0.5f);
    juce::AudioBuffer<float> buffer (2, 4800);
    buffer.copyFrom (0, 0, tone.data(), 4800);
    buffer.copyFrom (1, 0, tone.data(), 4800);
    cloud.render (buffer, 4800, 1.0f, 0.5f, 0.5f, 1.0f);
    // The generator has to have moved on from its starting value, or finding that value again
    // below would not prove a reset.
    EXPECT_NE (cloud.rng, 3807173u);

    // Only the left channel is restored, as only it is compared.
    buffer.copyFrom (0, 0, tone.data(), 4800);
    cloud.render (buffer, 4800, 0.0f, 0.5f, 0.5f, 1.0f);
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (buffer.getSample (0, i), tone[(size_t) i]);
    EXPECT_EQ (cloud.rng, 3807173u);
    EXPECT_EQ (cloud.energy, 0.0);
}

TEST (NoiseCloud, CrackleFollowsTheMusicAndIsReproducible)
{
    auto renderAdded = [] (float amplitude)
    {
        NoiseCloud cloud;
        cloud.prepare (48000.0);
        const auto tone = torvik::testing::makeSine (220.0, 48000.0, 48000, amplitude);
        juce::AudioBuffer<float> buffer (2, 48000);
        buffer.copyFrom (0, 0, tone.data(), 48000);
        buffer.copyFrom (1, 0, tone.data(), 48000);
        for (int start = 0; start < 48000; start += 480)
        {
            // The slice refers to the buffer's own samples, so rendering into it changes `buffer`.
            // The cloud carries its state across the 100 slices.
            juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), 2, start, 480);
            cloud.render (slice, 480, 1.0f, 0.6f, 0.5f, 1.0f);
        }
        std::vector<float> added (48000);
        for (int i = 0; i < 48000; ++i)
            added[(size_t) i] = buffer.getSample (0, i) - tone[(size_t) i];
        return added;
    };

    const auto loud = renderAdded (0.5f);
    const auto silent = renderAdded (0.0f);
    EXPECT_GT (torvik::testing::rms (loud, 0, 48000), 1.0e-3);
    // Exactly zero: grains still start, but they are scaled by the follower, which stays at 0 on
    // silent input.
    EXPECT_EQ (torvik::testing::rms (silent, 0, 48000), 0.0);
    EXPECT_EQ (renderAdded (0.5f), loud);
}

// Both stereo channels carry the same tone, so the follower sees the same level as in mono and
// both clouds make the same grains. The small tolerance covers the rounding of the float sums.
TEST (NoiseCloud, MonoBufferReceivesBothSides)
{
    NoiseCloud stereo, mono;
    stereo.prepare (48000.0);
    mono.prepare (48000.0);
    const auto tone = torvik::testing::makeSine (330.0, 48000.0, 9600, 0.5f);
    juce::AudioBuffer<float> two (2, 9600), one (1, 9600);
    two.copyFrom (0, 0, tone.data(), 9600);
    two.copyFrom (1, 0, tone.data(), 9600);
    one.copyFrom (0, 0, tone.data(), 9600);
    stereo.render (two, 9600, 1.0f, 0.5f, 0.5f, 1.0f);
    mono.render (one, 9600, 1.0f, 0.5f, 0.5f, 1.0f);
    // The same grains: the mono channel holds the sum of the two added halves.
    for (int i = 0; i < 9600; i += 7)
        ASSERT_NEAR (one.getSample (0, i) - tone[(size_t) i],
                     (two.getSample (0, i) - tone[(size_t) i]) + (two.getSample (1, i) - tone[(size_t) i]), 1.0e-5);
}
} // namespace
} // namespace sorvane::engine
