/*
 * Checks how a processor gains, keeps, saves and loses its take: the recorded sound it plays, with
 * trim bounds, a steady stretch and a root note. Most tests build a signal, write it to a scratch
 * file or hand it over as a snapshot, then read the result back through currentTake() and the
 * sampleRoot parameter. The shared fixture gives each test a new processor, so the root starts at
 * 60 and no take is loaded. The freeze tests at the end follow the other way in, from audio the
 * processor itself has played, and one of them runs the audio and message sides on two threads.
 */
#include "engine/TakeReader.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeFiles.h"
#include "plugin/TakeFreeze.h"
#include "plugin/TakeWav.h"
#include "support/ProcessorHarness.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <thread>

using namespace torvik::testing;

namespace
{
// Equal temperament around note 69 at 440 Hz, so the frequency doubles with each 12 notes: note 57
// gives 220 Hz, note 50 about 146.8 Hz.
double noteFrequency (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// Reads the parameter through its raw atomic, which holds the plain value and not the normalised 0
// to 1 one; a root can thus be compared directly with a note number such as 69.0f.
float sampleRoot (sorvane::SorvaneProcessor& p)
{
    return p.parameters.getRawParameterValue ("sampleRoot")->load();
}

// Compares bits, not values, since the state tests promise an exact round trip: a difference in
// the last bit of one sample fails, and so would 0.0 against -0.0. The sizes are compared first
// because memcmp needs both channels to hold the same count.
bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples())
            != 0)
            return false;

    return true;
}

/** A 16-bit WAV file whose header claims `claimedBytes` of data but which holds only a few samples. */
void writeLyingWav (const juce::File& file, juce::uint32 claimedBytes)
{
    // MemoryOutputStream writes integers in little-endian order, as RIFF requires, so the fields
    // can be written one after another without swapping.
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size counts what follows it: 36 more header bytes plus the data. For a claim of
    // 0x7ffffff0 the sum is 0x80000014, which no longer fits a positive int; the cast keeps the
    // bit pattern, and that is what lands in the file.
    out.writeInt ((int) (claimedBytes + 36));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);       // PCM
    out.writeShort (2);       // channels
    out.writeInt (48000);     // rate
    out.writeInt (48000 * 4); // bytes a second
    out.writeShort (4);       // bytes a frame
    out.writeShort (16);      // bits
    out.write ("data", 4);
    out.writeInt ((int) claimedBytes);

    // 2000 shorts are 1000 stereo frames, 4000 real bytes behind the 44-byte header. The sign
    // flips after 50 shorts, an even number, so left and right of a frame are equal and the result
    // is a loud 960 Hz square wave.
    for (int i = 0; i < 2000; ++i)
        out.writeShort ((short) ((i % 100) < 50 ? 12000 : -12000));

    file.replaceWithData (out.getData(), out.getDataSize());
}

/** A phrase of three notes played by the granular reader from a saw take, into a FREEZE-sized stereo snapshot. */
juce::AudioBuffer<float> renderPhrase (double rate, double seconds, int& length)
{
    const auto source = ostvel::VoiceSample::create (makeSaw (110.0, 2.0, rate), rate, "saw");
    // The buffer has a fixed size of 16 s plus one sample whatever the phrase lasts; length tells
    // the caller how much of it is filled. The phrase must fit, as the loop below writes without
    // checking against the size.
    juce::AudioBuffer<float> snapshot (2, (int) (16.0 * rate) + 1);
    snapshot.clear();
    length = (int) (seconds * rate);

    sorvane::engine::TakeReader reader;
    reader.prepare (rate);
    // The saw's 110 Hz is note 45, so the first note plays at ratio 1, note 52 at about 1.498 and
    // note 57 at 2. The lowest note of the phrase is therefore 45.
    const int notes[] = { 45, 52, 57 };
    const int each = length / 3;

    for (int k = 0; k < 3; ++k)
    {
        // Each note starts from a reset reader, so nothing carries over from the position the
        // previous note reached.
        reader.reset();
        reader.ratio = std::pow (2.0f, (float) (notes[k] - 45) / 12.0f);

        for (int i = 0; i < each; ++i)
        {
            // Full level until the last 2000 samples, then a straight fall to 1/2000 at the final
            // one, so that a note does not end in a click where the next begins.
            const float envelope = std::min (1.0f, (float) (each - i) / 2000.0f);
            snapshot.setSample (0, k * each + i, 0.3f * envelope * reader.next (source.get()));
            // rightOut belongs to the sample that next() has just computed, so it must be read
            // after the call on the line above and before the following one.
            snapshot.setSample (1, k * each + i, 0.3f * envelope * reader.rightOut);
        }
    }

    return snapshot;
}
} // namespace

// Members are built in the order they are declared and anew for each test, so neither a take nor a
// moved root leaks from one test into another.
class ProcessorTake : public ::testing::Test
{
protected:
    juce::File folder = makeScratchFolder ("take");
    sorvane::SorvaneProcessor processor;

