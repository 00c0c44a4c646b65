#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace testing_sky
{
/** One object of a feed day, written the way NeoWs writes it (measurements as decimal strings). */
struct FeedObject
{
    juce::String name = "(2000 AA)";
    double time = 1.0e12;              ///< epoch_date_close_approach, ms
    juce::String missKm = "1000000";   ///< miss_distance kilometers
    juce::String speedKmS = "10";      ///< relative_velocity kilometers_per_second
    bool hazardous = false;
    juce::String url = "https://ssd.jpl.nasa.gov/tools/sbdb_lookup.html#/?sstr=2000001";
};

inline juce::String objectJson (const FeedObject& o)
{
    return "{\"name\":" + juce::JSON::toString (o.name) + ",\"nasa_jpl_url\":" + juce::JSON::toString (o.url)
           + ",\"is_potentially_hazardous_asteroid\":" + (o.hazardous ? "true" : "false")
           + ",\"estimated_diameter\":{\"kilometers\":{\"estimated_diameter_min\":0.1,\"estimated_diameter_max\":0.3}}"
           + ",\"close_approach_data\":[{\"epoch_date_close_approach\":" + juce::String ((juce::int64) o.time)
           + ",\"relative_velocity\":{\"kilometers_per_second\":" + juce::JSON::toString (o.speedKmS)
           + "},\"miss_distance\":{\"kilometers\":" + juce::JSON::toString (o.missKm) + "}}]}";
}

/** A feed text: days in the given order, each with its objects; extra is inserted at the root (e.g. a header). */
inline juce::String feedJson (const std::vector<std::pair<juce::String, std::vector<FeedObject>>>& days,
                              const juce::String& extraRootMembers = {})
{
    juce::StringArray dayTexts;
    for (const auto& [day, objects] : days)
    {
        juce::StringArray objectTexts;
        for (const auto& o : objects)
            objectTexts.add (objectJson (o));
        dayTexts.add (juce::JSON::toString (day) + ":[" + objectTexts.joinIntoString (",") + "]");
    }
    auto root = juce::String ("{");
    if (extraRootMembers.isNotEmpty())
        root << extraRootMembers << ",";
    return root + "\"near_earth_objects\":{" + dayTexts.joinIntoString (",") + "}}";
}

/** A small playable week: three objects over two days. */
inline juce::String smallWeek (const juce::String& extraRootMembers = {})
{
    FeedObject a, b, c;
    a.name = "(A)"; a.time = 1.7e12;
    b.name = "(B)"; b.time = 1.7e12 + 3.6e6;
    c.name = "(C)"; c.time = 1.7e12 + 86.4e6;
    return feedJson ({ { "2023-11-14", { a, b } }, { "2023-11-15", { c } } }, extraRootMembers);
}

/** A fresh empty folder under the test HOME, removed again when the object goes. */
struct ScratchFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                            .getChildFile ("scratch-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};
} // namespace testing_sky
