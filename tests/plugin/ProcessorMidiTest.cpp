/*
 * Checks what MIDI messages do to a processor: notes, hold, the sustain pedal, MPE channels, mono
 * and voice stealing, mapped and learned controllers, and program changes. Most tests send whole
 * blocks through processBlock and then read the synth, the modulators, the note sets and the
 * pending queues directly. Controller values and program changes are only queued by the block, and
 * handleAsyncUpdate applies them, so a test that wants the parameter itself calls that by hand.
 * Switches such as hold and mpe need a rendered block before they count, which is why they are set
 * ahead of the messages. The last two tests use larger blocks to check for allocations and for the
 * handling of long messages.
 */
#include "plugin/SorvaneProcessor.h"
#include "support/RealtimeWatch.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvane
{
namespace
{
using namespace torvik::testing;
using juce::MidiMessage;

// Used both to prepare the processor and to render, so a rendered block has the size that was
// announced; the freeze test also subtracts it from its expected window.
constexpr int blockSize = 64;

/** Renders one short block with the messages at its first sample, in order. */
void send (SorvaneProcessor& p, const std::vector<MidiMessage>& messages)
{
    // The buffers live for this one call, so a test judges the processor's state afterwards and
    // not the sound.
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (const auto& m : messages)
        midi.addEvent (m, 0);
    p.processBlock (block, midi);
}

/** Applies a switch parameter and renders a block so the render path reads it. */
void setSwitch (SorvaneProcessor& p, const char* id, float value)
{
    setParameter (p, id, value);
    send (p, {});
}

/** The voices sounding note n that are not released. */
int heldVoices (const SorvaneProcessor& p, int note)
{
    // The result can exceed 1: with MPE on, the same note played on two channels sounds in two
    // voices.
    int count = 0;
    for (int k = 0; k < engine::numVoices; ++k)
        if (p.synth.voiceNotes[(size_t) k] == note && p.synth.voices[(size_t) k].stage != engine::release
            && p.synth.voices[(size_t) k].stage != engine::idle)
            ++count;
    return count;
}

// A fresh processor for each case, made ready for 48 kHz and blockSize, so that pedal, latched
// notes and binds of one case cannot reach the next.
struct Prepared
{
    SorvaneProcessor p;
    Prepared() { preparePlainSine (p, 48000.0, blockSize); }
};

/** One MIDI rule: switches to set first, the messages of one block, and what must hold afterwards. */
struct Rule
{
    const char* name;
    // Applied in order, with one empty block after each, before the messages are sent.
    std::vector<std::pair<const char*, float>> switches;
    std::vector<MidiMessage> messages;
    // Runs without the queue being handled first, so a mapped value or a program is still found
    // pending.
    std::function<void (SorvaneProcessor&)> check;
};

// Each rule gets its own processor, and all its messages lie at the first sample of a single
// block. Their order in the list is therefore the whole of their timing, and a rule must hold
// without a block boundary between, say, a pedal and a note.
TEST (ProcessorMidi, EveryRuleInOneBlock)
{
    const auto index = [] (const char* id) { return params::parameterIndex (id); };

    // A pitch wheel rests at 8192, so its top 0x3FFF lies 8191 steps above the centre and its
    // bottom 8192 steps below. Both ends must still give exactly 1 and -1: dividing both sides by
    // 8192 would leave the top just short.
    const std::vector<Rule> rules {
        { "pitch bend top is exactly +1", {}, { MidiMessage::pitchWheel (1, 0x3FFF) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.synth.bendTarget, 1.0f); } },
        { "pitch bend bottom is exactly -1", {}, { MidiMessage::pitchWheel (1, 0) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.synth.bendTarget, -1.0f); } },
        { "pitch bend centre is 0", {}, { MidiMessage::pitchWheel (1, 0x3FFF), MidiMessage::pitchWheel (1, 8192) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.synth.bendTarget, 0.0f); } },
        { "without MPE any channel bends globally", {}, { MidiMessage::pitchWheel (5, 0) },
          [] (SorvaneProcessor& p)
          {
              // The channel number itself is the index into channelBends, so channel 5 is entry 5.
              EXPECT_EQ (p.synth.bendTarget, -1.0f);
              EXPECT_EQ (p.synth.channelBends[5], 0.0f);
          } },
        { "with MPE a member channel bends itself", { { "mpe", 1.0f } }, { MidiMessage::pitchWheel (5, 0) },
          [] (SorvaneProcessor& p)
          {
              // The mirror of the rule before: the same message now leaves the global bend alone.
              EXPECT_EQ (p.synth.bendTarget, 0.0f);
              EXPECT_EQ (p.synth.channelBends[5], -1.0f);
          } },
        { "with MPE channel 1 bends globally", { { "mpe", 1.0f } }, { MidiMessage::pitchWheel (1, 0x3FFF) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.synth.bendTarget, 1.0f); } },
        { "slide on a member channel", { { "mpe", 1.0f } }, { MidiMessage::controllerEvent (2, 74, 127) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.modulators.slideTarget, 1.0f); } },
        { "CC 74 on channel 1 is an ordinary controller", { { "mpe", 1.0f } },
          { MidiMessage::controllerEvent (1, 74, 127) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.modulators.slideTarget, 0.5f); } },
        { "channel pressure", {}, { MidiMessage::channelPressureChange (1, 127) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.modulators.pressureTarget, 1.0f); } },
        { "poly pressure on any note is the one pressure", {}, { MidiMessage::aftertouchChange (1, 30, 127) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.modulators.pressureTarget, 1.0f); } },
        { "mod wheel", {}, { MidiMessage::controllerEvent (1, 1, 127) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.modulators.wheelTarget, 1.0f); } },
        { "CC 121 resets the bend only",
          {},
          { MidiMessage::pitchWheel (1, 0), MidiMessage::controllerEvent (1, 1, 127),
            MidiMessage::channelPressureChange (1, 127), MidiMessage::controllerEvent (1, 121, 0) },
          [] (SorvaneProcessor& p)
          {
              // The bend went to its bottom first, so 0 can only come from the reset; wheel and
              // pressure keep the full value they were sent.
              EXPECT_EQ (p.synth.bendTarget, 0.0f);
              EXPECT_EQ (p.modulators.wheelTarget, 1.0f);
              EXPECT_EQ (p.modulators.pressureTarget, 1.0f);
          } },
        { "CC 123 releases every note and empties the sets",
          { { "hold", 1.0f } },
          { MidiMessage::noteOn (1, 60, 1.0f), MidiMessage::noteOn (1, 64, 1.0f),
            MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOff (1, 64),
            MidiMessage::controllerEvent (1, 123, 0) },
          [] (SorvaneProcessor& p)
          {
              // Before the release key 60 is down, key 64 waits for the pedal and hold latches
              // both, so each of these sets had something to lose.
              EXPECT_TRUE (p.notesDown.empty());
              EXPECT_TRUE (p.heldNotes.empty());
              EXPECT_TRUE (p.sustainedNotes.empty());
              EXPECT_TRUE (p.modulators.envelope.notes.empty());
              EXPECT_EQ (heldVoices (p, 60) + heldVoices (p, 64), 0);
              // Word 0 covers notes 0 to 63, so this is where the latched note 60 would still show
              // as bit 60.
              EXPECT_EQ (p.readout.heldNoteWords[0].load(), 0u);
          } },
        { "CC 120 empties the notes and arms the kill",
          { { "hold", 1.0f } },
          { MidiMessage::noteOn (1, 60, 1.0f), MidiMessage::controllerEvent (1, 120, 0) },
          [] (SorvaneProcessor& p)
          {
              EXPECT_TRUE (p.notesDown.empty());
              EXPECT_TRUE (p.heldNotes.empty());
              EXPECT_TRUE (p.modulators.envelope.notes.empty());
              // The kill is still under way when the block ends, so its stage is checked for being
              // set and not for a particular value.
              EXPECT_NE (p.killStage, 0);
              EXPECT_TRUE (p.killReleasesAirlock);
              EXPECT_EQ (p.killStamp, 1u); // the one note played before the kill
          } },
        { "controllers 122 and 124..127 are ignored",
          {},
          { MidiMessage::noteOn (1, 60, 1.0f), MidiMessage::controllerEvent (1, 122, 0),
            MidiMessage::controllerEvent (1, 124, 0), MidiMessage::controllerEvent (1, 127, 0) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (heldVoices (p, 60), 1); } },
        { "a mapped controller queues its value",
          {},
          { MidiMessage::controllerEvent (1, 11, 127) },
          [index] (SorvaneProcessor& p) { EXPECT_EQ (p.pendingValues[(size_t) index ("space")].load(), 1.0f); } },
        { "CC 74 on channel 1 reaches the map",
          { { "mpe", 1.0f } },
          { MidiMessage::controllerEvent (1, 74, 127) },
          [index] (SorvaneProcessor& p) { EXPECT_EQ (p.pendingValues[(size_t) index ("edge")].load(), 1.0f); } },
        { "CC 74 on a member channel never reaches the map",
          { { "mpe", 1.0f } },
          { MidiMessage::controllerEvent (3, 74, 127) },
          [index] (SorvaneProcessor& p) { EXPECT_EQ (p.pendingValues[(size_t) index ("edge")].load(), -1.0f); } },
        { "the mod wheel also goes through the map",
          {},
          { MidiMessage::controllerEvent (1, 1, 64) },
          [index] (SorvaneProcessor& p)
          { EXPECT_FLOAT_EQ (p.pendingValues[(size_t) index ("tone")].load(), 64.0f / 127.0f); } },
        { "the sustain pedal never reaches the map",
          {},
          { MidiMessage::controllerEvent (1, 64, 127) },
          [index] (SorvaneProcessor& p)
          {
              // Controller 64 is bound to "body" further down, yet its value must stay at -1, the
              // mark for nothing pending: the pedal is kept out of the map even when a bind
              // exists.
              EXPECT_TRUE (p.sustainPedal);
              EXPECT_EQ (p.pendingValues[(size_t) index ("body")].load(), -1.0f);
          } },
        { "a program change is queued", {}, { MidiMessage::programChange (1, 17) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.pendingProgram.load(), 17); } },
        { "system messages are ignored",
          {},
          { MidiMessage::midiClock(), MidiMessage (0xF0, 0x7E, 0x7F), MidiMessage::noteOn (1, 60, 1.0f) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (heldVoices (p, 60), 1); } },
        // A repeated note under the pedal, as an MPE controller sends it: on a new channel each time. Whatever the
        // order of keys, pedal and channels, a voice whose key and pedal are both up ends.
        { "MPE: a note repeated on a new channel under the pedal ends when its key goes up after the pedal",
          { { "mpe", 1.0f } },
          { MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOn (2, 60, 1.0f), MidiMessage::noteOff (2, 60),
            MidiMessage::noteOn (3, 60, 1.0f), MidiMessage::controllerEvent (1, 64, 0), MidiMessage::noteOff (3, 60) },
          [] (SorvaneProcessor& p)
          {
              // The key on channel 2 came up under the pedal and ends when the pedal lifts; the
              // one on channel 3 is still down then and needs its own note-off.
              EXPECT_EQ (heldVoices (p, 60), 0);
              EXPECT_FALSE (p.modulators.envelope.notes.contains (60));
          } },
        { "MPE: a note repeated on a new channel and released under the pedal ends at the pedal",
          { { "mpe", 1.0f } },
          { MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOn (4, 55, 1.0f), MidiMessage::noteOff (4, 55),
            MidiMessage::noteOn (3, 55, 1.0f), MidiMessage::noteOff (3, 55), MidiMessage::controllerEvent (1, 64, 0) },
          [] (SorvaneProcessor& p)
          {
              // Both keys came up while the pedal was down, on channels 4 and 3, so the pedal's
              // release on channel 1 has to end the note on both.
              EXPECT_EQ (heldVoices (p, 55), 0);
              EXPECT_FALSE (p.notesDown.contains (55));
          } },
        { "MPE: lifting the pedal ends the old channel's voice and keeps the key still down",
          { { "mpe", 1.0f } },
          { MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOn (2, 60, 1.0f), MidiMessage::noteOff (2, 60),
            MidiMessage::noteOn (3, 60, 1.0f), MidiMessage::controllerEvent (1, 64, 0) },
          [] (SorvaneProcessor& p)
          {
              EXPECT_EQ (heldVoices (p, 60), 1);
              // The stage is not looked at here: any voice still listed under note 60 must belong
              // to channel 3, so the ended one of channel 2 may not stay in the list.
              for (int k = 0; k < engine::numVoices; ++k)
                  if (p.synth.voiceNotes[(size_t) k] == 60)
                      EXPECT_EQ (p.synth.voiceChannels[(size_t) k], 3);
              EXPECT_TRUE (p.modulators.envelope.notes.contains (60)); // the key on channel 3 is down
          } },
        { "MPE: a note repeated on its own channel under the pedal ends with its key",
          { { "mpe", 1.0f } },
          { MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOn (2, 60, 1.0f), MidiMessage::noteOff (2, 60),
            MidiMessage::noteOn (2, 60, 1.0f), MidiMessage::controllerEvent (1, 64, 0), MidiMessage::noteOff (2, 60) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (heldVoices (p, 60), 0); } },
        { "MPE: the pedal goes down between a key and its repeat on another channel",
          { { "mpe", 1.0f } },
          { MidiMessage::noteOn (5, 62, 1.0f), MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOn (6, 62, 1.0f),
            MidiMessage::noteOff (5, 62), MidiMessage::noteOff (6, 62), MidiMessage::controllerEvent (1, 64, 0) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (heldVoices (p, 62), 0); } },
        { "without MPE a note repeated under the pedal ends with its key",
          {},
          { MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOn (2, 60, 1.0f), MidiMessage::noteOff (2, 60),
            MidiMessage::noteOn (3, 60, 1.0f), MidiMessage::controllerEvent (1, 64, 0), MidiMessage::noteOff (3, 60) },
          [] (SorvaneProcessor& p) { EXPECT_EQ (heldVoices (p, 60), 0); } },
        { "CC 123 empties what waits for the pedal on every channel",
          { { "mpe", 1.0f } },
          { MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOn (2, 60, 1.0f), MidiMessage::noteOff (2, 60),
            MidiMessage::controllerEvent (1, 123, 0) },
          [] (SorvaneProcessor& p)
          {
              // What waits for the pedal is kept in several sets, and the key released on channel
              // 2 was waiting; every set is looked at, so a leftover on any channel would show.
              for (const auto& set : p.memberSustained)
                  EXPECT_TRUE (set.empty());
              EXPECT_EQ (heldVoices (p, 60), 0);
          } },
        { "a note on with velocity 0 is a note off",
          {},
          { MidiMessage::noteOn (1, 60, 1.0f), MidiMessage::noteOn (1, 60, (juce::uint8) 0) },
          [] (SorvaneProcessor& p)
          {
              // The velocity is given as a raw 0, so the message keeps its note-on status byte and
              // the processor has to treat it as a release itself.
              EXPECT_EQ (heldVoices (p, 60), 0);
              EXPECT_FALSE (p.notesDown.contains (60));
          } },
    };

    // The name goes into the trace, since a failing check inside a rule's function would otherwise
    // not say which rule it belongs to.
    for (const auto& rule : rules)
    {
        SCOPED_TRACE (rule.name);
        Prepared prepared;
        auto& p = prepared.p;
        // Drops an update still waiting from the set-up: handling it later would empty the queues
        // that the checks read.
        p.cancelPendingUpdate();
        // Known binds for the map cases; CC 11 is bound to "space" by every new processor.
        p.bindController (74, index ("edge"));
        p.bindController (1, index ("tone"));
        // Bound on purpose although the pedal must not pass through the map: without this bind the
        // pedal's rule would hold merely for want of a target.
        p.bindController (64, index ("body"));
        // Every switch is rendered before the messages go out, so mpe or hold is already in force
        // when the first note is read.
        for (const auto& [id, value] : rule.switches)
            setSwitch (p, id, value);
        send (p, rule.messages);
        rule.check (p);
        // The processor ends with this round, so an update queued by the rule is withdrawn first.
        p.cancelPendingUpdate();
    }
}

