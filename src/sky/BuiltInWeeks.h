#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace sorvane
{
/** One built-in week: its resource id (the file name is id + ".json"), its title ("name · month"), a line about it
    and its menu group. All texts are UTF-8 literals; read them through juce::String::fromUTF8. */
struct BuiltInWeek
{
    const char* id;
    const char* title;
    const char* description;
    const char* category;
};

/** The thirty built-in weeks in the order of the "week" parameter's choices; row 0 is the default week. */
extern const std::array<BuiltInWeek, 30> builtInWeeks;

/** The titles of the thirty built-in weeks, in table order, as the "week" parameter's choice texts. Any thread. */
juce::StringArray builtInWeekTitles();

/** The title of built-in week index, or an empty text outside 0..29. Any thread. */
juce::String weekTitle (int index);
} // namespace sorvane
