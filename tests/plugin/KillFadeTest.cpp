#include "support/RealtimeWatch.h"
#include "support/AudioAnalysis.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sorvane
{
namespace
{
using namespace torvik::testing;
using juce::MidiMessage;



/** Index of the last sample of x that is not exactly zero, -1 when all are. */
int lastNonZero (const std::vector<float>& x)
{
    for (int i = (int) x.size() - 1; i >= 0; --i)
        if (x[(size_t) i] != 0.0f)
            return i;
    return -1;
}

int voicesPlaying (const SorvaneProcessor& p, int note)
{
    int count = 0;
    for (size_t k = 0; k < p.synth.voices.size(); ++k)
        if (p.synth.voiceNotes[k] == note && p.synth.voices[k].isSounding())
            ++count;
    return count;
}

struct FadeCase
{
    double rate;
    int block;
};

class KillFadeTimes : public ::testing::TestWithParam<FadeCase>
{
};

// A kill fades the sound out over 8 ms, silences the rest of that block, and a note that began during the fade-out
// comes back in over 30 ms from the next block on; the note sounding before the kill is gone.
TEST_P (KillFadeTimes, FadeOutSilenceAndFadeIn)
{
    const auto c = GetParam();
    const auto warm = (int) c.rate / 2 / c.block * c.block; // whole blocks, so the kill lands on a block start

    auto run = [&] (bool kill, bool survivor, bool first = true)
    {
        SorvaneProcessor p;
        preparePlainSine (p, c.rate, c.block);
        std::vector<TimedMidi> events;
        if (first)
            events.push_back ({ 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) });
        render (p, events, warm, c.block);
        p.killRequest.store (kill);
        std::vector<TimedMidi> later;
        if (survivor)
            later.push_back ({ 16, MidiMessage::noteOn (1, 84, (juce::uint8) 127) });
        const auto out = render (p, later, (int) (c.rate * 0.1), c.block);
        return std::make_pair (leftOf (out), voicesPlaying (p, 60));
    };

    const auto [reference, referenceVoices] = run (false, false);
    const auto [killed, killedVoices] = run (true, false);
    EXPECT_EQ (referenceVoices, 1);
    EXPECT_EQ (killedVoices, 0);

    // Fade-out: the gain falls in a straight line from 1 to 0 over 8 ms; after it, exact silence.
    const auto fadeOut = c.rate * 0.008;
    EXPECT_NEAR (lastNonZero (killed), fadeOut - 2.0, 2.0);
    const auto a = peakOf (reference, 0, (int) fadeOut);
    ASSERT_GT (a, 0.05f);
    for (int i = 0; i < (int) fadeOut - 2; ++i)
        if (std::abs (reference[(size_t) i]) > 0.3f * a)
            ASSERT_NEAR (killed[(size_t) i] / reference[(size_t) i], 1.0 - (i + 1) / fadeOut, 0.01) << i;

    // Fade-in: a note struck during the fade-out survives and comes in over 30 ms from the next block. Its own attack
    // is divided out with the same note played alone (on another voice, so each is measured against its own end).
    const auto [resumed, oldVoices] = run (true, true);
    const auto [alone, unused] = run (false, true, false);
    EXPECT_EQ (oldVoices, 0);
    const auto blocksOut = (int) std::ceil (fadeOut / c.block);
    const auto fadeInStart = blocksOut * c.block;
    for (int i = (int) fadeOut + 1; i < fadeInStart; ++i)
        ASSERT_EQ (resumed[(size_t) i], 0.0f) << i;

    const auto fadeIn = c.rate * 0.03;
    const auto late = fadeInStart + (int) (1.2 * fadeIn);
    const auto full = peakOf (resumed, late, (int) (0.02 * c.rate));
    const auto fullAlone = peakOf (alone, late, (int) (0.02 * c.rate));
    ASSERT_GT (full, 0.05f);
    ASSERT_GT (fullAlone, 0.05f);
    const auto window = (int) (c.rate / 1046.5) + 1; // one period of the surviving note
    for (const auto share : { 0.25, 0.5, 0.75 })
    {
        SCOPED_TRACE (share);
        const auto end = fadeInStart + (int) (share * fadeIn);
        const auto heard = peakOf (resumed, end - window, window) / full;
        const auto unfaded = peakOf (alone, end - window, window) / fullAlone;
        EXPECT_NEAR (heard / unfaded, share, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, KillFadeTimes,
                          ::testing::Values (FadeCase { 44100.0, 512 }, FadeCase { 48000.0, 256 },
                                             FadeCase { 48000.0, 1024 }, FadeCase { 96000.0, 512 }),
                          [] (const auto& info)
                          {
                              return std::to_string ((int) info.param.rate) + "Hz_"
                                     + std::to_string (info.param.block);
                          });

// The end of the fade-out clears the tails: the Space and the Moonbounce stop at once instead of ringing on.
TEST (KillFade, ClearsTheSpaceAndTheMoonbounce)
{
    struct Case
    {
        const char* name;
        float space;
        bool moon;
    };

    for (const auto& c : { Case { "space", 1.0f, false }, Case { "moonbounce", 0.0f, true } })
    {
        SCOPED_TRACE (c.name);
        auto tail = [&] (bool kill)
        {
            SorvaneProcessor p;
            preparePlainSine (p, 48000.0);
            setParameter (p, "space", c.space);
            setParameter (p, "moonOn", c.moon ? 1.0f : 0.0f);
            setParameter (p, "moonTime", 5.0f);
            setParameter (p, "moonFeedback", 0.6f);
            setParameter (p, "moonMix", 1.0f);
            renderNote (p, 60, 0, 4800, 9600);
            p.killRequest.store (kill);
            const auto out = leftOf (render (p, {}, 48000));
            return torvik::testing::rms (out, 4800, 43200); // after the fade
        };
        EXPECT_GT (tail (false), 1.0e-3);
        EXPECT_LT (tail (true), 1.0e-6);
    }
}

// The fade-out silences only the voices started before the kill; the filters and tails start afresh, and the stamp
// is the synth's age counter when the kill was taken.
TEST (KillFade, SilencesOlderVoicesOnly)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    render (p, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) }, { 0, MidiMessage::noteOn (1, 64, (juce::uint8) 127) } },
            4096);
    p.killRequest.store (true);
    render (p, { { 100, MidiMessage::noteOn (1, 67, (juce::uint8) 127) } }, 512);

    EXPECT_EQ (p.killStamp, 2u);
    EXPECT_FALSE (p.killSilencesOlder); // spent by the reset
    EXPECT_EQ (p.killStage, 2);
    EXPECT_EQ (voicesPlaying (p, 60) + voicesPlaying (p, 64), 0);
    EXPECT_EQ (voicesPlaying (p, 67), 1);
    EXPECT_EQ (p.readout.activeVoices.load(), 1);
}

