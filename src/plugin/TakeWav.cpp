#include "plugin/TakeWav.h"

#include "plugin/TakeFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane::take
{
juce::String encodeWav (const ostvel::VoiceSample& take)
{
    const int samples = take.audio.getNumSamples();
    const int channels = take.audio.getNumChannels();

    if (! take.isUsable() || channels > 2)
        return {};

    juce::MemoryBlock bytes;
    auto* stream = new juce::MemoryOutputStream (bytes, false);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream, take.sampleRate, (unsigned int) channels, 16, {}, 0));

    if (writer == nullptr)
    {
        delete stream; // a writer that failed does not take the stream
        return {};
    }

    if (! writer->writeFromAudioSampleBuffer (take.audio, 0, samples))
        return {};

    writer.reset(); // completes the header and flushes the stream into `bytes`
    return bytes.toBase64Encoding();
}

std::shared_ptr<ostvel::VoiceSample> decodeSavedTake (const juce::String& text, const juce::String& name, double rate,
                                                      int trimStart, int trimLength, int steadyStart,
                                                      int steadyLength)
{
    if (text.isEmpty())
        return {};

    juce::MemoryBlock bytes;

    if (! bytes.fromBase64Encoding (text) || bytes.getSize() == 0)
        return {};

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader;

    // Every format gets the bytes from their start.
    for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
    {
        auto stream = std::make_unique<juce::MemoryInputStream> (bytes, false);
        reader.reset (formats.getKnownFormat (i)->createReaderFor (stream.get(), false));

        if (reader != nullptr)
            stream.release(); // the reader owns it now
    }

    if (! isReadable (reader.get()))
        return {};

    // A damaged header may claim far more audio than the bytes hold; no format stores a frame in less than a byte
    // here, so the byte count bounds what is worth reading (the rest would only be zeros).
    const auto frames = std::min ({ reader->lengthInSamples, (juce::int64) bytes.getSize(),
                                    (juce::int64) std::numeric_limits<int>::max() });
    const int channels = std::min (std::max ((int) reader->numChannels, 1), 2);
    juce::AudioBuffer<float> audio (channels, (int) frames);
    audio.clear();
    reader->read (&audio, 0, (int) frames, 0, true, channels > 1);

    const double takeRate = rate > 0.0 ? rate : reader->sampleRate;

    if (trimLength < 1 || steadyLength < 1)
    {
        if (audio.getNumSamples() < 256 || ! (takeRate > 0.0) || ! std::isfinite (takeRate))
            return {};

        auto take = std::make_shared<ostvel::VoiceSample>();
        take->audio = std::move (audio);
        take->sampleRate = takeRate;
        take->name = name;
        take->trimStart = 0;
        take->trimLength = take->audio.getNumSamples();
        take->findSteady();
        take->measureLevel();
        return take;
    }

    return ostvel::VoiceSample::restore (audio, takeRate, name, trimStart, trimLength, steadyStart, steadyLength);
}
} // namespace sorvane::take
