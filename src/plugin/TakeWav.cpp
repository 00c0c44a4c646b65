#include "plugin/TakeWav.h"

#include "platform/Base64Block.h"
#include "plugin/AudioOnlyView.h"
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

    if (! take.isUsable() || channels > mostSavedChannels)
        return {};

    juce::MemoryBlock bytes;
    auto* stream = new juce::MemoryOutputStream (bytes, false);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream, take.sampleRate, (unsigned int) channels, savedSampleBits, {}, 0));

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

SavedTake readSavedTake (const juce::String& text, const juce::String& name, double rate, int trimStart,
                         int trimLength, int steadyStart, int steadyLength)
{
    SavedTake result;
    if (text.isEmpty())
        return result;

    const auto decoded = decodeBase64Block (text);
    if (decoded.fault == Base64Block::Fault::notBase64)
    {
        result.problem = "Its audio text is damaged.";
        return result;
    }
    if (decoded.fault == Base64Block::Fault::sizeMismatch)
    {
        result.problem = "Its audio text claims " + juce::String (decoded.declaredBytes)
                         + " bytes but holds " + juce::String (decoded.heldBytes) + ".";
        return result;
    }

    const auto& bytes = decoded.bytes;
    result.problem = "Its audio is in no format the instrument reads.";
    if (bytes.getSize() == 0)
        return result;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 audioBytes = -1;

    // Every format gets the bytes from their start, seen without their metadata.
    for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
    {
        auto stream = audioOnlyStream (std::make_unique<juce::MemoryInputStream> (bytes, false), &audioBytes);
        reader.reset (formats.getKnownFormat (i)->createReaderFor (stream.get(), false));

        if (reader != nullptr)
            stream.release(); // the reader owns it now
    }

    if (! isReadable (reader.get()))
        return result;

    // A damaged header may claim far more audio than the bytes hold. An uncompressed file holds its frames' bytes;
    // no other format stores a frame in less than a byte here, so the byte count bounds what is worth reading (the
    // rest would only be zeros).
    const auto bytesPerFrame = (juce::int64) ((reader->numChannels * reader->bitsPerSample) / 8);
    const auto framesPresent = audioBytes < 0 ? (juce::int64) bytes.getSize()
                               : bytesPerFrame > 0 ? audioBytes / bytesPerFrame
                                                   : 0;
    const auto frames = std::min ({ reader->lengthInSamples, framesPresent,
                                    (juce::int64) std::numeric_limits<int>::max() });
    result.problem = "Its audio is too short for a take.";
    if (frames <= 0)
        return result;

    const int channels = std::min (std::max ((int) reader->numChannels, 1), 2);
    juce::AudioBuffer<float> audio (channels, (int) frames);
    audio.clear();
    reader->read (&audio, 0, (int) frames, 0, true, channels > 1);

    const double takeRate = rate > 0.0 ? rate : reader->sampleRate;

    if (audio.getNumSamples() < ostvel::VoiceSample::shortestSound)
        return result;

    if (trimLength < 1 || steadyLength < 1)
    {
        if (takeRate > 0.0 && std::isfinite (takeRate))
        {
            auto take = std::make_shared<ostvel::VoiceSample>();
            take->audio = std::move (audio);
            take->sampleRate = takeRate;
            take->name = name;
            take->trimStart = 0;
            take->trimLength = take->audio.getNumSamples();
            take->findSteady();
            take->measureLevel();
            result.take = std::move (take);
        }
    }
    else
    {
        result.take = ostvel::VoiceSample::restore (audio, takeRate, name, trimStart, trimLength, steadyStart,
                                                    steadyLength);
    }

    result.problem = result.take != nullptr ? juce::String() : juce::String ("Its sample rate is not one audio plays at.");
    return result;
}

std::shared_ptr<ostvel::VoiceSample> decodeSavedTake (const juce::String& text, const juce::String& name, double rate,
                                                      int trimStart, int trimLength, int steadyStart,
                                                      int steadyLength)
{
    return readSavedTake (text, name, rate, trimStart, trimLength, steadyStart, steadyLength).take;
}
} // namespace sorvane::take