// A kill during the fade-in fades out again from the gain reached; stage 0 follows a complete fade-in.
TEST (KillFade, AKillDuringTheFadeInRestartsFromTheGainReached)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    p.killRequest.store (true);
    render (p, {}, 512);
    ASSERT_EQ (p.killStage, 2);
    EXPECT_EQ (p.killGain, 0.0f);

    render (p, {}, 720, 720); // half of the 30 ms fade-in
    EXPECT_EQ (p.killStage, 2);
    EXPECT_NEAR (p.killGain, 0.5f, 1.0e-3f);

    p.killRequest.store (true);
    render (p, {}, 1, 1);
    EXPECT_EQ (p.killStage, 1);
    EXPECT_NEAR (p.killGain, 0.5f - 1.0f / 384.0f, 1.0e-3f);

    render (p, {}, 4096);
    render (p, {}, 4096);
    EXPECT_EQ (p.killStage, 0);
    EXPECT_EQ (p.killGain, 1.0f);
}

// Controller 120 kills like the KILL button: the fade runs, the sounding notes end and the pressed keys are forgotten;
// a note struck after it in the same block survives.
TEST (KillFade, Controller120KillsTheSound)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    render (p, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) } }, 4096);
    const auto out = leftOf (render (p,
                                     { { 0, MidiMessage::controllerEvent (1, 120, 0) },
                                       { 200, MidiMessage::noteOn (1, 72, (juce::uint8) 127) } },
                                     4096));
    EXPECT_EQ (voicesPlaying (p, 60), 0);
    EXPECT_EQ (voicesPlaying (p, 72), 1);
    EXPECT_FALSE (p.notesDown.contains (60));
    EXPECT_TRUE (p.notesDown.contains (72));
    EXPECT_EQ (out[400], 0.0f);                // the rest of the fade-out block is silent
    EXPECT_GT (peakOf (out, 3000, 1000), 0.05f); // the new note has faded in
}

struct AirlockCase
{
    const char* name;
    bool byPatch;
    bool released;
};

