#include "plugin/AudioOnlyView.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeFiles.h"
#include "plugin/TakeWav.h"
#include "support/TakeFixtures.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace sorvane
{
namespace
{
/** A 16-bit mono WAV at 48 kHz of a sine, with `metadata` (whole chunks) between its format and data chunks, or
    after its data when `after` is set. */
juce::MemoryBlock wavWith (const juce::MemoryBlock& metadata, bool after = false)
{
    const auto sine = torvik::testing::makeSine (330.0, 0.5, 48000.0);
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

/** A chunk as a WAV file has it, or with its length big-endian, as an AIFF file has it. */
juce::MemoryBlock chunk (const char* tag, juce::uint32 declared, const juce::MemoryBlock& body, bool bigEndian = false)
{
    juce::MemoryOutputStream out;
    out.write (tag, 4);
    bigEndian ? out.writeIntBigEndian ((int) declared) : out.writeInt ((int) declared);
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
    const auto folder = torvik::testing::makeScratchFolder ("audio-only-view");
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
    torvik::testing::TestChild child { "AudioOnlyViewChild.DISABLED_HostileMetadataIsNeverRead" };
    if (torvik::testing::addressSpaceCanBeLimited())
        child.limits.addressSpaceLimit = (rlim_t) 1 << 30;
    child.timeoutSeconds = 120;
    const auto outcome = torvik::testing::runTestInChild (child);
    EXPECT_TRUE (outcome.passed) << outcome.failure;
}

TEST (AudioOnlyView, AReaderOfTheViewReadsTheSameSamplesAsOneOfTheFile)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto stereo = torvik::testing::makeSaw (110.0, 0.2, 44100.0);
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

/** The bytes of a 16-bit mono file of `audio` at 44.1 kHz in the format of `extension`, as the framework writes it. */
juce::MemoryBlock writtenBy (const char* extension, const juce::AudioBuffer<float>& audio)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::MemoryBlock bytes;
    auto* stream = new juce::MemoryOutputStream (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        formats.findFormatForFileExtension (extension)->createWriterFor (stream, 44100.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();
    return bytes;
}

/** A reader of the view of `bytes` (which it reads where they lie) by the format of `extension`, and the audio bytes
    the view holds. */
std::unique_ptr<juce::AudioFormatReader> viewReader (const char* extension, const juce::MemoryBlock& bytes,
                                                     juce::int64& held)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.findFormatForFileExtension (extension)->createReaderFor (
        take::audioOnlyStream (std::make_unique<juce::MemoryInputStream> (bytes, false), &held).release(), true));
}

/** The first `frames` samples of a mono reader. */
std::vector<float> samplesOf (juce::AudioFormatReader& reader, int frames)
{
    juce::AudioBuffer<float> buffer (1, frames);
    buffer.clear();
    reader.read (&buffer, 0, frames, 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + frames };
}

/** An AIFF file of the framework's, its sound chunk given `offset` bytes before the audio, then `after` (whole
    chunks). The framework writes the sound chunk last. */
juce::MemoryBlock aiffWith (const juce::MemoryBlock& written, juce::uint32 offset, const juce::MemoryBlock& after)
{
    const auto* data = static_cast<const char*> (written.getData());
    size_t sound = 12;
    while (std::memcmp (data + sound, "SSND", 4) != 0)
        sound += 8 + (size_t) juce::ByteOrder::bigEndianInt (data + sound + 4);
    const auto audioBytes = written.getSize() - sound - 16;
    const auto padding = std::min<juce::uint32> (offset, 64);

    juce::MemoryOutputStream out;
    out.write (data, sound);
    out.write ("SSND", 4);
    out.writeIntBigEndian ((int) (8 + padding + audioBytes));
    out.writeIntBigEndian ((int) offset);
    out.writeIntBigEndian (0);
    out.writeRepeatedByte (0, padding);
    out.write (data + sound + 16, audioBytes);
    out << after;
    auto bytes = out.getMemoryBlock();
    const auto formLength = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) (bytes.getSize() - 8));
    bytes.copyFrom (&formLength, 4, 4);
    return bytes;
}

// The audio of an AIFF file ends where its sound chunk ends: the chunk's offset and block size are not audio, and no
// byte of a chunk after it reaches the framework's reader, which would parse it as a chunk of its own.
TEST (AudioOnlyView, AnAiffFilesAudioEndsWithItsSoundChunk)
{
    const auto sine = torvik::testing::makeSine (330.0, 0.05, 44100.0);
    const auto written = writtenBy (".aiff", sine);
    const int frames = sine.getNumSamples();
    juce::int64 held = -1;
    const auto expected = samplesOf (*viewReader (".aiff", written, held), frames);
    ASSERT_EQ (held, frames * 2);

    // A common chunk at 8 kHz: read as a chunk, it would change the rate, or leave the reader none.
    juce::MemoryOutputStream common;
    common.writeShortBigEndian (1);
    common.writeIntBigEndian (frames);
    common.writeShortBigEndian (16);
    const unsigned char rate8k[10] = { 0x40, 0x0b, 0xfa, 0, 0, 0, 0, 0, 0, 0 };
    common.write (rate8k, 10);
    const struct
    {
        const char* what;
        juce::uint32 offset;
        juce::MemoryBlock after;
    } cases[] = {
        { "a common chunk after the sound", 0, chunk ("COMM", 18, common.getMemoryBlock(), true) },
        { "an instrument chunk claiming 4 GB after the sound", 0,
          chunk ("INST", 0xfffffff0u, juce::MemoryBlock ("abcdefgh", 8), true) },
        { "an offset of 6 bytes before the audio, and a chunk after", 6,
          chunk ("COMM", 18, common.getMemoryBlock(), true) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bytes = aiffWith (written, c.offset, c.after);
        const auto reader = viewReader (".aiff", bytes, held);
        EXPECT_EQ (held, frames * 2);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->lengthInSamples, frames);
        EXPECT_EQ (samplesOf (*reader, frames), expected);
    }

    // An offset past the signed 32-bit range points beyond the file, never back over the chunk's own fields.
    const auto backwards = aiffWith (written, 0xfffffff8u, chunk ("COMM", 18, common.getMemoryBlock(), true));
    EXPECT_EQ (viewReader (".aiff", backwards, held), nullptr);
    EXPECT_EQ (held, 0);
}

