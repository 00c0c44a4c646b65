#include "plugin/TakeFiles.h"

#include "platform/CountText.h"
#include "plugin/AudioOnlyView.h"

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

namespace sorvane::take
{
namespace
{
/** More channels than any real recording carries: a header claiming more is damaged. A 16-bit count of 32768 or more
    even reaches us as a number near four billion, since the readers widen it to unsigned with its sign. */
constexpr unsigned int mostChannels = 1024;

/** Wider samples than any format writes: a header claiming more is damaged, and some readers would stall on it. */
constexpr unsigned int widestSampleBits = 64;


/** What is at a path, looked at without opening it. The framework's audio readers open the path as it stands, and
    opening a named pipe waits for a writer for ever: only a regular file is handed to them. */
enum class PathKind
{
    nothing,
    folder,
    regularFile,
    special ///< a named pipe, a device or a socket
};

PathKind kindAt (const juce::File& file)
{
    struct stat info {};
    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return PathKind::nothing;
    if (S_ISDIR (info.st_mode))
        return PathKind::folder;
    return S_ISREG (info.st_mode) ? PathKind::regularFile : PathKind::special;
}

/** A reader of a regular file by the first registered format that claims its extension and reads it, given the
    file's audio-only view (see audioOnlyStream): the framework's readers never see its metadata. `audioBytes` is set
    to the audio bytes the view holds, or -1 for a file read as it is. */
std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::File& file, juce::AudioFormatManager& formats,
                                                    juce::int64& audioBytes)
{
    for (auto* format : formats)
    {
        if (! format->canHandleFile (file))
            continue;

        std::unique_ptr<juce::InputStream> in (file.createInputStream());
        if (in == nullptr)
            continue;

        // The chunk walk reads a few bytes at a time; buffered, it costs no call to the system for each.
        auto view = audioOnlyStream (std::make_unique<juce::BufferedInputStream> (in.release(), 1 << 16, true),
                                     &audioBytes);
        if (auto* reader = format->createReaderFor (view.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);
    }

    audioBytes = -1;
    return {};
}

/** The frames of the first `wanted` the file really holds. An uncompressed file holds its frames' bytes from the
    start of its audio, and ends where it ends; the others decode what their header promises and are taken at their
    word. */
juce::int64 framesHeld (const juce::AudioFormatReader& reader, juce::int64 audioBytes, juce::int64 wanted)
{
    if (audioBytes < 0)
        return wanted;

    const auto bytesPerFrame = (juce::int64) ((reader.numChannels * reader.bitsPerSample) / 8);
    return bytesPerFrame > 0 ? std::clamp<juce::int64> (audioBytes / bytesPerFrame, 0, wanted) : 0;
}

/** How many samples lie from the first to the last one the take would hear as sound (above the silence threshold, in
    the mean of the channels); 0 for none. */
juce::int64 audibleSamples (const juce::AudioBuffer<float>& audio)
{
    const int n = audio.getNumSamples();
    const int channels = audio.getNumChannels();
    int first = -1, last = -1;

    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += audio.getSample (c, i);

        if (std::abs (sum / (float) channels) > ostvel::VoiceSample::silenceThreshold)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    }

    return first < 0 ? 0 : last - first + 1;
}

/** "4 ms of 3.0 s": what a file cut short holds of what its header promises. */
juce::String heldOfPromised (const FileAudio& read)
{
    return durationText ((double) read.heldFrames / read.sampleRate) + " of "
           + durationText ((double) read.promisedFrames / read.sampleRate);
}

/** Samples decoded at a time from a source of more than two channels: the decode never holds more than this many
    of all its channels at once. */
constexpr int chunkFloats = 1 << 20;

/** Reads `frames` frames of the reader into 2 channels for a stereo source, else into the mean of all channels
    (the mono mix the take would make of them), so a file of many channels never needs a buffer of all of them. A
    block of frames at a time, each channel added whole. */
juce::AudioBuffer<float> readMixed (juce::AudioFormatReader& reader, int frames)
{
    const int channels = (int) reader.numChannels;
    const int kept = channels == 2 ? 2 : 1;
    juce::AudioBuffer<float> out (kept, frames);
    out.clear();

    if (channels <= 2)
    {
        reader.read (out.getArrayOfWritePointers(), kept, 0, frames);
        return out;
    }

    juce::AudioBuffer<float> chunk (channels, std::min (std::max (1, chunkFloats / channels), frames));
    const auto divisor = (float) channels;

    for (int done = 0; done < frames;)
    {
        const int count = std::min (chunk.getNumSamples(), frames - done);
        chunk.clear();
        reader.read (chunk.getArrayOfWritePointers(), channels, done, count);

        // The channels summed in order, then divided: the same mean as the mix of each sample alone.
        auto* dest = out.getWritePointer (0, done);
        juce::FloatVectorOperations::copy (dest, chunk.getReadPointer (0), count);
        for (int c = 1; c < channels; ++c)
            juce::FloatVectorOperations::add (dest, chunk.getReadPointer (c), count);
        for (int i = 0; i < count; ++i)
            dest[i] /= divisor;

        done += count;
    }

    return out;
}

/** A rate in kHz as a person reads it: "44.1 kHz", "384 kHz". */
juce::String kilohertz (double rate)
{
    const auto text = juce::String (rate / 1000.0, 1);
    return (text.endsWith (".0") ? text.dropLastCharacters (2) : text) + " kHz";
}
} // namespace