    // A failed write is reported with EXPECT, as a function returning a value cannot use ASSERT;
    // the test goes on and usually fails again at the load. The name's extension goes to the
    // writer as part of the file.
    juce::File write (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (writeAudioFile (file, audio, rate)) << name;
        return file;
    }

    // Deletes the parent of the scratch folder and not just the folder, so nothing that has to
    // outlive a test may be placed beside it.
    void TearDown() override { folder.getParentDirectory().deleteRecursively(); }
};

TEST_F (ProcessorTake, SineFileBecomesTheTakeWithItsRoot)
{
    ASSERT_EQ (sampleRoot (processor), 60.0f);
    // The steady stretch is about a third of the sound plus a quarter second: it needs three 400 ms segments.
    const auto file = write ("A Four.wav", padWithSilence (makeSine (440.0, 4.0, 48000.0), 0.5, 0.5, 48000.0),
                             48000.0);

    ASSERT_TRUE (processor.loadTakeFile (file));
    const auto take = processor.currentTake();
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->name, "A Four");
    EXPECT_EQ (take->sampleRate, 48000.0);
    // The sound begins at 0.5 s, sample 24000, and the trim keeps 960 samples (20 ms) ahead of it
    // so that the onset is not cut. That leaves 23040 samples of the file before the trim, which
    // is the 0.48 s expected as headSeconds.
    EXPECT_EQ (take->trimStart, 24000 - 960);
    EXPECT_NEAR (take->headSeconds, 0.48, 1.0e-9);
    EXPECT_TRUE (take->isUsable());
    EXPECT_EQ (sampleRoot (processor), 69.0f);
}

// Covers each container from writing to root detection with a stereo note 50. Ogg Vorbis is lossy,
// so the test compares the channel count and the root but no samples.
TEST_F (ProcessorTake, EveryBasicFormatLoads)
{
    for (const char* extension : { ".wav", ".aif", ".flac", ".ogg" })
    {
        SCOPED_TRACE (extension);
        const auto file = write (juce::String ("low") + extension, makeSine (noteFrequency (50), 4.0, 44100.0, 0.5f, 2),
                                 44100.0);
        EXPECT_TRUE (sorvane::take::hasAudioExtension (file));
        EXPECT_TRUE (sorvane::take::canRead (file));
        // Without this the take of the previous format would still be there, and the checks on
        // currentTake() could pass on it.
        processor.clearTake();
        ASSERT_TRUE (processor.loadTakeFile (file));
        EXPECT_EQ (processor.currentTake()->audio.getNumChannels(), 2);
        EXPECT_EQ (sampleRoot (processor), 50.0f);
    }
}

TEST_F (ProcessorTake, WildcardListsTheBasicFormats)
{
    const auto wildcard = sorvane::take::audioWildcard();

    for (const char* pattern : { "*.wav", "*.aiff", "*.aif", "*.flac", "*.ogg" })
        EXPECT_TRUE (juce::StringArray::fromTokens (wildcard, ";", {}).contains (pattern)) << pattern;

    // The paths under /x are never created: the extension alone decides. Upper case counts too,
    // while a file merely called "wav", with no dot, has no extension.
    EXPECT_TRUE (sorvane::take::hasAudioExtension (juce::File ("/x/Voice.WAV")));
    EXPECT_FALSE (sorvane::take::hasAudioExtension (juce::File ("/x/scale.scl")));
    EXPECT_FALSE (sorvane::take::hasAudioExtension (juce::File ("/x/wav")));
}

// 40 s at 8 kHz are 320000 samples, of which 240000 may remain. The low rate keeps the file small,
// and the limit is one of time, so it has to scale with the file's rate.
TEST_F (ProcessorTake, OnlyTheFirstThirtySecondsAreRead)
{
    const auto file = write ("long.wav", makeSine (200.0, 40.0, 8000.0, 0.5f, 1), 8000.0);
    ASSERT_TRUE (processor.loadTakeFile (file));
    EXPECT_EQ (processor.currentTake()->audio.getNumSamples(), 30 * 8000);
}

// Three channels at 0.6 and one silenced give (3 * 0.6 + 0) / 4 = 0.45. The silent channel tells a
// true average from the alternatives: leaving it out would give 0.6, and a plain sum 1.8.
TEST_F (ProcessorTake, ManyChannelsBecomeTheirMonoMix)
{
    auto audio = makeSine (300.0, 1.5, 48000.0, 0.6f, 4);
    audio.applyGain (3, 0, audio.getNumSamples(), 0.0f);
    const auto file = write ("quad.wav", audio, 48000.0);
    ASSERT_TRUE (processor.loadTakeFile (file));
    const auto take = processor.currentTake();
    EXPECT_EQ (take->audio.getNumChannels(), 1);
    EXPECT_NEAR (take->audio.getMagnitude (0, 0, take->audio.getNumSamples()), 0.45f, 0.001f);
}

