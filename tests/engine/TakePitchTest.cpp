/*
 * Checks the pitch finder on synthetic sounds whose note is known beforehand. estimateRoot judges
 * a whole recording and reports a note only when its segments agree, while segmentPitch judges a
 * single stretch with a threshold given by the caller. Both answer note -1 when they find nothing
 * usable, and estimateRoot then also gives zero confidence and frequency. The tests go from clear
 * tones to input that must be refused, and end at the exact limits of range and length.
 */
#include "engine/TakePitch.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvane::take;
using namespace torvik::testing;

namespace
{
double noteFrequency (double note)
{
    // Equal temperament with note 69 at 440 Hz: note 57 is twelve semitones lower and gives 220
    // Hz.
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}
} // namespace

TEST (TakePitch, SinesGiveTheirNote)
{
    struct Case
    {
        int note;
        double sampleRate;
    };

    const Case cases[] = { { 69, 48000.0 }, { 24, 48000.0 }, { 36, 44100.0 }, { 57, 96000.0 },
                           { 60, 22050.0 }, { 81, 48000.0 }, { 86, 44100.0 }, { 84, 48000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.note) + " at " + juce::String (c.sampleRate));
        const auto sine = makeSine (noteFrequency (c.note), 2.0, c.sampleRate);
        const auto root = estimateRoot (sine.getReadPointer (0), sine.getNumSamples(), c.sampleRate);
        EXPECT_EQ (root.note, c.note);
        EXPECT_GT (root.confidence, 0.95f);
        // Whole-sample lags could not come this close: note 81 is 880 Hz, and at 48 kHz lags of 54
        // and 55 samples give about 889 and 873 Hz.
        EXPECT_NEAR (root.frequency, noteFrequency (c.note), 0.01);
    }
}

TEST (TakePitch, HarmonicRichSoundGivesItsFundamental)
{
    const auto saw = makeSaw (noteFrequency (45), 2.0, 48000.0);
    const auto root = estimateRoot (saw.getReadPointer (0), saw.getNumSamples(), 48000.0);
    EXPECT_EQ (root.note, 45);
    EXPECT_GE (root.confidence, 0.8f);
}

TEST (TakePitch, A440OverTwoSecondsIsNearlyCertain)
{
    const auto sine = makeSine (440.0, 2.0, 48000.0);
    const auto root = estimateRoot (sine.getReadPointer (0), sine.getNumSamples(), 48000.0);
    EXPECT_EQ (root.note, 69);
    EXPECT_GT (root.confidence, 0.99f);
}

TEST (TakePitch, EstimatesThatFail)
{
    juce::Random random (7);
    auto noise = juce::AudioBuffer<float> (1, 96000);

    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);

    juce::AudioBuffer<float> silence (1, 96000);
    silence.clear();

    // Half the segments at one pitch, half a fifth higher: no agreement.
    auto split = makeSine (440.0, 2.0, 48000.0);
    const auto fifth = makeSine (659.26, 1.0, 48000.0);
    // The second half is overwritten at about 1.5 times the pitch, so each half is a clear tone
    // and only their disagreement can cause the refusal.
    split.copyFrom (0, 48000, fifth, 0, 0, 48000);

    struct Case
    {
        const char* what;
        const juce::AudioBuffer<float>* buffer;
        int count;
        double sampleRate;
    };

    const auto shortSine = makeSine (440.0, 1.19, 48000.0);
    const auto lowRate = makeSine (440.0, 2.0, 7999.0);

    // The cases point at the buffers above, which therefore have to outlive this table.
    const Case cases[] = {
        { "fewer than three segments", &shortSine, shortSine.getNumSamples(), 48000.0 },
        { "rate below 8 kHz", &lowRate, lowRate.getNumSamples(), 7999.0 },
        { "white noise", &noise, noise.getNumSamples(), 48000.0 },
        { "digital silence", &silence, silence.getNumSamples(), 48000.0 },
        { "segments disagree", &split, split.getNumSamples(), 48000.0 },
        { "no samples", &silence, 0, 48000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto root = estimateRoot (c.buffer->getReadPointer (0), c.count, c.sampleRate);
        EXPECT_EQ (root.note, -1);
        EXPECT_EQ (root.confidence, 0.0f);
        EXPECT_EQ (root.frequency, 0.0f);
    }
}

TEST (TakePitch, NotesOutsideTheSearchAreNeverReported)
{
    // Notes 23 and 89 lie outside the searched lags; whatever the search settles on, it is never them.
    for (int note : { 23, 89 })
    {
        SCOPED_TRACE (note);
        const auto sine = makeSine (noteFrequency (note), 2.0, 48000.0);
        const auto root = estimateRoot (sine.getReadPointer (0), sine.getNumSamples(), 48000.0);
        // A wrong but allowed note passes here, since a tone outside the range may still match a
        // multiple of its period.
        EXPECT_NE (root.note, note);
        EXPECT_TRUE (root.note == -1 || (root.note >= 24 && root.note <= 88));
    }

    // At 9 kHz the shortest lag is 6 samples, which is note 90. With a threshold that accepts the shortest lag at
    // once, a 1500 Hz tone is found there and refused; the strict threshold finds its octave below instead.
    const auto high = makeSine (1500.0, 0.2, 9000.0);
    // 1500 Hz rounds to note 90, above the highest reported note, 88. Its double period of 12
    // samples is 750 Hz, which rounds to note 78.
    EXPECT_EQ (segmentPitch (high.getReadPointer (0), high.getNumSamples(), 9000.0, 1.5f).note, -1);
    EXPECT_EQ (segmentPitch (high.getReadPointer (0), high.getNumSamples(), 9000.0, 0.15f).note, 78);
}

TEST (TakePitch, SegmentPitchNeedsTwoLongestLags)
{
    // At 48 kHz the longest lag is 1467 samples: 2933 samples are too few, 2934 enough.
    const auto sine = makeSine (220.0, 0.1, 48000.0);
    // The buffer holds 4800 samples, so both counts stay inside it and only the limit of 2 * 1467
    // = 2934 decides.
    EXPECT_EQ (segmentPitch (sine.getReadPointer (0), 2933, 48000.0, 0.15f).note, -1);
    EXPECT_EQ (segmentPitch (sine.getReadPointer (0), 2934, 48000.0, 0.15f).note, 57);
}