// Learning is armed with a parameter's index and taken by the next controller that qualifies. A
// message that does not qualify must leave learning armed and the old bind untouched, so that a
// later controller can still be learned.
TEST (ProcessorMidi, LearnBindsTheNextControllerAndDiscardsItsValue)
{
    struct Case
    {
        const char* name;
        // Whether controller 74 is a slide or an ordinary controller depends on this together with
        // the channel.
        bool mpe;
        MidiMessage message;
        int boundCc; ///< -1: nothing bound
    };
    const auto target = params::parameterIndex ("shimmer");
    for (const auto& c : { Case { "an ordinary controller", false, MidiMessage::controllerEvent (1, 20, 99), 20 },
                           Case { "the sustain pedal is not learned", false, MidiMessage::controllerEvent (1, 64, 99), -1 },
                           Case { "slide on a member channel is not learned", true,
                                  MidiMessage::controllerEvent (2, 74, 99), -1 },
                           Case { "CC 74 on channel 1 is learned", true, MidiMessage::controllerEvent (1, 74, 99), 74 },
                           Case { "controllers from 120 up are not learned", false,
                                  MidiMessage::controllerEvent (1, 123, 0), -1 } })
    {
        SCOPED_TRACE (c.name);
        Prepared prepared;
        auto& p = prepared.p;
        if (c.mpe)
            setSwitch (p, "mpe", 1.0f);
        // A new processor already binds controller 22 to this parameter. The check that the former
        // bind is gone means something only if that bind was there.
        ASSERT_EQ (p.findController (target), 22);
        p.learnTarget.store (target);
        send (p, { c.message });

        if (c.boundCc < 0)
        {
            // Still armed: the refused message did not use up the learning.
            EXPECT_EQ (p.learnTarget.load(), target);
            EXPECT_EQ (p.findController (target), 22);
            continue;
        }
        // -1 means that no parameter is waiting to be learned.
        EXPECT_EQ (p.learnTarget.load(), -1);
        EXPECT_EQ (p.ccMap.boundTo (c.boundCc), target);
        EXPECT_EQ (p.ccMap.boundTo (22), -1); // the parameter's former bind is gone
        // The message that made the bind carried 99, about 0.78 of the range; none of it may be
        // queued, so learning does not move the parameter.
        EXPECT_EQ (p.pendingValues[(size_t) target].load(), -1.0f);

        // From now on the controller moves the parameter.
        send (p, { MidiMessage::controllerEvent (1, c.boundCc, 127) });
        // 127 of 127 gives the top of the normalised range.
        EXPECT_EQ (p.pendingValues[(size_t) target].load(), 1.0f);
        p.cancelPendingUpdate();
    }
}