// These files do load and become takes; only the root stays where it was. Noise has no pitch, and
// the two clear notes are too short to judge: by the rule noted in the first test, 1 s of sound
// has a steady stretch of roughly 0.58 s.
TEST_F (ProcessorTake, UnclearOrShortPitchLeavesTheRootAlone)
{
    // The fixed seed makes the noise the same on each run, so a chance pitch in it cannot make the
    // test fail now and then.
    juce::Random random (11);
    juce::AudioBuffer<float> noise (1, 96000);

    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, random.nextFloat() - 0.5f);

    const std::pair<const char*, juce::AudioBuffer<float>> cases[] = {
        { "noise.wav", noise },
        { "short.wav", makeSine (noteFrequency (64), 1.0, 48000.0) },
        { "tiny-steady.wav", makeSine (noteFrequency (64), 0.03, 48000.0) },
    };

    for (const auto& [name, audio] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (processor.loadTakeFile (write (name, audio, 48000.0)));
        EXPECT_EQ (sampleRoot (processor), 60.0f);
    }
}

// A failed load must leave the very same take object in place, not an equal copy, hence the
// comparison of pointers with the one held in before. The reason is asked for separately and from
// the file alone, so the text can be checked without any state in the processor.
TEST_F (ProcessorTake, BadFilesKeepTheCurrentTakeAndSayWhy)
{
    ASSERT_TRUE (processor.loadTakeFile (write ("good.wav", makeSine (330.0, 1.5, 48000.0), 48000.0)));
    const auto before = processor.currentTake();

    juce::AudioBuffer<float> silence (2, 96000);
    silence.clear();

    const auto missing = folder.getChildFile ("missing.wav");
    const auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("these are not the sounds you are looking for\n");
    const auto headerOnly = write ("header-only.wav", juce::AudioBuffer<float> (1, 0), 48000.0);
    const auto silent = write ("silent.wav", silence, 48000.0);
    // 1 ms at 48 kHz is 48 samples: audible, yet too short to play, which is a different complaint
    // from silence.
    const auto blip = write ("blip.wav", padWithSilence (makeSine (1000.0, 0.001, 48000.0), 0.0, 0.0, 48000.0),
                             48000.0);
    // A peak of 0.004 is about -48 dB below full scale. The file holds a real tone but gets the
    // same text as pure silence.
    const auto whisper = write ("whisper.flac", makeSine (440.0, 1.0, 44100.0, 0.004f), 44100.0);
    const auto lying = folder.getChildFile ("enormous.wav");
    writeLyingWav (lying, 0x7ffffff0u);

    struct Case
    {
        juce::File file;
        const char* status;
    };

    const Case cases[] = {
        { missing, "could not read missing.wav" },
        { empty, "could not read empty.wav" },
        { text, "could not read notes.wav" },
        { headerOnly, "could not read header-only.wav" },
        { silent, "nothing audible in silent.wav" },
        { blip, "blip.wav is too short to play: its sound lasts only 1 ms." },
        { whisper, "nothing audible in whisper.flac" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        EXPECT_FALSE (processor.loadTakeFile (c.file));
        EXPECT_EQ (processor.currentTake(), before);
        EXPECT_EQ (sorvane::take::loadFailureText (c.file), c.status);
    }

    // A header claiming gigabytes of audio: only what the file holds is decoded, and its few real samples still
    // make a take, which is said to be what the file holds.
    ASSERT_TRUE (processor.loadTakeFile (lying));
    EXPECT_EQ (processor.currentTake()->audio.getNumSamples(), 1000);
    // The two durations come from different counts: 1000 frames present are 20.8 ms, shown as 21
    // ms, while 0x7ffffff0 claimed bytes at 192000 bytes a second are 11184.8 s.
    EXPECT_EQ (sorvane::take::cutShortText (lying),
               "enormous.wav holds less audio than its header promises (21 ms of 11184.8 s); the take is what it "
               "holds.");
}

/** Keeps the header of a WAV file and only its first `frames` frames of audio, as a copy cut short would. */
void cutAfterFrames (const juce::File& file, int frames, int bytesPerFrame)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    int at = -1;
    for (size_t i = 0; i + 4 <= bytes.getSize() && at < 0; ++i)
        if (std::memcmp (static_cast<const char*> (bytes.getData()) + i, "data", 4) == 0)
            at = (int) i;
    ASSERT_GE (at, 0);
    // The 8 bytes are the chunk's id and its 4-byte size, so the audio starts at at + 8. With a
    // plain 44-byte header "data" sits at 36, and 200 mono 16-bit frames give a file of 36 + 8 +
    // 400 = 444 bytes.
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), (size_t) (at + 8 + frames * bytesPerFrame)));
}