/** An RF64 file of 16-bit mono audio at 44.1 kHz whose size fields say what is given. */
juce::MemoryBlock rf64With (juce::uint64 riffSize, juce::uint64 dataSize, const juce::MemoryBlock& audio)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 ((juce::int64) riffSize);
    out.writeInt64 ((juce::int64) dataSize);
    out.writeInt64 ((juce::int64) (audio.getSize() / 2));
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (44100);
    out.writeInt (88200);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (-1);
    out << audio;
    return out.getMemoryBlock();
}

// Sizes near the 64-bit limit are sums no position may be added to: the view keeps them within reach and reads the
// audio the file holds.
TEST (AudioOnlyView, Rf64SizesNearThe64BitLimitReadTheAudioPresent)
{
    juce::MemoryBlock audio (4000);
    for (size_t i = 0; i < audio.getSize(); ++i)
        audio[i] = (char) (i * 37);
    const auto present = (juce::uint64) rf64With (0, 0, audio).getSize();
    constexpr auto largest = (juce::uint64) std::numeric_limits<juce::int64>::max();
    // The samples as the framework reads the file with its true sizes, straight.
    const auto whole = rf64With (present - 8, audio.getSize(), audio);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> direct (
        wav.createReaderFor (new juce::MemoryInputStream (whole, false), true));
    ASSERT_NE (direct, nullptr);
    const auto expected = samplesOf (*direct, 2000);
    juce::int64 held = -1;
    const struct
    {
        const char* what;
        juce::uint64 riffSize, dataSize;
        juce::int64 length; ///< the frames the reader of the view finds
    } cases[] = {
        { "the largest file size", largest, audio.getSize(), 2000 },
        { "a file size one short of it", largest - 7, audio.getSize(), 2000 },
        { "the largest data size", present - 8, largest, (juce::int64) 1 << 59 },
        { "both largest", largest, largest, (juce::int64) 1 << 59 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bytes = rf64With (c.riffSize, c.dataSize, audio);
        const auto reader = viewReader (".wav", bytes, held);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (held, (juce::int64) audio.getSize());
        EXPECT_EQ (reader->lengthInSamples, c.length);
        EXPECT_EQ (samplesOf (*reader, 2000), expected);
    }
}

/** A source that claims more bytes than it yields, as a file that shrinks while it is read. */
class ShrunkSource final : public juce::InputStream
{
public:
    ShrunkSource (const juce::MemoryBlock& whole, size_t yielded) : bytes (whole), yields (yielded) {}

    juce::int64 getTotalLength() override { return (juce::int64) bytes.getSize(); }
    bool isExhausted() override { return position >= (juce::int64) bytes.getSize(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override
    {
        position = newPosition;
        return true;
    }
    int read (void* dest, int wanted) override
    {
        const auto count = (int) std::clamp<juce::int64> ((juce::int64) yields - position, 0, wanted);
        std::memcpy (dest, static_cast<const char*> (bytes.getData()) + position, (size_t) count);
        position += count;
        return count;
    }

private:
    juce::MemoryBlock bytes;
    size_t yields;
    juce::int64 position = 0;
};

// A view whose source comes up short ends there: reading on until it is exhausted, as the framework's skipping
// does, ends instead of reading nothing for ever.
TEST (AudioOnlyView, AViewEndsWhereItsSourceComesUpShort)
{
    const auto written = writtenBy (".wav", torvik::testing::makeSine (330.0, 0.05, 44100.0));
    for (const size_t yielded : { written.getSize() / 2, written.getSize() - 1, (size_t) 300 })
    {
        SCOPED_TRACE ((int) yielded);
        juce::int64 held = -1;
        const auto view = take::audioOnlyStream (std::make_unique<ShrunkSource> (written, yielded), &held);
        const auto claimed = view->getTotalLength();
        char buffer[1000];
        int reads = 0;
        juce::int64 got = 0;
        while (! view->isExhausted() && reads++ < 1000)
            got += view->read (buffer, (int) sizeof (buffer));
        EXPECT_TRUE (view->isExhausted());
        EXPECT_LT (reads, 1000);
        EXPECT_EQ (view->getTotalLength(), got);
        EXPECT_EQ (claimed - got, (juce::int64) (written.getSize() - yielded));
    }
}
} // namespace
} // namespace sorvane
