#include "plugin/ControllerProfiles.h"
#include "patches/UserPatches.h"
#include "platform/Settings.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeWav.h"
#include "sky/Resources.h"
#include "support/PresetsFolder.h"
#include "support/ProcessorHarness.h"
#include "support/StateBlocks.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <thread>

namespace sorvane
{
namespace
{
using torvik::testing::makeStateBlock;

const char* const twelveTone = "! test.scl\n"
                               "A small test scale\n"
                               " 3\n"
                               "!\n"
                               " 6/5\n"
                               " 701.955\n"
                               " 2/1\n";

/** Everything the state carries, as a processor shows it. */
struct Observed
{
    std::vector<float> values;
    std::vector<int> slots, backup;
    int profile = 0, program = 0, quadFocus = 0;
    bool scopeOn = false, mixerFocus = false, reverse = false, random = false, live = false;
    std::uint32_t seed = 0;
    juce::String scaleName, scaleText, liveTitle, liveJson, liveFile;
    float weekOffset = 0.0f;
};

Observed observe (SorvaneProcessor& p)
{
    Observed o;
    for (auto* parameter : p.getParameters())
        o.values.push_back (parameter->getValue());
    for (int cc = 0; cc < CcMap::numControllers; ++cc)
    {
        o.slots.push_back (p.ccMap.slots[(size_t) cc].load());
        o.backup.push_back (p.ccMap.backup[(size_t) cc]);
    }
    o.profile = p.ccMap.profileIndex;
    o.program = p.program;
    o.quadFocus = p.quadFocus.load();
    o.scopeOn = p.scopeOn.load();
    o.mixerFocus = p.mixerFocus.load();
    o.reverse = p.skyReverse.load();
    o.random = p.skyRandom.load();
    o.seed = p.skySeed.load();
    o.scaleName = p.scaleName;
    o.scaleText = p.scaleText;
    o.live = p.isLiveWeek();
    o.liveTitle = p.liveTitle;
    o.liveJson = p.liveJson;
    o.liveFile = p.liveWeekFile();
    o.weekOffset = p.weekOffset.load();
    return o;
}

void expectSame (const Observed& a, const Observed& b)
{
    ASSERT_EQ (a.values.size(), b.values.size());
    for (size_t i = 0; i < a.values.size(); ++i)
        EXPECT_FLOAT_EQ (a.values[i], b.values[i]) << "parameter " << i;
    EXPECT_EQ (a.slots, b.slots);
    // The backup means something only while a profile is active.
    if (a.profile != 0)
        EXPECT_EQ (a.backup, b.backup);
    EXPECT_EQ (a.profile, b.profile);
    EXPECT_EQ (a.program, b.program);
    EXPECT_EQ (a.quadFocus, b.quadFocus);
    EXPECT_EQ (a.scopeOn, b.scopeOn);
    EXPECT_EQ (a.mixerFocus, b.mixerFocus);
    EXPECT_EQ (a.reverse, b.reverse);
    EXPECT_EQ (a.random, b.random);
    EXPECT_EQ (a.seed, b.seed);
    EXPECT_EQ (a.scaleName, b.scaleName);
    EXPECT_EQ (a.scaleText, b.scaleText);
    EXPECT_EQ (a.live, b.live);
    EXPECT_EQ (a.liveTitle, b.liveTitle);
    EXPECT_TRUE (a.liveJson == b.liveJson) << "the saved week texts differ";
    EXPECT_EQ (a.liveFile, b.liveFile);
    EXPECT_FLOAT_EQ (a.weekOffset, b.weekOffset);
}

juce::MemoryBlock saved (SorvaneProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (SorvaneProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

void restoreText (SorvaneProcessor& p, const juce::String& xml)
{
    restore (p, makeStateBlock (xml));
}

/** A week file text that passes the week check: built-in week 3. */
juce::String weekText()
{
    return builtInWeekJson (3);
}

void installWeek (SorvaneProcessor& p, const juce::String& path)
{
    const auto check = ostvel::checkDataset (weekText(), "Saved Week");
    ASSERT_TRUE (check.error.isEmpty()) << check.error;
    p.installLiveWeek (check, juce::File (path), weekText());
}

/** Moves every parameter away from its default to a legal value of its own. */
void setEveryParameter (SorvaneProcessor& p)
{
    juce::Random random (99);
    for (auto* parameter : p.getParameters())
    {
        const auto steps = parameter->getNumSteps();
        auto value = random.nextFloat();
        if (steps > 1 && steps < 1000)
            value = (float) random.nextInt (steps) / (float) (steps - 1);
        parameter->setValueNotifyingHost (value);
    }
}

float plainValue (SorvaneProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

/** The XML of a fresh processor's state, to edit into older or damaged documents. */
std::unique_ptr<juce::XmlElement> freshStateXml()
{
    SorvaneProcessor fresh;
    const auto block = saved (fresh);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::XmlElement* paramElement (juce::XmlElement& root, const char* id)
{
    return root.getChildByAttribute ("id", id);
}

//======================================================================================================================
TEST (ProcessorState, RoundTripReproducesEveryKey)
{
    SorvaneProcessor first;
    setEveryParameter (first);
    first.bindController (5, first.parameterIndexOf ("gravity"));
    first.bindController (99, first.parameterIndexOf ("frame"));
    first.selectControllerProfile (profiles::find ("Hydrasynth"));
    first.bindController (3, first.parameterIndexOf ("edge")); // over the profile's own CC 3
    first.program = juce::jmax (0, first.getNumPrograms() - 1);
    first.scopeOn = false;
    first.mixerFocus = true;
    first.quadFocus = 3;
    first.setWeekOrder (true, true);
    juce::String error;
    ASSERT_TRUE (first.loadScale (twelveTone, "test.scl", error)) << error;
    installWeek (first, "/tmp/weeks/saved.json");
    first.setWeekOffset (0.375f);

    const auto block = saved (first);
    SorvaneProcessor second;
    second.history.checkpoint();
    restore (second, block);

    expectSame (observe (first), observe (second));
    EXPECT_EQ (second.liveWeekFile(), "/tmp/weeks/saved.json");
    EXPECT_EQ (second.ccMap.boundTo (3), second.parameterIndexOf ("edge"));
    // A restored live week keeps the undo history.
    EXPECT_EQ (second.history.undoStack.size(), 1u);

    // The second instance writes the same document again.
    EXPECT_EQ (torvik::testing::stateText (saved (second)), torvik::testing::stateText (block));
}

TEST (ProcessorState, TheTakeTravelsWithTheProjectBitExactly)
{
    const auto folder = torvik::testing::makeScratchFolder ("state-take");
    const auto file = folder.getChildFile ("hum.wav");
    const auto tone = torvik::testing::padWithSilence (torvik::testing::makeSine (220.0, 4.0, 44100.0), 0.3, 0.3, 44100.0);
    ASSERT_TRUE (torvik::testing::writeAudioFile (file, tone, 44100.0));

    SorvaneProcessor first;
    ASSERT_TRUE (first.loadTakeFile (file));
    first.setTakeRange (20000, 60000);
    const auto take = first.currentTake();
    ASSERT_NE (take, nullptr);

    const auto block = saved (first);
    SorvaneProcessor second;
    restore (second, block);
    const auto restored = second.currentTake();
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->name, take->name);
    EXPECT_EQ (restored->sampleRate, take->sampleRate);
    EXPECT_EQ (restored->trimStart, take->trimStart);
    EXPECT_EQ (restored->trimLength, take->trimLength);
    EXPECT_EQ (restored->steadyStart, take->steadyStart);
    EXPECT_EQ (restored->steadyLength, take->steadyLength);
    EXPECT_EQ (second.takeAsWav(), first.takeAsWav());

    // The audio lives with the processor, not as a property of the parameter tree.
    EXPECT_FALSE (second.parameters.state.hasProperty ("takeAudio"));

    // A project saved without a take clears the one playing.
    SorvaneProcessor empty;
    restore (second, saved (empty));
    EXPECT_EQ (second.currentTake(), nullptr);
}

TEST (ProcessorState, DamagedTakeDataKeepsEverythingElse)
{
    SorvaneProcessor first;
    first.parameters.getParameter ("gravity")->setValueNotifyingHost (0.25f);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved (first).getData(), (int) saved (first).getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("takeAudio", "this is not a wave file");
    xml->setAttribute ("takeRate", 44100.0);

    SorvaneProcessor second;
    restoreText (second, xml->toString());
    EXPECT_NEAR (plainValue (second, "gravity"), 0.25f, 1.0e-6f);
    EXPECT_EQ (second.currentTake(), nullptr);
}

TEST (ProcessorState, RoundTripWithoutScaleProfileOrLiveWeek)
{
    SorvaneProcessor first;
    setEveryParameter (first);
    first.ccMap.clear();
    first.bindController (64, first.parameterIndexOf ("hold"));

    SorvaneProcessor second;
    juce::String error;
    ASSERT_TRUE (second.loadScale (twelveTone, "old.scl", error));
    installWeek (second, "/tmp/other.json");
    second.history.checkpoint();
    restore (second, saved (first));

    EXPECT_TRUE (second.scaleName.isEmpty());
    // The built-in week replaces the live one at the next asynchronous update, even when its index was loaded last.
    second.handleAsyncUpdate();
    EXPECT_FALSE (second.isLiveWeek());
    EXPECT_TRUE (second.history.undoStack.empty());
    expectSame (observe (first), observe (second));

    const auto text = torvik::testing::stateText (saved (first));
    EXPECT_FALSE (text.contains ("scala="));
    EXPECT_FALSE (text.contains ("mapBeforeProfile"));
    EXPECT_TRUE (text.contains ("controllerProfile=\"none\""));
}

/** A project whose "week" is the given built-in week, playing a live week saved with it when `live`. */
juce::MemoryBlock weekProject (int week, bool live)
{
    SorvaneProcessor source;
    torvik::testing::setParameter (source, "week", (float) week);
    if (live)
        installWeek (source, "/tmp/weeks/live.json");
    return saved (source);
}

// Whatever was queued before it, a restore that brings a live week back leaves that week playing, and the next save
// carries its text again.
TEST (ProcessorState, ALiveWeekBroughtBackPlaysWhateverWeekWasQueued)
{
    struct Case
    {
        const char* name;
        std::function<void (SorvaneProcessor&)> before; ///< what happens before the restore
        std::function<void (SorvaneProcessor&)> after;  ///< what happens after it, before the update runs
    };

    const Case cases[] {
        { "a built-in week project restored just before",
          [] (SorvaneProcessor& p) { restore (p, weekProject (5, false)); }, {} },
        { "a built-in week project of the same week restored just before",
          [] (SorvaneProcessor& p) { restore (p, weekProject (2, false)); }, {} },
        { "a week the audio thread asked for after a patch changed it",
          [] (SorvaneProcessor& p)
          {
              torvik::testing::setParameter (p, "week", 7.0f);
              torvik::testing::render (p, {}, 512);
              ASSERT_EQ (p.pendingWeekIndex.load(), 7);
          },
          {} },
        { "a block that read the old week before the restore asks for it after",
          [] (SorvaneProcessor& p) { torvik::testing::setParameter (p, "week", 7.0f); },
          [] (SorvaneProcessor& p)
          {
              p.pendingWeekIndex.store (7);
              p.triggerAsyncUpdate();
          } },
        { "nothing queued", {}, {} },
    };

    const auto project = weekProject (2, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SorvaneProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.cancelPendingUpdate();
        if (c.before)
            c.before (p);
        p.history.checkpoint();

        restore (p, project);
        if (c.after)
            c.after (p);
        p.handleUpdateNowIfNeeded();
        p.handleAsyncUpdate();
        torvik::testing::render (p, {}, 512); // a block after the restore asks for nothing
        p.handleAsyncUpdate();

        EXPECT_TRUE (p.isLiveWeek());
        EXPECT_EQ (p.liveWeekFile(), "/tmp/weeks/live.json");
        EXPECT_TRUE (p.liveJson == weekText());
        EXPECT_EQ (plainValue (p, "week"), 2.0f);
        EXPECT_EQ (p.history.undoStack.size(), 1u); // kept across a restore that brings a live week back

        const auto text = torvik::testing::stateText (saved (p));
        EXPECT_TRUE (text.contains ("live=\"1\""));
        EXPECT_TRUE (text.contains ("liveFile=\"/tmp/weeks/live.json\""));
        EXPECT_EQ (torvik::testing::stateText (saved (p)), torvik::testing::stateText (project));
    }
}

TEST (ProcessorState, WrittenDocumentHasTheKeysInItsOwnForm)
{
    SorvaneProcessor p;
    p.skySeed = 0xfffffff0u;
    const auto xml = freshStateXml();
    const auto block = saved (p);
    const auto doc = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getTagName(), "SORVANE");
    EXPECT_EQ (doc->getIntAttribute ("orbitChoices"), 6);
    EXPECT_EQ (doc->getIntAttribute ("fileBarChoices"), 6);
    EXPECT_EQ (doc->getStringAttribute ("skySeed"), "4294967280");
    auto* map = doc->getChildByName ("midiMap");
    ASSERT_NE (map, nullptr);
    ASSERT_EQ (map->getNumChildElements(), 2);
    EXPECT_EQ (map->getChildElement (0)->getIntAttribute ("cc"), 11);
    EXPECT_EQ (map->getChildElement (0)->getStringAttribute ("param"), "space");
    EXPECT_EQ (map->getChildElement (1)->getIntAttribute ("cc"), 22);
    EXPECT_EQ (map->getChildElement (1)->getStringAttribute ("param"), "shimmer");
}

/** A state block stored byte for byte as this instrument wrote it: every kind of key the state carries (parameters,
    controller map and profile, scale, view choices; the live week's keys empty) and a stereo take trimmed by hand. */
juce::MemoryBlock storedProject()
{
    juce::MemoryBlock block;
    juce::File (TORVIK_TEST_FIXTURES).getChildFile ("states").getChildFile ("project-with-take.bin").loadFileAsData (block);
    return block;
}

/** Sets a processor up as the stored project was when it was written. */
void setUpStoredProject (SorvaneProcessor& p)
{
    setEveryParameter (p);
    p.bindController (5, p.parameterIndexOf ("gravity"));
    p.selectControllerProfile (profiles::find ("Hydrasynth"));
    p.bindController (3, p.parameterIndexOf ("edge"));
    p.program = 2;
    p.scopeOn = false;
    p.mixerFocus = true;
    p.quadFocus = 2;
    p.setWeekOrder (true, false);
    juce::String error;
    ASSERT_TRUE (p.loadScale (twelveTone, "test.scl", error)) << error;
    p.setWeekOffset (0.25f);

    const auto folder = torvik::testing::makeScratchFolder ("stored-project");
    const auto file = folder.getChildFile ("pad.wav");
    auto tone = torvik::testing::makeSine (330.0, 0.3, 8000.0, 0.5f, 2);
    tone.applyGain (1, 0, tone.getNumSamples(), 0.5f);
    ASSERT_TRUE (torvik::testing::writeAudioFile (file, torvik::testing::padWithSilence (tone, 0.05, 0.05, 8000.0), 8000.0));
    ASSERT_TRUE (p.loadTakeFile (file));
    p.setTakeRange (300, 1500);
    folder.getParentDirectory().deleteRecursively();
}

/** Where two blocks first differ, for a failure's message. */
juce::String firstDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto common = juce::jmin (a.getSize(), b.getSize());
    for (size_t i = 0; i < common; ++i)
        if (a[(int) i] != b[(int) i])
            return "byte " + juce::String ((juce::int64) i);
    return a.getSize() == b.getSize() ? juce::String ("none") : "the sizes " + juce::String ((juce::int64) a.getSize())
                                                                   + " and " + juce::String ((juce::int64) b.getSize());
}

// The state's form stays as stored projects have it: a project set up as the stored one was is saved as the same
// bytes, and the stored project opened and saved again gives its own bytes back.
TEST (ProcessorState, ProjectsAreSavedByteForByteInTheStoredForm)
{
    const auto stored = storedProject();
    ASSERT_GT (stored.getSize(), 1000u);

    SorvaneProcessor made;
    setUpStoredProject (made);
    const auto fromScratch = saved (made);
    EXPECT_TRUE (fromScratch == stored) << firstDifference (fromScratch, stored);

    SorvaneProcessor opened;
    restore (opened, stored);
    ASSERT_NE (opened.currentTake(), nullptr);
    EXPECT_EQ (opened.currentTake()->trimStart, 300);
    const auto again = saved (opened);
    EXPECT_TRUE (again == stored) << firstDifference (again, stored);
}

/** The stored project with a stretch of its take's audio text damaged (characters no base-64 text holds). */
juce::MemoryBlock storedProjectWithDamagedTake()
{
    juce::MemoryBlock block;
    juce::File (TORVIK_TEST_FIXTURES).getChildFile ("states").getChildFile ("project-with-damaged-take.bin")
        .loadFileAsData (block);
    return block;
}

// A project whose take cannot be read comes back in everything else, keeps the take that was playing, and says so:
// to the caller that names the file, and once to the editor's status line.
TEST (ProcessorState, AProjectWhoseTakeIsDamagedComesBackAllButItsTakeAndSaysSo)
{
    const auto damaged = storedProjectWithDamagedTake();
    ASSERT_GT (damaged.getSize(), 1000u);

    SorvaneProcessor whole;
    restore (whole, storedProject());

    const juce::String sentence ("The take saved in this project could not be restored. Its audio text is damaged.");
    const struct
    {
        const char* what;
        const char* savedIn;
        juce::String notWhole;
    } cases[] = {
        { "a host's restore", nullptr, sentence },
        { "a state file", "/home/ann/pad.state",
          "The take saved in /home/ann/pad.state could not be restored. Its audio text is damaged." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SorvaneProcessor p;
        const auto folder = torvik::testing::makeScratchFolder ("damaged-take");
        const auto file = folder.getChildFile ("before.wav");
        ASSERT_TRUE (torvik::testing::writeAudioFile (file, torvik::testing::makeSine (220.0, 0.5, 8000.0, 0.5f, 1),
                                                      8000.0));
        ASSERT_TRUE (p.loadTakeFile (file));
        const auto before = p.currentTake();

        const auto outcome = c.savedIn == nullptr ? p.restoreState (damaged.getData(), (int) damaged.getSize())
                                                  : p.restoreState (damaged.getData(), (int) damaged.getSize(),
                                                                    c.savedIn);
        EXPECT_EQ (outcome.refusal, "");
        EXPECT_EQ (outcome.notWhole, c.notWhole);
        expectSame (observe (p), observe (whole));
        EXPECT_EQ (p.currentTake(), before) << "the take that was playing stays";

        EXPECT_EQ (p.takeRestoreMessage(), c.notWhole);
        EXPECT_EQ (p.takeRestoreMessage(), "") << "told once";

        // A restore that comes back whole leaves nothing to tell, even when what came before was never taken.
        restore (p, damaged);
        restore (p, storedProject());
        EXPECT_EQ (p.takeRestoreMessage(), "");
        folder.deleteRecursively();
    }
}

/** The take a saved project brings back, read from its block as a fresh instance reads it. */
std::shared_ptr<const ostvel::VoiceSample> takeSavedIn (const juce::MemoryBlock& block)
{
    SorvaneProcessor opened;
    restore (opened, block);
    return opened.currentTake();
}

/** The take's audio text in a saved block. */
juce::String savedTakeAudio (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml != nullptr ? xml->getStringAttribute ("takeAudio") : juce::String();
}

// Whatever changes the take between two saves, the second save holds the take as it is then: its audio written as
// the take encodes now, its name and bounds its own, and a fresh instance brings exactly that take back.
TEST (ProcessorState, ATakeChangedBetweenTwoSavesIsSavedAsItIsThen)
{
    const auto folder = torvik::testing::makeScratchFolder ("changed-take");
    const auto writeTone = [&folder] (const char* name, double frequency, double seconds, int channels)
    {
        const auto file = folder.getChildFile (name);
        const auto tone = torvik::testing::padWithSilence (
            torvik::testing::makeSine (frequency, seconds, 16000.0, 0.5f, channels), 0.2, 0.2, 16000.0);
        EXPECT_TRUE (torvik::testing::writeAudioFile (file, tone, 16000.0));
        return file;
    };
    const auto first = writeTone ("first.wav", 220.0, 1.0, 2);
    const auto second = writeTone ("second.wav", 330.0, 1.5, 1);

    struct Case
    {
        const char* change;
        std::function<void (SorvaneProcessor&)> make;
        bool audioChanges;
    };
    const Case cases[] = {
        { "replaced by another file", [&] (SorvaneProcessor& p) { ASSERT_TRUE (p.loadTakeFile (second)); }, true },
        { "trimmed", [] (SorvaneProcessor& p) { p.setTakeRange (4000, 6000); }, false },
        { "trimmed, then trimmed back by the automatic trim",
          [] (SorvaneProcessor& p)
          {
              p.setTakeRange (4000, 6000);
              p.retrimTake();
          },
          false },
        { "frozen",
          [] (SorvaneProcessor& p)
          {
              p.setRateAndBufferSizeDetails (16000.0, 512);
              const auto phrase = torvik::testing::makeSaw (110.0, 0.5, 16000.0);
              ASSERT_TRUE (p.takeFromSnapshot (phrase, phrase.getNumSamples(), 1, -1));
          },
          true },
        { "restored from another project",
          [&] (SorvaneProcessor& p)
          {
              SorvaneProcessor other;
              ASSERT_TRUE (other.loadTakeFile (second));
              other.setTakeRange (1000, 9000);
              restore (p, saved (other));
          },
          true },
        { "cleared", [] (SorvaneProcessor& p) { p.clearTake(); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        SorvaneProcessor p;
        ASSERT_TRUE (p.loadTakeFile (first));
        const auto before = saved (p);
        c.make (p);
        const auto after = saved (p);
        const auto now = p.currentTake();

        EXPECT_EQ (savedTakeAudio (after) != savedTakeAudio (before), c.audioChanges);
        if (now == nullptr)
        {
            EXPECT_TRUE (savedTakeAudio (after).isEmpty());
            EXPECT_EQ (takeSavedIn (after), nullptr);
            continue;
        }
        EXPECT_EQ (savedTakeAudio (after), take::encodeWav (*now));
        const auto back = takeSavedIn (after);
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (back->name, now->name);
        EXPECT_EQ (back->audio.getNumSamples(), now->audio.getNumSamples());
        EXPECT_EQ (back->audio.getNumChannels(), now->audio.getNumChannels());
        EXPECT_EQ (back->trimStart, now->trimStart);
        EXPECT_EQ (back->trimLength, now->trimLength);
        EXPECT_EQ (back->steadyStart, now->steadyStart);
        EXPECT_EQ (back->steadyLength, now->steadyLength);
    }
    folder.getParentDirectory().deleteRecursively();
}

/** A saved take's text of `frames` frames of a stereo 16-bit WAV at the rate, with the samples given by `sample`
    (frame, channel), the bits of each sample `bits`, and `extra` bytes of a metadata chunk after the audio. */
juce::String savedWavText (double rate, int frames, int bits, size_t extra,
                           const std::function<float (int, int)>& sample)
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, sample (i, c));
    juce::MemoryBlock bytes;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), rate, 2, bits, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    }
    if (extra > 0)
    {
        // A chunk the readers pass over, and the RIFF size grown by it.
        juce::MemoryOutputStream out (bytes, true);
        out.write ("junk", 4);
        out.writeInt ((int) extra);
        out.writeRepeatedByte (0, extra);
        out.flush();
        const auto riff = (juce::uint32) bytes.getSize() - 8;
        bytes.copyFrom (&riff, 4, 4);
    }
    return bytes.toBase64Encoding();
}

// A project's take text is kept as it came when the take holds exactly its samples, and made anew from the take
// otherwise: whichever, the project saved again brings the same take back, and its text is a 16-bit WAV at the
// take's rate.
TEST (ProcessorState, ATakeRestoredFromItsTextIsSavedWithItAsItCame)
{
    const auto tone = [] (int i, int c) { return 0.5f * (float) std::sin (0.03 * i + c); };
    // The writer's 16 bits hold -32767 at most below zero; a sample of -32768 reads as -1 and the writer would make
    // it -32767 again.
    const auto lowest = [] (int i, int c) { return i % 100 == 0 ? -1.0f : 0.4f * (float) std::sin (0.05 * i + c); };

    struct Case
    {
        const char* what;
        juce::String text;
        double rate; ///< the saved "takeRate"
        bool kept;
    };
    auto withLowest = savedWavText (16000.0, 8000, 16, 0, lowest);
    {
        // Every hundredth sample made -32768, which this instrument's writer never writes.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (bytes.fromBase64Encoding (withLowest));
        auto* samples = static_cast<char*> (bytes.getData()) + bytes.getSize() - 8000 * 4;
        for (int i = 0; i < 8000; i += 100)
            for (int c = 0; c < 2; ++c)
                samples[i * 4 + c * 2] = 0, samples[i * 4 + c * 2 + 1] = (char) 0x80;
        withLowest = bytes.toBase64Encoding();
    }
    const Case cases[] = {
        { "16-bit stereo at its rate", savedWavText (16000.0, 8000, 16, 0, tone), 16000.0, true },
        { "16-bit stereo with samples this writer never makes", withLowest, 16000.0, true },
        { "16-bit stereo, no rate saved beside it", savedWavText (16000.0, 8000, 16, 0, tone), 0.0, true },
        { "24-bit", savedWavText (16000.0, 8000, 24, 0, tone), 16000.0, false },
        { "played at another rate than its header's", savedWavText (16000.0, 8000, 16, 0, tone), 22050.0, false },
        { "with a large chunk beside its audio", savedWavText (16000.0, 8000, 16, 20000, tone), 16000.0, false },
        { "a little with a small chunk beside its audio", savedWavText (16000.0, 8000, 16, 100, tone), 16000.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto xml = freshStateXml();
        xml->setAttribute ("takeAudio", c.text);
        xml->setAttribute ("takeName", "kept");
        if (c.rate > 0.0)
            xml->setAttribute ("takeRate", c.rate);
        xml->setAttribute ("takeTrimStart", 100);
        xml->setAttribute ("takeTrimLength", 6000);
        xml->setAttribute ("takeSteadyStart", 1000);
        xml->setAttribute ("takeSteadyLength", 3000);

        SorvaneProcessor p;
        restoreText (p, xml->toString());
        const auto take = p.currentTake();
        ASSERT_NE (take, nullptr);
        const auto again = saved (p);
        const auto text = savedTakeAudio (again);
        EXPECT_EQ (text == c.text, c.kept);
        if (! c.kept)
            EXPECT_EQ (text, take::encodeWav (*take));

        const auto back = takeSavedIn (again);
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (back->sampleRate, take->sampleRate);
        EXPECT_EQ (back->trimStart, 100);
        EXPECT_EQ (back->steadyLength, 3000);
        ASSERT_EQ (back->audio.getNumSamples(), take->audio.getNumSamples());
        // Kept, the samples come back as they were; made anew, as 16 bits hold them.
        for (int i = 0; i < take->audio.getNumSamples(); i += 97)
            EXPECT_NEAR (back->audio.getSample (1, i), take->audio.getSample (1, i), c.kept ? 0.0f : 1.0f / 32768.0f);
    }
}

// A host saves on its own thread while the musician changes the take: every save holds one take whole, its audio
// with its own name and bounds.
TEST (ProcessorStateThreads, ASaveWhileTheTakeChangesHoldsOneTakeWhole)
{
    const auto stereo = [] (double seconds) { return torvik::testing::makeSine (220.0, seconds, 8000.0, 0.5f, 2); };
    const auto shortTake = ostvel::VoiceSample::create (stereo (0.5), 8000.0, "short");
    const auto longTake = ostvel::VoiceSample::create (stereo (1.5), 8000.0, "long");
    ASSERT_NE (shortTake, nullptr);
    ASSERT_NE (longTake, nullptr);
    const std::map<juce::String, juce::String> texts { { "short", take::encodeWav (*shortTake) },
                                                       { "long", take::encodeWav (*longTake) } };

    SorvaneProcessor p;
    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, mixed { 0 };
    std::thread host ([&]
    {
        while (! stop.load())
        {
            const auto block = saved (p);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            if (xml == nullptr)
                continue;
            const auto name = xml->getStringAttribute ("takeName");
            if (name.isNotEmpty() && (texts.count (name) == 0 || texts.at (name) != xml->getStringAttribute ("takeAudio")))
                ++mixed;
            ++saves;
        }
    });

    for (int i = 0; i < 200 || saves.load() < 50; ++i)
    {
        p.publishTake (i % 3 == 2 ? nullptr : (i % 2 == 0 ? shortTake : longTake));
        if (i % 5 == 0)
            p.setTakeRange (100 + i, 1000);
    }
    stop.store (true);
    host.join();
    EXPECT_EQ (mixed.load(), 0);
}

// A host restores on a thread of its own while the editor's timer asks for what to show: the sentence of a project
// whose take is damaged is handed over whole, once.
TEST (ProcessorStateThreads, ARestoreOnTheHostsThreadLeavesItsSentenceForTheEditor)
{
    const auto damaged = storedProjectWithDamagedTake();
    SorvaneProcessor p;
    std::atomic<bool> restored { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 3; ++i)
            restore (p, damaged);
        restored.store (true);
    });