// Runs through the combinations of a broken promise and what is left: too little, silence,
// nothing, or enough to play. When the header promises more than the file holds, the text says so
// in place of the plain "too short" or "nothing audible". A whole file that loads gives an empty
// text.
TEST_F (ProcessorTake, TheTextsSayWhatAFileHoldsAndWhyItGivesNoTake)
{
    // Three seconds promised at 48 kHz, mono 16-bit (2 bytes a frame), and how much of it each file holds.
    const auto cut = [this] (const char* name, const juce::AudioBuffer<float>& audio, int frames)
    {
        const auto file = write (name, audio, 48000.0);
        cutAfterFrames (file, frames, 2);
        return file;
    };
    const auto sine3s = makeSine (440.0, 3.0, 48000.0);
    juce::AudioBuffer<float> silence3s (1, 3 * 48000);
    silence3s.clear();

    struct Case
    {
        juce::File file;
        bool loads;
        const char* failure; ///< the text when it gives no take
        const char* cutShort; ///< the text after it gave a take
        int samples;          ///< the take's length when it loads
    };
    const Case cases[] = {
        { cut ("few.wav", sine3s, 200), false,
          "few.wav holds less audio than its header promises (4 ms of 3.0 s), too little to play.", "", 0 },
        { cut ("quiet-cut.wav", silence3s, 24000), false,
          "quiet-cut.wav holds less audio than its header promises (500 ms of 3.0 s), and nothing audible.", "", 0 },
        { cut ("none.wav", sine3s, 0), false, "none.wav holds no audio, though its header promises 3.0 s.", "", 0 },
        { cut ("half.wav", sine3s, 72000), true, "",
          "half.wav holds less audio than its header promises (1.5 s of 3.0 s); the take is what it holds.", 72000 },
        { write ("tick.wav", makeSine (440.0, 0.01, 22050.0), 22050.0), false,
          "tick.wav is too short to play: its sound lasts only 10 ms.", "", 0 },
        { write ("whole.wav", sine3s, 48000.0), true, "", "", 3 * 48000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // Each case starts without a take, so that a refused file can be checked to leave none and
        // a loaded one cannot be mistaken for its predecessor.
        processor.clearTake();
        EXPECT_EQ (processor.loadTakeFile (c.file), c.loads);

        if (c.loads)
        {
            EXPECT_EQ (sorvane::take::cutShortText (c.file), c.cutShort);
            ASSERT_NE (processor.currentTake(), nullptr);
            EXPECT_EQ (processor.currentTake()->audio.getNumSamples(), c.samples);
        }
        else
        {
            EXPECT_EQ (processor.currentTake(), nullptr);
            EXPECT_EQ (sorvane::take::loadFailureText (c.file), c.failure);
        }
    }
}

// Pins the edges of the rounding. 0.4 ms would round to nothing, so a sound that exists reads as
// at least 1 ms; 999.6 ms would round to 1000 ms and changes to seconds; negative durations read
// as 0 ms.
TEST (TakeTexts, DurationsReadAsAPersonWouldSayThem)
{
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0 ms" }, { 0.0004, "1 ms" }, { 0.0042, "4 ms" }, { 0.5, "500 ms" }, { 0.9994, "999 ms" },
        { 0.9996, "1.0 s" }, { 3.0, "3.0 s" }, { 11184.81, "11184.8 s" }, { -1.0, "0 ms" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (sorvane::take::durationText (seconds), text) << seconds;
}

// Saves from one processor and restores into another, so nothing can come from memory the two
// share. The samples come from a 16-bit file, which is why storing them at 16 bits can be exact.
TEST_F (ProcessorTake, TakeRoundTripsThroughTheStateTextBitExactly)
{
    const auto file = write ("round.wav", padWithSilence (makeSaw (150.0, 2.0, 44100.0), 0.3, 0.2, 44100.0),
                             44100.0);
    ASSERT_TRUE (processor.loadTakeFile (file));
    // Setting the range by hand moves the steady stretch along with the trim, so 5000 and 30000
    // are expected for both after the restore.
    processor.setTakeRange (5000, 30000);
    const auto saved = processor.currentTake();
    const auto text = processor.takeAsWav();
    ASSERT_TRUE (text.isNotEmpty());
    // The text starts with the byte count in decimal, then a dot, then the encoded bytes: the form
    // JUCE's MemoryBlock::toBase64Encoding() produces.
    EXPECT_TRUE (text.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));

    sorvane::SorvaneProcessor other;
    other.restoreTake (text, saved->name, saved->sampleRate, saved->trimStart, saved->trimLength, saved->steadyStart,
                       saved->steadyLength);
    const auto restored = other.currentTake();
    ASSERT_NE (restored, nullptr);

    EXPECT_TRUE (sameAudio (restored->audio, saved->audio));
    EXPECT_EQ (restored->name, "round");
    EXPECT_EQ (restored->sampleRate, saved->sampleRate);
    EXPECT_EQ (restored->trimStart, 5000);
    EXPECT_EQ (restored->trimLength, 30000);
    EXPECT_EQ (restored->steadyStart, 5000);
    EXPECT_EQ (restored->steadyLength, 30000);
    EXPECT_EQ (restored->gain, saved->gain);
    // Encoding the restored take gives the same text again, so saving a project repeatedly does
    // not change its state.
    EXPECT_EQ (other.takeAsWav(), text);
}

TEST_F (ProcessorTake, FloatTakesSettleAfterTheirFirstEncoding)
{
    // A FREEZE take holds arbitrary floats: the state keeps them at 16 bits, and from then on exactly.
    auto audio = makeSaw (97.0, 1.0, 48000.0);
    // A third of each sample falls between the 16-bit steps, so the first encoding really has to
    // round. The comparison below allows one step, 1/32768.
    audio.applyGain (1.0f / 3.0f);
    const auto first = sorvane::take::encodeWav (*ostvel::VoiceSample::create (audio, 48000.0, "f"));
    // A rate of 0 and bounds of -1 stand for values that were not saved; the rate then comes from
    // the WAV header, as the check for 48000 shows.
    const auto once = sorvane::take::decodeSavedTake (first, "f", 0.0, -1, -1, -1, -1);
    ASSERT_NE (once, nullptr);
    EXPECT_EQ (once->sampleRate, 48000.0);
    EXPECT_LE (std::abs (once->audio.getSample (0, 1234) - audio.getSample (0, 1234)), 1.0f / 32768.0f);

    const auto second = sorvane::take::encodeWav (*once);
    EXPECT_EQ (second, first);
    const auto twice = sorvane::take::decodeSavedTake (second, "f", 0.0, -1, -1, -1, -1);
    EXPECT_TRUE (sameAudio (twice->audio, once->audio));
}

// Each text fails at a different stage: no text, text that does not decode, bytes that are no
// audio, and audio with too few samples. In all of these the take already loaded stays, by
// pointer.
TEST_F (ProcessorTake, DamagedStateDataKeepsTheCurrentTake)
{
    ASSERT_TRUE (processor.loadTakeFile (write ("keep.wav", makeSine (330.0, 1.5, 48000.0), 48000.0)));
    const auto before = processor.currentTake();
    const auto good = processor.takeAsWav();

    // 40 is the length of the text without its closing zero.
    juce::MemoryBlock notAudio ("just some bytes that are no audio at all", 40);
    juce::MemoryBlock shortWav;
    write ("short.wav", makeSine (330.0, 200 / 48000.0, 48000.0), 48000.0).loadFileAsData (shortWav);

    const std::pair<const char*, juce::String> cases[] = {
        { "empty", {} },
        { "not base-64", "this is not base64 at all!" },
        { "no byte count", "abcdefgh" },
        { "bytes but no audio", notAudio.toBase64Encoding() },
        { "audio too short for a take", shortWav.toBase64Encoding() },
        { "byte count cut short", "100." + good.fromFirstOccurrenceOf (".", false, false) },
    };

    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        processor.restoreTake (text, "x", 48000.0, -1, -1, -1, -1);
        EXPECT_EQ (processor.currentTake(), before);
    }

    // With its saved bounds missing, a good take comes back whole, its steady stretch searched anew.
    processor.clearTake();
    processor.restoreTake (good, "again", 0.0, -1, -1, -1, -1);
    const auto whole = processor.currentTake();
    ASSERT_NE (whole, nullptr);
    EXPECT_EQ (whole->trimStart, 0);
    EXPECT_EQ (whole->trimLength, whole->audio.getNumSamples());
    EXPECT_EQ (whole->name, "again");
    EXPECT_EQ (whole->sampleRate, 48000.0);
}

