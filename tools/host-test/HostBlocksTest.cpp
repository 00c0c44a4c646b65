// The built TORVIK.vst3 played through the framework's VST3 hosting in blocks of other lengths than it was prepared
// for, and bypassed across the end of a note.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "PreparedInstance.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int prepared = 512;

/** Where a MIDI message falls in a render, in samples from its start. */
struct TimedMessage
{
    int sample;
    juce::MidiMessage message;
};

/** One channel of a render and the second. */
struct Render
{
    std::vector<float> left, right;
};

/** How the host plays each stretch of the render: the length of the next block from a given sample on, and whether
    it is played bypassed. */
using BlockPlan = std::function<int (int sample)>;
using BypassPlan = std::function<bool (int sample)>;

/** Renders `length` samples of the messages through a fresh instance prepared for blocks of 512, in the blocks the
    plan gives, each message in the block holding its sample. */
Render render (const std::vector<TimedMessage>& messages, int length, const BlockPlan& blocks,
               const BypassPlan& bypassed = [] (int) { return false; })
{
    juce::AudioPluginFormatManager formats;
    juce::String error;
    auto instance = torvikhost::preparedInstance (formats, error);
    EXPECT_NE (instance, nullptr) << error;
    Render result;
    if (instance == nullptr)
        return result;

    juce::AudioBuffer<float> buffer (2, 8192);
    for (int start = 0; start < length;)
    {
        const auto size = std::min (blocks (start), length - start);
        buffer.setSize (2, size, false, false, true);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& timed : messages)
            if (timed.sample >= start && timed.sample < start + size)
                midi.addEvent (timed.message, timed.sample - start);

        if (bypassed (start))
            instance->processBlockBypassed (buffer, midi);
        else
            instance->processBlock (buffer, midi);

        for (int i = 0; i < size; ++i)
        {
            result.left.push_back (buffer.getSample (0, i));
            result.right.push_back (buffer.getSample (1, i));
        }
        start += size;
    }
    instance->releaseResources();
    return result;
}

/** The largest magnitude over [from, to) of both channels; NaN when a sample is not finite. */
float peak (const Render& r, int from, int to)
{
    float largest = 0.0f;
    for (int i = from; i < to && i < (int) r.left.size(); ++i)
        for (const auto x : { r.left[(size_t) i], r.right[(size_t) i] })
        {
            if (! std::isfinite (x))
                return std::numeric_limits<float>::quiet_NaN();
            largest = std::max (largest, std::abs (x));
        }
    return largest;
}

/** The first sample from `from` on where the two renders differ, or -1 when they agree to the end. */
int firstDifference (const Render& a, const Render& b, int from = 0)
{
    const auto length = (int) std::min (a.left.size(), b.left.size());
    if (a.left.size() != b.left.size())
        return length;
    for (int i = from; i < length; ++i)
        if (a.left[(size_t) i] != b.left[(size_t) i] || a.right[(size_t) i] != b.right[(size_t) i])
            return i;
    return -1;
}

int seconds (double s) { return (int) std::lround (s * rate); }
} // namespace

