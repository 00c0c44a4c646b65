/*
 * Turns the JSON of a week feed into a time-ordered list of approaches. The text entry point
 * parses and hands the tree to the other one, so JSON that was read elsewhere follows the same
 * path from there. Each day's list is walked, and an object adds one approach, or none when its
 * measurements are absent. Failures come back as a sentence in the result, beside an empty list.
 */
#include "sky/Feed.h"

#include "platform/JsonReader.h"

#include <algorithm>
#include <cstdlib>

namespace ostvel
{
namespace
{
    /** NeoWs writes its measurements as decimal strings; a JSON number is read the same way, leniently. */
    double leadingNumber (const juce::var& value)
    {
        return value.toString().getDoubleValue();
    }

    /** A C-style integer read: leading digits of the text, 0 when there are none. */
    std::int32_t leadingInteger (const juce::var& value)
    {
        return (std::int32_t) std::atoi (value.toString().toRawUTF8());
    }

    void readObject (const juce::var& object, std::vector<Approach>& out)
    {
        const auto& approaches = object["close_approach_data"];
        if (! approaches.isArray() || approaches.size() == 0)
            return;

        const auto& entry = approaches[0];
        // Indexing a var that lacks the property gives a void var, so these chained lookups need
        // no check at each level; the test below catches a gap at any of them.
        const auto& speed = entry["relative_velocity"]["kilometers_per_second"];
        const auto& miss = entry["miss_distance"]["kilometers"];
        if (speed.isVoid() || miss.isVoid())
            return;

        Approach a;
        a.name = object["name"].toString();
        a.url = object["nasa_jpl_url"].toString();
        a.hazardous = (bool) object["is_potentially_hazardous_asteroid"];
        a.speedKmS = leadingNumber (speed);
        a.missKm = leadingNumber (miss);
        a.time = (double) entry["epoch_date_close_approach"];

        const auto& kilometres = object["estimated_diameter"]["kilometers"];
        // Bounds of 0.2 and 0.4 give 0.3. Without this block the diameter stays 0, which makeEvent
        // turns into size 0.
        if (kilometres.isObject())
            a.diameterKm = ((double) kilometres["estimated_diameter_max"] + (double) kilometres["estimated_diameter_min"])
                           * 0.5;

        const auto& orbit = object["orbital_data"];
        if (orbit.isObject())
        {
            a.firstObservation = orbit["first_observation_date"].toString();
            a.lastObservation = orbit["last_observation_date"].toString();
            a.observationsUsed = leadingInteger (orbit["observations_used"]);
            a.dataArcDays = leadingInteger (orbit["data_arc_in_days"]);
        }

        out.push_back (std::move (a));
    }
} // namespace

Feed parseFeed (const juce::String& text)
{
    const auto read = sorvane::readJson (text, maximumFeedDepth);
    if (read.error.isNotEmpty())
    {
        Feed feed;
        feed.error = "Could not read the feed. " + read.error;
        return feed;
    }
    return feedFromJson (read.value);
}

Feed feedFromJson (const juce::var& root)
{
    Feed feed;
    const auto& days = root["near_earth_objects"];
    auto* dayObject = days.getDynamicObject();
    // A list is turned down as well, because the days are read as named properties.
    if (dayObject == nullptr || days.isArray())
    {
        feed.error = "The feed has no near_earth_objects.";
        return feed;
    }

    for (const auto& day : dayObject->getProperties())
    {
        if (const auto* objects = day.value.getArray())
            for (const auto& object : *objects)
                readObject (object, feed.approaches);
    }

    // applyWeekOrder and makeWeek take the front and back times as the ends of the week, so the
    // list must leave here ascending. Equal times may come out in either order.
    std::sort (feed.approaches.begin(), feed.approaches.end(),
               [] (const Approach& a, const Approach& b) { return a.time < b.time; });

    if (feed.approaches.empty())
        feed.error = "The feed contained no usable close approaches.";

    return feed;
}
} // namespace ostvel
