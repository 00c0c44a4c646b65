#include "plugin/TakeFiles.h"

#include <algorithm>

namespace sorvane::take
{
namespace
{
/** Beyond the highest rate any audio interface runs at: a header claiming more is damaged. */
constexpr double highestSampleRate = 768000.0;

/** More channels than any real recording carries: a header claiming more is damaged. A 16-bit count of 32768 or more
    even reaches us as a number near four billion, since the readers widen it to unsigned with its sign. */
constexpr unsigned int mostChannels = 1024;

/** Wider samples than any format writes: a header claiming more is damaged, and some readers would stall on it. */
constexpr unsigned int widestSampleBits = 64;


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

std::shared_ptr<ostvel::VoiceSample> readAudioFile (const juce::File& file, juce::AudioFormatManager& formats)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (! isReadable (reader.get()))
        return {};

    const double rate = reader->sampleRate;

    if (! (rate > 0.0 && rate <= highestSampleRate))
        return {};

    const auto frames = std::min (reader->lengthInSamples, (juce::int64) (maximumFileSeconds * rate));

    if (frames <= 0)
        return {};

    const auto audio = readMixed (*reader, (int) frames);
    return ostvel::VoiceSample::create (audio, rate, file.getFileNameWithoutExtension());
}

bool isReadable (const juce::AudioFormatReader* reader)
{
    return reader != nullptr && reader->lengthInSamples > 0 && reader->numChannels > 0
           && reader->numChannels <= mostChannels && reader->bitsPerSample <= widestSampleBits;
}

bool canRead (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return isReadable (reader.get());
}

juce::String loadFailureText (const juce::File& file)
{
    return (canRead (file) ? "nothing audible in " : "could not read ") + file.getFileName();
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