// Follows a value and a program over both halves of their way: processBlock leaves them in the
// pending slots, and handleAsyncUpdate takes them out and applies them.
TEST (ProcessorMidi, QueuedValuesAndProgramsReachTheMessageThread)
{
    Prepared prepared;
    auto& p = prepared.p;
    send (p, { MidiMessage::controllerEvent (1, 11, 0) });
    // Called directly, so the test needs no running message loop.
    p.handleAsyncUpdate();
    EXPECT_EQ (p.parameters.getRawParameterValue ("space")->load(), 0.0f);
    // The empty mark is -1 because 0 is a real value, as the controller sent here shows.
    EXPECT_EQ (p.pendingValues[(size_t) params::parameterIndex ("space")].load(), -1.0f);

    send (p, { MidiMessage::programChange (1, 2) });
    p.handleAsyncUpdate();
    EXPECT_EQ (p.getCurrentProgram(), 2);
    // Programs count from 0, so -1 marks the empty slot here as well.
    EXPECT_EQ (p.pendingProgram.load(), -1);
}

TEST (ProcessorMidi, SustainHoldsReleasesUntilThePedalLifts)
{
    // Hold decides what the pedal's release leaves behind, so the same messages are played with
    // and without it.
    for (const bool hold : { false, true })
    {
        SCOPED_TRACE (hold ? "hold on" : "hold off");
        Prepared prepared;
        auto& p = prepared.p;
        if (hold)
            setSwitch (p, "hold", 1.0f);

        send (p, { MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOn (1, 60, 1.0f),
                   MidiMessage::noteOff (1, 60) });
        EXPECT_EQ (heldVoices (p, 60), 1);
        // The key is up, but its release is put off as a whole: the note stays among those down
        // and is marked as sustained until the pedal lifts.
        EXPECT_TRUE (p.notesDown.contains (60));
        EXPECT_TRUE (p.sustainedNotes.contains (60));

        send (p, { MidiMessage::controllerEvent (1, 64, 0) });
        EXPECT_FALSE (p.sustainPedal);
        EXPECT_FALSE (p.notesDown.contains (60));
        EXPECT_TRUE (p.sustainedNotes.empty());
        // With hold on the note was latched when it was played, so lifting the pedal ends the
        // press but not the sound.
        EXPECT_EQ (heldVoices (p, 60), hold ? 1 : 0);
        EXPECT_EQ (p.heldNotes.contains (60), hold);
        EXPECT_EQ (p.modulators.envelope.notes.contains (60), hold);
    }
}

