#include "plugin/AudioOnlyView.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeFiles.h"
#include "plugin/TakeWav.h"
#include "support/TakeFixtures.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
/** A 16-bit mono WAV at 48 kHz of a sine, with `metadata` (whole chunks) between its format and data chunks, or
    after its data when `after` is set. */
juce::MemoryBlock wavWith (const juce::MemoryBlock& metadata, bool after = false)
{
    const auto sine = torvik::test::makeSine (330.0, 0.5, 48000.0);
    juce::MemoryOutputStream data;
    for (int i = 0; i < sine.getNumSamples(); ++i)
        data.writeShort ((short) juce::roundToInt (sine.getSample (0, i) * 32767.0f));

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (4 + 24 + metadata.getSize() + 8 + data.getDataSize()));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (48000);
    out.writeInt (96000);
    out.writeShort (2);
    out.writeShort (16);
    if (! after)
        out << metadata;
    out.write ("data", 4);
    out.writeInt ((int) data.getDataSize());
    out << data.getMemoryBlock();
    if (after)
        out << metadata;
    return out.getMemoryBlock();
}

juce::MemoryBlock chunk (const char* tag, juce::uint32 declared, const juce::MemoryBlock& body)
{
    juce::MemoryOutputStream out;
    out.write (tag, 4);
    out.writeInt ((int) declared);
    out << body;
    return out.getMemoryBlock();
}

juce::MemoryBlock text (const juce::String& s)
{
    return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

struct HostileWav
{
    const char* name;
    juce::MemoryBlock bytes;
};

/** Metadata chunks on which the framework's WAV reader allocates by a declared size, recurses or loops for ever. */
std::vector<HostileWav> hostileWavs()
{
    const juce::MemoryBlock few ("abcdefgh", 8);
    return {
        { "bext-claiming-4-gb", wavWith (chunk ("bext", 0xFFFFFFF0u, few), true) },
        { "smpl-claiming-4-gb", wavWith (chunk ("smpl", 0xFFFFFFF0u, few), true) },
        { "cue-claiming-4-gb", wavWith (chunk ("cue ", 0xFFFFFFF0u, few), true) },
        { "list-adtl-past-the-end", wavWith (chunk ("LIST", 4096, text ("adtl")), true) },
        { "ixml-nested-deep",
          wavWith (chunk ("iXML", (juce::uint32) (200000 * 3), text (juce::String::repeatedString ("<a>", 200000)))) },
    };
}

// Run only as the child of the test below, under its limits.
TEST (AudioOnlyViewChild, DISABLED_HostileMetadataIsNeverRead)
{
    const auto folder = torvik::test::makeScratchFolder ("audio-only-view");
    for (const auto& wav : hostileWavs())
    {
        SCOPED_TRACE (wav.name);
        const auto file = folder.getChildFile (juce::String (wav.name) + ".wav");
        ASSERT_TRUE (file.replaceWithData (wav.bytes.getData(), wav.bytes.getSize()));

        // The audio is all there: a dropped file and a project's take both become the take.
        SorvaneProcessor processor;
        EXPECT_TRUE (processor.loadTakeFile (file));
        ASSERT_NE (processor.currentTake(), nullptr);
        EXPECT_EQ (processor.currentTake()->audio.getNumSamples(), 24000);
        EXPECT_TRUE (take::canRead (file));
        EXPECT_TRUE (take::cutShortText (file).isEmpty());
        const auto saved = take::readSavedTake (wav.bytes.toBase64Encoding(), "x", 0.0, -1, -1, -1, -1);
        ASSERT_NE (saved.take, nullptr) << saved.problem;
        EXPECT_EQ (saved.take->audio.getNumSamples(), 24000);
    }
    folder.deleteRecursively();
}

TEST (AudioOnlyView, HostileMetadataChunksAreNeverReadByTheFrameworksReaders)
{
    test::TestChild child { "AudioOnlyViewChild.DISABLED_HostileMetadataIsNeverRead" };
    if (test::addressSpaceCanBeLimited())
        child.limits.addressSpaceLimit = (rlim_t) 1 << 30;
    child.timeoutSeconds = 120;
    const auto outcome = test::runTestInChild (child);
    EXPECT_TRUE (outcome.passed) << outcome.failure;
}

TEST (AudioOnlyView, AReaderOfTheViewReadsTheSameSamplesAsOneOfTheFile)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto stereo = torvik::test::makeSaw (110.0, 0.2, 44100.0);
    for (const auto* extension : { ".wav", ".aiff" })
        for (int bits : { 8, 16, 24, 32 })
        {
            if (bits == 32 && juce::String (extension) == ".aiff")
                continue; // the framework writes no 32-bit AIFF
            SCOPED_TRACE (juce::String (extension) + " " + juce::String (bits));
            juce::MemoryBlock bytes;
            {
                auto* stream = new juce::MemoryOutputStream (bytes, false);
                std::unique_ptr<juce::AudioFormatWriter> writer (formats.findFormatForFileExtension (extension)
                                                                     ->createWriterFor (stream, 44100.0, 2,
                                                                                        bits, {}, 0));
                ASSERT_NE (writer, nullptr);
                writer->writeFromAudioSampleBuffer (stereo, 0, stereo.getNumSamples());
            }
            auto* format = formats.findFormatForFileExtension (extension);
            std::unique_ptr<juce::AudioFormatReader> direct (
                format->createReaderFor (new juce::MemoryInputStream (bytes, false), true));
            juce::int64 held = -1;
            std::unique_ptr<juce::AudioFormatReader> viewed (format->createReaderFor (
                take::audioOnlyStream (std::make_unique<juce::MemoryInputStream> (bytes, false), &held).release(),
                true));
            ASSERT_NE (direct, nullptr);
            ASSERT_NE (viewed, nullptr);
            EXPECT_EQ (viewed->lengthInSamples, direct->lengthInSamples);
            EXPECT_EQ (held, direct->lengthInSamples * 2 * bits / 8);
            const int n = (int) direct->lengthInSamples;
            juce::AudioBuffer<float> a (2, n), b (2, n);
            direct->read (&a, 0, n, 0, true, true);
            viewed->read (&b, 0, n, 0, true, true);
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) n), 0);
        }
}
} // namespace
} // namespace sorvane