// A host may give more samples than it prepared for. Each such block is played as the pieces of at most 512 samples
// it splits into: so the render equals, sample by sample, the same input given by the host in those pieces (a block
// of 600 as 512 then 88), with notes, controllers the host maps to parameters, a bend and the sustain pedal falling
// inside later pieces of a block.
TEST (HostBlocks, ABlockLongerThanPreparedPlaysAsItsPiecesWouldHave)
{
    const auto firstNote = 20000;
    const std::vector<TimedMessage> messages {
        { firstNote, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
        { 26003, juce::MidiMessage::controllerEvent (1, 1, 100) },
        { 31011, juce::MidiMessage::pitchWheel (1, 12000) },
        { 33333, juce::MidiMessage::controllerEvent (1, 64, 127) },
        { 41777, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90) },
        { 50001, juce::MidiMessage::noteOff (1, 60) },
        { 52222, juce::MidiMessage::controllerEvent (1, 64, 0) },
        { 60500, juce::MidiMessage::noteOff (1, 67) },
    };
    const auto length = 72000;

    for (const int size : { 600, 1024, 4096, 513 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (size) + " after a prepare of 512");
        const auto played = render (messages, length, [size] (int) { return size; });
        // The same host blocks, each cut where the instrument cuts it. The framework's host hands a controller the
        // instrument maps to a parameter (the mod wheel, the bend, the pedal) on as that parameter's value at the
        // start of the block: in the pieces it comes at the start of the host's block too.
        auto asSent = messages;
        for (auto& timed : asSent)
            if (timed.message.isController() || timed.message.isPitchWheel())
                timed.sample = timed.sample / size * size;
        const auto pieces = render (asSent, length, [size] (int start)
        {
            const auto into = start % size;
            return std::min (prepared, size - into);
        });
        ASSERT_EQ ((int) played.left.size(), length);
        ASSERT_EQ ((int) pieces.left.size(), length);

        const auto before = peak (played, 0, firstNote);
        ASSERT_TRUE (std::isfinite (peak (played, 0, length)));
        EXPECT_LT (before, 1.0e-3f) << "something sounds before the first note";
        EXPECT_GT (peak (played, firstNote, length), 0.01f) << "the notes are not heard";
        EXPECT_EQ (firstDifference (played, pieces), -1) << "the render differs from the same input in pieces";
    }
}

// What ends a note reaches the instrument while it is bypassed: a note released in the bypass fades as it would have
// and nothing sounds on when the bypass ends. Bypassed from 1.0 s to 2.0 s, the release coming at 1.5 s; from the end
// of the bypass the render is the same as without it, and silent by 18 s; in the bypass it is silence.
TEST (HostBlocks, ANoteReleasedWhileBypassedEndsAsWithoutTheBypass)
{
    struct Case
    {
        const char* what;
        std::vector<TimedMessage> messages;
    };
    const auto on = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    const Case cases[] = {
        { "a note-off", { { seconds (0.1), on }, { seconds (1.5), juce::MidiMessage::noteOff (1, 60) } } },
        { "the sustain pedal let go",
          { { seconds (0.1), juce::MidiMessage::controllerEvent (1, 64, 127) },
            { seconds (0.1), on },
            { seconds (0.5), juce::MidiMessage::noteOff (1, 60) },
            { seconds (1.5), juce::MidiMessage::controllerEvent (1, 64, 0) } } },
        { "all notes off", { { seconds (0.1), on }, { seconds (1.5), juce::MidiMessage::allNotesOff (1) } } },
        { "all sound off", { { seconds (0.1), on }, { seconds (1.5), juce::MidiMessage::allSoundOff (1) } } },
    };
    const auto length = seconds (20.0);
    const auto blocks = [] (int) { return prepared; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto plain = render (c.messages, length, blocks);
        const auto bypassed = render (c.messages, length, blocks,
                                      [] (int start) { return start >= seconds (1.0) && start < seconds (2.0); });
        ASSERT_EQ ((int) bypassed.left.size(), length);

        // The bypass begins and ends at the first block boundary at or after 1.0 s and 2.0 s.
        const auto bypassStart = (seconds (1.0) + prepared - 1) / prepared * prepared;
        const auto bypassEnd = (seconds (2.0) + prepared - 1) / prepared * prepared;
        EXPECT_GT (peak (plain, seconds (0.5), seconds (1.0)), 0.01f) << "the note is not heard";
        EXPECT_EQ (peak (bypassed, bypassStart, bypassEnd), 0.0f) << "the bypass is heard";
        EXPECT_EQ (firstDifference (plain, bypassed, bypassEnd), -1) << "after the bypass the render differs from one without it";
        EXPECT_LT (peak (bypassed, seconds (18.0), length), 1.0e-6f) << "the note sounds on";
    }
}