// The latch belongs to a chord: while a key of it is down, further notes join; once all keys are
// up, the next note starts a new chord and releases the old one.
TEST (ProcessorMidi, ANewChordUnderHoldReplacesTheLatchedOne)
{
    Prepared prepared;
    auto& p = prepared.p;
    setSwitch (p, "hold", 1.0f);

    send (p, { MidiMessage::noteOn (1, 60, 1.0f), MidiMessage::noteOn (1, 64, 1.0f), MidiMessage::noteOn (1, 67, 1.0f),
               MidiMessage::noteOff (1, 60), MidiMessage::noteOff (1, 64), MidiMessage::noteOff (1, 67) });
    for (int n : { 60, 64, 67 })
    {
        EXPECT_EQ (heldVoices (p, n), 1) << n;
        EXPECT_TRUE (p.heldNotes.contains (n)) << n;
    }
    // The readout packs 64 notes to a word: note 60 is bit 60 of word 0, while 64 and 67 are bits
    // 0 and 3 of word 1.
    EXPECT_EQ (p.readout.heldNoteWords[0].load(), (1ull << 60));
    EXPECT_EQ (p.readout.heldNoteWords[1].load(), (1ull << 0) | (1ull << 3));

    // All three keys are up by now, so this note replaces the chord instead of joining it.
    send (p, { MidiMessage::noteOn (1, 62, 1.0f) });
    for (int n : { 60, 64, 67 })
    {
        EXPECT_EQ (heldVoices (p, n), 0) << n;
        EXPECT_FALSE (p.heldNotes.contains (n)) << n;
    }
    EXPECT_EQ (heldVoices (p, 62), 1);
    EXPECT_TRUE (p.heldNotes.contains (62));
    EXPECT_EQ (p.readout.heldNoteWords[0].load(), (1ull << 62));
    // Notes 64 and 67 were the only ones in this word, so replacing the chord has to clear it.
    EXPECT_EQ (p.readout.heldNoteWords[1].load(), 0u);

    // Letting the key go keeps it latched; a second key joins the chord while the first is down.
    send (p, { MidiMessage::noteOn (1, 65, 1.0f), MidiMessage::noteOff (1, 62) });
    EXPECT_TRUE (p.heldNotes.contains (62) && p.heldNotes.contains (65));
    EXPECT_EQ (heldVoices (p, 62), 1);
}

