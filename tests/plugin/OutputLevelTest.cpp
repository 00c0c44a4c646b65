#include "support/AudioAnalysis.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace sorvane
{
namespace
{
using namespace torvik::testing;
using juce::MidiMessage;



double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

/** A processor holding note 60 steadily at level 0 dB, with Auto Kill as given. */
void holdNote (SorvaneProcessor& p, bool autoKill)
{
    preparePlainSine (p, 48000.0);
    setParameter (p, "autoKill", autoKill ? 1.0f : 0.0f);
    setParameter (p, "level", 0.0f);
    render (p, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) } }, 24000);
}

// After a patch change with Auto Kill off the level glides to the new value at 12 dB a second; a change of the
// parameter alone moves at 1200 dB a second (24 dB in 20 ms). Measured sample by sample against the unchanged level.
TEST (OutputLevel, GlidesSlowlyAfterAPatchChangeAndFastOtherwise)
{
    struct Case
    {
        const char* name;
        bool patch;
        double decibelsPerSecond;
    };

    for (const auto& c : { Case { "patch change", true, 12.0 }, Case { "parameter move", false, 1200.0 } })
    {
        SCOPED_TRACE (c.name);
        SorvaneProcessor reference, p;
        holdNote (reference, false);
        holdNote (p, false);
        setParameter (p, "level", -6.0f);
        if (c.patch)
            p.patchChanged();
        const auto heard = leftOf (render (p, {}, 36000));
        const auto steady = leftOf (render (reference, {}, 36000));
        EXPECT_FALSE (p.levelGlide.load()); // cleared once the level is reached
        EXPECT_EQ (p.levelNow, -6.0f);

        const auto a = peakOf (steady, 0, 2048);
        ASSERT_GT (a, 0.05f);
        int checked = 0;
        for (int k = 0; k < (int) heard.size(); k += 7)
        {
            if (std::abs (steady[(size_t) k]) < 0.3f * a)
                continue;
            const auto expected = -std::min (6.0, (k + 1) * c.decibelsPerSecond / 48000.0);
            ASSERT_NEAR (decibels (heard[(size_t) k] / steady[(size_t) k]), expected, 0.01) << k;
            ++checked;
        }
        EXPECT_GT (checked, 1000);
    }
}

/** A play head that runs a message-thread action once, in the middle of the next block: after the block has read
    its parameters and before it renders. */
struct MidBlockAction : juce::AudioPlayHead
{
    mutable std::function<void()> action;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (auto run = std::exchange (action, nullptr))
            run();
        return {};
    }
};

// A patch change that lands in the block where the previous glide ends still glides: the end of the old glide does
// not erase the new request.
TEST (OutputLevel, APatchChangeDuringTheBlockThatEndsAGlideStillGlides)
{
    SorvaneProcessor p;
    holdNote (p, false);

    // A glide short enough to end within the next block.
    setParameter (p, "level", -0.05f);
    p.patchChanged();

    MidBlockAction playHead;
    p.setPlayHead (&playHead);
    playHead.action = [&p]
    {
        setParameter (p, "level", -12.0f);
        p.patchChanged();
    };
    render (p, {}, 512);
    EXPECT_NEAR (p.levelNow, -0.05f, 1.0e-4f); // the first glide ended in this block

    render (p, {}, 512);
    p.setPlayHead (nullptr);
    EXPECT_TRUE (p.levelGlide.load());
    EXPECT_GT (p.levelNow, -0.5f); // 12 dB a second, not a jump towards -12 dB
    EXPECT_LT (p.levelNow, -0.06f);
}

