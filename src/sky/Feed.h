#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace ostvel
{
/** One close approach of an object to Earth, as a week feed lists it. A plain copyable record; fields the feed lacks
    keep their empty or zero values. */
struct Approach
{
    juce::String name;              ///< the designation as the feed writes it, e.g. "(2015 TB145)"
    juce::String url;               ///< the object's web link; the small-body id follows "sstr="
    double time = 0.0;              ///< closest approach, milliseconds since 1970-01-01 UTC
    double missKm = 0.0;            ///< miss distance, kilometres
    double speedKmS = 0.0;          ///< relative speed, kilometres per second
    double diameterKm = 0.0;        ///< mean of the minimum and maximum estimated diameters, kilometres; 0 when absent
    bool hazardous = false;         ///< the feed's potentially-hazardous flag
    juce::String firstObservation;  ///< first observation date as written; empty when absent
    juce::String lastObservation;   ///< last observation date as written; empty when absent
    std::int32_t observationsUsed = 0;
    std::int32_t dataArcDays = 0;
};

/** The result of reading a feed: the approaches in ascending time order, or an error sentence (and no approaches). */
struct Feed
{
    std::vector<Approach> approaches;
    juce::String error;
};

/** The deepest nesting of objects and lists a feed or week text may have. A NeoWs feed nests seven deep (root,
    days, a day's list, an object, its approaches, an approach, a measurement); a deeper text is no feed, and is
    refused as it is read. */
inline constexpr int maximumFeedDepth = 64;

/** Reads the JSON text of a NeoWs feed response into its close approaches, one per listed object (the first entry of
    its "close_approach_data"), sorted by time. A text nested deeper than maximumFeedDepth is refused. Never
    throws; a failure is returned in Feed::error. Message thread. */
Feed parseFeed (const juce::String& text);

/** parseFeed for a feed's JSON that has been read already. Message thread. */
Feed feedFromJson (const juce::var& root);
} // namespace ostvel
