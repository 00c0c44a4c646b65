// The processor's sky: building, publishing and choosing the week it plays.

#include "plugin/SorvaneProcessor.h"

#include "sky/BuiltInWeeks.h"
#include "sky/Resources.h"

#include <cmath>

namespace sorvane
{
namespace
{
    float fractionOf (float x)
    {
        return x - std::floor (x);
    }
} // namespace

std::shared_ptr<ostvel::Week> SorvaneProcessor::currentWeek()
{
    return publishedWeeks.newest();
}

void SorvaneProcessor::installWeek (std::vector<ostvel::Approach> approaches)
{
    {
        const juce::ScopedLock lock (sourceLock);
        sourceApproaches = approaches;
    }

    ostvel::applyWeekOrder (approaches, { skyReverse.load(), skyRandom.load(), skySeed.load() });
    publishedWeeks.publish (ostvel::makeWeek (std::move (approaches)));
    showWeekWhileQuiet();
}

void SorvaneProcessor::rebuildWeek()
{
    std::vector<ostvel::Approach> approaches;
    {
        const juce::ScopedLock lock (sourceLock);
        approaches = sourceApproaches;
    }

    if (! approaches.empty())
        installWeek (std::move (approaches));
}

void SorvaneProcessor::setWeekOrder (bool reverse, bool random)
{
    if (random && ! skyRandom.load())
        skySeed.store (ostvel::nextSkySeed (skySeed.load()));

    skyReverse.exchange (reverse);
    skyRandom.exchange (random);
    rebuildWeek();
}

void SorvaneProcessor::loadBuiltInWeek (int index)
{
    const auto row = juce::jlimit (0, (int) builtInWeeks.size() - 1, index);
    auto feed = ostvel::parseFeed (builtInWeekJson (row));
    if (feed.error.isNotEmpty())
        return;

    {
        const juce::ScopedLock lock (liveWeekLock);
        liveWeek = false;
        liveFile = liveJson = liveStart = liveMonth = liveTitle = {};
    }

    approachCount.store ((int) feed.approaches.size());
    installWeek (std::move (feed.approaches));
}

void SorvaneProcessor::installLiveWeek (const ostvel::DatasetCheck& check, const juce::File& file,
                                        const juce::String& json)
{
    {
        const juce::ScopedLock lock (liveWeekLock);
        liveWeek = true;
        liveFile = file.getFullPathName();
        liveTitle = check.title;
        liveMonth = check.monthLabel;
        liveStart = check.firstDay;
        liveJson = json;
        statusLine = check.title + ": " + juce::String (check.usableCount) + " close approaches, week of "
                     + check.firstDay + ".";
    }

    approachCount.store ((int) check.feed.approaches.size());
    installWeek (check.feed.approaches);
}

void SorvaneProcessor::installLiveWeek (const ostvel::DatasetCheck& check, const juce::File& file)
{
    installLiveWeek (check, file, check.text);
}

bool SorvaneProcessor::playWeekFile (const juce::File& file)
{
    const auto check = ostvel::checkDatasetFile (file);
    if (check.error.isNotEmpty())
    {
        const juce::ScopedLock lock (liveWeekLock);
        statusLine = check.error;
        return false;
    }

    // The text kept and saved with the project is the one that passed the check, not a second read of the file.
    installLiveWeek (check, file);
    return true;
}

void SorvaneProcessor::useBuiltInWeek()
{
    {
        const juce::ScopedLock lock (liveWeekLock);
        if (! liveWeek)
            return;
        liveWeek = false;
        liveFile = liveJson = liveStart = liveMonth = liveTitle = statusLine = {};
    }

    pendingWeekIndex.store ((int) parameters.getRawParameterValue ("week")->load());
    loadedWeekIndex.store (-1);
    triggerAsyncUpdate();
}

juce::String SorvaneProcessor::weekTitle()
{
    {
        const juce::ScopedLock lock (liveWeekLock);
        if (liveWeek)
            return liveTitle;
    }

    const auto row = juce::jlimit (0, (int) builtInWeeks.size() - 1,
                                   (int) parameters.getRawParameterValue ("week")->load());
    return sorvane::weekTitle (row);
}

juce::String SorvaneProcessor::weekDateLabel()
{
    {
        const juce::ScopedLock lock (liveWeekLock);
        if (liveWeek)
            return liveMonth;
    }

    const auto title = weekTitle();
    const auto separator = juce::String (juce::CharPointer_UTF8 ("\xc2\xb7"));
    const auto at = title.indexOf (separator);
    if (at <= 0)
        return "-";
    return title.substring (at + separator.length()).trim();
}

juce::String SorvaneProcessor::liveWeekFile()
{
    const juce::ScopedLock lock (liveWeekLock);
    return liveFile;
}

juce::String SorvaneProcessor::weekStatus()
{
    const juce::ScopedLock lock (liveWeekLock);
    return statusLine;
}

bool SorvaneProcessor::isLiveWeek()
{
    const juce::ScopedLock lock (liveWeekLock);
    return liveWeek;
}

void SorvaneProcessor::setWeekOffset (float position)
{
    const auto offset = fractionOf (position - (float) orbitPhase.load());
    weekOffset.store (offset);
    readout.shownPosition = fractionOf (position);
    parameters.state.setProperty ("weekOffset", (double) offset, nullptr);
    showWeekWhileQuiet();
}

// The asynchronous update's week steps: load the built-in week the audio thread asked for, then let go of the weeks
// it no longer plays (here, on the message thread, never on the audio thread).
void SorvaneProcessor::loadRequestedWeek (int index)
{
    loadBuiltInWeek (index);
}

void SorvaneProcessor::releaseUnusedWeeks()
{
    const std::lock_guard<std::mutex> lock (publishedWeeks.mutex);
    publishedWeeks.prune();
}

// No block has run for a while (a Standalone without an output device, a host that stopped calling the plug-in): no
// block will notice a new "week" value, so the update asks for it the way a block would, on the same atomics. A block
// starting meanwhile asks at most once more for the same week, which the update then drops as loaded. Blocks that ran
// a moment ago may have stopped for good: the week is looked at again once that would count as quiet.
void SorvaneProcessor::askForWeekWhileQuiet()
{
    const auto week = parameters.getRawParameterValue ("week")->load();
    const auto now = AudioActivity::now();

    if (audioActivity.isQuietAt (now))
        askForWeek (week);
    else if (std::isfinite (week) && (int) week != loadedWeekIndex.load() && pendingWeekIndex.load() < 0)
        weekWatch.lookAgainAfter ((int) audioActivity.msUntilQuiet (now) + 20);
}

// What the views read of the played week comes from the blocks; while none runs, they would show the passing approach
// and the meters of the week before. They are derived here from the newest week at the shown position instead, as a
// block would at once; a block that starts meanwhile writes its own, from the same week from its next block on.
void SorvaneProcessor::showWeekWhileQuiet()
{
    if (! audioActivity.isQuietAt (AudioActivity::now()))
        return;

    const auto week = currentWeek();
    const auto display = engine::measureDisplay (week.get(), (double) readout.shownPosition.load());
    readout.passingIndex = display.passingIndex;
    readout.shownPull = display.pull;
    readout.shownSpeed = display.speed;
    readout.shownMass = display.mass;
    readout.shownCorona = display.corona;
}
} // namespace sorvane
