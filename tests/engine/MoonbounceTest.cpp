/*
 * Checks the echo unit's tail length, echo timing, stereo routing, feedback limit, fade-out and
 * line size. Settings come from echo(), and the tests that need only the audio pass them through
 * render(), which starts from a newly prepared unit so that no echo carries over from another
 * case. The later tests keep one Moonbounce across several process() calls instead, because they
 * read the wet level, the smoothed delay and the lines that one call leaves for the next.
 */
#include "engine/Moonbounce.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvane::engine
{
namespace
{
using torvik::testing::rms;

// `time` is an index into the note lengths, not a duration: the cases below use 0 for 1/16, 2 for
// 1/8, 5 for 1/4 and 9 for a whole note.
MoonbounceSettings echo (int time, double bpm, float feedback, float mix, bool pingPong = false)
{
    MoonbounceSettings s;
    s.on = true;
    s.time = time;
    s.bpm = bpm;
    s.feedback = feedback;
    s.mix = mix;
    s.pingPong = pingPong;
    return s;
}

/** Renders a stereo signal through a fresh Moonbounce in blocks. */
struct Render
{
    std::vector<float> left, right;
};

// The signals are taken by value because process() works in place, so callers can reuse their
// input for a second render. The length comes from `left` alone; `right` must be at least as long.
// The last block is cut to what remains.
Render render (const MoonbounceSettings& settings, double rate, std::vector<float> left, std::vector<float> right,
               int block = 512)
{
    Moonbounce m;
    m.prepare (rate);
    const auto n = (int) left.size();
    for (int start = 0; start < n; start += block)
        m.process (settings, left.data() + start, right.data() + start, std::min (block, n - start));
    return { std::move (left), std::move (right) };
}

TEST (Moonbounce, TailLengthFollowsTheEchoSettings)
{
    struct Case
    {
        const char* name;
        MoonbounceSettings settings;
        double expected;
    };
    // With `on` true these settings would ring for 35.93 s, so the expected 16 s can only come
    // from the switch.
    auto off = echo (9, 120.0, 0.5f, 0.5f);
    off.on = false;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // An echo has died away once feedback^k reaches 1/1000, which takes k = ln 1000 /
    // -ln(feedback) repeats of one delay each. At feedback 0.5 that is 9.97 repeats; times 2 s for
    // a whole note at 120 bpm gives 19.93 s on top of the fixed 16 s.
    const Case cases[] {
        { "off", off, 16.0 },
        { "mix 0", echo (9, 120.0, 0.5f, 0.0f), 16.0 },
        { "whole note, 120 bpm, feedback 0.5", echo (9, 120.0, 0.5f, 0.3f), 16.0 + std::log (1000.0) * 2.0 / std::log (2.0) },
        { "quarter, 120 bpm, feedback 0.35", echo (5, 120.0, 0.35f, 0.3f), 16.0 + std::log (1000.0) * 0.5 / -std::log (0.35) },
        { "feedback 0 counts as 0.01", echo (5, 120.0, 0.0f, 0.3f), 16.0 + std::log (1000.0) * 0.5 / -std::log (0.01) },
        { "long echo capped at 30 s more", echo (9, 30.0, 0.95f, 0.3f), 46.0 },
        { "below 20 bpm counts as 20", echo (2, 5.0, 0.5f, 0.3f), 16.0 + std::log (1000.0) * 1.5 / std::log (2.0) },
        { "time index clamped", echo (42, 120.0, 0.5f, 0.3f), 16.0 + std::log (1000.0) * 2.0 / std::log (2.0) },
        { "no tempo counts as 120", echo (9, nan, 0.5f, 0.3f), 16.0 + std::log (1000.0) * 2.0 / std::log (2.0) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (tailLengthSeconds (c.settings), c.expected, 1.0e-4);
    }
    // A plain number, so that the formula in the table is not checked only against itself.
    EXPECT_NEAR (tailLengthSeconds (echo (9, 120.0, 0.5f, 0.3f)), 35.93, 0.01);
}

TEST (Moonbounce, FirstEchoArrivesAfterTheNoteLength)
{
    struct Case
    {
        int time;
        double bpm, rate;
        int expectedSamples;
    };
    const Case cases[] {
        { 5, 120.0, 48000.0, 24000 },   // 1/4 at 120 bpm: 0.5 s
        { 0, 150.0, 44100.0, 4410 },    // 1/16 at 150 bpm: 0.1 s
        { 2, 10.0, 48000.0, 72000 },    // 1/8 below 20 bpm counts at 20: 1.5 s
        { 9, 20.0, 48000.0, 192000 },   // a 12 s bar is capped at the line length minus 4
        { 0, 3000.0, 48000.0, 240 },    // 1/16 at 3000 bpm: 5 ms
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "time " << c.time << " bpm " << c.bpm << " rate " << c.rate);
        const auto length = c.expectedSamples + 2000;
        // Mix 1 and feedback 0 leave a single echo to find. The 2000 spare samples keep it inside
        // the render, as it lands at 100 + expectedSamples.
        auto input = torvik::testing::makeImpulse (length, 100);
        const auto out = render (echo (c.time, c.bpm, 0.0f, 1.0f), c.rate, input, input);
        auto peak = 0;
        // Starting at 200 skips the input impulse at 100; the earliest echo in the table comes at
        // 340.
        for (int i = 200; i < length; ++i)
            if (std::abs (out.left[(size_t) i]) > std::abs (out.left[(size_t) peak]))
                peak = i;
        EXPECT_NEAR (peak - 100, c.expectedSamples, 2);
    }
}

TEST (Moonbounce, PingPongAlternatesSidesStraightEchoesStay)
{
    const auto rate = 48000.0;
    const auto delay = 12000; // 1/4 at 240 bpm
    const auto length = delay * 5;
    auto left = torvik::testing::makeImpulse (length, 10);
    std::vector<float> right ((size_t) length, 0.0f);

    // Only the left side gets an impulse, so the side on which each echo appears shows the
    // routing.
    struct Case
    {
        bool pingPong;
        bool echoOnLeft[3];
    };
    const Case cases[] { { true, { true, false, true } }, { false, { true, true, true } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pingPong ? "ping-pong" : "straight");
        const auto out = render (echo (5, 240.0, 0.9f, 1.0f, c.pingPong), rate, left, right);
        for (int k = 1; k <= 3; ++k)
        {
            SCOPED_TRACE (::testing::Message() << "echo " << k);
            // The 1200-sample window is centred on the k-th echo; the last one ends at sample
            // 36610, well inside the 60000 rendered.
            const auto at = 10 + k * delay - 600;
            const auto l = rms (out.left, at, 1200);
            const auto r = rms (out.right, at, 1200);
            // One side must be ten times (20 dB) louder than the other. The added 1.0e-9 makes the
            // check fail when both sides are silent.
            if (c.echoOnLeft[k - 1])
                EXPECT_GT (l, 10.0 * r + 1.0e-9);
            else
                EXPECT_GT (r, 10.0 * l + 1.0e-9);
        }
    }
}

TEST (Moonbounce, FeedbackAboveTheLimitActsAsTheLimit)
{
    const auto length = 48000;
    auto input = torvik::testing::makeSine (1000.0, 48000.0, 2000, 0.5f);
    input.resize ((size_t) length, 0.0f);
    // A 1/16 at 600 bpm is 1200 samples, so the second holds about 40 repeats. Any difference in
    // feedback would build up over them, and the outputs must be equal to the last bit.
    const auto a = render (echo (0, 600.0, 1.0f, 1.0f), 48000.0, input, input);
    const auto b = render (echo (0, 600.0, 0.95f, 1.0f), 48000.0, input, input);
    EXPECT_EQ (a.left, b.left);
}

TEST (Moonbounce, MixZeroFadesOutAndClearsTheLines)
{
    Moonbounce m;
    m.prepare (48000.0);
    auto noise = std::vector<float> (4800);
    torvik::testing::TestRandom random (3);
    torvik::testing::fillInput (torvik::testing::InputKind::random, random, noise.data(), (int) noise.size());
    auto copy = noise;
    // The delay is 24000 samples, so after these 4800 the noise is still waiting in the lines when
    // the mix drops to 0.
    m.process (echo (5, 120.0, 0.5f, 1.0f), noise.data(), copy.data(), 4800);
    EXPECT_GT (m.wet, 0.9f);

    // A 20 ms glide: after 300 ms of mix 0 the wet level is below 0.00001, so it is gone and the lines are empty.
    std::vector<float> silence (480, 0.0f), silenceRight (480, 0.0f);
    for (int block = 0; block < 30; ++block)
        m.process (echo (5, 120.0, 0.5f, 0.0f), silence.data(), silenceRight.data(), 480);
    // Exactly 0, not just small: a glide alone would only approach it, so the level has to be
    // snapped to zero.
    EXPECT_EQ (m.wet, 0.0f);
    // No real delay can be -1, so this value marks that there is no delay to glide from.
    EXPECT_EQ (m.delaySmoothed, -1.0);
    EXPECT_TRUE (std::all_of (m.lineLeft.begin(), m.lineLeft.end(), [] (float v) { return v == 0.0f; }));

    // Once silent, an off echo leaves the audio untouched.
    auto untouched = noise;
    // The right channel is null here, so this call also covers a unit given only one channel.
    m.process (echo (5, 120.0, 0.5f, 0.0f), untouched.data(), nullptr, 4800);
    EXPECT_EQ (untouched, noise);
}

TEST (Moonbounce, DelayGlidesToANewTempo)
{
    Moonbounce m;
    m.prepare (48000.0);
    std::vector<float> l (4800, 0.0f), r (4800, 0.0f);
    m.process (echo (5, 120.0, 0.0f, 1.0f), l.data(), r.data(), 4800);
    // Only 100 ms have passed, too short for an 80 ms glide to settle this closely: the first
    // delay must be taken at once, and only later changes glide.
    EXPECT_NEAR (m.delaySmoothed, 24000.0, 1.0e-6);
    m.process (echo (5, 240.0, 0.0f, 1.0f), l.data(), r.data(), 480);
    EXPECT_GT (m.delaySmoothed, 12000.0 + 1000.0); // 10 ms into an 80 ms glide
    // These 20 blocks last 2 s, 25 times the glide time, so the delay must have settled.
    for (int i = 0; i < 20; ++i)
        m.process (echo (5, 240.0, 0.0f, 1.0f), l.data(), r.data(), 4800);
    EXPECT_NEAR (m.delaySmoothed, 12000.0, 1.0);
}

TEST (Moonbounce, LinesHoldFourSeconds)
{
    Moonbounce m;
    m.prepare (44100.0);
    // 4 * 44100 + 4: four seconds plus the 4 samples by which the longest delay stays short of the
    // line's end.
    EXPECT_EQ (m.lineLeft.size(), 176404u);
    const auto* data = m.lineLeft.data();
    m.prepare (44100.0);
    // Preparing again at the same rate must keep the storage already there.
    EXPECT_EQ (m.lineLeft.data(), data);
}
} // namespace
} // namespace sorvane::engine
