#include "plugin/Destinations.h"
#include "plugin/SorvaneProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace sorvane
{
namespace
{
using namespace torvik::testing;
using juce::MidiMessage;

/** The destination-list entry that moves the parameter id. */
float dest (const char* id)
{
    for (size_t k = 1; k < params::destinationTargets.size(); ++k)
        if (std::strcmp (params::destinationTargets[k], id) == 0)
            return (float) k;
    ADD_FAILURE() << id << " is no destination";
    return 0.0f;
}

int indexOf (const char* id)
{
    return params::parameterIndex (id);
}

/** A plain sine processor, the sky emptied so that nothing but the test's own settings moves it. */
struct Rig
{
    SorvaneProcessor p;
    FakePlayHead head;
    juce::AudioBuffer<float> block { 2, 480 };

    Rig()
    {
        head.bpm = 120.0;
        p.setPlayHead (&head);
        preparePlainSine (p, 48000.0, 480);
        p.publishedWeeks.publish (ostvel::Week {});
    }

    void run (int blocks = 1, std::vector<MidiMessage> messages = {})
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (const auto& m : messages)
                    midi.addEvent (m, 0);
            p.processBlock (block, midi);
            if (head.playing && head.ppq)
                head.ppq = *head.ppq + 480.0 / 48000.0 * *head.bpm / 60.0;
        }
    }
};

TEST (ProcessorModulation, AnLfoOffsetsItsDestinationInItsUnits)
{
    Rig r;
    setParameter (r.p, "lfoDest", dest ("tone"));
    setParameter (r.p, "lfoDepth", 0.5f);
    setParameter (r.p, "tone", 0.0f);
    // 0.25 Hz locked to the song: quarter note 2 at 120 bpm is 1 s, a quarter cycle, the top of the sine.
    r.head.playing = true;
    r.head.ppq = 2.0;
    r.run();

    const auto offset = 0.5f * 2.0f * 1.0f * 0.5f; // half the range x value x depth
    EXPECT_NEAR (r.p.readout.lfoOffsets[0], offset, 1.0e-5f);
    EXPECT_NEAR (r.p.readout.lfoDepths[0], 0.5f, 1.0e-6f);
    EXPECT_NEAR (r.p.modulatedValue ("tone"), offset, 1.0e-5f);
    EXPECT_NEAR (r.p.blockParameters.modulatedValue (indexOf ("tone")), offset, 1.0e-5f);
    EXPECT_EQ (r.p.blockParameters.rawValue (indexOf ("tone")), 0.0f); // the parameter itself is untouched
    EXPECT_EQ (r.p.parameters.getRawParameterValue ("tone")->load(), 0.0f);
    EXPECT_EQ (r.p.modSlots.slot (0).destination, juce::String ("tone"));
    EXPECT_EQ (r.p.modulatedValue ("edge"), r.p.parameters.getRawParameterValue ("edge")->load());
    EXPECT_EQ (r.p.modulatedValue ("noSuchParameter"), 0.0f);
}

TEST (ProcessorModulation, TheModulationReachesTheSound)
{
    Rig plain, modulated;
    for (auto* r : { &plain, &modulated })
    {
        setParameter (r->p, "tone", 0.0f);
        r->head.playing = true;
        r->head.ppq = 2.0;
    }
    setParameter (modulated.p, "lfoDest", dest ("tone"));
    setParameter (modulated.p, "lfoDepth", 1.0f);
    setParameter (modulated.p, "lfoRate", 0.01f);
    setParameter (modulated.p, "lfoPhase", 90.0f);
    plain.run (40);
    modulated.run (40);
    // Tone +1 quadruples the cutoff; a slow LFO near its top gives nearly that.
    EXPECT_GT (modulated.p.liveVoicing.cutoff, 2.0f * plain.p.liveVoicing.cutoff);
}

