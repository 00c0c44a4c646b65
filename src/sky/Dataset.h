#pragma once

#include "sky/Calendar.h"
#include "sky/Feed.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ostvel
{
/** The outcome of checking a week file. On failure error holds the sentence to show and the other fields hold what
    was found before the failing step. */
struct DatasetCheck
{
    juce::String title;            ///< the header's title, else the default title, else "Week of " + firstDay
    juce::String note;             ///< the header's note, trimmed; empty when none
    juce::String monthLabel;       ///< month and year of firstDay, "Apr 2029"
    juce::String firstDay;         ///< the earliest day key as written
    juce::String lastDay;          ///< the latest day key as written
    std::int32_t dayCount = 0;     ///< number of day keys
    std::int32_t objectCount = 0;  ///< objects listed under all days
    std::int32_t usableCount = 0;  ///< approaches with a distance, a speed and a time
    std::int32_t schema = 0;       ///< the header's format version, 0 when absent
    Feed feed;                     ///< the parsed approaches
    juce::String error;            ///< empty when the text is a playable week
    juce::String text;             ///< the very text that was checked: keep and save this one, never a second read
};

/** Largest week file accepted, in bytes. */
inline constexpr std::int64_t maximumDatasetBytes = 8 * 1024 * 1024;

/** Checks a week text (NeoWs feed JSON, optionally headed by a "mirrow" object) and parses it. defaultTitle is used
    when the text carries no title of its own. A text nested deeper than maximumFeedDepth is refused.
    Message thread. */
DatasetCheck checkDataset (const juce::String& text, const juce::String& defaultTitle);

/** Reads a week file once and checks its text; the default title is the file name without its extension. A missing
    file or a folder, one above 8 MiB, and one that cannot be read (a named pipe or a device, a file the user may not
    read, a loop of links) are refused with a sentence, without waiting on the file and without reading past the
    limit. The text read is returned in DatasetCheck::text. Message thread. */
DatasetCheck checkDatasetFile (const juce::File& file);

/** Checks source and copies the very bytes that were checked into datasetsFolder, named after the week's title
    ("Title.json", else "Title 2.json" ... "Title 99.json"). Returns the installed file, or an empty File with error set
    to the sentence to show. Never writes outside datasetsFolder and never replaces an existing file: when every name is
    taken the install is refused. notAWeek (when given) tells the two kinds of refusal apart: true when the source
    itself failed the checks, false when a good week could not be saved into the folder. Message thread. */
juce::File installDataset (const juce::File& datasetsFolder, const juce::File& source, juce::String& error,
                           bool* notAWeek = nullptr);
} // namespace ostvel

namespace sorvane
{
/** The folder of installed weeks: "Datasets" in the product's application-data folder, beside "Presets". Not created
    here. Any thread. */
juce::File datasetsFolder();
} // namespace sorvane
