/*
 * Checks the two ways to build a take. VoiceSample::create finds the trim, the steady stretch and
 * the level gain from the audio itself, while restore is given the trim and steady bounds and
 * forces them into range. Both return null for audio they can't use, so the tests assert the
 * pointer before reading through it. Most inputs are synthetic squares and sines whose edges and
 * levels are known exactly.
 */
#include "engine/VoiceSample.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using ostvel::VoiceSample;
using namespace torvik::testing;

namespace
{
constexpr double rate = 48000.0;

/** A square wave of the given amplitude, so that the first and last samples are exactly audible. */
juce::AudioBuffer<float> makeSquare (int samples, float amplitude, int channels = 1)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    // A half period is 50 samples, so at 48 kHz this is a 480 Hz wave; even a length of 1 gives a
    // sample at full amplitude.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, ((i / 50) % 2 == 0) ? amplitude : -amplitude);

    return buffer;
}
} // namespace

TEST (VoiceSample, NewTakeHasTheDefaults)
{
    VoiceSample take;
    EXPECT_EQ (take.sampleRate, 48000.0);
    EXPECT_EQ (take.trimLength, 0);
    EXPECT_EQ (take.steadyLength, 0);
    EXPECT_EQ (take.gain, 1.0f);
    EXPECT_EQ (take.rmsDb, 0.0f);
    EXPECT_FALSE (take.gainClamped);
    EXPECT_FALSE (take.isUsable());
}

TEST (VoiceSample, CreateTrimsSilenceKeepingTwentyMillisecondMargins)
{
    const auto buffer = padWithSilence (makeSquare (48000, 0.5f), 0.5, 0.25, rate);
    const auto take = VoiceSample::create (buffer, rate, "hum");
    ASSERT_NE (take, nullptr);

    // 20 ms at 48 kHz. With 24000 silent samples in front and 12000 behind, the trim runs from
    // 23040 up to, but not including, 72960.
    const int margin = 960;
    EXPECT_EQ (take->trimStart, 24000 - margin);
    EXPECT_EQ (take->trimEnd() - 1, 24000 + 48000 - 1 + margin);
    // The trim only marks a range: the silence outside it stays in the audio, and headSeconds and
    // tailSeconds give its length, here 0.48 s and 0.23 s.
    EXPECT_EQ (take->audio.getNumSamples(), buffer.getNumSamples());
    EXPECT_DOUBLE_EQ (take->headSeconds, (24000 - margin) / rate);
    EXPECT_DOUBLE_EQ (take->tailSeconds, (buffer.getNumSamples() - 1 - (72000 - 1 + margin)) / rate);
    EXPECT_EQ (take->name, "hum");
    EXPECT_TRUE (take->isUsable());
}

TEST (VoiceSample, MarginsStopAtTheEdgesOfTheAudio)
{
    // Sound from the first sample to the last: no margin can reach outside, and a start of i - m below 1 is 0.
    const auto take = VoiceSample::create (makeSquare (4000, 0.5f), rate, {});
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->trimStart, 0);
    EXPECT_EQ (take->trimLength, 4000);
    EXPECT_EQ (take->headSeconds, 0.0);
    EXPECT_EQ (take->tailSeconds, 0.0);
}