TEST (ProcessorModulation, SlotsThatStayEmpty)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        int slot;
    };
    const std::vector<Case> cases {
        { "an LFO at depth 0", { { "lfoDest", dest ("edge") }, { "lfoDepth", 0.0f } }, 0 },
        { "an LFO on its own rate", { { "lfoDest", dest ("lfoRate") }, { "lfoDepth", 1.0f } }, 0 },
        { "an LFO on its own depth", { { "lfo2Dest", dest ("lfo2Depth") }, { "lfo2Depth", 1.0f } }, 1 },
        { "an LFO on its own phase", { { "lfo3Dest", dest ("lfo3Phase") }, { "lfo3Depth", 1.0f } }, 2 },
        { "an LFO with no destination", { { "lfo4Dest", 0.0f }, { "lfo4Depth", 1.0f } }, 3 },
        { "synced to the sky with gravity 0",
          { { "lfoDest", dest ("edge") }, { "lfoDepth", 1.0f }, { "lfoSync", 1.0f }, { "gravity", 0.0f } }, 0 },
        { "pressure at amount 0", { { "pressureDest", dest ("edge") }, { "pressureAmount", 0.0f } }, 4 },
        { "the mod wheel on Tremolo", { { "modWheelDest", 1.0f }, { "modWheelAmount", 1.0f } }, 5 },
        { "the envelope on its own attack", { { "envDest", dest ("envAttack") }, { "envAmount", 1.0f } }, 6 },
        { "the envelope on its own amount", { { "envDest", dest ("envAmount") }, { "envAmount", 1.0f } }, 6 },
        { "the slide with MPE off", { { "mpeSlideDest", dest ("edge") }, { "mpe", 0.0f } }, 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig r;
        for (const auto& [id, value] : c.settings)
            setParameter (r.p, id, value);
        r.run (3, { MidiMessage::noteOn (1, 60, 1.0f), MidiMessage::channelPressureChange (1, 127),
                    MidiMessage::controllerEvent (1, 1, 127), MidiMessage::controllerEvent (2, 74, 127) });
        EXPECT_EQ (r.p.modSlots.slot (c.slot).destination, nullptr);
        EXPECT_EQ (r.p.modSlots.slot (c.slot).offset, 0.0f);
        if (c.slot < 4)
            EXPECT_EQ (r.p.readout.lfoOffsets[(size_t) c.slot], 0.0f);
    }
}

TEST (ProcessorModulation, TheSkySyncScalesTheDepthByGravityAndPull)
{
    Rig r;
    setParameter (r.p, "lfoDest", dest ("edge"));
    setParameter (r.p, "lfoDepth", 0.8f);
    setParameter (r.p, "lfoSync", 1.0f);
    setParameter (r.p, "gravity", 1.0f);
    r.run (2);
    // An empty sky lets a quarter of the depth through.
    EXPECT_NEAR (r.p.readout.lfoDepths[0], 0.2f, 1.0e-6f);

    setParameter (r.p, "gravity", 0.5f);
    r.run();
    EXPECT_NEAR (r.p.readout.lfoDepths[0], 0.2f * std::pow (0.5f, 0.6f), 1.0e-6f);
}

TEST (ProcessorModulation, TwoSlotsOnOneParameterAddAndClamp)
{
    Rig r;
    setParameter (r.p, "edge", 0.5f);
    for (const char* prefix : { "lfo", "lfo2" })
    {
        setParameter (r.p, juce::String (prefix) + "Dest", dest ("edge"));
        setParameter (r.p, juce::String (prefix) + "Depth", 1.0f);
        setParameter (r.p, juce::String (prefix) + "Rate", 0.01f);
    }
    // Both at the top of their sine: 0.5 + 0.5 + 0.5, clamped to the range's end.
    setParameter (r.p, "lfoPhase", 90.0f);
    setParameter (r.p, "lfo2Phase", 90.0f);
    r.run();
    EXPECT_NEAR (r.p.readout.lfoOffsets[0], 0.5f, 1.0e-3f);
    EXPECT_NEAR (r.p.readout.lfoOffsets[1], 0.5f, 1.0e-3f);
    EXPECT_EQ (r.p.modulatedValue ("edge"), 1.0f);
    EXPECT_EQ (r.p.blockParameters.modulatedValue (indexOf ("edge")), 1.0f);
}

TEST (ProcessorModulation, WithTheTransportRunningTheSameBarGivesTheSameValue)
{
    Rig a, b;
    for (auto* r : { &a, &b })
    {
        setParameter (r->p, "lfoDest", dest ("edge"));
        setParameter (r->p, "lfoDepth", 1.0f);
        setParameter (r->p, "lfoRate", 1.3f);
        setParameter (r->p, "lfoShape", 1.0f);
    }
    // Different histories, one song position.
    a.run (37);
    b.head.playing = true;
    b.head.ppq = 3.0;
    b.run (5);
    a.head.playing = true;
    a.head.ppq = 17.5;
    b.head.ppq = 17.5;
    a.run();
    b.run();
    EXPECT_EQ (a.p.readout.lfoOffsets[0], b.p.readout.lfoOffsets[0]);
    EXPECT_EQ (a.p.modulators.lfoRunPhase[0], b.p.modulators.lfoRunPhase[0]);

    // Stopping continues from the last phase at the rate.
    const auto phase = a.p.modulators.lfoRunPhase[0];
    a.head.playing = false;
    a.run();
    auto expected = phase + 1.3 * 480.0 / 48000.0;
    expected -= std::floor (expected);
    EXPECT_NEAR (a.p.modulators.lfoRunPhase[0], expected, 1.0e-6);
}