// The same false header as in the file test, but arriving through the saved state. The bound is
// deliberately loose: 4044 bytes cannot hold more than 4044 samples, whereas the claim would be
// over 500 million frames.
TEST_F (ProcessorTake, AHeaderClaimingHugeDataDecodesOnlyWhatTheBytesHold)
{
    const auto file = folder.getChildFile ("claim.wav");
    writeLyingWav (file, 0x7ffffff0u);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);

    const auto take = sorvane::take::decodeSavedTake (bytes.toBase64Encoding(), "claim", 0.0, -1, -1, -1, -1);
    ASSERT_NE (take, nullptr);
    EXPECT_LE (take->audio.getNumSamples(), (int) bytes.getSize());
    EXPECT_EQ (take->audio.getNumChannels(), 2);
}

// One frame of 58112 channels at 2 bytes each takes 116224 bytes, more than the whole file, so not
// even a single frame is present. The take loaded beforehand must survive the refusal, and the
// test also has to come to an end.
TEST_F (ProcessorTake, AHeaderClaimingTensOfThousandsOfChannelsIsRefusedWithoutFailingOrStalling)
{
    // An AIFF header claiming 58112 channels of 16 bits over 1200 frames, followed by a few hundred real bytes.
    static const unsigned char bytes[] = {
    0x46, 0x4f, 0x52, 0x4d, 0x00, 0x12, 0x00, 0xee, 0x41, 0x49, 0x46, 0x46, 0x43, 0x4f, 0x4d, 0x4d,
    0x00, 0x00, 0x00, 0x12, 0xe3, 0x00, 0x00, 0x00, 0x04, 0xb0, 0x00, 0x10, 0x40, 0x0b, 0xfa, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x53, 0x53, 0x4e, 0x44, 0x41, 0x00, 0x00, 0x12, 0xc8, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xcc, 0xd1, 0xcc, 0xd1, 0xd4, 0x35, 0xd4, 0x30, 0xdc, 0xdc, 0xdc,
    0xdc, 0xe6, 0x95, 0xe6, 0x95, 0xf1, 0x0f, 0xf1, 0x0f, 0xfb, 0xfb, 0xfb, 0xfb, 0x07, 0x05, 0x07,
    0x05, 0x11, 0xda, 0x11, 0xda, 0x1c, 0x27, 0x1c, 0x27, 0x25, 0x9e, 0x25, 0x9e, 0x2d, 0xf5, 0x2d,
    0xf5, 0x34, 0xee, 0x34, 0xee, 0x3a, 0x54, 0x3a, 0x54, 0x3d, 0xfd, 0x3d, 0xfd, 0x3f, 0xcd, 0x3f,
    0xcd, 0x3f, 0xb7, 0x3f, 0xb7, 0x3d, 0xbb, 0x3d, 0xbb, 0x39, 0xe8, 0x39, 0xe8, 0x34, 0x5c, 0x34,
    0x5c, 0x2d, 0x41, 0x2d, 0x41, 0x24, 0xcc, 0x24, 0xcc, 0x1b, 0x3f, 0x1b, 0x3f, 0x10, 0xe3, 0x10,
    0xe3, 0x06, 0x05, 0x06, 0x05, 0xfa, 0xfa, 0xfa, 0xfa, 0xf0, 0x15, 0xf0, 0x15, 0xe5, 0xa9, 0xe5,
    0xa9, 0xdc, 0x06, 0xdc, 0x06, 0xd3, 0x76, 0xd3, 0x76, 0xcc, 0x39, 0xcc, 0x39, 0xc6, 0x86, 0xc6,
    0x86, 0xc2, 0x8a, 0xc2, 0x8a, 0xc0, 0x62, 0xc0, 0x62, 0xc0, 0x20, 0xc0, 0x20, 0xc1, 0xc4, 0xc1,
    0xc4, 0xc5, 0x43, 0xc5, 0x43, 0xca, 0x82, 0xca, 0x82, 0xd1, 0x58, 0xd1, 0x58, 0xd9, 0x92, 0xd9,
    0x92, 0x00, 0x52, 0x49, 0x46, 0x46, 0xc0, 0x09, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0xef, 0xef,
    0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
    0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
    0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
    0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
    0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
    0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
    0x4a, 0x55, 0x4e, 0x4b, 0x34,
    };
    ASSERT_TRUE (processor.loadTakeFile (write ("good.wav", makeSine (330.0, 1.5, 48000.0), 48000.0)));
    const auto before = processor.currentTake();

    const auto file = folder.getChildFile ("crowd.aiff");
    ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes)));
    EXPECT_FALSE (processor.loadTakeFile (file));
    EXPECT_EQ (processor.currentTake(), before);
    EXPECT_EQ (sorvane::take::loadFailureText (file), "could not read crowd.aiff");

    // The same bytes as a project's saved take are refused too, rather than read without end.
    const juce::MemoryBlock block (bytes, sizeof (bytes));
    EXPECT_EQ (sorvane::take::decodeSavedTake (block.toBase64Encoding(), "crowd", 0.0, -1, -1, -1, -1), nullptr);
}

