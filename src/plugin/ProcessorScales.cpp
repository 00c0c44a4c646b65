#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
bool SorvaneProcessor::loadScale (const juce::String& text, const juce::String& name, juce::String& error)
{
    const juce::ScopedLock state (stateLock); // the scale's text and name are saved with the project
    scala::Scale scale;
    if (! scala::parse (text, scale, error))
        return false;

    scaleDescription = scale.description;
    scaleTable = scale.tuningTable();
    scaleText = text;
    scaleName = name.isNotEmpty() ? name : juce::String ("scale.scl");
    shareScaleTable();
    return true;
}

void SorvaneProcessor::clearScale()
{
    const juce::ScopedLock state (stateLock);
    if (scaleName.isEmpty())
        return;

    scaleDescription = {};
    scaleText = {};
    scaleName = {};
    scaleTable = {};
    shareScaleTable();
}

void SorvaneProcessor::shareScaleTable()
{
    {
        const juce::SpinLock::ScopedLockType lock (scaleLock);
        sharedScale = scaleTable;
    }
    scaleVersion.fetch_add (1);
}

bool SorvaneProcessor::pullScaleTable (scala::TuningTable& copy, int& seenVersion, bool wait) noexcept
{
    // The version is read before the copy: it moves only after a new table is in place, so whatever is copied is
    // at least as new as the version recorded with it.
    const auto version = scaleVersion.load();
    if (version == seenVersion)
        return false;

    if (wait)
        scaleLock.enter();
    else if (! scaleLock.tryEnter())
        return false;

    copy = sharedScale;
    scaleLock.exit();
    seenVersion = version;
    return true;
}
} // namespace sorvane
