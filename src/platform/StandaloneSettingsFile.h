#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace sorvane::standalone
{
/** The Standalone's settings (its audio and MIDI devices, its window's place, the sound it last played), handed to
    the framework's window and player in place of the framework's own settings file. The values live here as the
    framework's property set keeps them; the file is read through the guards of every file from outside
    (readSettingsFile) and written whole or not at all (writeFileSafely), in the framework's own format, so that
    every build of the Standalone reads what any other wrote.

    As the framework's settings file does, it saves a few seconds after a value changes, and when saveIfNeeded is
    called. A save that fails leaves the file exactly as it was and says why; one on the timer is also handed to
    onSaveFailed. Message thread, but for the values themselves, which any thread may read and set. */
class SettingsFile : public juce::PropertySet, private juce::Timer
{
public:
    /** The settings of file, which is read no larger than maximumBytes and never written larger. Nothing is read
        until load. */
    SettingsFile (const juce::File& file, juce::int64 maximumBytes);
    ~SettingsFile() override;

    /** How long after a change the values are saved, as the framework's settings file waits. */
    static constexpr int millisecondsBeforeSaving = 3000;

    /** Reads the file; its values replace these. Returns why it could not be read, in whole sentences (the values
        are then left empty); empty when it was read, missing or empty. */
    juce::String load();

    /** Writes every value to the file now. Returns empty on success, else a whole sentence that says the settings
        were not saved and why; the file is then exactly as it was. */
    juce::String save();

    /** save, when a value changed since the last save that succeeded; empty otherwise. */
    juce::String saveIfNeeded();

    /** Whether a value changed since the last save that succeeded. */
    bool needsToBeSaved() const noexcept { return needsWriting.load(); }

    const juce::File& getFile() const noexcept { return file; }

    /** Told the sentence of a save on the timer that failed. Message thread. */
    std::function<void (const juce::String&)> onSaveFailed;

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;

    const juce::File file;
    const juce::int64 maximumBytes;
    std::atomic<bool> needsWriting { false };

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
} // namespace sorvane::standalone