// A note struck during a slow glide sounds at the new level at once, while the note before it glides.
TEST (OutputLevel, ANoteStruckDuringAGlideSoundsAtTheNewLevel)
{
    auto newNoteLevel = [] (bool glide)
    {
        SorvaneProcessor p;
        holdNote (p, false);
        if (glide)
        {
            setParameter (p, "level", -6.0f);
            p.patchChanged();
        }
        else
        {
            // The same two notes with the level at -6 dB from the start.
            SorvaneProcessor q;
            preparePlainSine (q, 48000.0);
            setParameter (q, "autoKill", 0.0f);
            setParameter (q, "level", -6.0f);
            render (q, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) } }, 24000);
            const auto out = leftOf (render (q, { { 0, MidiMessage::noteOn (1, 76, (juce::uint8) 127) } }, 9600));
            return torvik::testing::toneAmplitude (out, noteHz (76), 48000.0, 4800, 4800);
        }
        const auto out = leftOf (render (p, { { 0, MidiMessage::noteOn (1, 76, (juce::uint8) 127) } }, 9600));
        EXPECT_TRUE (p.levelGlide.load()); // the older note is still gliding
        return torvik::testing::toneAmplitude (out, noteHz (76), 48000.0, 4800, 4800);
    };

    const auto during = newNoteLevel (true);
    const auto settled = newNoteLevel (false);
    ASSERT_GT (settled, 0.01);
    EXPECT_NEAR (decibels (during / settled), 0.0, 0.2);
}

// A patch change while nothing sounds moves to the new level at the fast rate instead of gliding.
TEST (OutputLevel, APatchChangeInSilenceDoesNotGlide)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    setParameter (p, "autoKill", 0.0f);
    render (p, {}, 2048);
    ASSERT_LE (p.outputPeak, 0.0001f);

    setParameter (p, "level", -6.0f);
    p.patchChanged();
    ASSERT_TRUE (p.levelGlide.load());
    render (p, {}, 512);
    EXPECT_FALSE (p.levelGlide.load());
    EXPECT_EQ (p.levelNow, -6.0f);
}

// After prepare the first block jumps to the level, and a level at -24 dB is 24 dB below 0 dB.
TEST (OutputLevel, PrepareJumpsToTheLevel)
{
    auto firstBlockPeak = [] (float level)
    {
        SorvaneProcessor p;
        preparePlainSine (p, 48000.0);
        setParameter (p, "level", level);
        render (p, {}, 512);
        EXPECT_EQ (p.levelNow, level);
        return peakOf (leftOf (render (p, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) } }, 9600)), 4800,
                       4800);
    };
    EXPECT_NEAR (decibels (firstBlockPeak (-24.0f) / firstBlockPeak (0.0f)), -24.0, 0.05);
}

struct TremoloCase
{
    float amount;
    float rate;
};

class Tremolo : public ::testing::TestWithParam<TremoloCase>
{
};

/** Note 84 held with the wheel up, two seconds after the wheel's smoothing; the wheel's destination as given. */
std::vector<float> wheelUp (float dest, float amount, float rate, int wheel = 127)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    setParameter (p, "modWheelDest", dest);
    setParameter (p, "modWheelAmount", amount);
    setParameter (p, "tremoloRate", rate);
    render (p, { { 0, MidiMessage::noteOn (1, 84, (juce::uint8) 127) }, { 0, MidiMessage::controllerEvent (1, 1, wheel) } },
            9600);
    return leftOf (render (p, {}, 96000));
}