TEST (ProcessorMidi, SwitchingHoldOffReleasesTheLatchedNotesWhoseKeyIsUp)
{
    Prepared prepared;
    auto& p = prepared.p;
    // Played before hold comes on, and its key stays down to the end of the test, unlike that of
    // note 64.
    send (p, { MidiMessage::noteOn (1, 60, 1.0f) });
    setSwitch (p, "hold", 1.0f);
    EXPECT_TRUE (p.heldNotes.contains (60)); // what is down when hold comes on is latched
    send (p, { MidiMessage::noteOn (1, 64, 1.0f), MidiMessage::noteOff (1, 64) });
    EXPECT_EQ (heldVoices (p, 64), 1);

    setSwitch (p, "hold", 0.0f);
    // Losing the latch does not release a note whose key is down; it goes on as an ordinary held
    // note.
    EXPECT_EQ (heldVoices (p, 60), 1); // its key is still down
    EXPECT_EQ (heldVoices (p, 64), 0);
    EXPECT_TRUE (p.heldNotes.empty());
    EXPECT_TRUE (p.modulators.envelope.notes.contains (60));
    EXPECT_FALSE (p.modulators.envelope.notes.contains (64));
    // The words show latched notes, not pressed keys: key 60 is still down, and yet both are
    // empty.
    EXPECT_EQ (p.readout.heldNoteWords[0].load() | p.readout.heldNoteWords[1].load(), 0u);
}

TEST (ProcessorMidi, MpeNotesOnTwoChannelsReleaseSeparately)
{
    Prepared prepared;
    auto& p = prepared.p;
    setSwitch (p, "mpe", 1.0f);
    // The same note on two member channels must take two voices, or one key's release would
    // silence the other.
    send (p, { MidiMessage::noteOn (3, 60, 1.0f), MidiMessage::noteOn (4, 60, 1.0f) });
    EXPECT_EQ (heldVoices (p, 60), 2);

    send (p, { MidiMessage::noteOff (3, 60) });
    EXPECT_EQ (heldVoices (p, 60), 1);
    // Tells which of the two voices is left, as the count alone would also hold if the wrong one
    // had ended.
    for (int k = 0; k < engine::numVoices; ++k)
        if (p.synth.voiceNotes[(size_t) k] == 60)
            EXPECT_EQ (p.synth.voiceChannels[(size_t) k], 4);

    // A bend on channel 1 is global; one on a member channel moves that channel only.
    send (p, { MidiMessage::pitchWheel (1, 0x3FFF), MidiMessage::pitchWheel (4, 0) });
    EXPECT_EQ (p.synth.bendTarget, 1.0f);
    EXPECT_EQ (p.synth.channelBends[4], -1.0f);
    // Channel 3 played as well, but was sent no bend of its own.
    EXPECT_EQ (p.synth.channelBends[3], 0.0f);

    // Switching MPE off clears the channel bends.
    setSwitch (p, "mpe", 0.0f);
    // The switch alone does this: no pitch wheel message is sent to bring the channel back to the
    // centre.
    EXPECT_EQ (p.synth.channelBends[4], 0.0f);
}