TEST_F (ProcessorTake, NoTakeEncodesAsNothingAndClearDropsTheTake)
{
    EXPECT_EQ (processor.currentTake(), nullptr);
    EXPECT_TRUE (processor.takeAsWav().isEmpty());

    ASSERT_TRUE (processor.loadTakeFile (write ("c.wav", makeSine (330.0, 1.5, 48000.0), 48000.0)));
    EXPECT_TRUE (processor.takeAsWav().isNotEmpty());
    processor.clearTake();
    EXPECT_EQ (processor.currentTake(), nullptr);
    EXPECT_TRUE (processor.takeAsWav().isEmpty());
}

// Ranges are forced into the audio and to at least 128 samples. Starting at -5 with length 50
// becomes 0 to 127; starting at 9990 of 10000 samples, the start moves back to 9872 so that 128
// samples still fit. A range that already fits, 2000 for 3000 samples, ends at 4999.
TEST_F (ProcessorTake, SetRangeAndRetrim)
{
    // 48 samples of silence, 9904 of tone and 48 of silence make exactly 10000, which the limits
    // in the cases below are worked out from.
    const auto audio = padWithSilence (makeSine (250.0, 10000 / 48000.0 - 0.002, 48000.0), 0.001, 0.001, 48000.0);
    ASSERT_EQ (audio.getNumSamples(), 10000);
    processor.publishTake (ostvel::VoiceSample::create (audio, 48000.0, "r"));
    const auto automatic = processor.currentTake();
    ASSERT_NE (automatic, nullptr);

    struct Case
    {
        // Both first and last are inclusive sample positions, hence the - 1 in the check.
        int start, length, first, last;
    };

    const Case cases[] = { { -5, 50, 0, 127 }, { 9990, 1000, 9872, 9999 }, { 2000, 3000, 2000, 4999 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + ", " + juce::String (c.length));
        processor.setTakeRange (c.start, c.length);
        const auto take = processor.currentTake();
        EXPECT_EQ (take->trimStart, c.first);
        EXPECT_EQ (take->steadyStart, c.first);
        EXPECT_EQ (take->trimStart + take->trimLength - 1, c.last);
        EXPECT_EQ (take->steadyLength, take->trimLength);
        EXPECT_EQ (take->name, "r");
    }

    // Relies on the last case having left the range at 2000 and 3000: asking for it again must
    // keep the same object and not publish a new one. Retrimming, in contrast, makes a new take
    // whose bounds equal the automatic ones from the start.
    const auto same = processor.currentTake();
    processor.setTakeRange (2000, 3000);
    EXPECT_EQ (processor.currentTake(), same);

    processor.retrimTake();
    const auto again = processor.currentTake();
    EXPECT_NE (again, same);
    EXPECT_EQ (again->trimStart, automatic->trimStart);
    EXPECT_EQ (again->trimLength, automatic->trimLength);
    EXPECT_EQ (again->steadyStart, automatic->steadyStart);
    EXPECT_EQ (again->steadyLength, automatic->steadyLength);

    processor.clearTake();
    // Without a take both calls must do nothing; neither may bring one into being.
    processor.setTakeRange (0, 500);
    processor.retrimTake();
    EXPECT_EQ (processor.currentTake(), nullptr);
}