TEST (ProcessorModulation, LfoOneMovesLfoTwosRateInTheSameBlock)
{
    Rig r;
    setParameter (r.p, "lfoDest", dest ("lfo2Rate"));
    setParameter (r.p, "lfoDepth", 1.0f);
    setParameter (r.p, "lfoPhase", 90.0f);
    setParameter (r.p, "lfoRate", 0.01f);
    setParameter (r.p, "lfo2Dest", dest ("edge"));
    setParameter (r.p, "lfo2Depth", 1.0f);
    setParameter (r.p, "lfo2Rate", 1.0f);
    r.run();
    // LFO 1 at its top adds half of 0.01..8 Hz: LFO 2 runs at about 5 Hz from its first block.
    const auto lfo2Rate = r.p.modulatedValue ("lfo2Rate");
    EXPECT_NEAR (lfo2Rate, 1.0f + 0.5f * 7.99f, 0.01f);
    EXPECT_NEAR (r.p.modulators.lfoRunPhase[1], lfo2Rate * 0.01, 1.0e-4);
}

TEST (ProcessorModulation, PressureWheelAndSlideFollowTheirControllers)
{
    Rig r;
    setParameter (r.p, "edge", 0.0f);
    setParameter (r.p, "tone", 0.0f);
    setParameter (r.p, "space", 0.0f);
    setParameter (r.p, "pressureDest", dest ("edge"));
    setParameter (r.p, "pressureAmount", 0.5f);
    setParameter (r.p, "modWheelDest", dest ("space") + 1.0f);
    setParameter (r.p, "modWheelAmount", 1.0f);
    setParameter (r.p, "mpe", 1.0f);
    setParameter (r.p, "mpeSlideDest", dest ("tone"));
    r.run (1, { MidiMessage::channelPressureChange (1, 127), MidiMessage::controllerEvent (1, 1, 127),
                MidiMessage::controllerEvent (2, 74, 127) });
    // The events act during the render, after this block's slots were built: the next block smooths toward them.
    EXPECT_EQ (r.p.modSlots.slot (4).offset, 0.0f);
    r.run();

    // After one 10 ms block: 30 ms for pressure and wheel, 20 ms for the slide.
    const auto pressure = 1.0f - std::exp (-1.0f / 3.0f);
    const auto slide = 0.5f + 0.5f * (1.0f - std::exp (-0.5f));
    EXPECT_NEAR (r.p.modSlots.slot (4).offset, 0.5f * pressure, 1.0e-5f);
    EXPECT_NEAR (r.p.modSlots.slot (5).offset, pressure, 1.0e-5f);
    EXPECT_NEAR (r.p.modSlots.slot (7).offset, 2.0f * (slide - 0.5f), 1.0e-5f);

    r.run (100);
    EXPECT_NEAR (r.p.modulatedValue ("edge"), 0.5f, 1.0e-4f);
    EXPECT_NEAR (r.p.modulatedValue ("space"), 1.0f, 1.0e-4f);
    EXPECT_NEAR (r.p.modulatedValue ("tone"), 1.0f, 1.0e-4f);

    // Switching MPE off centres the slide and empties its slot.
    setParameter (r.p, "mpe", 0.0f);
    r.run();
    EXPECT_EQ (r.p.modulators.slideTarget, 0.5f);
    EXPECT_EQ (r.p.modSlots.slot (7).destination, nullptr);
}

TEST (ProcessorModulation, TheEnvelopeFollowsTheNotesAndTheVoicingsRelease)
{
    Rig r;
    setParameter (r.p, "edge", 0.0f);
    setParameter (r.p, "envDest", dest ("edge"));
    setParameter (r.p, "envAmount", 1.0f);
    setParameter (r.p, "envAttack", 0.05f);
    setParameter (r.p, "envSustain", 0.5f);
    setParameter (r.p, "gravity", 0.0f); // the voicing rests on Hollow alone
    r.run (1, { MidiMessage::noteOn (1, 60, 1.0f) });
    EXPECT_EQ (r.p.readout.envelopeLevel, 0.0f); // the note starts after this block's slots were built
    r.run();
    EXPECT_NEAR (r.p.readout.envelopeLevel, 0.2f, 1.0e-5f); // 10 ms of a 50 ms attack
    EXPECT_NEAR (r.p.modulatedValue ("edge"), 0.2f, 1.0e-5f);

    r.run (300);
    EXPECT_NEAR (r.p.readout.envelopeLevel, 0.5f, 1.0e-3f);

    // The release time is the voicing's after the edits: Hollow's 6 s shortened 32-fold by "release" -1.
    EXPECT_NEAR (r.p.modulators.envelope.releaseSeconds, 6.0f / 32.0f, 1.0e-4f);
    r.run (1, { MidiMessage::noteOff (1, 60) });
    r.run();
    EXPECT_EQ (r.p.modulators.envelope.stage, engine::EnvelopeModulator::release);
    EXPECT_NEAR (r.p.readout.envelopeLevel, 0.5f * std::exp (-5.0f * 0.01f / (6.0f / 32.0f)), 1.0e-3f);
}
} // namespace
} // namespace sorvane