// A voice has to remember the channel it was played on even while MPE is off. Otherwise a note-off
// read under MPE, which is matched by channel, would find no voice and the note would sound on.
TEST (ProcessorMidi, ANoteStartedBeforeMpeWasSwitchedOnIsReleasedByItsOwnChannel)
{
    struct Case
    {
        const char* name;
        bool pedal;
    };
    for (const auto& c : { Case { "note-off", false }, Case { "note-off under the pedal, then the pedal up", true } })
    {
        SCOPED_TRACE (c.name);
        Prepared prepared;
        auto& p = prepared.p;
        // An MPE controller plays on channel 2 while MPE is still off; MPE is switched on before the key comes up.
        send (p, { MidiMessage::noteOn (2, 60, 1.0f) });
        // Comes between the note-on and the note-off, so the two are read under different rules.
        setSwitch (p, "mpe", 1.0f);
        ASSERT_EQ (heldVoices (p, 60), 1);
        if (c.pedal)
        {
            // The pedal comes on channel 1 and still has to hold a note that belongs to channel 2.
            send (p, { MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOff (2, 60) });
            EXPECT_EQ (heldVoices (p, 60), 1) << "the pedal holds it";
            send (p, { MidiMessage::controllerEvent (1, 64, 0) });
        }
        else
        {
            send (p, { MidiMessage::noteOff (2, 60) });
        }
        EXPECT_EQ (heldVoices (p, 60), 0) << "no hanging note";
    }

    // Still only its own: with MPE on, the same note on channel 1 and on a member channel release apart.
    Prepared prepared;
    auto& p = prepared.p;
    setSwitch (p, "mpe", 1.0f);
    // Channel 1 counts as a channel of its own for notes, so the same note here takes a second
    // voice.
    send (p, { MidiMessage::noteOn (1, 60, 1.0f), MidiMessage::noteOn (3, 60, 1.0f) });
    ASSERT_EQ (heldVoices (p, 60), 2);
    send (p, { MidiMessage::noteOff (3, 60) });
    EXPECT_EQ (heldVoices (p, 60), 1);
    send (p, { MidiMessage::noteOff (1, 60) });
    EXPECT_EQ (heldVoices (p, 60), 0);
}

// In mono the first voice carries all the notes: a second key moves it, and letting that key go
// moves it back to the one still down. It is released when the last key comes up.
TEST (ProcessorMidi, MonoGlidesLegatoAndReturnsToTheHeldNote)
{
    Prepared prepared;
    auto& p = prepared.p;
    // Long enough to leave the voice between the two notes after one short block. The block
    // rendered for the mono switch below lets the render path read both settings.
    setParameter (p, "glide", 500.0f);
    setSwitch (p, "mono", 1.0f);
    send (p, { MidiMessage::noteOn (1, 60, 1.0f) });
    send (p, { MidiMessage::noteOn (1, 64, 1.0f) });
    EXPECT_EQ (p.synth.monoNote, 64);
    EXPECT_EQ (p.synth.voices[0].note, 64);
    EXPECT_EQ (p.synth.voices[0].glideFrom, 60); // legato: a glide from the held note
    // After 64 samples the pitch is still on its way from 60 up to 64.
    EXPECT_LT (p.synth.voices[0].pitch, 64.0f);
    // The second key took over the sounding voice and did not start another.
    EXPECT_EQ (p.synth.activeVoices(), 1);

    send (p, { MidiMessage::noteOff (1, 64) });
    EXPECT_EQ (p.synth.monoNote, 60);
    EXPECT_EQ (p.synth.voices[0].note, 60);
    // Going back to the held note is not a release, although a note-off caused it.
    EXPECT_NE (p.synth.voices[0].stage, engine::release);

    send (p, { MidiMessage::noteOff (1, 60) });
    EXPECT_EQ (p.synth.voices[0].stage, engine::release);
    EXPECT_TRUE (p.modulators.envelope.notes.empty());
}

// Stealing has two levels: released voices are preferred, and within the chosen group the one that
// started first is taken. Each half of the test starts from a synth with every voice in use.
TEST (ProcessorMidi, AFullSynthStealsTheEarliestReleasedVoiceElseTheEarliestStarted)
{
    Prepared prepared;
    auto& p = prepared.p;
    std::vector<MidiMessage> notes;
    // Notes rise with the order of starting: 30 is the first started, 31 the second, 35 the sixth
    // and 40 the eleventh.
    for (int n = 0; n < engine::numVoices; ++n)
        notes.push_back (MidiMessage::noteOn (1, 30 + n, 1.0f));
    send (p, notes);
    ASSERT_EQ (p.synth.activeVoices(), engine::numVoices);

    // Release three, the second-started first: the earliest started of the three is taken.
    send (p, { MidiMessage::noteOff (1, 35), MidiMessage::noteOff (1, 31), MidiMessage::noteOff (1, 40) });
    // The voice is looked up before the new note arrives, since the steal overwrites the note by
    // which it is found.
    int voiceOf31 = -1;
    for (int k = 0; k < engine::numVoices; ++k)
        if (p.synth.voices[(size_t) k].note == 31)
            voiceOf31 = k;
    send (p, { MidiMessage::noteOn (1, 90, 1.0f) });
    // Note 35 was released before 31, yet the voice of 31 is taken: the order of starting decides,
    // not the order of release.
    EXPECT_EQ (p.synth.voices[(size_t) voiceOf31].note, 90);

    // Nothing released: the earliest started (note 30, still held) is restarted legato.
    Prepared full;
    // A second processor with no key released, so no voice qualifies for the first level.
    send (full.p, notes);
    int voiceOf30 = -1;
    for (int k = 0; k < engine::numVoices; ++k)
        if (full.p.synth.voices[(size_t) k].note == 30)
            voiceOf30 = k;
    send (full.p, { MidiMessage::noteOn (1, 91, 1.0f) });
    EXPECT_EQ (full.p.synth.voices[(size_t) voiceOf30].note, 91);
    // The new note replaced a voice, so the count stays at its limit.
    EXPECT_EQ (full.p.synth.activeVoices(), engine::numVoices);
}