// Freeing a take can be slow, and the audio thread would miss its take if the lock were held
// meanwhile. A custom deleter observes the moment of release and asks whether the lock is free
// then.
TEST_F (ProcessorTake, ThePreviousTakeIsReleasedOutsideTheLock)
{
    bool released = false;
    bool lockWasFree = false;
    auto& mutex = processor.takeMutex;

    std::shared_ptr<const ostvel::VoiceSample> watched (
        new ostvel::VoiceSample(),
        [&] (const ostvel::VoiceSample* t)
        {
            // Another thread tries the lock, as the audio thread would at the next block.
            std::thread probe ([&] {
                if (mutex.try_lock())
                {
                    lockWasFree = true;
                    mutex.unlock();
                }
            });
            probe.join();
            released = true;
            delete t;
        });

    // Moved, not copied, so the processor holds the only reference. The deleter refers to locals
    // of this test, so the take must be gone before the test body ends; the fixture's processor
    // outlives them.
    processor.publishTake (std::move (watched));
    EXPECT_FALSE (released);

    // The audio thread's copy keeps the take alive past a replacement.
    auto audioThreadCopy = processor.currentTake();
    processor.clearTake();
    EXPECT_FALSE (released);
    audioThreadCopy.reset();
    EXPECT_TRUE (released);
    EXPECT_TRUE (lockWasFree);

    // In the first half the last reference was dropped by the test itself, outside any processor
    // call. Here nobody else holds a copy, so clearTake() runs the deleter, and this is where
    // releasing under the lock would show.
    released = lockWasFree = false;
    processor.publishTake (std::shared_ptr<const ostvel::VoiceSample> (
        new ostvel::VoiceSample(),
        [&] (const ostvel::VoiceSample* t)
        {
            std::thread probe ([&] {
                if (mutex.try_lock())
                {
                    lockWasFree = true;
                    mutex.unlock();
                }
            });
            probe.join();
            released = true;
            delete t;
        }));
    processor.clearTake();
    EXPECT_TRUE (released);
    EXPECT_TRUE (lockWasFree);
}

// Three notes of 96000 samples fill 288000 of the snapshot's 768001, and the take must have the
// length given, not the capacity. The root comes from the last argument, 45, the lowest note of
// the phrase.
TEST_F (ProcessorTake, FreezeOfARenderedPhraseBecomesATakeOfItsLength)
{
    // Sets the rate the processor reports without preparing it for playback; the take's rate and
    // the duration in its name depend on it.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    int length = 0;
    const auto snapshot = renderPhrase (48000.0, 6.0, length);

    ASSERT_TRUE (processor.takeFromSnapshot (snapshot, length, 2, 45));
    const auto take = processor.currentTake();
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->audio.getNumSamples(), length);
    EXPECT_EQ (take->audio.getNumChannels(), 2);
    EXPECT_EQ (take->sampleRate, 48000.0);
    EXPECT_TRUE (take->name.startsWith ("Freeze "));
    EXPECT_TRUE (take->name.endsWith ("  6.0 s"));
    EXPECT_EQ (sampleRoot (processor), 45.0f);
    EXPECT_TRUE (take->isUsable());
}

// 1024 samples are the least that makes a take. A length of 100000000 is far beyond the 768001
// samples in the buffer and still gives a take, so the length is limited to what exists. The
// lowest note of -1 means none is known, and the root then stays at 60.
TEST_F (ProcessorTake, FreezesThatMakeNoTake)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    int length = 0;
    const auto phrase = renderPhrase (48000.0, 2.0, length);
    juce::AudioBuffer<float> silence (2, 16 * 48000 + 1);
    silence.clear();

    struct Case
    {
        const char* what;
        const juce::AudioBuffer<float>* snapshot;
        int length;
        bool made;
    };

    const Case cases[] = {
        { "silence", &silence, 48000, false },
        { "1023 samples", &phrase, 1023, false },
        { "1024 samples", &phrase, 1024, true },
        { "length beyond the capacity", &phrase, 100000000, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.clearTake();
        EXPECT_EQ (processor.takeFromSnapshot (*c.snapshot, c.length, 2, -1), c.made);
        EXPECT_EQ (processor.currentTake() != nullptr, c.made);
        EXPECT_EQ (sampleRoot (processor), 60.0f);
    }

    // A channel count of 0 is raised to 1 and does not give a take without channels.
    processor.takeFromSnapshot (phrase, length, 0, -1);
    EXPECT_EQ (processor.currentTake()->audio.getNumChannels(), 1);
}

