/*
 * Holds settings in memory and mirrors them to one file. A change raises needsWriting and starts a
 * timer, whose callback goes through saveIfNeeded to save. Each save works on a copy of the
 * values, and a failed one raises the flag again.
 */
#include "platform/StandaloneSettingsFile.h"

#include "platform/SafeWrite.h"
#include "platform/StandaloneSettings.h"

namespace sorvane::standalone
{
SettingsFile::SettingsFile (const juce::File& f, juce::int64 maximum) : file (f), maximumBytes (maximum) {}

SettingsFile::~SettingsFile()
{
    // Nothing is written here: a change still waiting for the timer is lost unless saveIfNeeded
    // ran first.
    stopTimer();
}

juce::String SettingsFile::load()
{
    auto read = readSettingsFile (file, maximumBytes);
    {
        const juce::ScopedLock held (getLock());
        getAllProperties() = std::move (read.values);
    }
    // The values were swapped in without propertyChanged, so loading schedules no save.
    needsWriting.store (false);
    return read.problem;
}

juce::String SettingsFile::save()
{
    stopTimer();

    // A change made while the file is written is saved by the next save.
    needsWriting.store (false);
    juce::StringPairArray values;
    {
        // The lock covers only the copy, so other threads can set values during the slow write.
        const juce::ScopedLock held (getLock());
        values = getAllProperties();
    }

    // Only what the Standalone reads back at its next start is ever written.
    const auto text = settingsText (values);
    juce::String why;
    if ((juce::int64) text.getNumBytesAsUTF8() > maximumBytes)
        why = "They would be larger than TORVIK reads at its next start.";
    else if (const auto problem = settingsTextProblem (text); problem.isNotEmpty())
        why = "They would not read back at the next start. " + problem;
    else
        why = writeFileSafely (file, text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (why.isEmpty())
        return {};

    // The timer stays stopped, so the retry comes with the next change or saveIfNeeded call.
    needsWriting.store (true);
    return notWrittenSentence ("TORVIK could not save its settings to " + file.getFullPathName(), why)
           + " The audio and MIDI devices, the window's place and the sound are those it last saved.";
}

juce::String SettingsFile::saveIfNeeded()
{
    return needsWriting.load() ? save() : juce::String();
}

void SettingsFile::propertyChanged()
{
    needsWriting.store (true);
    // Restarting resets the countdown: changes at 0 s and 2 s give one save at 5 s.
    startTimer (millisecondsBeforeSaving);
}

void SettingsFile::timerCallback()
{
    if (const auto failure = saveIfNeeded(); failure.isNotEmpty() && onSaveFailed != nullptr)
        onSaveFailed (failure);
}
} // namespace sorvane::standalone