// With the wheel's Tremolo choice and the wheel up, the gain swings between 1 and 1 - |amount| at the tremolo rate;
// the gain is read sample by sample against the same note without the tremolo.
TEST_P (Tremolo, SwingsAtItsRateByTheWheel)
{
    const auto c = GetParam();
    const auto out = wheelUp (1.0f, c.amount, c.rate);
    const auto plain = wheelUp (0.0f, c.amount, c.rate);

    const auto a = peakOf (plain, 0, 4800);
    ASSERT_GT (a, 0.05f);
    std::vector<float> gain;
    for (size_t i = 0; i < out.size(); ++i)
        if (std::abs (plain[i]) > 0.5f * a)
            gain.push_back (out[i] / plain[i]);
    ASSERT_GT (gain.size(), 10000u);

    EXPECT_NEAR (*std::max_element (gain.begin(), gain.end()), 1.0f, 0.01f);
    EXPECT_NEAR (*std::min_element (gain.begin(), gain.end()), 1.0f - std::abs (c.amount), 0.01f);

    // Dips: where the gain crosses below its middle, counted over two seconds.
    const auto middle = 1.0f - 0.5f * std::abs (c.amount);
    int dips = 0;
    for (size_t i = 1; i < gain.size(); ++i)
        if (gain[i - 1] >= middle && gain[i] < middle)
            ++dips;
    EXPECT_NEAR (dips, 2.0 * c.rate, 1.0);
}

INSTANTIATE_TEST_SUITE_P (AmountsAndRates, Tremolo,
                          ::testing::Values (TremoloCase { 1.0f, 4.0f }, TremoloCase { 0.5f, 2.0f },
                                             TremoloCase { -0.6f, 7.0f }));

// With the amount at 0 or the wheel down, the Tremolo choice leaves the sound as the destination "off" does; moving the wheel ramps the depth
// across the block without a click.
TEST (TremoloWheel, OnlyItsChoiceAndTheWheelSwingTheLevel)
{
    struct Case
    {
        const char* name;
        float amount;
        int wheel;
    };

    // Against a wheel that does nothing at all: the destination "off".
    const auto off = wheelUp (0.0f, 1.0f, 5.0f);
    for (const auto& c : { Case { "amount zero", 0.0f, 127 }, Case { "wheel down", 1.0f, 0 } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (wheelUp (1.0f, c.amount, 5.0f, c.wheel), off);
    }

    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    setParameter (p, "modWheelDest", 1.0f);
    setParameter (p, "modWheelAmount", 1.0f);
    setParameter (p, "tremoloRate", 12.0f);
    render (p, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) } }, 9600);
    const auto out = leftOf (render (p, { { 100, MidiMessage::controllerEvent (1, 1, 127) } }, 9600));

    // No step larger than the steepest slope of the note itself.
    const auto a = peakOf (out, 0, 512);
    const auto slope = 2.0 * juce::MathConstants<double>::pi * noteHz (60) / 48000.0 * a;
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_LE (std::abs (out[i] - out[i - 1]), 1.05 * slope) << i;
}

// Loud levels, a full tremolo and kills amid a level glide stay finite and bounded.
TEST (OutputLevel, ExtremesStayFinite)
{
    for (const auto rate : { 22050.0, 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        SorvaneProcessor p;
        preparePlainSine (p, rate, 333);
        setParameter (p, "level", 12.0f);
        setParameter (p, "modWheelDest", 1.0f);
        setParameter (p, "modWheelAmount", -1.0f);
        setParameter (p, "tremoloRate", 12.0f);
        setParameter (p, "autoKill", 0.0f);
        std::vector<TimedMidi> events;
        for (int n = 0; n < 24; ++n)
            events.push_back ({ n * 17, MidiMessage::noteOn (1, 36 + n * 3, (juce::uint8) 127) });
        events.push_back ({ 100, MidiMessage::controllerEvent (1, 1, 127) });
        auto out = render (p, events, 20000, 333);
        setParameter (p, "level", -24.0f);
        p.patchChanged();
        p.killRequest.store (true);
        out = render (p, { { 50, MidiMessage::controllerEvent (1, 120, 0) } }, 20000, 333);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_TRUE (torvik::testing::allFinite (out.getReadPointer (ch), out.getNumSamples()));
            EXPECT_LT (out.getMagnitude (ch, 0, out.getNumSamples()), 20.0f);
        }
        EXPECT_TRUE (std::isfinite (p.levelNow));
        EXPECT_TRUE (std::isfinite (p.killGain));
    }
}
} // namespace
} // namespace sorvane