// The root belongs to the snapshot: a lower note played after the FREEZE and before the take is made does not move
// it.
TEST (TakeFreeze, TheRootIsTheLowestNoteWhenTheSnapshotWasMade)
{
    using juce::MidiMessage;
    sorvane::SorvaneProcessor p;
    torvik::testing::preparePlainSine (p, 48000.0);
    torvik::testing::render (p, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 110) } }, 24000);

    // The request is only a flag until audio is processed; the block rendered next serves it,
    // which is why the snapshot is checked after that call.
    p.capture.requestFreeze();
    torvik::testing::render (p, {}, 512);
    ASSERT_TRUE (p.capture.isSnapshotReady());
    torvik::testing::render (p, { { 0, MidiMessage::noteOn (1, 36, (juce::uint8) 110) } }, 512);
    // Confirms that the live lowest note has really moved to 36, as otherwise the root of 60 below
    // would prove nothing.
    ASSERT_EQ (p.capture.lowestNote, 36);

    ASSERT_TRUE (p.freezeTake());
    EXPECT_EQ (sampleRoot (p), 60.0f);

    // The next snapshot carries the new lowest note.
    p.capture.requestFreeze();
    torvik::testing::render (p, {}, 512);
    ASSERT_TRUE (p.freezeTake());
    EXPECT_EQ (sampleRoot (p), 36.0f);
}

// FREEZE while playing: the audio thread starts a note every block, so the lowest note changes all the time, and
// serves the FREEZE requests; the message thread makes takes of the snapshots a little after they are ready, while
// the audio thread plays on. Every take's root is a note that was played, and the threads share nothing unguarded.
TEST (TakeFreeze, FreezingWhilePlayingHandsTheRootOverWithTheAudio)
{
    using juce::MidiMessage;
    sorvane::SorvaneProcessor p;
    torvik::testing::preparePlainSine (p, 48000.0, 256);
    // Plays 4096 samples before the thread starts, so that even the first snapshot has more than
    // the 1024 samples a take needs.
    torvik::testing::render (p, { { 0, MidiMessage::noteOn (1, 72, (juce::uint8) 110) } }, 4096, 256);

    const int notes[] { 72, 40, 64, 48, 56 };
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        // The limit on rounds ends the thread even if stop is never set.
        for (int round = 0; ! stop.load() && round < 100000; ++round)
        {
            // Each note starts a new phrase, as after a gap of more than 16 s: it becomes the lowest note.
            const auto note = notes[round % 5];
            p.capture.lowestNoteWindow = 0;
            midi.clear();
            midi.addEvent (MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
            midi.addEvent (MidiMessage::noteOff (1, note), 200);
            p.processBlock (block, midi);
        }
    });

    int takes = 0;
    // Twelve takes or 20 s, whichever comes first. The inner wait watches the same deadline, so a
    // request that is never served cannot hang the test.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (takes < 12 && juce::Time::getMillisecondCounter() < deadline)
    {
        p.capture.requestFreeze();
        while (! p.capture.isSnapshotReady() && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
        std::this_thread::sleep_for (std::chrono::milliseconds (3)); // the audio thread plays on meanwhile
        // An attempt that gives no take is not counted, and the loop simply asks again.
        if (p.freezeTake())
        {
            ++takes;
            const auto root = (int) sampleRoot (p);
            // An ASSERT here would leave the test while the audio thread is still joinable, and
            // destroying such a std::thread ends the program.
            EXPECT_TRUE (std::find (std::begin (notes), std::end (notes), root) != std::end (notes)) << root;
        }
    }
    // The thread uses p, stop and notes by reference, so it has to be joined before they go out of
    // scope. Afterwards one take is enough to pass, which leaves room for slow machines.
    stop.store (true);
    audio.join();
    EXPECT_GT (takes, 0);
}

// The time is passed in and not read from the clock, so the text can be known beforehand; the
// seconds are dropped. 681600 / 48000 is 14.2 s, and 768001, a full snapshot at that rate, rounds
// to 16.0 s.
TEST (TakeFreeze, NameCarriesTheTimeAndLength)
{
    const juce::Time when (2024, 2, 9, 21, 7, 30, 0, true);
    EXPECT_EQ (sorvane::take::freezeName (681600, 48000.0, when), "Freeze 21:07  14.2 s");
    EXPECT_EQ (sorvane::take::freezeName (768001, 48000.0, when), "Freeze 21:07  16.0 s");
}