    juce::StringArray taken;
    while (! restored.load())
        if (const auto message = p.takeRestoreMessage(); message.isNotEmpty())
            taken.add (message);
    host.join();
    if (const auto message = p.takeRestoreMessage(); message.isNotEmpty())
        taken.add (message);

    ASSERT_FALSE (taken.isEmpty());
    for (const auto& message : taken)
        EXPECT_EQ (message, "The take saved in this project could not be restored. Its audio text is damaged.");
    EXPECT_LE (taken.size(), 3);
}

//======================================================================================================================
struct MigrationCase
{
    const char* what;
    std::function<void (juce::XmlElement&)> edit;
    std::function<void (SorvaneProcessor&)> check;
};

TEST (ProcessorState, OlderProjectsMigrate)
{
    const MigrationCase cases[] = {
        { "no orbitChoices: old 16 bars",
          [] (juce::XmlElement& x) {
              x.removeAttribute ("orbitChoices");
              paramElement (x, "orbit")->setAttribute ("value", 2.0);
          },
          [] (SorvaneProcessor& p) { EXPECT_EQ (plainValue (p, "orbit"), 3.0f); } },
        { "no fileBarChoices: old 8 bars",
          [] (juce::XmlElement& x) {
              x.removeAttribute ("fileBarChoices");
              paramElement (x, "fileBars")->setAttribute ("value", 3.0);
          },
          [] (SorvaneProcessor& p) { EXPECT_EQ (plainValue (p, "fileBars"), 3.0f); } },
        { "current project untouched",
          [] (juce::XmlElement& x) {
              paramElement (x, "orbit")->setAttribute ("value", 0.0);
              paramElement (x, "fileBars")->setAttribute ("value", 2.0);
          },
          [] (SorvaneProcessor& p) {
              EXPECT_EQ (plainValue (p, "orbit"), 0.0f);
              EXPECT_EQ (plainValue (p, "fileBars"), 2.0f);
          } },
        { "no embers: comes back on",
          [] (juce::XmlElement& x) { x.removeChildElement (paramElement (x, "embers"), true); },
          [] (SorvaneProcessor& p) { EXPECT_EQ (plainValue (p, "embers"), 1.0f); } },
        { "embers saved off stays off",
          [] (juce::XmlElement& x) { paramElement (x, "embers")->setAttribute ("value", 0.0); },
          [] (SorvaneProcessor& p) { EXPECT_EQ (plainValue (p, "embers"), 0.0f); } },
        { "no modWheelDest: first choice",
          [] (juce::XmlElement& x) { x.removeChildElement (paramElement (x, "modWheelDest"), true); },
          [] (SorvaneProcessor& p) { EXPECT_EQ (plainValue (p, "modWheelDest"), 0.0f); } },
        { "DeepMind with sustain on CC 44 moves it to CC 40",
          [] (juce::XmlElement& x) {
              x.setAttribute ("controllerProfile", "DeepMind 6 / 12");
              auto* map = x.getChildByName ("midiMap");
              map->deleteAllChildElements();
              for (auto [cc, id] : { std::pair { 40, "edge" }, std::pair { 44, "sustain" } })
              {
                  auto* bind = map->createNewChildElement ("bind");
                  bind->setAttribute ("cc", cc);
                  bind->setAttribute ("param", id);
              }
          },
          [] (SorvaneProcessor& p) {
              EXPECT_EQ (p.ccMap.profileIndex, 2);
              EXPECT_EQ (p.ccMap.boundTo (44), -1);
              EXPECT_EQ (p.ccMap.boundTo (40), p.parameterIndexOf ("sustain"));
              EXPECT_EQ (p.ccMap.findController (p.parameterIndexOf ("edge")), -1);
              // The profile's other binds fill the gaps.
              EXPECT_EQ (p.ccMap.boundTo (29), p.parameterIndexOf ("tone"));
          } },
        { "legacy profile name",
          [] (juce::XmlElement& x) { x.setAttribute ("controllerProfile", "minilogue"); },
          [] (SorvaneProcessor& p) {
              EXPECT_EQ (p.ccMap.profileIndex, 3);
              EXPECT_EQ (p.ccMap.boundTo (43), p.parameterIndexOf ("tone"));
          } },
        { "profile binds never displace the user's binds",
          [] (juce::XmlElement& x) {
              x.setAttribute ("controllerProfile", "Generic");
              auto* bind = x.getChildByName ("midiMap")->createNewChildElement ("bind");
              bind->setAttribute ("cc", 74);
              bind->setAttribute ("param", "gravity");
          },
          [] (SorvaneProcessor& p) {
              EXPECT_EQ (p.ccMap.boundTo (74), p.parameterIndexOf ("gravity"));
              EXPECT_EQ (p.ccMap.findController (p.parameterIndexOf ("tone")), -1);
              EXPECT_EQ (p.ccMap.boundTo (71), p.parameterIndexOf ("resonance"));
          } },
        { "no midiMap keeps the current map",
          [] (juce::XmlElement& x) { x.deleteAllChildElementsWithTagName ("midiMap"); },
          [] (SorvaneProcessor& p) {
              EXPECT_EQ (p.ccMap.boundTo (11), p.parameterIndexOf ("space"));
              EXPECT_EQ (p.ccMap.boundTo (22), p.parameterIndexOf ("shimmer"));
          } },
        { "empty midiMap unbinds every controller",
          [] (juce::XmlElement& x) { x.getChildByName ("midiMap")->deleteAllChildElements(); },
          [] (SorvaneProcessor& p) {
              for (int cc = 0; cc < CcMap::numControllers; ++cc)
                  EXPECT_EQ (p.ccMap.boundTo (cc), -1) << cc;
          } },
        { "lower-case root tag",
          [] (juce::XmlElement& x) {
              x.setTagName ("sorvane");
              x.setAttribute ("quadFocus", 2);
          },
          [] (SorvaneProcessor& p) {
              EXPECT_EQ (p.quadFocus.load(), 2);
              EXPECT_EQ (p.parameters.state.getType().toString(), "SORVANE");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto xml = freshStateXml();
        ASSERT_NE (xml, nullptr);
        c.edit (*xml);
        SorvaneProcessor p;
        p.ccMap.clear();
        p.bindController (11, p.parameterIndexOf ("space"));
        p.bindController (22, p.parameterIndexOf ("shimmer"));
        restoreText (p, xml->toString());
        c.check (p);
    }
}

TEST (ProcessorState, NoneProfileTakesTheRememberedDefault)
{
    const auto file = settings::controllerFile();
    ASSERT_TRUE (settings::replaceWithText (file, "Hydrasynth"));
    auto xml = freshStateXml(); // a fresh instance now starts with the profile: save "none" explicitly
    xml->setAttribute ("controllerProfile", "none");
    xml->deleteAllChildElementsWithTagName ("mapBeforeProfile");

    SorvaneProcessor p;
    p.selectControllerProfile (0);
    restoreText (p, xml->toString());
    file.deleteFile();

    EXPECT_EQ (p.ccMap.profileIndex, 5);
    EXPECT_EQ (p.ccMap.boundTo (74), p.parameterIndexOf ("tone"));
}

//======================================================================================================================
/** What a damaged block must leave: either everything as it was, or a processor whose values are all usable. */
enum class Outcome
{
    ignored,
    partlyRestored
};

struct DamagedCase
{
    const char* what;
    std::function<juce::MemoryBlock()> block;
    Outcome outcome;
    std::function<void (SorvaneProcessor&)> check;
};

juce::String withEdit (const std::function<void (juce::XmlElement&)>& edit)
{
    auto xml = freshStateXml();
    edit (*xml);
    return xml->toString();
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1);
    return block;
}

TEST (ProcessorState, DamagedBlocksNeverCrashAndLeaveAConsistentProcessor)
{
    const auto good = [] {
        SorvaneProcessor p;
        return saved (p);
    }();
    const auto truncated = [&good] {
        juce::MemoryBlock b (good.getData(), good.getSize() / 2);
        return b;
    };

    const DamagedCase cases[] = {
        { "empty block", [] { return juce::MemoryBlock(); }, Outcome::ignored, {} },
        { "four bytes", [] { return bytes ({ 'V', 'C', '2', '!' }); }, Outcome::ignored, {} },
        { "wrong magic",
          [] {
              auto b = makeStateBlock ("<SORVANE quadFocus=\"2\"/>");
              static_cast<char*> (b.getData())[0] = 'X';
              return b;
          },
          Outcome::ignored, {} },
        { "zero length", [] { return makeStateBlock ("<SORVANE quadFocus=\"2\"/>", 0); }, Outcome::ignored, {} },
        { "negative length", [] { return makeStateBlock ("<SORVANE quadFocus=\"2\"/>", -5); }, Outcome::ignored, {} },
        { "length beyond the data",
          [] { return makeStateBlock ("<SORVANE quadFocus=\"2\"/>", 1 << 30); }, Outcome::partlyRestored,
          [] (SorvaneProcessor& p) { EXPECT_EQ (p.quadFocus.load(), 2); } },
        { "truncated document", truncated, Outcome::ignored, {} },
        { "not XML", [] { return makeStateBlock ("{ \"SORVANE\": 1 }"); }, Outcome::ignored, {} },
        { "foreign root", [] { return makeStateBlock ("<VST3PluginState quadFocus=\"2\"/>"); }, Outcome::ignored, {} },
        { "hostile nesting",
          [] {
              return makeStateBlock ("<SORVANE quadFocus=\"2\">" + juce::String::repeatedString ("<a>", 200000));
          },
          Outcome::ignored, {} },
        { "absurd numbers",
          [] {
              return makeStateBlock (withEdit ([] (juce::XmlElement& x) {
                  x.setAttribute ("quadFocus", 9);
                  x.setAttribute ("program", "123456789012");
                  x.setAttribute ("skySeed", "-1");
                  x.setAttribute ("weekOffset", "inf");
                  x.setAttribute ("controllerProfile", "\xff\xfe");
                  paramElement (x, "gravity")->setAttribute ("value", "nan");
                  paramElement (x, "glide")->setAttribute ("value", "-1e300");
                  paramElement (x, "width")->setAttribute ("value", "1e999");
                  paramElement (x, "week")->setAttribute ("value", "400");
                  auto* bind = x.getChildByName ("midiMap")->createNewChildElement ("bind");
                  bind->setAttribute ("cc", 500);
                  bind->setAttribute ("param", "tone");
                  auto* ghost = x.getChildByName ("midiMap")->createNewChildElement ("bind");
                  ghost->setAttribute ("cc", 7);
                  ghost->setAttribute ("param", "noSuchThing");
              }));
          },
          Outcome::partlyRestored,
          [] (SorvaneProcessor& p) {
              EXPECT_EQ (p.quadFocus.load(), 4);
              EXPECT_GE (p.program, 0);
              EXPECT_LT (p.program, p.getNumPrograms());
              EXPECT_EQ (p.skySeed.load(), 0xffffffffu);
              EXPECT_EQ (p.weekOffset.load(), 0.0f);
              EXPECT_EQ (p.ccMap.profileIndex, 0);
              EXPECT_EQ (plainValue (p, "gravity"), 1.0f);
              EXPECT_EQ (plainValue (p, "glide"), 0.0f);
              EXPECT_EQ (plainValue (p, "week"), 29.0f);
              EXPECT_EQ (p.ccMap.findController (p.parameterIndexOf ("tone")), -1);
              EXPECT_EQ (p.ccMap.boundTo (7), -1);
              EXPECT_EQ (p.pendingWeekIndex.load(), 29);
          } },
        { "negative quad focus",
          [] { return makeStateBlock (withEdit ([] (juce::XmlElement& x) { x.setAttribute ("quadFocus", -3); })); },
          Outcome::partlyRestored, [] (SorvaneProcessor& p) { EXPECT_EQ (p.quadFocus.load(), 0); } },
        { "broken scale",
          [] {
              return makeStateBlock (withEdit ([] (juce::XmlElement& x) {
                  x.setAttribute ("scala", "nothing\n0\n");
                  x.setAttribute ("scalaName", "bad.scl");
              }));
          },
          Outcome::partlyRestored, [] (SorvaneProcessor& p) { EXPECT_TRUE (p.scaleName.isEmpty()); } },
        { "live week saved with a Windows path",
          [] {
              return makeStateBlock (withEdit ([] (juce::XmlElement& x) {
                  x.setAttribute ("live", true);
                  x.setAttribute ("liveJson", weekText());
                  x.setAttribute ("liveTitle", "Far Away");
                  x.setAttribute ("liveFile", "C:\\Users\\Ann\\Documents\\week.json");
              }));
          },
          Outcome::partlyRestored,
          [] (SorvaneProcessor& p) {
              EXPECT_TRUE (p.isLiveWeek());
              EXPECT_EQ (p.liveWeekFile(), "C:\\Users\\Ann\\Documents\\week.json");
          } },
        { "live week saved with a relative or home path",
          [] {
              return makeStateBlock (withEdit ([] (juce::XmlElement& x) {
                  x.setAttribute ("live", true);
                  x.setAttribute ("liveJson", weekText());
                  x.setAttribute ("liveFile", "~/../../etc/passwd");
              }));
          },
          Outcome::partlyRestored,
          [] (SorvaneProcessor& p) {
              EXPECT_TRUE (p.isLiveWeek());
              EXPECT_EQ (p.liveWeekFile(), "~/../../etc/passwd");
          } },
        { "live week that no longer reads",
          [] {
              return makeStateBlock (withEdit ([] (juce::XmlElement& x) {
                  x.setAttribute ("live", true);
                  x.setAttribute ("liveJson", "{ \"near_earth_objects\": ");
                  paramElement (x, "week")->setAttribute ("value", 5.0);
              }));
          },
          Outcome::partlyRestored,
          [] (SorvaneProcessor& p) {
              EXPECT_FALSE (p.isLiveWeek());
              EXPECT_TRUE (p.weekStatus().startsWith ("The week saved in this project could not be read: "));
              EXPECT_EQ (p.pendingWeekIndex.load(), 5);
          } },
        { "live week nesting too deep",
          [] {
              return makeStateBlock (withEdit ([] (juce::XmlElement& x) {
                  x.setAttribute ("live", true);
                  x.setAttribute ("liveJson", juce::String::repeatedString ("[", 300000));
              }));
          },
          Outcome::partlyRestored,
          [] (SorvaneProcessor& p) {
              EXPECT_FALSE (p.isLiveWeek());
              EXPECT_TRUE (p.weekStatus().startsWith ("The week saved in this project could not be read: "));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SorvaneProcessor p;
        p.history.checkpoint();
        const auto before = observe (p);
        p.reverbSizeFollow = false;

        // The Standalone's load reads the refusal; a host's restore (setStateInformation) is the same call.
        const auto block = c.block();
        const auto refusal = p.restoreState (block.getData(), (int) block.getSize()).refusal;

        EXPECT_TRUE (p.reverbSizeFollow.load());
        for (auto* parameter : p.getParameters())
        {
            const auto v = parameter->getValue();
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << parameter->getName (40);
        }
        for (int cc = 0; cc < CcMap::numControllers; ++cc)
            EXPECT_LT (p.ccMap.boundTo (cc), p.getParameters().size());

        if (c.outcome == Outcome::ignored)
        {
            expectSame (before, observe (p));
            EXPECT_EQ (p.history.undoStack.size(), 1u);
            // Refused with a sentence, shown in the status line unless the block was empty (a host with nothing).
            EXPECT_TRUE (refusal.isNotEmpty() && refusal.endsWithChar ('.')) << refusal;
            EXPECT_EQ (p.weekStatus(), block.isEmpty() ? juce::String()
                                                       : "The sound saved in this project could not be restored. "
                                                             + refusal);
        }
        else
        {
            EXPECT_EQ (refusal, "");
            c.check (p);
        }

        // Whatever was restored saves and restores again unchanged.
        SorvaneProcessor again;
        restore (again, saved (p));
        expectSame (observe (p), observe (again));
    }
}

TEST (ProcessorState, NullDataIsIgnored)
{
    SorvaneProcessor p;
    const auto before = observe (p);
    p.setStateInformation (nullptr, 100);
    expectSame (before, observe (p));
}

/** Runs work on a worker thread while this, the message thread, waits for it as a host's message thread waits for
    its project loader. True when the worker finished within the time limit; on a timeout the message loop is run
    until the worker is done, so that a worker stuck on the message thread cannot hang the test run. */
bool finishesWhileTheMessageThreadWaits (const std::function<void()>& work)
{
    auto done = std::async (std::launch::async, work);
    const auto inTime = done.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
    while (done.wait_for (std::chrono::milliseconds (0)) != std::future_status::ready)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    done.get();
    return inTime;
}

// Hosts save and load projects on worker threads while their message thread waits for the worker (parallel project
// loading, autosave): neither function may wait for the message thread.
TEST (ProcessorStateThreads, SaveAndRestoreOnAWorkerWhileTheMessageThreadWaits)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    SorvaneProcessor first;
    setEveryParameter (first);
    first.bindController (5, first.parameterIndexOf ("gravity"));
    juce::String error;
    ASSERT_TRUE (first.loadScale (twelveTone, "test.scl", error)) << error;
    const auto block = saved (first);

    for (const bool live : { false, true })
    {
        SCOPED_TRACE (live ? "a live week" : "a built-in week");
        SorvaneProcessor source;
        restore (source, block);
        if (live)
            installWeek (source, "/tmp/weeks/worker.json");
        const auto project = saved (source);

        SorvaneProcessor p;
        p.history.checkpoint();
        juce::MemoryBlock written;
        EXPECT_TRUE (finishesWhileTheMessageThreadWaits ([&]
        {
            p.setStateInformation (project.getData(), (int) project.getSize());
            p.getStateInformation (written);
        })) << "a save or restore on a worker waited for the message thread";

        expectSame (observe (source), observe (p));
        EXPECT_EQ (p.isLiveWeek(), live);
        EXPECT_EQ (torvik::testing::stateText (written), torvik::testing::stateText (project));

        // The undo history belongs to the message thread: a restore elsewhere leaves its clearing to the update.
        EXPECT_EQ (p.history.undoStack.size(), 1u);
        p.handleUpdateNowIfNeeded();
        EXPECT_EQ (p.history.undoStack.size(), live ? 1u : 0u);
        EXPECT_EQ (p.isLiveWeek(), live);
    }
}

// The patch bar reads the provenance on the message thread: a restore on a worker leaves it to the asynchronous
// update, and the project keeps naming the restored patch until then; a program chosen in between wins.
TEST (ProcessorStateThreads, AProvenanceRestoredOnAWorkerReachesTheMessageThreadByTheUpdate)
{
    SorvaneProcessor source;
    source.setCurrentProgram (2);
    source.restoreProvenance ({ { "program", 2 }, { "user", "Nacre Horizon" }, { "file", "/tmp/Nacre Horizon.torvikpreset" },
                                { "init", false }, { "pack", "Dusk" } });
    const auto project = saved (source);

    for (const bool chooseAProgramFirst : { false, true })
    {
        SCOPED_TRACE (chooseAProgramFirst ? "a program chosen before the update" : "the update alone");
        SorvaneProcessor p;
        juce::MemoryBlock written;
        ASSERT_TRUE (finishesWhileTheMessageThreadWaits ([&]
        {
            p.setStateInformation (project.getData(), (int) project.getSize());
            p.getStateInformation (written);
        }));
        EXPECT_EQ (p.getUserPatchName(), "") << "set on the worker";
        EXPECT_EQ (torvik::testing::stateText (written), torvik::testing::stateText (project));

        if (chooseAProgramFirst)
            p.setCurrentProgram (4);
        p.handleUpdateNowIfNeeded();
        const auto expected = chooseAProgramFirst ? juce::NamedValueSet ({ { "program", 4 }, { "user", "" },
                                                                           { "file", "" }, { "init", false },
                                                                           { "pack", "" } })
                                                  : source.provenance();
        for (const auto& value : expected)
            EXPECT_EQ (p.provenance()[value.name].toString(), value.value.toString()) << value.name.toString();
    }
}

// A worker saving and restoring over and over while the message thread serves program changes and queued values:
// what the state functions read and write is kept consistent with the asynchronous update.
TEST (ProcessorStateThreads, AWorkerSavesAndRestoresWhileTheMessageThreadWorks)
{
    SorvaneProcessor p;
    p.prepareToPlay (48000.0, 512);
    const auto project = saved (p);
    const auto tone = p.parameterIndexOf ("tone");
    std::atomic<bool> stop { false };

    EXPECT_TRUE (finishesWhileTheMessageThreadWaits ([&]
    {
        for (int round = 0; round < 20; ++round)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            p.setStateInformation (project.getData(), (int) project.getSize());
        }
        stop.store (true);
    }));
    ASSERT_TRUE (stop.load());

    // The same again, with the message thread busy with its own work meanwhile.
    stop.store (false);
    std::thread worker ([&]
    {
        for (int round = 0; round < 20; ++round)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            p.setStateInformation (project.getData(), (int) project.getSize());
        }
        stop.store (true);
    });
    for (int round = 0; ! stop.load(); ++round)
    {
        p.pendingProgram.store (round % juce::jmax (1, p.getNumPrograms()));
        p.pendingValues[(size_t) tone].store ((float) (round % 10) / 10.0f);
        p.pendingWeekIndex.store (round % 3);
        p.handleAsyncUpdate();
        juce::String error;
        if (round % 2 == 0)
            p.loadScale (twelveTone, "test.scl", error);
        else
            p.clearScale();
        p.selectControllerProfile (round % 3);
        if (round % 16 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    worker.join();
}
/** The provenance of a processor as its saved project carries it. */
juce::String provenanceLine (const SorvaneProcessor& p)
{
    const auto values = p.provenance();
    juce::StringArray line;
    for (const auto* key : { "program", "user", "file" })
        line.add (values[key].toString());
    line.add ((bool) values["init"] ? "1" : "0");
    line.add (values["pack"].toString());
    return line.joinIntoString ("|");
}

// A host's autosave on its own thread while the musician steps undo and redo through patch changes: the history
// replaces the name, file, INIT mark and pack of the sound while the save copies them, and every save carries one
// whole provenance of the history, never a mixture or a string caught half replaced.
TEST (ProcessorStateThreads, AWorkerSavesWhileUndoAndRedoStepThroughPatchChanges)
{
    const torvik::testing::ScopedCleanPresets presets;
    SorvaneProcessor p;
    auto* tone = p.parameters.getParameter ("tone");
    ASSERT_NE (tone, nullptr);

    // Presets of their own sounds: a loose one with a long name, and one in a pack.
    const auto packFolder = UserPatches::folder().getChildFile ("Dusk Harbour");
    std::vector<juce::File> files;
    for (const auto& [name, value] : { std::pair { juce::String ("Nacre Horizon ").paddedRight ('x', 80), 0.2f },
                                       std::pair { juce::String ("Ember Reach"), 0.7f } })
    {
        tone->setValueNotifyingHost (value);
        ASSERT_TRUE (UserPatches::savePreset (name, p.parameters));
        files.push_back (UserPatches::presetFile (name));
    }
    ASSERT_TRUE (packFolder.createDirectory());
    ASSERT_TRUE (files.back().moveFileTo (packFolder.getChildFile (files.back().getFileName())));
    files.back() = packFolder.getChildFile (files.back().getFileName());
    p.refreshLibrary();
    ASSERT_EQ (p.library.packs.size(), 1u);

    // The patch changes, each an undo step: a program, the loose preset, INIT, the pack's preset, another program.
    juce::StringArray known { provenanceLine (p) };
    p.setCurrentProgram (3);
    known.add (provenanceLine (p));
    ASSERT_TRUE (p.loadUserPatch (files[0]));
    known.add (provenanceLine (p));
    {
        const History::Transaction step (p.history);
        UserPatches::resetPatchParameters (p.parameters);
    }
    p.markInitPatch();
    known.add (provenanceLine (p));
    ASSERT_TRUE (p.loadUserPatch (files[1]));
    known.add (provenanceLine (p));
    p.setCurrentProgram (7);
    known.add (provenanceLine (p));
    ASSERT_GE (p.history.undoStack.size(), 5u);
    EXPECT_TRUE (known.contains ("3|" + files[1].getFileNameWithoutExtension() + "|" + files[1].getFullPathName()
                                 + "|0|Dusk Harbour"));

    // The message thread goes on stepping until the worker has saved often enough that the two overlap many times.
    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 };
    juce::StringArray seen;
    std::thread autosave ([&]
    {
        do
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            seen.add (torvik::testing::savedProvenance (block));
            ++saves;
        } while (! stop.load());
    });

    while (saves.load() < 60)
    {
        while (! p.history.undoStack.empty())
            p.history.undo();
        EXPECT_EQ (provenanceLine (p), known[0]);
        while (! p.history.redoStack.empty())
            p.history.redo();
        EXPECT_EQ (provenanceLine (p), known[known.size() - 1]);
    }
    stop.store (true);
    autosave.join();

    ASSERT_FALSE (seen.isEmpty());
    for (const auto& line : seen)
        EXPECT_TRUE (known.contains (line)) << line;
}
} // namespace
} // namespace sorvane
