#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ostvel
{
/** Converts a calendar day written year-month-day with dashes ("2024-02-29", leading zeros optional) into the number of
    days since 1970-01-01 in the proleptic Gregorian calendar. Returns false, leaving days untouched, for anything that
    is not a real date of the years 1900 to 2200. Any thread. */
bool dayNumber (const juce::String& text, std::int32_t& days);

/** The three-letter English month name and the year of a calendar day ("2029-04-10" gives "Apr 2029"); the month is
    clamped to 1..12. Empty when the text is not three dash-separated parts. Any thread. */
juce::String monthLabel (const juce::String& text);
} // namespace ostvel