TEST (VoiceSample, CreateRefusesWhatHoldsNothingUsable)
{
    struct Case
    {
        const char* what;
        juce::AudioBuffer<float> buffer;
        double sampleRate;
    };

    juce::AudioBuffer<float> silent (2, 48000);
    silent.clear();

    // A peak of 0.0055 is about -45.2 dBFS, just under the level that counts as audible.
    auto whisper = makeSine (440.0, 1.0, rate, 0.0055f);

    // 100 audible samples plus two 20 ms margins at 4 kHz is 260 samples; at 2 kHz it is 180, below 256.
    auto blip = padWithSilence (makeSquare (100, 0.5f), 0.5, 0.5, 2000.0);

    // With its margins this is 1 + 2 x 960 = 1921 samples, well over 256, so it is not the length
    // that gets it refused.
    auto oneSample = padWithSilence (makeSquare (1, 0.5f), 0.1, 0.1, rate);

    Case cases[] = {
        { "no samples", juce::AudioBuffer<float> (1, 0), rate },
        { "no channels", juce::AudioBuffer<float> (0, 100), rate },
        { "digital silence", silent, rate },
        { "below -45 dBFS", whisper, rate },
        { "audible part plus margins under 256 samples", blip, 2000.0 },
        { "a single audible sample", oneSample, rate },
        { "no sample rate", makeSquare (4000, 0.5f), 0.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (VoiceSample::create (c.buffer, c.sampleRate, "x"), nullptr);
    }

    // The same 100 samples pass at twice the rate, because the margins are a time but the minimum
    // is a number of samples.
    const auto longerBlip = padWithSilence (makeSquare (100, 0.5f), 0.5, 0.5, 4000.0);
    EXPECT_NE (VoiceSample::create (longerBlip, 4000.0, "x"), nullptr);
}

TEST (VoiceSample, ChannelCountsOfTheTake)
{
    const auto stereo = VoiceSample::create (makeSine (220.0, 1.0, rate, 0.5f, 2), rate, {});
    ASSERT_NE (stereo, nullptr);
    EXPECT_EQ (stereo->audio.getNumChannels(), 2);

    // One or two channels are kept, but more are averaged into one: with the third inverted, (s +
    // s - s) / 3 = s / 3.
    auto three = makeSine (220.0, 1.0, rate, 0.5f, 3);
    three.applyGain (2, 0, three.getNumSamples(), -1.0f); // the mix is a third of one channel
    const auto mono = VoiceSample::create (three, rate, {});
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (mono->audio.getNumChannels(), 1);
    EXPECT_NEAR (mono->audio.getSample (0, 0), three.getSample (0, 0) / 3.0f, 1.0e-6f);
}

TEST (VoiceSample, SetAudioCopiesOrKeepsTheClearedFlag)
{
    VoiceSample take;
    const auto source = makeSine (100.0, 0.1, rate, 0.5f, 2);
    take.setAudio (source);
    EXPECT_EQ (take.audio.getNumChannels(), 2);
    EXPECT_EQ (take.audio.getNumSamples(), source.getNumSamples());
    EXPECT_EQ (take.audio.getSample (1, 10), source.getSample (1, 10));

    // The second call replaces a longer stereo take, so both the channel count and the length have
    // to shrink. JUCE drops the cleared flag once a buffer is opened for writing, so a plain
    // sample copy would lose it.
    juce::AudioBuffer<float> cleared (1, 300);
    cleared.clear();
    take.setAudio (cleared);
    EXPECT_TRUE (take.audio.hasBeenCleared());
    EXPECT_EQ (take.audio.getNumSamples(), 300);
}

TEST (VoiceSample, ShortTakesKeepTheirWholeTrimAsTheSteadyStretch)
{
    // Window 12000 samples at 48 kHz: one shorter than a window, and one with only two windows.
    for (int length : { 8000, 12000 + 1500 })
    {
        SCOPED_TRACE (length);
        VoiceSample take;
        take.setAudio (makeSquare (length, 0.5f));
        // findSteady is called here without create, so the trim it has to stay within is set by
        // hand first.
        take.trimStart = 0;
        take.trimLength = length;
        take.findSteady();
        EXPECT_EQ (take.steadyStart, 0);
        EXPECT_EQ (take.steadyLength, length);
    }
}

TEST (VoiceSample, SteadyStretchAvoidsTheChangingParts)
{
    // 1 s swelling, 2 s steady, 1 s fading: the steadiest third must lie within the steady part.
    const int n = 4 * 48000;
    juce::AudioBuffer<float> buffer (1, n);

    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // The level climbs from 0.05 to 0.5, holds, then falls to 0.01. Even that end is about -40
        // dBFS, above the audible limit, so create can't trim the swell or the fade away and the
        // search has to avoid them.
        const double envelope = t < 1.0 ? 0.05 + 0.45 * t : (t < 3.0 ? 0.5 : 0.5 * (4.0 - t) + 0.01);
        buffer.setSample (0, i, (float) (envelope * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t)));
    }

    const auto take = VoiceSample::create (buffer, rate, {});
    ASSERT_NE (take, nullptr);
    EXPECT_GE (take->steadyStart, 48000);
    // The stretch may run 1500 samples, about 31 ms, into the fade.
    EXPECT_LE (take->steadyStart + take->steadyLength, 3 * 48000 + 1500);
    EXPECT_GT (take->steadyLength, 24000);
}