// With the switch on, a new note sends the takes of the voices already sounding towards silence;
// with it off they keep their full level.
TEST (ProcessorMidi, TakeRetriggerFadesTheOtherVoicesTakes)
{
    for (const bool retrigger : { false, true })
    {
        SCOPED_TRACE (retrigger);
        Prepared prepared;
        auto& p = prepared.p;
        // Set in both rounds, so the test does not lean on the parameter's default.
        setSwitch (p, "fileRetrig", retrigger ? 1.0f : 0.0f);
        send (p, { MidiMessage::noteOn (1, 60, 1.0f) });
        send (p, { MidiMessage::noteOn (1, 64, 1.0f) });
        for (int k = 0; k < engine::numVoices; ++k)
        {
            const auto& v = p.synth.voices[(size_t) k];
            // Idle voices are passed over, as they sound no note; the voice of the new note 64 is
            // not judged either.
            if (v.stage != engine::idle && v.note == 60)
                EXPECT_EQ (v.takeFadeTarget, retrigger ? 0.0f : 1.0f);
        }
    }
}

// The envelope modulator follows the set of notes, not single keys: it starts with the notes and
// releases once the set is empty.
TEST (ProcessorMidi, NotesDriveTheEnvelopeModulatorsNotes)
{
    Prepared prepared;
    auto& p = prepared.p;
    send (p, { MidiMessage::noteOn (1, 60, 1.0f), MidiMessage::noteOn (1, 62, 1.0f) });
    // The trigger outlasts the block that brought the notes and is taken by the next one, which
    // moves the stage to attack.
    EXPECT_TRUE (p.modulators.envelope.trigger);
    EXPECT_TRUE (p.modulators.envelope.notes.contains (60) && p.modulators.envelope.notes.contains (62));
    send (p, {});
    EXPECT_FALSE (p.modulators.envelope.trigger);
    EXPECT_EQ (p.modulators.envelope.stage, engine::EnvelopeModulator::attack);
    send (p, { MidiMessage::noteOff (1, 60) });
    // An empty block gives the modulator time to act, so a release caused wrongly by the first key
    // would show in the check below.
    send (p, {});
    EXPECT_NE (p.modulators.envelope.stage, engine::EnvelopeModulator::release);
    send (p, { MidiMessage::noteOff (1, 62) });
    send (p, {});
    // The last key has come up, so now the release is due.
    EXPECT_EQ (p.modulators.envelope.stage, engine::EnvelopeModulator::release);
}

// Keeps the lowest note together with a countdown in samples that starts again with a new note.
TEST (ProcessorMidi, FreezeRemembersTheLowestNoteOfThePhrase)
{
    Prepared prepared;
    auto& p = prepared.p;
    // The lowest note comes in the middle, so taking the first or the last one of the phrase would
    // fail.
    send (p, { MidiMessage::noteOn (1, 50, 1.0f), MidiMessage::noteOn (1, 45, 1.0f),
               MidiMessage::noteOn (1, 47, 1.0f) });
    EXPECT_EQ (p.capture.lowestNote, 45);
    // The window is 16 seconds: 768000 samples at 48 kHz, less the 64 of this block, which leaves
    // 767936.
    EXPECT_EQ (p.capture.lowestNoteWindow, (int) (16 * 48000.0) - blockSize); // restarted by the last note
}

// Preparing again must forget the keys, as their note-offs may never come once the host has
// stopped sending blocks.
TEST (ProcessorMidi, PrepareEmptiesThePressedAndLatchedNotes)
{
    Prepared prepared;
    auto& p = prepared.p;
    setSwitch (p, "hold", 1.0f);
    send (p, { MidiMessage::noteOn (1, 60, 1.0f) });
    // The second preparation; key 60 is still down and latched at this point.
    p.prepareToPlay (48000.0, blockSize);
    EXPECT_TRUE (p.notesDown.empty());
    EXPECT_TRUE (p.heldNotes.empty());
    EXPECT_EQ (p.readout.heldNoteWords[0].load(), 0u);
}

TEST (ProcessorMidi, APreparedPluginStartsWithThePedalUpAndNothingSustained)
{
    // The host deactivated the plug-in with the pedal down and sent no pedal-up meanwhile.
    for (const bool mpe : { false, true })
    {
        SCOPED_TRACE (mpe ? "MPE on" : "MPE off");
        Prepared prepared;
        auto& p = prepared.p;
        if (mpe)
            setSwitch (p, "mpe", 1.0f);
        // The note waits for a pedal release that will not come; channel 2 makes this a member
        // channel when MPE is on.
        send (p, { MidiMessage::controllerEvent (1, 64, 127), MidiMessage::noteOn (2, 60, 1.0f),
                   MidiMessage::noteOff (2, 60) });

        p.prepareToPlay (48000.0, blockSize);
        EXPECT_FALSE (p.sustainPedal);
        EXPECT_TRUE (p.sustainedNotes.empty());
        // Depending on MPE the waiting note sits in the common set or in one of these, so both
        // kinds have to be empty.
        for (const auto& set : p.memberSustained)
            EXPECT_TRUE (set.empty());

        // Shows it in sound as well: if the pedal were still taken as down, this note would
        // outlast its key.
        send (p, { MidiMessage::noteOn (2, 64, 1.0f), MidiMessage::noteOff (2, 64) });
        EXPECT_EQ (heldVoices (p, 64), 0);
    }
}

