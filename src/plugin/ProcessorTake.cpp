#include "engine/TakePitch.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/TakeFiles.h"
#include "plugin/TakeFreeze.h"
#include "plugin/TakeWav.h"

#include <algorithm>

namespace sorvane
{
std::shared_ptr<const ostvel::VoiceSample> SorvaneProcessor::currentTake() const
{
    const std::lock_guard<std::mutex> lock (takeMutex);
    return take;
}

std::shared_ptr<const juce::String> SorvaneProcessor::savedTextOf (
    const std::shared_ptr<const ostvel::VoiceSample>& ofTake) const
{
    const juce::ScopedLock state (stateLock);
    const bool madeForIt = ofTake != nullptr && ! savedTextTake.owner_before (ofTake)
                           && ! ofTake.owner_before (savedTextTake);
    return madeForIt ? savedTakeText : nullptr;
}

void SorvaneProcessor::publishTake (std::shared_ptr<const ostvel::VoiceSample> newTake,
                                    std::shared_ptr<const juce::String> savedText)
{
    // The text a save will copy, made here, before any lock, unless it came with the take.
    if (newTake == nullptr)
        savedText.reset();
    else if (savedText == nullptr || ! newTake->isUsable())
        savedText = std::make_shared<const juce::String> (take::encodeWav (*newTake));

    {
        // A save between the two swaps finds the text made for another take than the one playing, and makes the
        // text of the take it saves itself: a take is never saved with another's audio.
        const juce::ScopedLock state (stateLock);
        savedTextTake = newTake;
        std::swap (savedTakeText, savedText);
    }

    std::shared_ptr<const ostvel::VoiceSample> retired;
    {
        const std::lock_guard<std::mutex> lock (takeMutex);
        std::swap (take, newTake);
        std::swap (retiredTake, retired);
    }

    // newTake now holds the previous take, retired the one the audio thread let go of and savedText the previous
    // take's text: freeing them must never happen while the audio thread or a save waits. The asynchronous update
    // releases the take the audio thread retires when it adopts this one.
    newTake.reset();
    retired.reset();
    savedText.reset();
    triggerAsyncUpdate();
}

void SorvaneProcessor::releaseRetiredTake()
{
    std::shared_ptr<const ostvel::VoiceSample> retired;
    {
        const std::lock_guard<std::mutex> lock (takeMutex);
        std::swap (retiredTake, retired);
    }
}

void SorvaneProcessor::adoptTake() noexcept
{
    {
        const std::lock_guard<std::mutex> lock (takeMutex);
        // The slot is emptied by every publication, so it is free whenever a new take waits; should it not be, the
        // block keeps the take it has rather than drop the last reference to one.
        if (take != takeForAudio && retiredTake == nullptr)
        {
            retiredTake = std::move (takeForAudio);
            takeForAudio = take;
            // The message thread lets go of the retired take: the audio thread never frees one.
            requestHandOver();
        }
    }
    synth.setTake (takeForAudio.get());
}

void SorvaneProcessor::setSampleRoot (int note)
{
    if (auto* parameter = parameters.getParameter ("sampleRoot"))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) note));
        parameter->endChangeGesture();
    }
}

bool SorvaneProcessor::loadTakeFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto made = take::readAudioFile (file, formats);

    if (made == nullptr)
        return false;

    publishTake (made);

    const int n = made->audio.getNumSamples();

    if (made->steadyLength > 64 && n > 0 && made->audio.getNumChannels() > 0)
    {
        const int start = std::min (std::max (made->steadyStart, 0), n - 1);
        const int length = std::min (n - start, made->steadyLength);

        if (length >= 2048)
        {
            const auto root = take::estimateRoot (made->audio.getReadPointer (0, start), length, made->sampleRate);

            if (root.note >= 0 && root.confidence >= 0.8f)
                setSampleRoot (std::clamp (root.note, 24, 88));
        }
    }

    return true;
}

void SorvaneProcessor::retrimTake()
{
    const auto current = currentTake();

    if (current == nullptr || ! current->isUsable())
        return;

    // The same audio at the same rate: the same saved text.
    if (auto made = ostvel::VoiceSample::create (current->audio, current->sampleRate, current->name))
        publishTake (std::move (made), savedTextOf (current));
}

void SorvaneProcessor::setTakeRange (int start, int length)
{
    const auto current = currentTake();

    if (current == nullptr || ! current->isUsable())
        return;

    const int n = current->audio.getNumSamples();
    const int s = start < 0 ? 0 : std::min (start, std::max (n - 128, 0));
    const int len = length < 128 ? 128 : std::min (n - s, length);

    if (s == current->trimStart && s == current->steadyStart && len == current->trimLength
        && len == current->steadyLength)
        return;

    if (auto made = ostvel::VoiceSample::restore (current->audio, current->sampleRate, current->name, s, len, s, len))
        publishTake (std::move (made), savedTextOf (current));
}

void SorvaneProcessor::clearTake()
{
    publishTake (nullptr);
}

juce::String SorvaneProcessor::takeAsWav() const
{
    return takeAsWav (currentTake());
}

juce::String SorvaneProcessor::takeAsWav (const std::shared_ptr<const ostvel::VoiceSample>& ofTake) const
{
    if (ofTake == nullptr)
        return {};
    if (const auto text = savedTextOf (ofTake))
        return *text;
    // Published a moment ago, its text not yet beside it.
    return take::encodeWav (*ofTake);
}

juce::String SorvaneProcessor::restoreTake (const juce::String& encodedAudio, const juce::String& name, double rate,
                                            int trimStart, int trimLength, int steadyStart, int steadyLength,
                                            const juce::String& savedIn)
{
    auto saved = take::readSavedTake (encodedAudio, name, rate, trimStart, trimLength, steadyStart, steadyLength);
    // Without a take, the one loaded before stays; the musician is told why the saved one did not come back.
    const auto sentence = take::notWholeSentence (saved, savedIn);
    if (saved.take != nullptr)
    {
        // A take that holds exactly what its text holds is saved with that text again, as it came.
        publishTake (std::move (saved.take),
                     saved.textHoldsTheTake ? std::make_shared<const juce::String> (encodedAudio) : nullptr);
    }
    if (sentence.isNotEmpty())
    {
        const juce::ScopedLock lock (liveWeekLock);
        statusLine = sentence;
    }
    return sentence;
}

bool SorvaneProcessor::takeFromSnapshot (const juce::AudioBuffer<float>& snapshot, int length, int channels,
                                         int lowestNote)
{
    const auto made = take::fromSnapshot (snapshot, length, channels, getSampleRate(), juce::Time::getCurrentTime());

    if (made == nullptr)
        return false;

    if (lowestNote >= 0)
        setSampleRoot (lowestNote);

    publishTake (made);
    return true;
}
bool SorvaneProcessor::freezeTake()
{
    // Reading in place: the render block cannot rewrite a claimed snapshot, so the copy into the take is whole.
    if (! capture.claimSnapshot())
        return false;

    const auto made = takeFromSnapshot (capture.snapshot,
                                        juce::jmin (capture.capacity(), capture.snapshotLength),
                                        capture.snapshotChannels,
                                        capture.snapshotRoot);
    capture.releaseSnapshot();
    return made;
}
} // namespace sorvane