TEST (VoiceSample, LevelGainAndItsClamp)
{
    struct Case
    {
        float rmsDb;
        float gainDb;
        bool clamped;
    };

    // The gain brings the steady level to -6.7 dB: -20 needs 13.3 dB and -1 needs -5.7 dB. -40
    // would need 33.3 dB, so it stops at 18 dB and sets the clamped flag.
    const Case cases[] = { { -6.7f, 0.0f, false }, { -20.0f, 13.3f, false }, { -40.0f, 18.0f, true },
                           { -1.0f, -5.7f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rmsDb);
        // A sine's RMS is its peak divided by the root of 2, so the peak is scaled up by that. For
        // -1 dB it is about 1.26, which float audio holds without clipping.
        const float amplitude = std::sqrt (2.0f) * std::pow (10.0f, c.rmsDb / 20.0f);
        const auto take = VoiceSample::create (makeSine (480.0, 1.0, rate, amplitude), rate, {});
        ASSERT_NE (take, nullptr);
        EXPECT_NEAR (take->rmsDb, c.rmsDb, 0.05f);
        EXPECT_NEAR (20.0f * std::log10 (take->gain), c.gainDb, 0.05f);
        EXPECT_EQ (take->gainClamped, c.clamped);
    }
}

TEST (VoiceSample, DigitalSilenceInTheSteadyStretchLeavesTheLevelAlone)
{
    auto buffer = padWithSilence (makeSquare (2000, 0.5f), 0.0, 0.5, rate);
    // The steady stretch, samples 10000 to 14999, lies wholly in the silence after the first 2000.
    // Such bounds need restore, since create would trim most of that silence. A zero RMS has no
    // finite level in dB, so gain and rmsDb keep their defaults.
    const auto take = VoiceSample::restore (buffer, rate, "gap", 10000, 5000, 10000, 5000);
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->gain, 1.0f);
    EXPECT_EQ (take->rmsDb, 0.0f);
    EXPECT_FALSE (take->gainClamped);
}

TEST (VoiceSample, RestoreClampsItsBoundsIntoTheAudio)
{
    struct Case
    {
        // Passed to restore in this order: trim start, trim length, steady start, steady length.
        // Starts are clamped before lengths, and the steady stretch is held inside the clamped
        // trim: with a trim of 1000 to 2999, a steady start of 5000 becomes 2999 with length 1,
        // and 1500 with length 5000 keeps 1500 samples.
        int a, b, c, d;
        int trimStart, trimLength, steadyStart, steadyLength;
    };

    // Audio of 10000 samples.
    const Case cases[] = {
        { 100, 5000, 200, 1000, 100, 5000, 200, 1000 },
        { -50, 20000, -1, 20000, 0, 10000, 0, 10000 },
        { 9000, 0, 9500, 0, 9000, 1, 9000, 1 },
        { 12000, 500, 0, 500, 9999, 1, 9999, 1 },
        { 1000, 2000, 5000, 100, 1000, 2000, 2999, 1 },
        { 1000, 2000, 1500, 5000, 1000, 2000, 1500, 1500 },
    };

    // The audio is made at 48 kHz but restored as 44.1 kHz: nothing is resampled, and the rate
    // only changes the times worked out from sample counts.
    const auto audio = makeSine (300.0, 10000 / rate, rate, 0.3f, 2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " " + juce::String (c.b) + " " + juce::String (c.c) + " "
                      + juce::String (c.d));
        const auto take = VoiceSample::restore (audio, 44100.0, "r", c.a, c.b, c.c, c.d);
        ASSERT_NE (take, nullptr);
        EXPECT_EQ (take->trimStart, c.trimStart);
        EXPECT_EQ (take->trimLength, c.trimLength);
        EXPECT_EQ (take->steadyStart, c.steadyStart);
        EXPECT_EQ (take->steadyLength, c.steadyLength);
        EXPECT_EQ (take->audio.getNumChannels(), 2);
        EXPECT_EQ (take->sampleRate, 44100.0);
        EXPECT_DOUBLE_EQ (take->tailSeconds, (10000 - take->trimEnd()) / 44100.0);
    }

    // The minimum of 256 applies to the audio, not to the trim, which was allowed to be a single
    // sample above.
    EXPECT_EQ (VoiceSample::restore (juce::AudioBuffer<float> (1, 255), rate, {}, 0, 255, 0, 255), nullptr);
}
