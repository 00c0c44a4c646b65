#include "plugin/SorvaneProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sorvane::silencing
{
namespace
{
using namespace torvik::testing;
using juce::MidiMessage;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int ironCoreBass = 0; // factory program 01, a mono bass with a 25 ms glide
constexpr int c4 = 60, e4 = 64, g3 = 55, g4 = 67;

/** Below this peak the output counts as silent: four seconds after a release, the note's tail in the Space is well
    below it, and a note that sounds peaks about thirty times above it. */
constexpr float silentPeak = 0.01f;

/** The voice mode a passage is played in. */
struct Mode
{
    const char* name;
    bool mono;
    float glideMs;
};

const std::vector<Mode> modes { { "mono with glide", true, 120.0f },
                                { "mono without glide", true, 0.0f },
                                { "poly", false, 0.0f } };

/** Every way of silencing all notes at once. */
enum class Silencing
{
    killButton,
    allSoundOff,
    patchChange,
    allNotesOff,
    prepare
};

const std::vector<std::pair<Silencing, const char*>> silencings { { Silencing::killButton, "KILL" },
                                                                   { Silencing::allSoundOff, "controller 120" },
                                                                   { Silencing::patchChange, "patch change" },
                                                                   { Silencing::allNotesOff, "controller 123" },
                                                                   { Silencing::prepare, "prepare" } };

/** A processor playing factory program 01 in a given voice mode, driven block by block as a host would. */
class Rig
{
public:
    explicit Rig (const Mode& m) : mode (m)
    {
        applyMode();
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    /** Sends the messages at the start of a block, renders seconds and returns the peak of the last quarter second
        rendered (of all of it when shorter). */
    float play (double seconds, const std::vector<MidiMessage>& messages = {})
    {
        const auto total = (int) (seconds * rate);
        const auto tail = std::min (total, (int) (0.25 * rate));
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);

        float peak = 0.0f;
        for (int done = 0; done < total; done += blockSize)
        {
            const auto n = std::min (blockSize, total - done);
            block.setSize (2, n, false, false, true);
            processor.processBlock (block, midi);
            midi.clear();
            if (done + n > total - tail)
                peak = std::max ({ peak, block.getMagnitude (0, 0, n), block.getMagnitude (1, 0, n) });
        }
        return peak;
    }

    void step (const std::vector<MidiMessage>& messages) { play (0.1, messages); }

    void setSwitch (const char* id, float value)
    {
        setParameter (processor, id, value);
        play (0.1);
    }

    void silence (Silencing how)
    {
        switch (how)
        {
            case Silencing::killButton:
                processor.killRequest.exchange (true); // as the KILL button does
                break;
            case Silencing::allSoundOff:
                step ({ MidiMessage::controllerEvent (1, 120, 0) });
                break;
            case Silencing::patchChange:
                // A patch change with Auto Kill on (the default) to a patch of the same voice mode.
                processor.setCurrentProgram (ironCoreBass);
                applyMode();
                break;
            case Silencing::allNotesOff:
                step ({ MidiMessage::controllerEvent (1, 123, 0) });
                break;
            case Silencing::prepare:
                // A host deactivates and reactivates the plug-in.
                processor.releaseResources();
                processor.prepareToPlay (rate, blockSize);
                break;
        }
        play (0.5);
    }

    /** Four seconds on, no voice is busy and the output is silent. */
    void expectSilentSoon()
    {
        const auto peak = play (4.0);
        EXPECT_EQ (processor.synth.activeVoices(), 0);
        EXPECT_LT (peak, silentPeak);
    }

    SorvaneProcessor processor;

private:
    void applyMode()
    {
        setParameter (processor, "mono", mode.mono ? 1.0f : 0.0f);
        setParameter (processor, "glide", mode.glideMs);
    }

    Mode mode;
};

MidiMessage on (int channel, int note)
{
    return MidiMessage::noteOn (channel, note, (juce::uint8) 110);
}

MidiMessage off (int channel, int note)
{
    return MidiMessage::noteOff (channel, note);
}

MidiMessage pedal (bool down)
{
    return MidiMessage::controllerEvent (1, 64, down ? 127 : 0);
}

/** A passage: notes held, latched or sustained, everything silenced in the middle, then every key, the pedal and
    "hold" let go (and other notes played and let go). */
struct Passage
{
    const char* name;
    std::function<void (Rig&, Silencing)> play;
};

const std::vector<Passage> passages {
    { "a note latched by HOLD",
      [] (Rig& r, Silencing s)
      {
          r.setSwitch ("hold", 1.0f);
          r.step ({ on (1, c4) });
          r.step ({ off (1, c4) });
          r.silence (s);
          r.setSwitch ("hold", 0.0f);
          r.step ({ on (1, e4) });
          r.step ({ off (1, e4) });
      } },
    { "a note held by the pedal",
      [] (Rig& r, Silencing s)
      {
          r.step ({ pedal (true) });
          r.step ({ on (1, e4) });
          r.step ({ off (1, e4) });
          r.silence (s);
          r.step ({ on (1, c4) });
          r.step ({ off (1, c4) });
          r.step ({ pedal (false) });
      } },
    { "a note held by the pedal when HOLD comes on",
      [] (Rig& r, Silencing s)
      {
          r.step ({ pedal (true) });
          r.step ({ on (1, c4) });
          r.step ({ off (1, c4) });
          r.setSwitch ("hold", 1.0f);
          r.silence (s);
          r.step ({ pedal (false) });
          r.setSwitch ("hold", 0.0f);
          r.step ({ on (1, e4) });
          r.step ({ off (1, e4) });
      } },
    { "MPE member notes latched by HOLD",
      [] (Rig& r, Silencing s)
      {
          r.setSwitch ("mpe", 1.0f);
          r.setSwitch ("hold", 1.0f);
          r.step ({ on (2, c4), on (3, g3) });
          r.step ({ off (2, c4), off (3, g3) });
          r.silence (s);
          r.setSwitch ("hold", 0.0f);
          r.step ({ on (4, e4) });
          r.step ({ off (4, e4) });
      } },
    { "MPE member notes held by the pedal",
      [] (Rig& r, Silencing s)
      {
          r.setSwitch ("mpe", 1.0f);
          r.step ({ pedal (true) });
          r.step ({ on (2, c4), on (3, c4), on (4, g4) });
          r.step ({ off (2, c4), off (3, c4), off (4, g4) });
          r.silence (s);
          r.step ({ on (3, e4) });
          r.step ({ off (3, e4) });
          r.step ({ pedal (false) });
      } },
};

// Silencing everything lets go of every note the processor and the voices remember: once every key, the pedal and
// "hold" are up again, nothing sounds, whatever was latched, sustained or held on the mono voice before.
TEST (SilencingForgetsNotes, EveryPassageEndsInSilenceOnceEverythingIsUp)
{
    for (const auto& passage : passages)
        for (const auto& [how, silencingName] : silencings)
            for (const auto& mode : modes)
            {
                SCOPED_TRACE (std::string (passage.name) + ", " + silencingName + ", " + mode.name);
                Rig rig (mode);
                passage.play (rig, how);
                rig.expectSilentSoon();
            }
}

// Keys still down when everything is silenced stay silent: a key pressed afterwards plays as usual, and letting it
// go returns to none of the keys pressed before, which are forgotten with the rest (their note-offs change nothing).
TEST (SilencingForgetsNotes, KeysHeldThroughASilencingStaySilentAndNewKeysPlay)
{
    for (const auto& [how, silencingName] : silencings)
        for (const auto& mode : modes)
        {
            SCOPED_TRACE (std::string (silencingName) + ", " + mode.name);
            Rig rig (mode);
            rig.step ({ on (1, c4) });
            rig.step ({ on (1, e4) });
            rig.silence (how);
            EXPECT_LT (rig.play (2.0), silentPeak) << "silenced with both keys down";

            EXPECT_GT (rig.play (0.3, { on (1, g4) }), 10.0f * silentPeak) << "a key pressed after the silencing";
            EXPECT_LT (rig.play (4.0, { off (1, g4) }), silentPeak) << "that key let go, the older ones still down";
            EXPECT_EQ (rig.processor.synth.activeVoices(), 0);

            rig.step ({ off (1, e4) });
            rig.step ({ off (1, c4) });
            rig.expectSilentSoon();
        }
}
// The envelope modulator follows the notes held; every silencing that forgets them leaves it following none, so it
// releases with the next note let go instead of staying open for a note no key or latch holds any more.
TEST (SilencingForgetsNotes, TheEnvelopeModulatorReleasesAfterEverySilencing)
{
    for (const auto& [how, silencingName] : silencings)
    {
        SCOPED_TRACE (silencingName);
        Rig rig (modes[2]);
        rig.setSwitch ("hold", 1.0f);
        rig.step ({ on (1, c4) });
        rig.step ({ off (1, c4) });
        rig.silence (how);
        rig.setSwitch ("hold", 0.0f);
        rig.step ({ on (1, e4) });
        rig.step ({ off (1, e4) });
        rig.play (4.0);
        EXPECT_TRUE (rig.processor.modulators.envelope.notes.empty());
        EXPECT_EQ (rig.processor.modulators.envelope.stage, engine::EnvelopeModulator::idle);
    }
}

// Letting go of the mono voice's held notes on the audio thread keeps the stack's room: neither the kill nor the
// notes struck after it allocate or free anything.
TEST (SilencingForgetsNotes, AKillOfHeldMonoNotesAllocatesAndFreesNothing)
{
    Rig rig (modes[0]);
    rig.step ({ on (1, 48), on (1, 50), on (1, 52), on (1, 53), on (1, 55) });

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    for (const bool byController : { true, false })
    {
        SCOPED_TRACE (byController ? "controller 120" : "KILL");
        midi.clear();
        if (byController)
            midi.addEvent (MidiMessage::controllerEvent (1, 120, 0), 10);
        else
            rig.processor.killRequest.exchange (true);
        for (int note = 60; note < 72; ++note)
            midi.addEvent (on (1, note), 20 + note);

        ScopedRealtimeWatch watch;
        rig.processor.processBlock (block, midi);
        EXPECT_EQ (watch.allocations(), 0);
        EXPECT_EQ (watch.frees(), 0);
    }
    EXPECT_EQ (rig.processor.synth.monoStack.size(), 12u); // the notes struck after the last kill
}

} // namespace
} // namespace sorvane::silencing
