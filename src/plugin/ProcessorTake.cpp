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

void SorvaneProcessor::publishTake (std::shared_ptr<const ostvel::VoiceSample> newTake)
{
    std::shared_ptr<const ostvel::VoiceSample> retired;
    {
        const std::lock_guard<std::mutex> lock (takeMutex);
        std::swap (take, newTake);
        std::swap (retiredTake, retired);
    }

    // newTake now holds the previous take and retired the one the audio thread let go of: freeing a large take
    // must never happen while the audio thread waits. The asynchronous update releases the take the audio thread
    // retires when it adopts this one.
    newTake.reset();
    retired.reset();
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

    if (auto made = ostvel::VoiceSample::create (current->audio, current->sampleRate, current->name))
        publishTake (std::move (made));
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
        publishTake (std::move (made));
}

void SorvaneProcessor::clearTake()
{
    publishTake (nullptr);
}

juce::String SorvaneProcessor::takeAsWav() const
{
    const auto current = currentTake();
    return current != nullptr ? take::encodeWav (*current) : juce::String();
}

void SorvaneProcessor::restoreTake (const juce::String& encodedAudio, const juce::String& name, double rate,
                                    int trimStart, int trimLength, int steadyStart, int steadyLength)
{
    auto saved = take::readSavedTake (encodedAudio, name, rate, trimStart, trimLength, steadyStart, steadyLength);
    if (saved.take != nullptr)
    {
        publishTake (std::move (saved.take));
        if (saved.notice.isNotEmpty())
        {
            const juce::ScopedLock lock (liveWeekLock);
            statusLine = saved.notice;
        }
    }
    else if (saved.problem.isNotEmpty())
    {
        // The take loaded before stays; the musician is told why the project's own did not come back.
        const juce::ScopedLock lock (liveWeekLock);
        statusLine = "The take saved in this project could not be restored. " + saved.problem;
    }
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
