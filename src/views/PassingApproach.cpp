/*
 * Looks up the approach at the playhead for a view and formats numbers as short text even when
 * they are extreme.
 */
#include "views/PassingApproach.h"

#include "plugin/SorvaneProcessor.h"

#include <cmath>

namespace sorvane
{
PassingApproach passingApproach (SorvaneProcessor& processor)
{
    PassingApproach result;
    result.week = processor.currentWeek();
    if (result.week == nullptr)
        return result;

    // A negative index turns into a huge unsigned one, so the single comparison below rejects it
    // as well as one past the end.
    const auto index = (unsigned int) processor.readout.passingIndex.load();
    if (index < (unsigned int) result.week->approaches.size())
    {
        result.index = (int) index;
        // Points into the week's own vector, so it stays usable only while `result.week` keeps
        // that week alive.
        result.approach = &result.week->approaches[index];
        if (index < (unsigned int) result.week->events.size())
            result.event = &result.week->events[index];
    }
    return result;
}

juce::String fixedText (double value, int decimals)
{
    if (! std::isfinite (value))
        return "-";
    // Fixed notation of a huge value would not fit the framework's number buffer.
    return juce::String (value, decimals, std::abs (value) >= 1.0e12);
}

juce::String wholeText (double value)
{
    if (! std::isfinite (value))
        return "-";
    return juce::String ((juce::int64) std::llround (juce::jlimit (-1.0e15, 1.0e15, value)));
}
} // namespace sorvane
