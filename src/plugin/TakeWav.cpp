#include "plugin/TakeWav.h"

#include "platform/Base64Block.h"
#include "plugin/AudioOnlyView.h"
#include "plugin/TakeFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <utility>

namespace sorvane::take
{
juce::String encodeWav (const ostvel::VoiceSample& take)
{
    const int samples = take.audio.getNumSamples();
    const int channels = take.audio.getNumChannels();

    if (! take.isUsable() || channels > keptChannels)
        return {};

    // The block is sized for the whole file at once: the stream would otherwise grow it a megabyte at a time.
    juce::MemoryBlock bytes (wavHeaderRoom + (size_t) samples * (size_t) channels * (savedSampleBits / 8));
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

    writer.reset(); // completes the header and flushes the stream into `bytes`, trimmed to what was written
    return encodeBase64Block (bytes.getData(), bytes.getSize());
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
    juce::AudioFormat* readBy = nullptr;
    juce::int64 audioBytes = -1;

    // Every format gets the bytes from their start, seen without their metadata.
    for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
    {
        auto stream = audioOnlyStream (std::make_unique<juce::MemoryInputStream> (bytes, false), &audioBytes);
        reader.reset (formats.getKnownFormat (i)->createReaderFor (stream.get(), false));

        if (reader != nullptr)
        {
            stream.release(); // the reader owns it now
            readBy = formats.getKnownFormat (i);
        }
    }

    if (! isReadable (reader.get()))
        return result;

    // Whether the take will hold exactly the samples of the bytes: a WAV file of savedSampleBits integer samples in
    // the channels a take keeps, at the rate the take plays at, holding no more than its header and its audio.
    const bool keptAsWritten = dynamic_cast<juce::WavAudioFormat*> (readBy) != nullptr
                               && reader->bitsPerSample == (unsigned int) savedSampleBits
                               && ! reader->usesFloatingPointData && reader->numChannels >= 1
                               && reader->numChannels <= (unsigned int) keptChannels && audioBytes >= 0
                               && (juce::int64) bytes.getSize() - audioBytes <= (juce::int64) wavHeaderRoom
                               && (rate <= 0.0 || rate == reader->sampleRate);

    // The same bounds as a dropped file's, at the rate the take plays at: no more frames than the uncompressed bytes
    // hold, no longer than a take, at a rate and with channels a take keeps.
    const double takeRate = rate > 0.0 ? rate : reader->sampleRate;
    auto read = readTakeAudio (*reader, audioBytes, takeRate);
    result.problem = read.refusal != FileAudio::Refusal::none ? refusalText (read, "Its audio")
                     : read.readable ? juce::String ("Its audio is too short for a take.")
                                     : juce::String ("Its sample rate is not one audio plays at.");
    if (read.audio.getNumSamples() < ostvel::VoiceSample::shortestSound)
        return result;

    // Bounds saved for a longer take than came back describe audio that is not all there: they are searched anew.
    const bool cut = read.isCutAtLongest();
    if (cut || trimLength < 1 || steadyLength < 1)
    {
        auto take = std::make_shared<ostvel::VoiceSample>();
        take->audio = std::move (read.audio);
        take->sampleRate = takeRate;
        take->name = name;
        take->trimStart = 0;
        take->trimLength = take->audio.getNumSamples();
        take->findSteady();
        take->measureLevel();
        result.take = std::move (take);
    }
    else
    {
        result.take = ostvel::VoiceSample::restore (read.audio, takeRate, name, trimStart, trimLength, steadyStart,
                                                    steadyLength);
    }

    result.problem = {};
    result.textHoldsTheTake = keptAsWritten && result.take != nullptr && ! cut && ! read.isCutShort()
                              && (juce::int64) result.take->audio.getNumSamples() == read.promisedFrames;
    result.cut = cut;
    return result;
}

juce::String notWholeSentence (const SavedTake& saved, const juce::String& savedIn)
{
    if (saved.problem.isNotEmpty())
        return "The take saved in " + savedIn + " could not be restored. " + saved.problem;
    if (saved.cut)
        return "The take saved in " + savedIn + " lasts longer than a take keeps: its first "
               + juce::String ((int) longestSeconds) + " seconds came back.";
    return {};
}

std::shared_ptr<ostvel::VoiceSample> decodeSavedTake (const juce::String& text, const juce::String& name, double rate,
                                                      int trimStart, int trimLength, int steadyStart,
                                                      int steadyLength)
{
    return readSavedTake (text, name, rate, trimStart, trimLength, steadyStart, steadyLength).take;
}
} // namespace sorvane::take
