/*
 * Checks an effect that plays the previous segment of input backwards under the current one. Known
 * signals (a ramp, a steady tone, silence) go through process(), and the expected output is worked
 * out by index. A RetrogradeBuffers is prepared first; it then works in place on the caller's
 * samples and carries its recording from call to call, so segments may be cut into blocks
 * anywhere. The segment length comes from a separate function with its own test.
 */
#include "engine/Retrograde.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvane::engine
{
namespace
{
RetrogradeParams settings (int barsIndex, double bpm, double beatsPerBar = 4.0, float amount = 1.0f, bool solo = true)
{
    RetrogradeParams p;
    p.amount = amount;
    p.solo = solo;
    p.barsIndex = barsIndex;
    p.bpm = bpm;
    p.beatsPerBar = beatsPerBar;
    return p;
}

TEST (Retrograde, SegmentLengthIsTheBarLengthWithinLimits)
{
    struct Case
    {
        const char* name;
        int bars;
        double bpm, beatsPerBar, rate;
        int expected;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // The length is bars x beats x 60 / bpm x rate: one bar at 120 bpm lasts 4 x 0.5 s = 2 s, or
    // 96000 samples. Results stay between 1024 and the capacity, so half a bar at 6000 bpm, 960
    // samples, gives 1024. Index 9 falls back to four bars, whose 8 s make 384000, one below the
    // capacity.
    const Case cases[] {
        { "1 bar, 120 bpm, 4/4, 48 kHz", 1, 120.0, 4.0, 48000.0, 96000 },
        { "half bar", 0, 120.0, 4.0, 48000.0, 48000 },
        { "6/8 bar", 1, 120.0, 3.0, 48000.0, 72000 },
        { "4 bars at 60 bpm capped at 8 s", 3, 60.0, 4.0, 44100.0, 352801 },
        { "very fast tempo gives 1024", 0, 6000.0, 4.0, 48000.0, 1024 },
        { "tempo 0 gives the capacity", 1, 0.0, 4.0, 48000.0, 384001 },
        { "tiny tempo gives the capacity", 1, 1.0e-300, 4.0, 48000.0, 384001 },
        { "no tempo counts as 120", 1, nan, 4.0, 48000.0, 96000 },
        { "bars index clamped", 9, 120.0, 4.0, 48000.0, 384000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto capacity = static_cast<int> (8.0 * c.rate) + 1;
        EXPECT_EQ (retrogradeSegmentLength (settings (c.bars, c.bpm, c.beatsPerBar), c.rate, capacity), c.expected);
    }
}

/** Renders a ramp signal (sample i has the value i / scale) through a fresh retrograde in blocks. */
std::vector<float> renderRamp (const RetrogradeParams& p, double rate, int length, int block, float scale)
{
    RetrogradeBuffers retro;
    retro.prepare (rate, p.amount);
    std::vector<float> left ((size_t) length);
    for (int i = 0; i < length; ++i)
        left[(size_t) i] = static_cast<float> (i) / scale;
    for (int start = 0; start < length; start += block)
        retro.process (p, left.data() + start, nullptr, std::min (block, length - start));
    return left;
}

TEST (Retrograde, EachSegmentPlaysBackwardsUnderTheNextWithFades)
{
    struct Case
    {
        int bars;
        double bpm, rate;
        int segment, fade, block;
    };
    const Case cases[] {
        { 1, 120.0, 48000.0, 96000, 720, 512 },  // the 15 ms fade
        { 0, 240.0, 44100.0, 22050, 661, 4096 }, // blocks that straddle segment ends
        { 0, 6000.0, 48000.0, 1024, 256, 5000 }, // a quarter segment is shorter than 15 ms; blocks span segments
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "segment " << c.segment);
        const auto scale = 1.0e6f;
        const auto out = renderRamp (settings (c.bars, c.bpm), c.rate, c.segment * 3, c.block, scale);

        // The first segment has nothing to play yet.
        for (int j = 0; j < c.segment; j += 97)
            ASSERT_EQ (out[(size_t) j], 0.0f) << j;

        // Segment 2 plays segment 1 backwards, segment 3 plays segment 2 backwards.
        for (int seg = 1; seg <= 2; ++seg)
            for (int j = 0; j < c.segment; j += 13)
            {
                // The expected gain rises from 0 at both segment ends to 1 over the fade length.
                // With segment 1024 and fade 256, sample 13 of segment 2 plays input sample 1010
                // at a gain of 13 / 256 = 0.05.
                const auto g = std::clamp (static_cast<float> (std::min (c.segment - j - 1, j)) / c.fade, 0.0f, 1.0f);
                const auto source = (seg - 1) * c.segment + (c.segment - 1 - j);
                ASSERT_NEAR (out[(size_t) (seg * c.segment + j)], g * source / scale, 1.0e-6) << seg << " " << j;
            }
    }
}

TEST (Retrograde, SoloWithAmountZeroIsSilenceWithoutSoloTheDryPasses)
{
    auto solo = renderRamp (settings (0, 240.0, 4.0, 0.0f, true), 48000.0, 40000, 512, 1000.0f);
    EXPECT_TRUE (std::all_of (solo.begin(), solo.end(), [] (float v) { return v == 0.0f; }));

    auto dry = renderRamp (settings (0, 240.0, 4.0, 0.0f, false), 48000.0, 40000, 512, 1000.0f);
    for (int i = 0; i < 40000; i += 101)
        ASSERT_EQ (dry[(size_t) i], static_cast<float> (i) / 1000.0f);
}

TEST (Retrograde, StartingTheTransportEmptiesBothBuffers)
{
    RetrogradeBuffers retro;
    retro.prepare (48000.0, 1.0f);
    auto p = settings (0, 480.0); // 12000-sample segments
    std::vector<float> tone (12000, 0.5f);
    retro.process (p, tone.data(), nullptr, 12000);
    // The first call overwrote the tone in place with silence, so it is filled again to give the
    // second segment something to record.
    tone.assign (12000, 0.5f);
    retro.process (p, tone.data(), nullptr, 12000); // this segment already plays the first backwards
    EXPECT_GT (std::abs (tone[6000]), 0.4f);

    // The flag turns true between two calls, which is what empties the buffers. Otherwise the
    // third segment would play the second one's 0.5 backwards.
    p.transportRunning = true;
    std::vector<float> silence (12000, 0.0f);
    retro.process (p, silence.data(), nullptr, 12000);
    EXPECT_TRUE (std::all_of (silence.begin(), silence.end(), [] (float v) { return v == 0.0f; }));
}

TEST (Retrograde, PrepareAtTheSameRateKeepsItsMemory)
{
    RetrogradeBuffers retro;
    retro.prepare (48000.0, 0.0f);
    EXPECT_EQ (retro.capacity(), 384001);
    const auto* data = retro.buffers[1][1].data();
    retro.prepare (48000.0, 0.5f);
    // An unchanged data pointer shows that nothing was reallocated. The new amount must be in
    // force at once, without a glide from 0.
    EXPECT_EQ (retro.buffers[1][1].data(), data);
    EXPECT_FLOAT_EQ (retro.amount.getCurrentValue(), 0.5f);
}
} // namespace
} // namespace sorvane::engine
