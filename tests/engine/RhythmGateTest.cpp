#include "engine/RhythmGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sorvane::engine
{
namespace
{
/** Runs a constant signal of 1 through the gate while the week position moves from 0 over one loop in blocks, and
    returns the gate's level at every sample. */
std::vector<float> sweep (const std::vector<float>& profile, double rate, int loopSamples, int block)
{
    RhythmGate gate;
    gate.prepare (rate);
    std::vector<float> out ((size_t) loopSamples, 1.0f);
    gate.process (true, profile.data(), (int) profile.size(), 0.0, nullptr, nullptr, 0);
    for (int start = 0; start < loopSamples; start += block)
    {
        const auto n = std::min (block, loopSamples - start);
        gate.process (true, profile.data(), (int) profile.size(), static_cast<double> (start + n) / loopSamples,
                      out.data() + start, nullptr, n);
    }
    return out;
}

TEST (RhythmGate, EachStepOpensForItsShareOfTheStep)
{
    const auto rate = 48000.0;
    const auto step = 48000;
    const std::vector<float> profile { 0.5f, 0.0f, 1.0f, 0.25f };
    const auto out = sweep (profile, rate, step * 4, 480);

    struct Case
    {
        const char* name;
        int sample;
        bool open;
    };
    const auto settle = 2400; // 50 ms: well past the 3 ms opening and the 20 ms closing
    const Case cases[] {
        { "half step: open early", settle, true },
        { "half step: open just before half", step / 2 - 10, true },
        { "half step: closed after half", step / 2 + 5 * 960, false },
        { "zero step: closed", step + step / 2, false },
        { "full step: open", 2 * step + settle, true },
        { "full step: open at the end", 3 * step - 10, true },
        { "quarter step: open in its first quarter", 3 * step + step / 4 - 10, true },
        { "quarter step: closed later", 3 * step + step / 2, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.open)
            EXPECT_GT (out[(size_t) c.sample], 0.99f);
        else
            EXPECT_LT (out[(size_t) c.sample], 0.01f);
    }
}

TEST (RhythmGate, OpensInAboutThreeAndClosesInAboutTwentyMilliseconds)
{
    const auto rate = 48000.0;
    const std::vector<float> profile { 0.5f, 0.5f };
    const auto out = sweep (profile, rate, 96000, 64);
    // One time constant after the step starts: 1 - 1/e open; one after it closes: 1/e left.
    EXPECT_NEAR (out[144], 1.0f - std::exp (-1.0f), 0.03f);
    EXPECT_NEAR (out[24000 + 960], std::exp (-1.0f), 0.03f);
}

TEST (RhythmGate, EmptyWeekClosesTheSoundAndOffLeavesItAlone)
{
    const std::vector<float> zeros (64, 0.0f);
    const auto closed = sweep (zeros, 48000.0, 48000, 512);
    EXPECT_LT (closed.back(), 1.0e-6f);

    RhythmGate gate;
    gate.prepare (48000.0);
    std::vector<float> audio (512, 0.7f);
    gate.process (false, zeros.data(), 64, 0.3, audio.data(), audio.data(), 512);
    EXPECT_TRUE (std::all_of (audio.begin(), audio.end(), [] (float v) { return v == 0.7f; }));
    gate.process (true, nullptr, 0, 0.3, audio.data(), nullptr, 512);
    EXPECT_TRUE (std::all_of (audio.begin(), audio.end(), [] (float v) { return v == 0.7f; }));
}

TEST (RhythmGate, WrapsAcrossTheLoopEndTheShortWay)
{
    RhythmGate gate;
    gate.prepare (48000.0);
    const std::vector<float> profile { 1.0f, 0.0f, 0.0f, 0.0f };
    std::vector<float> audio (4800, 1.0f);
    gate.process (true, profile.data(), 4, 0.99, audio.data(), nullptr, 4800);
    audio.assign (4800, 1.0f);
    // From 0.99 to 0.01 passes the loop start into the open first step, not back through the closed ones.
    gate.process (true, profile.data(), 4, 0.01, audio.data(), nullptr, 4800);
    EXPECT_GT (audio.back(), 0.9f);
}

TEST (RhythmGate, ZeroRateFallsBackTo48k)
{
    RhythmGate gate;
    gate.prepare (0.0);
    EXPECT_EQ (gate.sampleRate, 48000.0);
    gate.prepare (-5.0);
    EXPECT_EQ (gate.sampleRate, 48000.0);
}
} // namespace
} // namespace sorvane::engine