// Runs 40 blocks with a wide mix of messages and counts the allocations made inside each
// processBlock call. Settings are changed between the counted blocks, where allocating is allowed,
// and the block after such a change must still make none.
TEST (ProcessorMidi, SteadyPlayingAllocatesNothing)
{
    SorvaneProcessor p;
    FakePlayHead head;
    head.bpm = 120.0;
    head.ppq = 0.0;
    head.playing = true;
    // The play head is set before preparing, so every block already finds a tempo and a position.
    p.setPlayHead (&head);
    preparePlainSine (p, 48000.0, 512);
    setParameter (p, "mpe", 1.0f);
    // Gives the LFO, the envelope and the pressure a destination and a depth, so that their
    // modulation is part of what is measured.
    setParameter (p, "lfoDest", 2.0f);
    setParameter (p, "lfoDepth", 0.5f);
    setParameter (p, "envDest", 1.0f);
    setParameter (p, "envAmount", 0.5f);
    setParameter (p, "pressureDest", 3.0f);
    setParameter (p, "pressureAmount", 0.5f);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // Room is reserved up front, because processBlock can add keyboard notes to this same buffer.
    midi.ensureSize (8192);
    // One block outside the watch, so that work done once at the start is not counted.
    p.processBlock (block, midi);

    // A long message in the buffer is read where it lies.
    const juce::uint8 sysex[] = { 0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xF7 };
    const auto longMessage = MidiMessage (sysex, (int) sizeof (sysex));

    // The figures stay in range to the last round: at round 39 the note is 79, its position 273,
    // the bend 12900 and the slide 117.
    for (int round = 0; round < 40; ++round)
    {
        // Between the counted blocks the host changes the loop length and a new week is published.
        if (round == 10)
            setParameter (p, "orbit", 5.0f);
        if (round == 20)
            p.loadBuiltInWeek (4);
        // The last ten rounds run with hold on, so latching is measured too.
        if (round == 30)
            setParameter (p, "hold", 1.0f);

        midi.clear();
        midi.addEvent (MidiMessage::noteOn (1 + round % 3, 40 + round, (juce::uint8) 90), round * 7);
        midi.addEvent (MidiMessage::pitchWheel (2, 9000 + round * 100), 100);
        midi.addEvent (MidiMessage::controllerEvent (1, 1, round), 120);
        midi.addEvent (MidiMessage::controllerEvent (2, 74, round * 3), 130);
        // Down in even rounds and up in odd ones, so notes are both held back and let go during
        // the run.
        midi.addEvent (MidiMessage::controllerEvent (1, 64, round % 2 == 0 ? 127 : 0), 140);
        midi.addEvent (MidiMessage::channelPressureChange (1, round), 150);
        midi.addEvent (MidiMessage::aftertouchChange (1, 40 + round, round), 160);
        midi.addEvent (longMessage, 170);
        midi.addEvent (MidiMessage::noteOff (1 + round % 3, 39 + round), 300);
        // Rounds 0, 8, 16, 24 and 32 also release everything at once, with notes still sounding.
        if (round % 8 == 0)
            midi.addEvent (MidiMessage::controllerEvent (1, 123, 0), 400);

        // Opened after the buffer is filled, so the test's own events do not count against the
        // processor.
        torvik::testing::ScopedRealtimeWatch watch;
        p.processBlock (block, midi);
        EXPECT_EQ (watch.allocations(), 0) << "round " << round;
        // At 120 beats a minute 512 samples last about 0.02 beats, so a step of 0.25 makes the
        // host's position jump from block to block.
        head.ppq = *head.ppq + 0.25;
    }
    // Whatever the new loop length and the new week did, the profile has to hold 1024 entries at
    // the end.
    EXPECT_EQ (p.orbitProfile.size(), 1024u);
    p.cancelPendingUpdate();
}
// The buffer goes both ways: host notes in it have to reach the keyboard state, and keyboard notes
// have to be merged into it without losing the long message.
TEST (ProcessorMidi, TheKeyboardSeesTheNotesOfABlockWithALongMessageAndKeepsIt)
{
    SorvaneProcessor p;
    preparePlainSine (p, 48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    const juce::uint8 sysex[] = { 0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7 };

    // The host's notes beside a long message reach the keyboard.
    juce::MidiBuffer midi;
    midi.addEvent (MidiMessage (sysex, (int) sizeof (sysex)), 10);
    midi.addEvent (MidiMessage::noteOn (1, 62, (juce::uint8) 100), 20);
    p.processBlock (block, midi);
    // The long message lies before this note in the block, so it must not stop the reading there.
    EXPECT_TRUE (p.keyboardState.isNoteOn (1, 62));

    // A note played on the keyboard joins the block, and the long message stays in it.
    p.keyboardState.noteOn (1, 67, 0.8f);
    midi.clear();
    midi.addEvent (MidiMessage (sysex, (int) sizeof (sysex)), 30);
    p.processBlock (block, midi);
    // Read after processBlock, which changes the buffer in place.
    int longMessages = 0, keyboardNotes = 0;
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        // The size is compared as well, all 13 bytes with the first and last one included, so a
        // shortened message would not count.
        longMessages += m.isSysEx() && m.getRawDataSize() == (int) sizeof (sysex) ? 1 : 0;
        keyboardNotes += m.isNoteOn() && m.getNoteNumber() == 67 ? 1 : 0;
    }
    // Exactly one: the message is neither dropped nor doubled by the merge.
    EXPECT_EQ (longMessages, 1);
    EXPECT_EQ (keyboardNotes, 1);
    // The merged note is also played: it takes the same way into the note sets as one sent by the
    // host.
    EXPECT_TRUE (p.notesDown.contains (67));
}
} // namespace
} // namespace sorvane