FileAudio readTakeAudio (juce::AudioFormatReader& reader, juce::int64 audioBytes, double rate)
{
    FileAudio result;
    if (! isReadable (&reader) || ! (rate > 0.0 && std::isfinite (rate)))
        return result;

    result.sampleRate = rate;
    result.sourceChannels = reader.numChannels;

    if (rate > highestSampleRate)
    {
        result.refusal = FileAudio::Refusal::rate;
        return result;
    }
    if ((double) reader.numChannels * rate > mostSourceSamplesPerSecond)
    {
        result.refusal = FileAudio::Refusal::channels;
        return result;
    }

    result.readable = true;
    result.promisedFrames = reader.lengthInSamples;
    const auto wanted = std::min<juce::int64> (reader.lengthInSamples, longestFrames (rate));
    const auto held = framesHeld (reader, audioBytes, wanted);
    // Only what lies beyond the first thirty seconds can be unread and whole: anything short of that was cut off.
    result.heldFrames = held < wanted ? held : result.promisedFrames;

    if (held > 0)
        result.audio = readMixed (reader, (int) held);

    return result;
}

FileAudio readFileAudio (const juce::File& file, juce::AudioFormatManager& formats)
{
    if (kindAt (file) != PathKind::regularFile)
        return {};

    juce::int64 audioBytes = -1;
    const auto reader = readerFor (file, formats, audioBytes);

    if (reader == nullptr)
        return {};

    return readTakeAudio (*reader, audioBytes, reader->sampleRate);
}

std::shared_ptr<ostvel::VoiceSample> readAudioFile (const juce::File& file, juce::AudioFormatManager& formats)
{
    const auto read = readFileAudio (file, formats);

    if (read.audio.getNumSamples() <= 0)
        return {};

    return ostvel::VoiceSample::create (read.audio, read.sampleRate, file.getFileNameWithoutExtension());
}

bool isReadable (const juce::AudioFormatReader* reader)
{
    return reader != nullptr && reader->lengthInSamples > 0 && reader->numChannels > 0
           && reader->numChannels <= mostChannels && reader->bitsPerSample <= widestSampleBits;
}

bool canRead (const juce::File& file)
{
    if (kindAt (file) != PathKind::regularFile)
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::int64 audioBytes = -1;
    return isReadable (readerFor (file, formats, audioBytes).get());
}

juce::String loadFailureText (const juce::File& file)
{
    if (kindAt (file) == PathKind::special)
        return "Nothing was loaded: " + file.getFileName()
               + " is not an ordinary file but a named pipe, a device or a socket.";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto read = readFileAudio (file, formats);
    const auto name = file.getFileName();

    if (read.refusal != FileAudio::Refusal::none)
        return refusalText (read, name);

    if (! read.readable)
        return "could not read " + name;

    const auto sound = audibleSamples (read.audio);

    if (read.isCutShort())
    {
        if (read.heldFrames <= 0)
            return name + " holds no audio, though its header promises "
                   + durationText ((double) read.promisedFrames / read.sampleRate) + ".";

        return name + " holds less audio than its header promises (" + heldOfPromised (read) + ")"
               + (sound > 0 ? ", too little to play." : ", and nothing audible.");
    }

    if (sound > 0)
        return name + " is too short to play: its sound lasts only " + durationText ((double) sound / read.sampleRate)
               + ".";

    return "nothing audible in " + name;
}

juce::String refusalText (const FileAudio& read, const juce::String& what)
{
    if (read.refusal == FileAudio::Refusal::rate)
        return what + " is sampled at " + kilohertz (read.sampleRate) + ", above the " + kilohertz (highestSampleRate)
               + " a take keeps.";

    if (read.refusal == FileAudio::Refusal::channels)
        return what + " has " + countText (read.sourceChannels) + " channels at " + kilohertz (read.sampleRate)
               + ", more than a take reads: at most as many samples a second as stereo at "
               + kilohertz (mostSourceSamplesPerSecond / keptChannels) + ".";

    return {};
}

juce::String cutShortText (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto read = readFileAudio (file, formats);

    if (! read.readable || ! read.isCutShort())
        return {};

    return file.getFileName() + " holds less audio than its header promises (" + heldOfPromised (read)
           + "); the take is what it holds.";
}

juce::String durationText (double seconds)
{
    if (! std::isfinite (seconds) || seconds <= 0.0)
        return "0 ms";

    if (seconds < 0.9995)
        return juce::String (std::max (1, juce::roundToInt (seconds * 1000.0))) + " ms";

    return juce::String (std::round (seconds * 10.0) / 10.0, 1, false) + " s";
}

juce::String audioWildcard()
{
    static const juce::String wildcard = [] {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return formats.getWildcardForAllFormats();
    }();
    return wildcard;
}

bool hasAudioExtension (const juce::File& file)
{
    static const juce::String extensions = audioWildcard().removeCharacters ("*");
    return file.getFileExtension().isNotEmpty() && file.hasFileExtension (extensions);
}
} // namespace sorvane::take