// A kill that no patch change caused switches an engaged airlock off at the end of the fade-out; the kill that a
// patch change asked for keeps it.
TEST (KillFade, OnlyAKillNoPatchCausedReleasesTheAirlock)
{
    for (const auto& c : { AirlockCase { "button", false, true }, AirlockCase { "patch", true, false } })
    {
        SCOPED_TRACE (c.name);
        SorvaneProcessor p;
        preparePlainSine (p, 48000.0);
        setParameter (p, "airlock", 1.0f);
        renderNote (p, 60, 0, -1, 4096);
        ASSERT_TRUE (p.synth.droneOn);
        ASSERT_GT (p.synth.droneGate, 0.0f);

        p.killByPatch.store (c.byPatch);
        p.killRequest.store (true);
        render (p, {}, 512);
        EXPECT_EQ (p.airlockReleased.load(), c.released);
        EXPECT_EQ (p.synth.droneOn, ! c.released);

        // While the release waits for the message thread the switch counts as off.
        render (p, {}, 512);
        EXPECT_EQ (p.synth.droneOn, ! c.released);

        p.serveHandOvers();
        EXPECT_EQ (p.parameters.getRawParameterValue ("airlock")->load() > 0.5f, ! c.released);
        EXPECT_FALSE (p.airlockReleased.load());
        EXPECT_FALSE (p.killByPatch.load());
    }
}

/** A processor at 48 kHz whose engaged airlock drones on note 60. */
void droneOnAirlock (SorvaneProcessor& p)
{
    preparePlainSine (p, 48000.0);
    setParameter (p, "airlock", 1.0f);
    renderNote (p, 60, 0, -1, 4096);
    ASSERT_TRUE (p.synth.droneOn);
}

// patchChanged raises the patch's mark and then its kill request. A controller 120 between the two is the player's
// own kill; the patch's kill that follows keeps its mark and with it the engaged airlock.
TEST (KillFade, AControllerKillBetweenAPatchsMarkAndRequestLeavesThePatchKillItsOwn)
{
    SorvaneProcessor p;
    droneOnAirlock (p);

    p.killByPatch.store (true); // the first store of patchChanged
    render (p, { { 63, MidiMessage::controllerEvent (1, 120, 0) } }, 64, 64);
    EXPECT_TRUE (p.killReleasesAirlock); // controller 120 alone may release the airlock
    EXPECT_TRUE (p.killByPatch.load());  // the patch's mark waits for its request

    p.killRequest.store (true); // the second store
    render (p, {}, 64, 64);
    EXPECT_FALSE (p.killReleasesAirlock);
    EXPECT_FALSE (p.killByPatch.load());

    render (p, {}, 4096);
    p.serveHandOvers();
    EXPECT_FALSE (p.airlockReleased.load());
    EXPECT_GT (p.parameters.getRawParameterValue ("airlock")->load(), 0.5f);
    EXPECT_TRUE (p.synth.droneOn);
}

// The message thread switches the airlock off and then clears the release. A block that read the switch before the
// one and the release after the other must not start the drone again.
TEST (KillFade, AReleasedAirlockStaysOffForABlockThatReadTheSwitchBeforeTheRelease)
{
    SorvaneProcessor p;
    droneOnAirlock (p);
    p.killRequest.store (true);
    render (p, {}, 4096);
    ASSERT_TRUE (p.airlockReleased.load());
    ASSERT_FALSE (p.synth.droneOn);

    p.blockParameters.load(); // the block reads "airlock" while it is still on
    p.handleAsyncUpdate();    // the message thread switches it off and clears the release
    ASSERT_FALSE (p.airlockReleased.load());
    p.applyPerformanceSwitches();
    EXPECT_FALSE (p.synth.droneOn);

    render (p, {}, 512);
    EXPECT_FALSE (p.synth.droneOn);
}

// With the airlock off, a kill raises no release request.
TEST (KillFade, NoAirlockNoRelease)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    renderNote (p, 60, 0, -1, 2048);
    p.killRequest.store (true);
    render (p, {}, 1024);
    EXPECT_FALSE (p.airlockReleased.load());
}
// The fade, its reset, the level glide and the tremolo allocate nothing on the audio thread.
TEST (KillFade, AllocatesNothing)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0);
    setParameter (p, "space", 1.0f);
    setParameter (p, "moonOn", 1.0f);
    setParameter (p, "modWheelDest", 1.0f);
    setParameter (p, "autoKill", 0.0f);
    render (p, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 127) } }, 4096);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    for (int round = 0; round < 12; ++round)
    {
        if (round == 2)
            p.killRequest.store (true);
        if (round == 6)
        {
            setParameter (p, "level", -6.0f);
            p.patchChanged();
        }
        midi.clear();
        midi.addEvent (MidiMessage::controllerEvent (1, 1, 10 * round), 5);
        if (round == 8)
            midi.addEvent (MidiMessage::controllerEvent (1, 120, 0), 300);
        midi.addEvent (MidiMessage::noteOn (1, 50 + round, (juce::uint8) 100), 310);

        ScopedRealtimeWatch watch;
        p.processBlock (block, midi);
        EXPECT_EQ (watch.allocations(), 0) << "round " << round;
    }
    EXPECT_TRUE (p.levelGlide.load());
}
} // namespace
} // namespace sorvane
