#include "plugin/TakeFiles.h"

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

/** Frames decoded at a time; the decode never holds more than this many frames of every channel at once. */
constexpr int chunkFloats = 1 << 20;

/** Reads `frames` frames of the reader into 2 channels for a stereo source, else into the mean of all channels
    (the mono mix the take would make of them), so a file of many channels never needs a buffer of all of them. */
juce::AudioBuffer<float> readMixed (juce::AudioFormatReader& reader, int frames)
{
    const int channels = (int) reader.numChannels;
    const int kept = channels == 2 ? 2 : 1;
    juce::AudioBuffer<float> out (kept, frames);
    out.clear();

    const int chunkFrames = std::max (1, chunkFloats / channels);
    juce::AudioBuffer<float> chunk (channels, std::min (chunkFrames, frames));

    for (int done = 0; done < frames;)
    {
        const int count = std::min (chunk.getNumSamples(), frames - done);
        chunk.clear();
        reader.read (chunk.getArrayOfWritePointers(), channels, done, count);

        if (kept == 2)
        {
            out.copyFrom (0, done, chunk, 0, 0, count);
            out.copyFrom (1, done, chunk, 1, 0, count);
        }
        else
        {
            auto* dest = out.getWritePointer (0, done);

            for (int i = 0; i < count; ++i)
            {
                float sum = 0.0f;

                for (int c = 0; c < channels; ++c)
                    sum += chunk.getSample (c, i);

                dest[i] = sum / (float) channels;
            }
        }

        done += count;
    }

    return out;
}
} // namespace

FileAudio readFileAudio (const juce::File& file, juce::AudioFormatManager& formats)
{
    FileAudio result;
    if (kindAt (file) != PathKind::regularFile)
        return result;

    juce::int64 audioBytes = -1;
    const auto reader = readerFor (file, formats, audioBytes);

    if (! isReadable (reader.get()))
        return result;

    const double rate = reader->sampleRate;

    if (! (rate > 0.0 && rate <= highestSampleRate))
        return result;

    result.readable = true;
    result.sampleRate = rate;
    result.promisedFrames = reader->lengthInSamples;
    const auto wanted = std::min (reader->lengthInSamples, (juce::int64) (maximumFileSeconds * rate));
    const auto held = framesHeld (*reader, audioBytes, wanted);
    // Only what lies beyond the first thirty seconds can be unread and whole: anything short of that was cut off.
    result.heldFrames = held < wanted ? held : result.promisedFrames;

    if (held > 0)
        result.audio = readMixed (*reader, (int) held);

    return result;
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
